#pragma once

#include <optional>

#include <QList>

#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// Where the cart is: the table served and the order edited, moved together with the cart's
// lines and the saved cart they belong to (CartNotifier), so that what the screen shows for a
// table is always what its saved cart holds beside its order. Every switch of table or order
// goes through here; none adds or drops a unit. UI thread only.
namespace cart_place {

// The saved cart of a table: its id; none for a table without an id.
std::optional<qint64> savedCartOfTable(const std::optional<RestaurantTable>& table);
// The saved cart of an order's edit: its table's, else (a takeaway, or a table no longer known)
// one of the order's own, under its negated id.
std::optional<qint64> savedCartOfEdit(const OrderData& order,
                                      const std::optional<RestaurantTable>& table);

// Serves `table`, free or not yet read, with `lines` as its cart: no order edited, the table
// selected, Dine-in. Its saved cart becomes `lines`.
void serveTable(ProviderContainer& container, const RestaurantTable& table,
                const QList<CartItem>& lines);
// Edits `order` with `added` as its New lines; `table` is the order's table (none for a
// takeaway), selected, and its saved cart becomes those lines.
void editOrder(ProviderContainer& container, const OrderData& order, const QList<CartItem>& added,
               const std::optional<RestaurantTable>& table);
// Edits again, as stored now, the order the cart is editing or was placed from, with `added`
// as New; the saved cart stays where it is (a takeaway placed: the order's own).
void editOrderAgain(ProviderContainer& container, const OrderData& order,
                    const QList<CartItem>& added);
// Ends the order's edit. With `keepNew`, its New lines stay on screen as the cart of the edit's
// table (a takeaway's: a takeaway cart) and stay that table's saved cart; without, the operator
// dropped them: the cart is emptied and so is the saved cart.
void endEdit(ProviderContainer& container, bool keepNew);
// "Takeaway" deselects the table: a free table's cart goes with it as the takeaway's and leaves
// the table's saved cart; an order's edit stays that order's. "Dine-in" changes nothing else.
void setOrderType(ProviderContainer& container, const QString& orderType);

} // namespace cart_place
