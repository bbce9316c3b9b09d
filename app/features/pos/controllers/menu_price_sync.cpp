#include "features/pos/controllers/menu_price_sync.h"

#include <QTimer>

#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"

bool MenuPriceSync::syncIfChanged(const QList<MenuItem>& menu) {
    if (!_container || _container->isDisposed()) {
        return false;
    }
    const std::shared_ptr<CartNotifier> cart = _container->read(cartProvider);
    if (_synced && menu == _lastMenu && cart->state() == _lastCart) {
        return false;
    }
    cart->syncPricesWithMenu(menu);
    _lastMenu = menu;
    _lastCart = cart->state();
    _synced = true;
    return true;
}

void MenuPriceSync::scheduleSync() {
    if (_scheduled || !_container || _container->isDisposed()) {
        return;
    }
    const AsyncValue<QList<MenuItem>> menu = _container->read(allMenuItemsProvider);
    if (!menu.hasValue() || menu.isLoading() || _container->read(cartProvider)->state().isEmpty()) {
        return;
    }
    _scheduled = true;
    QTimer::singleShot(0, &_timerContext, [this] {
        _scheduled = false;
        if (!_container || _container->isDisposed()) {
            return;
        }
        const AsyncValue<QList<MenuItem>> current = _container->read(allMenuItemsProvider);
        if (current.hasValue() && !current.isLoading()) {
            syncIfChanged(current.value());
        }
    });
}

const Provider<std::shared_ptr<MenuPriceSync>> menuPriceSyncProvider{
    "menuPriceSyncProvider",
    [](Ref ref) { return std::make_shared<MenuPriceSync>(ref.container()); }};
