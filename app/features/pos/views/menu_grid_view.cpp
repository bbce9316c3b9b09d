/*
 * Builds the menu page: a search row, category chips, and a stacked area that switches among
 * loading, error, empty and a recycling grid of item cards. A side cart panel appears on wide
 * windows, and a floating "View Order" button otherwise. _listen subscribes to the providers, and
 * each change re-reads its provider and either rebuilds the chips or resets the MenuGridModel
 * rows. The grid binds recycled cards from those rows, taking each card's quantity from the cart.
 * _applyWidth derives the column count, card ratio, side-cart visibility and button placement from
 * the widths, and runs on resize, show, every item refresh and every change in cart quantity.
 */
#include "features/pos/views/menu_grid_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/network/download_cache_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/pos/controllers/menu_grid_logic.h"
#include "features/pos/controllers/menu_grid_model.h"
#include "features/pos/controllers/menu_price_sync.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/views/customize_item_sheet.h"
#include "features/pos/views/menu_item_card.h"
#include "features/pos/views/order_cart_view.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"

namespace {

// How long the refresh button stays disabled after a refresh is started.
constexpr int kMenuRefreshWaitMs = 500;
constexpr int kColumnMargin = 20; // left and right of the menu column
constexpr int kCardSpacing = 14;
constexpr int kGridRightMargin = 4;

} // namespace

// Order matters: _model must exist before _buildItemStates hands it to the grid. _refreshAll runs
// last because it reaches _applyWidth, which uses the grid, the side cart, the empty state and the
// View Order button.
MenuGridView::MenuGridView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("menuGridView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(kColumnMargin, 16, kColumnMargin, 0);
    layout->setSpacing(8);
    layout->addLayout(_buildSearchRow(column));
    layout->addWidget(_buildCategoryChips(column));
    _model = new MenuGridModel(this);
    layout->addWidget(_buildItemStates(column), 1);
    row->addWidget(column, 1);
    row->addWidget(_buildSideCart());
    _buildViewOrderButton();
    _listen();
    _refreshAll();
}

QHBoxLayout* MenuGridView::_buildSearchRow(QWidget* column) {
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    _search = new QLineEdit(column);
    _search->setObjectName(QStringLiteral("menuSearchField"));
    _search->setPlaceholderText(QStringLiteral("Search menu items..."));
    _search->setFixedHeight(48);
    _search->addAction(AppIcons::icon(QStringLiteral("search"), ScreenColors::neutral(), 20),
                       QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    // Every keystroke filters the model and refreshes the shown state, so an empty result switches
    // to the empty placeholder at once.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _searchQuery = text;
        _model->setSearch(text);
        _refreshItems();
    });
    searchRow->addWidget(_search, 1);
    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("refreshMenuButton"), column);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &MenuGridView::_refreshMenu);
    searchRow->addWidget(_refreshButton);
    return searchRow;
}

QScrollArea* MenuGridView::_buildCategoryChips(QWidget* column) {
    _chipScroll = new QScrollArea(column);
    _chipScroll->setObjectName(QStringLiteral("categoryChips"));
    _chipScroll->setFixedHeight(60);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->viewport()->setAutoFillBackground(false);
    _chipRow = new QWidget(_chipScroll);
    _chipLayout = new QHBoxLayout(_chipRow);
    _chipLayout->setContentsMargins(0, 10, 0, 10);
    _chipLayout->setSpacing(8);
    _chipScroll->setWidget(_chipRow);
    _chipRow->setAutoFillBackground(false);
    _chipGroup = new QButtonGroup(this);
    _chipGroup->setExclusive(true);
    return _chipScroll;
}

