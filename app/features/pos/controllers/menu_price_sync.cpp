#include "features/pos/controllers/menu_price_sync.h"

#include "features/pos/providers/cart_provider.h"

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
