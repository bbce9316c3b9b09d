/*
 * Builds the sheet that configures one unit of a menu item. The constructor lays out a header, a
 * scrolling body and a footer. The body holds variation tiles and add-on cards, each section only
 * when the item has any. The build steps record their widgets in _variationCells and
 * _addonControls. Every tap first changes the ItemCustomization in _model and then calls _refresh,
 * which restyles those widgets from the model, so the model holds all the state and the widgets
 * only mirror it. "Add to Order" hands the model to the cart from the provider container and
 * closes the sheet. Cancel and the close button only close it.
 */
#include "features/pos/views/customize_item_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/pos/providers/cart_provider.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/tile_grid_layout.h"

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextStyle(label, TextStyle::bold13, Tone::secondary);
    return label;
}

// An amber tinted pill shown beside an add-on whose isRequired is set. It only labels the add-on:
// what quantities are allowed comes from the model through canIncrement and canDecrement in
// _refresh.
Pill* requiredBadge(QWidget* parent) {
    auto* pill =
        new Pill(QStringLiteral("REQUIRED"), ScreenColors::amber(), Pill::Style::tinted, parent);
    pill->setObjectName(QStringLiteral("requiredBadge"));
    pill->setTextSize(10);
    pill->setTintOpacity(0.15, 0.35);
    return pill;
}

} // namespace

// The item is moved into _model, and every later read of names, variations and add-ons goes
// through the model rather than the argument.
CustomizeItemSheet::CustomizeItemSheet(ProviderContainer& container, MenuItem item, QWidget* parent)
    : QWidget(parent), _container(container), _model(std::move(item)) {
    setObjectName(QStringLiteral("customizeItemSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(this));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 4, 16, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Customize"), "titleLarge", this));
    auto* name = new ElidedLabel(_model.item().name, this);
    name->setProperty("textStyle", QStringLiteral("bodyMedium"));
    name->setObjectName(QStringLiteral("customizeItemName"));
    titles->addWidget(name);
    header->addLayout(titles, 1);
    auto* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                             QStringLiteral("customizeCloseButton"), this);
    connect(close, &QToolButton::clicked, this, &CustomizeItemSheet::_close);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    auto* scroll = plainScroll(this);
    scroll->setObjectName(QStringLiteral("customizeBody"));
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 16, 24, 16);
    bodyLayout->setSpacing(12);
    // Each section is added only when it has content. An item with neither variations nor add-ons
    // shows an empty body above the footer, held open by the stretch.
    if (_model.offersVariations()) {
        bodyLayout->addWidget(sectionLabel(QStringLiteral("Choose Variation"), body));
        bodyLayout->addWidget(_buildVariations(body));
        bodyLayout->addSpacing(8);
    }
    if (!_model.availableAddons().isEmpty()) {
        bodyLayout->addWidget(sectionLabel(QStringLiteral("Add-ons & Extras"), body));
        bodyLayout->addWidget(_buildAddons(body));
    }
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turns it on
    layout->addWidget(scroll, 1);
    layout->addWidget(divider(this));
    // The footer must be built before _refresh: _estimate stays null until _buildFooter creates
    // it, and _refresh writes to it unconditionally.
    layout->addWidget(_buildFooter());
    // The first _refresh sets the initial selection styling, quantities, button states and
    // estimate. Before it runs, the quantity labels and the estimate are blank.
    _refresh();
}