QStackedWidget* MenuGridView::_buildItemStates(QWidget* column) {
    _itemStates = new QStackedWidget(column);
    _loading = loadingState(_itemStates);
    _itemStates->addWidget(_loading);
    _error = errorState(QStringLiteral("menuError"), _itemStates);
    _itemStates->addWidget(_error);

    auto* emptyTitle = new QLabel(QStringLiteral("No items found"));
    setTextStyle(emptyTitle, TextStyle::bold17);
    auto* emptyHint = new QLabel(QStringLiteral("Try adjusting your search or filters"));
    setTextStyle(emptyHint, TextStyle::regular14, Tone::secondary);
    _emptyScroll = emptyState(QStringLiteral("noItemsPlaceholder"), QStringLiteral("search_off"),
                              {emptyTitle, emptyHint}, _itemStates);
    _itemStates->addWidget(_emptyScroll);

    _itemStates->addWidget(_buildGrid());
    return _itemStates;
}

RecyclingGrid* MenuGridView::_buildGrid() {
    _grid = new RecyclingGrid(_itemStates);
    _grid->setObjectName(QStringLiteral("menuGrid"));
    _grid->setSpacings(kCardSpacing, kCardSpacing);
    _grid->setContentMargins(0, 4, kGridRightMargin, 96); // room for the floating button at the end
    const std::shared_ptr<DownloadCache> downloads = _container.read(downloadCacheProvider);
    // The click handler reads card->item() at the time of the click, not at creation. The grid
    // recycles cards, so the same card may show another item later.
    _grid->setCardFactory([this, downloads](QWidget* parent) {
        auto* card = new MenuItemCard(downloads, parent);
        connect(card, &TapFrame::clicked, this, [this, card] { _handleAddClick(card->item()); });
        return card;
    });
    // The quantity is the cart's total for the item's id across all its lines. A card that already
    // shows this item only updates its quantity.
    _grid->setCardBinder([this](QWidget* widget, int row) {
        auto* card = static_cast<MenuItemCard*>(widget);
        const MenuItem& item = _model->row(row);
        const int quantity = _container.read(cartProvider)->totalQtyForItem(item.id);
        if (card->item() == item) {
            card->setQuantity(quantity);
        } else {
            card->setItem(item, quantity);
        }
    });
    _grid->setModel(_model);
    return _grid;
}

QFrame* MenuGridView::_buildSideCart() {
    _sideCart = new QFrame(this);
    _sideCart->setObjectName(QStringLiteral("sideCart"));
    setStyleProperty(_sideCart, "edge", QStringLiteral("left"));
    auto* sideLayout = new QVBoxLayout(_sideCart);
    sideLayout->setContentsMargins(1, 0, 0, 0);
    _cartView = new OrderCartView(_container, true, _sideCart);
    sideLayout->addWidget(_cartView);
    return _sideCart;
}

void MenuGridView::_buildViewOrderButton() {
    _viewOrder = new QPushButton(QStringLiteral("View Order"), this);
    _viewOrder->setObjectName(QStringLiteral("viewOrderButton"));
    _viewOrder->setIcon(AppIcons::icon(QStringLiteral("shopping_cart"), Qt::white, 22));
    _viewOrder->setIconSize(QSize(22, 22));
    setStyleProperty(_viewOrder, "floating", true);
    setStyleProperty(_viewOrder, "radius", QStringLiteral("18"));
    setButtonHeight(_viewOrder, 56);
    // The badge is a child of the button; _placeViewOrderButton sets its text and position.
    _viewOrderBadge = new QLabel(_viewOrder);
    _viewOrderBadge->setObjectName(QStringLiteral("viewOrderBadge"));
    _viewOrderBadge->setAlignment(Qt::AlignCenter);
    _viewOrderBadge->setMinimumSize(18, 18);
    setStyleProperty(_viewOrderBadge, "badge", QStringLiteral("count"));
    connect(_viewOrder, &QPushButton::clicked, this, &MenuGridView::_showCart);
    // Starts hidden; _applyWidth shows it only without a side cart and with a non-empty cart.
    _viewOrder->hide();
}

