#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>

#include "features/pos/models/cart_item.h"
#include "features/pos/models/menu_item.h"
#include "platform/providers/provider_container.h"

// Keeps the cart's prices in line with the menu of the selected table. The screens ask for a
// sync after each of their builds; a sync runs only when the menu or the cart changed since the
// last one, so that a sync does not undo the zone adjustment its predecessor just recorded
// (a sync that finds nothing to re-price clears it). One per container. UI thread only.
class MenuPriceSync final {
public:
    explicit MenuPriceSync(ProviderContainer& container) : _container(&container) {}

    // Re-prices the cart from `menu` (the whole menu of the selected table) unless neither
    // changed since the last sync. True when it ran.
    bool syncIfChanged(const QList<MenuItem>& menu);
    // Asks for a sync against the loaded menu once the current event is handled; requests made
    // before then (by either screen) run as one. Nothing happens while the menu is loading or
    // the cart is empty.
    void scheduleSync();

private:
    QPointer<ProviderContainer> _container;
    QObject _timerContext; // a pending sync ends with this object
    bool _scheduled = false;
    QList<MenuItem> _lastMenu;
    QList<CartItem> _lastCart;
    bool _synced = false;
};

extern const Provider<std::shared_ptr<MenuPriceSync>> menuPriceSyncProvider;