// Lays the variations out two per row in tiles and remembers each tile with its variation, so
// _refresh can highlight the chosen one.
QWidget* CustomizeItemSheet::_buildVariations(QWidget* parent) {
    auto* grid = new QWidget(parent);
    auto* tiles = new TileGridLayout(grid);
    tiles->setColumnCount(2);
    tiles->setAspectRatio(2.8);
    tiles->setSpacings(10, 10);
    const QList<MenuItemVariation>& variations = _model.item().variations;
    for (qsizetype i = 0; i < variations.size(); ++i) {
        const MenuItemVariation& variation = variations.at(i);
        auto* cell = new TapFrame(grid);
        // By position: variations need not carry distinct ids.
        cell->setObjectName(QStringLiteral("variationCell_%1").arg(i));
        setStyleProperty(cell, "choice", QStringLiteral("variation"));
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(12, 6, 12, 6);
        cellLayout->setSpacing(2);
        cellLayout->addStretch();
        auto* name = new ElidedLabel(variation.name, cell);
        name->setMaximumLines(2);
        name->setAlignment(Qt::AlignCenter);
        cellLayout->addWidget(name);
        auto* price = new QLabel(formatRupees(variation.price), cell);
        price->setAlignment(Qt::AlignCenter);
        setTextStyle(price, TextStyle::regular12, Tone::secondary);
        cellLayout->addWidget(price);
        cellLayout->addStretch();
        tiles->addWidget(cell);
        // The lambda holds its own copy of the variation, so the click selects exactly the one
        // this tile shows, and _refresh then restyles every tile.
        connect(cell, &TapFrame::clicked, this, [this, variation] {
            _model.selectVariation(variation);
            _refresh();
        });
        // The stored copy is what _refresh compares against the model's selection.
        _variationCells.append(VariationCell{variation, cell, name});
    }
    return grid;
}

