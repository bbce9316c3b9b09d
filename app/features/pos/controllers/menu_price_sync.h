#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include "features/pos/models/cart_item.h"
#include "features/pos/models/menu_by_id.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/provider_container.h"

// Keeps the cart's prices in line with the menu of the selected table. The screens ask for a
// sync after each of their builds; a sync runs only when the menu or the cart changed since the
// last one, so that a sync does not undo the zone adjustment its predecessor just recorded
// (a sync that finds nothing to re-price clears it). After a re-pricing the zone adjustment
// tells the zone's share of the cart, measured against the menu's own prices, not the change
// from the prices before: after a zone was edited or deleted, those were another zone's. One
// per container. UI thread only.
class MenuPriceSync final : public std::enable_shared_from_this<MenuPriceSync> {
public:
    explicit MenuPriceSync(ProviderContainer& container) : _container(&container) {}

    // Re-prices the cart from `menu` (the whole menu of the selected table) unless neither
    // changed since the last sync; after a change of the cart alone, only the lines that came in
    // meanwhile. True when it ran.
    bool syncIfChanged(const QList<MenuItem>& menu);
    // Asks for a sync against the loaded menu once the current event is handled; requests made
    // before then (by either screen) run as one. Nothing happens while the menu is loading or
    // the cart is empty.
    void scheduleSync();

private:
    // At a table of an active zone, measures the zone's share once the menu's own prices have
    // been read, unless the cart moved on; the figures shown meanwhile are cleared when the
    // re-pricing moved prices (`repriced`), else kept. Elsewhere, clears them.
    void _measureZoneShare(bool repriced);
    static QCoro::Task<> _measureAgainstOwnPrices(std::weak_ptr<MenuPriceSync> sync,
                                                  quint64 cartRevision, RestaurantTable table);

    QPointer<ProviderContainer> _container;
    QObject _timerContext; // a pending sync ends with this object
    bool _scheduled = false;
    QList<MenuItem> _lastMenu;
    MenuById _menu;                // the last menu, indexed
    quint64 _lastCartRevision = 0; // the cart as the last sync left it
    bool _synced = false;
};

extern const Provider<std::shared_ptr<MenuPriceSync>> menuPriceSyncProvider;
