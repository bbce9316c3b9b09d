#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QSet>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/menu_by_id.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// The lines of the order being built at the counter, or of a placed order being edited.
// Lines that came from the edited order keep their order line (`sourceOrderItemId`) and
// kitchen round; lines of earlier rounds are locked; additions form one new round.
// The cart belongs to one saved cart (savedCartKey: a table's id, or the negated id of a
// takeaway order being edited), or to none (a takeaway or a cart before any table). After every
// change, marks included, that saved cart becomes the lines that no stored order holds: a free
// table's whole cart, an edit's New lines. Whose cart it is changes only with showCart, editOrder
// and moveCart, together with the lines, so a cart is never filed as another table's.
// All operations are synchronous and run on the UI thread. A change of the lines' marks alone is
// announced by storingChanged, not changed.
class CartNotifier final : public Notifier<QList<CartItem>> {
    Q_OBJECT
public:
    explicit CartNotifier(Ref ref);

    // Adds one unit; the same item, variation and add-ons raise the existing line.
    void addToCart(const MenuItem& item,
                   const std::optional<MenuItemVariation>& variation = std::nullopt,
                   const QList<CartAddon>& addons = {});
    // Changes the quantity of the unlocked lines with that id (clamped to 0..99, and never below
    // the units a write is storing; a line at 0 goes). A raise of an editable order line adds a
    // new line in the draft round instead.
    void updateQuantity(const QString& lineId, int change);
    // Removes the unlocked lines with that id that no write is storing.
    void removeItem(const QString& lineId);
    // The cart becomes `lines`, the cart of `savedCartKey` (none: kept nowhere), outside any
    // order's edit; clears the zone adjustments.
    void showCart(std::optional<qint64> savedCartKey, const QList<CartItem>& lines);
    // The cart becomes the order's edit with `added` as New (loadOrderIntoCart); its New lines
    // are the saved cart of `savedCartKey`.
    void editOrder(const OrderData& order, const QList<CartItem>& added,
                   std::optional<qint64> savedCartKey);
    // The lines stay and leave the saved cart they were in for that of `savedCartKey` (none:
    // kept nowhere), as when a table's cart is switched to Takeaway.
    void moveCart(std::optional<qint64> savedCartKey);
    // Whose saved cart the cart's lines are (see the class).
    std::optional<qint64> savedCartKey() const { return _savedCartKey; }
    // Changes whenever the cart becomes another cart (shown, loaded, replaced, cleared, moved),
    // not when lines are added, stepped or removed.
    quint64 generation() const { return _generation; }
    // Empties the cart; clears the zone adjustments.
    void clearCart();
    // The cart becomes copies of `items`; clears the zone adjustments.
    void replaceCart(const QList<CartItem>& items);
    // A copy of the lines.
    QList<CartItem> snapshot() const { return state(); }
    // Marks every line as stored by the write `mark.writeId` (see CartLineStoring).
    void markStoring(const CartLineStoring& mark);
    // Ends the marks of the write `writeId` (settledStoring, with `unitsHeld` and `unstored`):
    // the cart keeps what was added meanwhile, or everything when nothing was stored. False when
    // no line carried a mark of that write.
    bool settleStoring(const QString& writeId, bool stored,
                       QHash<QString, int>* unitsHeld = nullptr, int* unstored = nullptr);
    // The cart becomes the order's lines (lines without a menu item record are left out),
    // followed by the pre-selected lines that come from no order line, in the next round.
    // Clears the zone adjustments. Set editingOrderProvider before calling it.
    void loadOrderIntoCart(const OrderData& order, const QList<CartItem>& preSelectedItems = {});
    // Re-prices the lines added in the cart from the current menu and records the change of
    // the cart's value in the zone adjustment providers (cleared again when the selected table
    // changes).
    void syncPricesWithMenu(const QList<MenuItem>& menuItems);
    // The same from an indexed menu.
    void syncAllPricesWithMenu(const MenuById& menu);
    // As syncPricesWithMenu, for the lines that came into the cart since it was last re-priced
    // (all of them once it was replaced or loaded), from the menu it was last re-priced from: a
    // change of quantities alone re-prices nothing, whatever the cart holds, and leaves the zone
    // adjustments as they are.
    void syncAddedPricesWithMenu(const MenuById& menu);
    // Records in the zone adjustment providers what the selected table's zone does to the
    // cart: its value less its value at `ownPrices` (the menu as no zone prices it), and that
    // as a percentage of the latter. Without own prices (a table outside any zone), or when
    // they make no difference, both figures are cleared.
    void measureZoneAdjustment(const std::optional<QList<MenuItem>>& ownPrices);
    // Units of the item over all its lines, whatever the variation and add-ons.
    int totalQtyForItem(qint64 menuItemId) const;
    // Counts the changes of the lines: the same count, the same lines.
    quint64 revision() const { return _revision; }

Q_SIGNALS:
    // The marks of the lines changed (and perhaps nothing else).
    void storingChanged();

private:
    // The selected table as far as zone pricing goes: its id and pricing zone.
    using ZoneTableKey = std::optional<std::pair<qint64, std::optional<qint64>>>;
    static ZoneTableKey zoneTableKey(const std::optional<RestaurantTable>& table);

