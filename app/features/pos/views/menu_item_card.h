#pragma once

#include <memory>

#include "core/widgets/screen_ui.h"
#include "features/pos/models/menu_item.h"

class DownloadCache;
class Pill;
class QVBoxLayout;

// One item of the menu grid: its picture with the quantity in the cart, the name, the badges,
// the price and the mark that tells whether a tap adds it or opens the customisation sheet.
// An unavailable item is dimmed, veiled and takes no taps. Emits clicked() for the grid.
class MenuItemCard final : public TapFrame {
    Q_OBJECT
public:
    MenuItemCard(const MenuItem& item, int quantityInCart, std::shared_ptr<DownloadCache> downloads,
                 QWidget* parent = nullptr);

    const MenuItem& item() const { return _item; }
    int quantity() const { return _quantity; }
    // Shows another quantity in the cart (pill and border) without rebuilding the card.
    void setQuantity(int quantity);

private:
    MenuItem _item;
    int _quantity = -1;
    Pill* _quantityPill = nullptr;
    QVBoxLayout* _layout = nullptr;
};
