/*
 * Re-prices the cart against the selected table's menu, then measures the pricing zone's share.
 * scheduleSync folds requests into one zero-delay timer call that runs syncIfChanged. That
 * compares menu and cart revision with what the last run left and picks a full or added-lines
 * re-pricing. A detached read of the menu's own prices then records the share only if cart and
 * table are unchanged.
 */
#include "features/pos/controllers/menu_price_sync.h"

#include <QTimer>

#include "core/utils/detached_task.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/selected_table_provider.h"

bool MenuPriceSync::syncIfChanged(const QList<MenuItem>& menu) {
    if (!_container || _container->isDisposed()) {
        return false;
    }
    const std::shared_ptr<CartNotifier> cart = _container->read(cartProvider);
    // Before the first sync, and after an emptied cart resets _synced, every call counts as a
    // changed menu and re-prices all lines.
    const bool sameMenu = _synced && menu == _lastMenu;
    if (sameMenu && cart->revision() == _lastCartRevision) {
        return false;
    }
    // The index is rebuilt only when the list does not share its data with the indexed one.
    if (!menu.isSharedWith(_menu.items())) {
        _menu = MenuById(menu);
    }
    // Comparing the revision before and after tells whether the re-pricing moved any price.
    const quint64 before = cart->revision();
    if (sameMenu) {
        cart->syncAddedPricesWithMenu(_menu);
    } else {
        cart->syncAllPricesWithMenu(_menu);
    }
    _lastMenu = menu;
    // Recorded after the re-pricing, so its own revision bump does not trigger the next sync.
    _lastCartRevision = cart->revision();
    _synced = true;
    // Measured again after any change of the cart, also of quantities alone (the share in rupees
    // moves with them); the figures shown stay until then unless the re-pricing moved prices.
    _measureZoneShare(_lastCartRevision != before);
    return true;
}

void MenuPriceSync::_measureZoneShare(bool repriced) {
    const std::shared_ptr<CartNotifier> cart = _container->read(cartProvider);
    const std::optional<RestaurantTable> table = _container->read(selectedTableProvider);
    const bool zoned = table && table->pricingZone && table->pricingZone->isActive;
    if (repriced || !zoned) {
        cart->measureZoneAdjustment(std::nullopt);
    }
    if (zoned) {
        // A weak pointer, so a pending measurement does not keep the sync alive. The revision and
        // table passed pin what the result applies to.
        runDetached(_measureAgainstOwnPrices(weak_from_this(), cart->revision(), *table),
                    "Zone Pricing Share");
    }
}

QCoro::Task<> MenuPriceSync::_measureAgainstOwnPrices(std::weak_ptr<MenuPriceSync> sync,
                                                      quint64 cartRevision, RestaurantTable table) {
    // Once locked, self is held across the await, keeping the object until the task ends.
    std::shared_ptr<MenuPriceSync> self = sync.lock();
    if (!self || !self->_container || self->_container->isDisposed()) {
        co_return;
    }
    auto reading = ownPriceMenuItemsProvider.future(*self->_container);
    const QList<MenuItem> own = co_await std::move(reading);
    if (!self->_container || self->_container->isDisposed()) {
        co_return;
    }
    const std::shared_ptr<CartNotifier> cart = self->_container->read(cartProvider);
    // A result read for revision 7 is dropped if the cart reached 8 or another table was chosen
    // meanwhile.
    if (cart->revision() == cartRevision &&
        self->_container->read(selectedTableProvider) == std::optional(table)) {
        cart->measureZoneAdjustment(own);
    }
}

void MenuPriceSync::scheduleSync() {
    // _scheduled folds requests made before the timer fires into one.
    if (_scheduled || !_container || _container->isDisposed()) {
        return;
    }
    if (_container->read(cartProvider)->state().isEmpty()) {
        // An emptied cart keeps no copy of the menu its lines were priced from.
        _lastMenu = {};
        _menu = MenuById();
        _synced = false;
        return;
    }
    // A menu still loading schedules nothing.
    const AsyncValue<QList<MenuItem>> menu = _container->read(allMenuItemsProvider);
    if (!menu.hasValue() || menu.isLoading()) {
        return;
    }
    _scheduled = true;
    QTimer::singleShot(0, &_timerContext, [this] {
        _scheduled = false;
        if (!_container || _container->isDisposed()) {
            return;
        }
        // Read again when the timer fires, since the menu may have changed since the request.
        const AsyncValue<QList<MenuItem>> current = _container->read(allMenuItemsProvider);
        if (current.hasValue() && !current.isLoading()) {
            syncIfChanged(current.value());
        }
    });
}

// Created with make_shared, which weak_from_this in _measureZoneShare relies on.
const Provider<std::shared_ptr<MenuPriceSync>> menuPriceSyncProvider{
    "menuPriceSyncProvider",
    [](Ref ref) { return std::make_shared<MenuPriceSync>(ref.container()); }};
