#pragma once

#include <memory>

#include "core/widgets/screen_ui.h"
#include "features/pos/models/menu_item.h"

class DownloadCache;
class ElidedLabel;
class FigureLabel;
class QFont;
class MenuImage;
class Pill;
class QLabel;
class WrapRow;

// One item of the menu grid: its picture with the quantity in the cart, the name, the badges,
// the price and the mark that tells whether a tap adds it or opens the customisation sheet.
// An unavailable item is dimmed, veiled and takes no taps. Emits clicked() for the grid. The
// grid shows a card again for another item as it scrolls (setItem), so a card is built once.
class MenuItemCard final : public TapFrame {
    Q_OBJECT
public:
    explicit MenuItemCard(std::shared_ptr<DownloadCache> downloads, QWidget* parent = nullptr);
    MenuItemCard(const MenuItem& item, int quantityInCart, std::shared_ptr<DownloadCache> downloads,
                 QWidget* parent = nullptr);

    // The narrowest card, in the given font, that shows the largest price an item may have
    // beside its mark, and every badge whole.
    static int neededWidth(const QFont& font);

    void setItem(const MenuItem& item, int quantityInCart);
    const MenuItem& item() const { return _item; }
    int quantity() const { return _quantity; }
    // Shows another quantity in the cart (pill and border) without rebuilding the card.
    void setQuantity(int quantity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuItem _item;
    int _quantity = -1;
    MenuImage* _image = nullptr;
    Pill* _quantityPill = nullptr;
    QLabel* _veil = nullptr;
    ElidedLabel* _name = nullptr;
    WrapRow* _badges = nullptr;
    Pill* _sizesBadge = nullptr;
    Pill* _addonsBadge = nullptr;
    FigureLabel* _price = nullptr;
    QWidget* _mark = nullptr;
    QWidget* _dim = nullptr;
};