void MenuGridView::_listen() {
    // With this context, F5 works only while focus is inside this page.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &MenuGridView::_refreshMenu);

    _container.listen(categoriesProvider, this, [this](auto&&) { _refreshCategories(); });
    _container.listen(selectedCategoryIdProvider, this, [this](auto&&) {
        _showSelectedChip();
        _refreshItems();
        // Another category opens at its first items.
        _grid->scrollToTop();
    });
    _container.listen(menuItemsProvider, this, [this](auto&&) { _refreshItems(); });
    // Changes to the full menu only schedule a price sync. The grid itself follows
    // menuItemsProvider.
    _container.listen(allMenuItemsProvider, this,
                      [this](auto&&) { _container.read(menuPriceSyncProvider)->scheduleSync(); });
    _container.listen(cartProvider, this, [this](auto&&) {
        // Only a change of the total quantity redraws the cards.
        if (_totalQuantity() != _shownQuantity) {
            _shownQuantity = _totalQuantity();
            _grid->refreshCards();
            _applyWidth();
            _container.read(menuPriceSyncProvider)->scheduleSync();
        }
    });
}

// The sum of the quantities of every cart line: lines of 2 and 3 give 5, and an empty cart gives
// 0.
int MenuGridView::_totalQuantity() const {
    int total = 0;
    for (const CartItem& line : _container.read(cartProvider)->state()) {
        total += line.quantity;
    }
    return total;
}

void MenuGridView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _applyWidth();
}

void MenuGridView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    _applyWidth();
}

// For example, a 1000-wide page with a 320-wide cart panel and a 12-wide scroll bar gives the grid
// 1000 - 320 - 40 - 4 - 12 = 624, which menuGridColumns divides by the card's needed width and the
// spacing.
void MenuGridView::_applyWidth() {
    const int windowWidth = windowWidthOf(this);
    const bool side = menuShowsSideCart(windowWidth);
    const int sideWidth = side ? menuSideCartWidth(windowWidth) : 0;
    // The columns follow the width the grid has: the page less the cart panel, the margins and
    // the scroll bar (the side menu of a wide window is outside the page already).
    const int gridWidth = width() - sideWidth - 2 * kColumnMargin - kGridRightMargin -
                          _grid->verticalScrollBar()->sizeHint().width();
    _grid->setColumnCount(
        menuGridColumns(gridWidth, MenuItemCard::neededWidth(_grid->font()), kCardSpacing));
    _grid->setAspectRatio(menuCardAspectRatio(windowWidth));
    _sideCart->setVisible(side);
    if (side) {
        _sideCart->setFixedWidth(sideWidth);
    }
    // Keeps the empty placeholder at least half the window's height.
    _emptyScroll->widget()->setMinimumHeight(window()->height() / 2);
    _viewOrder->setVisible(!side && _totalQuantity() != 0);
    _placeViewOrderButton();
}

// Does nothing while the button is hidden. Otherwise it refreshes the badge count, resizes both
// widgets, and pins the button 20 px from this page's bottom-right corner.
void MenuGridView::_placeViewOrderButton() {
    if (!_viewOrder->isVisible()) {
        return;
    }
    const int total = _totalQuantity();
    _viewOrderBadge->setText(QString::number(total));
    _viewOrderBadge->adjustSize();
    _viewOrder->adjustSize();
    _viewOrder->move(width() - _viewOrder->width() - 20, height() - _viewOrder->height() - 20);
    _viewOrderBadge->move(18 + 22 - 8, 10);
    // The button is a child of this frame laid over the column, so it must be raised to stay above
    // the grid.
    _viewOrder->raise();
}

void MenuGridView::_refreshAll() {
    _refreshCategories();
    _refreshItems();
}