// Builds one card per available add-on, with its price per unit, its allowed range and a minus,
// quantity and plus stepper. Unlike the variation tiles, these widgets are named by add-on id.
QWidget* CustomizeItemSheet::_buildAddons(QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    for (const AddonItem& addon : _model.availableAddons()) {
        const QString id = QString::number(addon.id);
        auto* card = new QFrame(list);
        card->setObjectName(QStringLiteral("addonCard_%1").arg(id));
        setStyleProperty(card, "choice", QStringLiteral("addon"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 14, 12);
        cardLayout->setSpacing(6);

        auto* titleRow = new QHBoxLayout;
        auto* name = new ElidedLabel(addon.name, card);
        name->setMaximumLines(2);
        setTextStyle(name, TextStyle::semibold15);
        titleRow->addWidget(name);
        if (addon.isRequired) {
            titleRow->addWidget(requiredBadge(card), 0, Qt::AlignTop);
        }
        titleRow->addStretch();
        cardLayout->addLayout(titleRow);
        auto* price =
            new QLabel(formatRupees(addon.effectivePrice()) + QStringLiteral(" each"), card);
        setTextStyle(price, TextStyle::regular13, Tone::secondary);
        cardLayout->addWidget(price);

        auto* stepRow = new QHBoxLayout;
        // The range text is set once here and is not updated by _refresh.
        auto* range = new QLabel(ItemCustomization::rangeLabel(addon), card);
        range->setObjectName(QStringLiteral("addonRange_%1").arg(id));
        setTextStyle(range, TextStyle::regular12, Tone::secondary);
        stepRow->addWidget(range, 1);
        auto* minus =
            stepperButton(QStringLiteral("remove"), QStringLiteral("addonMinus_%1").arg(id), card);
        auto* quantity = new QLabel(card);
        quantity->setObjectName(QStringLiteral("addonQty_%1").arg(id));
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setMinimumWidth(32);
        setTextStyle(quantity, TextStyle::bold15);
        auto* plus =
            stepperButton(QStringLiteral("add"), QStringLiteral("addonPlus_%1").arg(id), card);
        stepRow->addWidget(minus);
        stepRow->addWidget(quantity);
        stepRow->addWidget(plus);
        cardLayout->addLayout(stepRow);
        // _refresh disables minus and plus once the model reports the add-on cannot go lower or
        // higher, so these handlers only run for steps the model allows.
        connect(minus, &QToolButton::clicked, this, [this, addon] {
            _model.decrement(addon);
            _refresh();
        });
        connect(plus, &QToolButton::clicked, this, [this, addon] {
            _model.increment(addon);
            _refresh();
        });
        listLayout->addWidget(card);
        _addonControls.append(AddonControls{addon, card, quantity, minus, plus});
    }
    return list;
}

// Builds the estimate row and the Cancel and Add buttons, and creates _estimate, which _refresh
// fills.
QWidget* CustomizeItemSheet::_buildFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(24, 14, 24, 20);
    layout->setSpacing(12);
    auto* totalRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Estimated Total"), footer);
    setTextStyle(label, TextStyle::semibold14, Tone::secondary);
    totalRow->addWidget(label);
    totalRow->addStretch();
    _estimate = new QLabel(footer);
    _estimate->setObjectName(QStringLiteral("estimatedTotal"));
    setTextStyle(_estimate, TextStyle::extraBold24, Tone::accent);
    totalRow->addWidget(_estimate);
    layout->addLayout(totalRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    cancel->setObjectName(QStringLiteral("customizeCancelButton"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    setButtonHeight(cancel, 48);
    connect(cancel, &QPushButton::clicked, this, &CustomizeItemSheet::_close);
    auto* add = new QPushButton(QStringLiteral("Add to Order"), footer);
    add->setObjectName(QStringLiteral("addToOrderButton"));
    add->setIcon(AppIcons::icon(QStringLiteral("add_shopping_cart"), Qt::white, 18));
    setButtonHeight(add, 48);
    connect(add, &QPushButton::clicked, this, &CustomizeItemSheet::_confirmAddons);
    // The stretch factors 1 and 2 give "Add to Order" twice the spare width that Cancel gets.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(add, 2);
    layout->addLayout(buttons);
    return footer;
}

// A tile counts as selected only when both its id and its name match the selected variation, since
// variations need not carry distinct ids. For example, with two variations that both have id 0,
// named "Small" and "Large", selecting "Large" lights only that tile. Each add-on card shows its
// current quantity, enables its steppers from the model, and is marked "picked" while its quantity
// is above 0. The estimate shows the price of one configured unit.
void CustomizeItemSheet::_refresh() {
    const auto& selected = _model.selectedVariation();
    for (const VariationCell& cell : _variationCells) {
        const bool isSelected =
            selected && selected->id == cell.variation.id && selected->name == cell.variation.name;
        setStyleProperty(cell.cell, "selected", isSelected);
        if (isSelected) {
            setTextStyle(cell.name, TextStyle::bold14, Tone::accent);
        } else {
            setTextStyle(cell.name, TextStyle::medium14, Tone::primary);
        }
    }
    for (const AddonControls& controls : _addonControls) {
        const int quantity = _model.quantityOf(controls.addon);
        controls.quantity->setText(QString::number(quantity));
        controls.minus->setEnabled(_model.canDecrement(controls.addon));
        controls.plus->setEnabled(_model.canIncrement(controls.addon));
        setStyleProperty(controls.card, "picked", quantity > 0);
    }
    _estimate->setText(formatRupees(_model.estimatedUnitPrice()));
}

// Adds the configured unit to the cart held by cartProvider, then closes the sheet. Any exit other
// than this one leaves the cart untouched.
void CustomizeItemSheet::_confirmAddons() {
    _model.addTo(*_container.read(cartProvider));
    _close();
}

// Closes whichever bottom sheet holds this widget.
void CustomizeItemSheet::_close() {
    BottomSheet::closeSheetOf(this);
}

// The sheet is created without a parent and handed to BottomSheet::open. Outside mobile widths it
// is capped at 540 wide. Its height is 85 % of the window, up to 700: an 800-high window gives
// 680, and a 1000-high window gives 850, capped to 700.
CustomizeItemSheet* showCustomizeSheet(QWidget* context, ProviderContainer& container,
                                       const MenuItem& item) {
    auto* sheet = new CustomizeItemSheet(container, item);
    BottomSheetOptions options;
    if (!Responsive::isMobile(windowWidthOf(context))) {
        options.maxWidth = 540;
    }
    options.heightFactor = 0.85;
    options.maxHeight = 700;
    options.scrollControlled = true;
    BottomSheet::open(context, sheet, options);
    return sheet;
}