    // The cart becomes `lines` (told when they differ), then the table's draft follows.
    void _setLines(QList<CartItem> lines);
    // The same for lines known to differ: a cart of thousands of lines is not compared.
    void _changeLines(QList<CartItem> lines);
    // Keeps `lines`, marks included, and announces what changed: `changed` when they differ
    // from the cart's lines but for the marks (`known`: the caller knows they do, so thousands of
    // lines are not compared), storingChanged when the marks moved.
    void _store(QList<CartItem> lines, bool known = false);
    // Keeps `lines`, the cart's lines but for their marks: storingChanged when the marks moved.
    void _storeMarks(QList<CartItem> lines);
    // The cart's lines become `lines` from now on: none of them priced since.
    void _replaceLines(QList<CartItem> lines);
    void _syncPrices(const MenuById& menu, bool addedOnly);
    void _persistSavedCart();
    std::optional<int> _draftRoundForNewEditItems() const;
    void _addDraftLineFromExistingItem(const CartItem& line, int count);
    void _setZoneAdjustment(std::optional<double> amount, std::optional<double> percent);

    Ref _ref;
    std::optional<qint64> _savedCartKey;
    quint64 _generation = 0;
    ZoneTableKey _zoneTable;
    quint64 _revision = 0;
    // The lines not re-priced since they came in: all of them, or those of these ids.
    bool _allUnpriced = false;
    QSet<QString> _unpriced;
};

extern const NotifierProvider<CartNotifier> cartProvider;

// The placed order being edited in the cart, or none. Set by the screens before they load an
// order into the cart, cleared when they empty it.
extern const StateProvider<std::optional<OrderData>> editingOrderProvider;

// The cart's order type: "Dine-in" or "Takeaway".
extern const StateProvider<QString> orderTypeProvider;

// How much the last re-pricing changed the cart's value, in rupees and in percent. Cleared when
// the selected table changes to another table, another pricing zone or none.
extern const StateProvider<std::optional<double>> cartZoneAdjustmentAmountProvider;
extern const StateProvider<std::optional<double>> cartZoneAdjustmentPercentProvider;

// An add-on entry of a stored order line as a cart add-on; a missing field reads as its default.
CartAddon cartAddonFromOrderEntry(const QJsonObject& entry);

// The order's highest line round (0 without lines) plus 1.
int nextDraftRoundForOrder(const OrderData& order);

// Whether `order` is the order of `table` (by table number, whatever its case or spaces).
bool isOrderOfTable(const OrderData& order, const RestaurantTable& table);

// Whether a line of an order may no longer be edited: every line of a served, completed or
// cancelled order; in a pending or preparing order the lines of rounds before the latest.
bool isOrderItemLockedForEdit(const OrderData& order, const OrderItemData& item);