// Removes the old chips from the group before rebuilding. While categories are loading, a progress
// indicator takes their place; on an error, an error icon does.
void MenuGridView::_refreshCategories() {
    KeptFocus focus(_chipRow, this); // the tapped chip keeps the keyboard
    clearLayout(_chipLayout);
    for (QAbstractButton* b : _chipGroup->buttons()) {
        _chipGroup->removeButton(b);
    }
    const AsyncValue<QList<Category>> categories = _container.read(categoriesProvider);
    if (!categories.hasValue()) {
        if (categories.isError()) {
            auto* error =
                iconLabel(QStringLiteral("error_outline"), ScreenColors::red(), 22, _chipRow);
            error->setObjectName(QStringLiteral("categoriesError"));
            _chipLayout->addWidget(error);
        } else {
            _chipLayout->addWidget(progressIndicator(_chipRow, 18));
        }
        _chipLayout->addStretch();
        return;
    }
    // "All" is prepended with id 0, so tapping it stores 0 as the selected category.
    QList<Category> chips{Category{0, QStringLiteral("All"), std::nullopt}};
    chips.append(categories.value());
    for (const Category& category : chips) {
        auto* chip = new ChoiceChip(category.name, _chipRow);
        chip->setObjectName(QStringLiteral("categoryChip_%1").arg(category.id));
        chip->setProperty("categoryId", category.id);
        _chipGroup->addButton(chip);
        const qint64 id = category.id;
        connect(chip, &ChoiceChip::clicked, this,
                [this, id] { selectedCategoryIdProvider.set(_container, id); });
        _chipLayout->addWidget(chip);
        chip->show(); // at once, not on the layout's later pass
    }
    _chipLayout->addStretch();
    _showSelectedChip();
    focus.restore();
}

void MenuGridView::_showSelectedChip() {
    const qint64 selected = _container.read(selectedCategoryIdProvider);
    // Not exclusive for a moment: a category that no longer exists leaves every chip off.
    _chipGroup->setExclusive(false);
    for (QAbstractButton* chip : _chipGroup->buttons()) {
        chip->setChecked(chip->property("categoryId").toLongLong() == selected);
    }
    _chipGroup->setExclusive(true);
}

// _shownQuantity is reset here so that the cart listener compares against the quantities the cards
// were just bound with. A menu with no rows after filtering shows the empty state instead of the
// grid.
void MenuGridView::_refreshItems() {
    _shownQuantity = _totalQuantity();
    const AsyncValue<QList<MenuItem>> menu = _container.read(menuItemsProvider);
    if (menu.hasValue()) {
        _model->setRows(menu.value());
        _itemStates->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_emptyScroll)
                                                              : _grid);
    } else if (menu.isError()) {
        _error->setText(QStringLiteral("Error: ") + menu.errorMessage());
        _itemStates->setCurrentWidget(_error);
    } else {
        _model->setRows({}); // a menu read anew is not held beside the old one
        _itemStates->setCurrentWidget(_loading);
    }
    // No refresh in the error state, nor a second one during the wait.
    _refreshButton->setEnabled(!_refreshing && (!menu.isError() || menu.hasValue()));
    _applyWidth();
    _container.read(menuPriceSyncProvider)->scheduleSync();
}

// Items that need customisation open the sheet, and the cart changes only if the sheet confirms.
// Other items go straight into the cart.
void MenuGridView::_handleAddClick(const MenuItem& item) {
    if (needsCustomization(item)) {
        showCustomizeSheet(this, _container, item);
    } else {
        _container.read(cartProvider)->addToCart(item);
    }
}

// Opens a new cart view, created without a parent and handed to BottomSheet::open, at 90 % of the
// window's height.
void MenuGridView::_showCart() {
    auto* cart = new OrderCartView(_container, false);
    BottomSheetOptions options;
    options.heightFactor = 0.9;
    options.scrollControlled = true;
    BottomSheet::open(this, cart, options);
}

// Ignored during a refresh already under way or while the menu is in error. Otherwise it
// invalidates the categories and the full menu and disables the button. After 500 ms the button is
// re-enabled unless the menu is then in error with no value, whether or not loading has finished.
// The timer is tied to this widget, so it does not fire after the page is destroyed.
void MenuGridView::_refreshMenu() {
    if (_refreshing || _container.read(menuItemsProvider).isError()) {
        return;
    }
    _refreshing = true;
    _refreshButton->setEnabled(false);
    _container.invalidate(categoriesProvider);
    _container.invalidate(allMenuItemsProvider);
    QTimer::singleShot(kMenuRefreshWaitMs, this, [this] {
        _refreshing = false;
        const AsyncValue<QList<MenuItem>> menu = _container.read(menuItemsProvider);
        _refreshButton->setEnabled(!menu.isError() || menu.hasValue());
    });
}
