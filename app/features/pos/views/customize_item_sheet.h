#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "features/pos/controllers/item_customization.h"

class ElidedLabel;
class ProviderContainer;
class QFrame;
class QLabel;
class QToolButton;

// Configures one unit of a menu item: its variation and add-on quantities, with a running
// estimate; "Add to Order" adds it to the cart and closes the sheet, anything else closes it
// and changes nothing.
class CustomizeItemSheet final : public QWidget {
    Q_OBJECT
public:
    CustomizeItemSheet(ProviderContainer& container, MenuItem item, QWidget* parent = nullptr);

    const ItemCustomization& customization() const { return _model; }

private:
    struct AddonControls {
        AddonItem addon;
        QFrame* card;
        QLabel* quantity;
        QToolButton* minus;
        QToolButton* plus;
    };
    struct VariationCell {
        MenuItemVariation variation;
        QFrame* cell;
        ElidedLabel* name;
    };

    QWidget* _buildVariations(QWidget* parent);
    QWidget* _buildAddons(QWidget* parent);
    QWidget* _buildFooter();
    void _refresh();
    void _confirmAddons();
    void _close();

    ProviderContainer& _container;
    ItemCustomization _model;
    QList<VariationCell> _variationCells;
    QList<AddonControls> _addonControls;
    QLabel* _estimate = nullptr;
};

// Opens the customisation sheet for `item` over `context`'s window (540 wide at most from a
// width of 850; min(85 % of the height, 700) tall) and returns at once.
CustomizeItemSheet* showCustomizeSheet(QWidget* context, ProviderContainer& container,
                                       const MenuItem& item);
