/*
 * Builds the menu-item management page and keeps it in step with three providers: the item list,
 * the category list and the page's selected-category filter. A QStackedWidget holds five pages
 * (skeleton, error, empty placeholder, list grid and tile grid), and _refreshItems picks one from
 * the item list's async state and the filtered row count. Only one of the two RecyclingGrids holds
 * the shared ManagedMenuItemsModel at a time, and _applyWidth moves it when the window changes
 * width class. Search text and the chosen category feed the model, cards send edit and delete
 * requests back here, and the JSON import runs as a coroutine guarded by _picking and _importing.
 */
#include "features/manager/views/menu_item_management_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/network/download_cache_provider.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/performance_utils.h"
#include "core/utils/screen_message.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/shimmer_block.h"
#include "core/widgets/widget_style.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/controllers/managed_menu_items_model.h"
#include "features/manager/controllers/menu_item_management.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/views/menu_item_cards.h"
#include "features/manager/views/menu_item_form_sheet.h"
#include "features/manager/views/menu_item_image.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/tile_grid_layout.h"

using namespace menu_item_management;

namespace {

// Number of shimmer cards drawn while the items load, the same in the list and the grid layout.
constexpr int kMenuItemSkeletons = 6;
// Width of a list row's picture column; the list skeleton's image block is 10 px narrower, 78 px,
// to leave room for the row's spacing.
constexpr int kListImageWidth = 88;
constexpr int kListCardHeight = 104;
// Step between cards and length of each card's entrance, both in milliseconds, passed to
// RecyclingGrid::playEntrance when a grid comes into view.
constexpr int kEntranceStepMs = 40;
constexpr int kEntranceMs = 300;

// A placeholder shaped like a card of the layout in use.
QWidget* skeletonCard(bool listLayout, QWidget* parent) {
    // The object name and tile style are shared by both shapes, so the skeleton cards sit in the
    // stack like real cards would.
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("skeletonCard"));
    setCardStyle(card, CardStyle::tile);
    // List shape: a fixed-height row with an image block on the left and a long and a short text
    // bar beside it, pushed to the top by the stretch.
    if (listLayout) {
        card->setFixedHeight(kListCardHeight);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(12);
        auto* image = new ShimmerBlock(10, card);
        image->setFixedWidth(kListImageWidth - 10);
        row->addWidget(image);
        auto* bars = new QVBoxLayout;
        auto* longBar = new ShimmerBlock(6, card);
        longBar->setFixedHeight(14);
        bars->addWidget(longBar);
        auto* shortBar = new ShimmerBlock(6, card);
        shortBar->setFixedSize(90, 12);
        bars->addWidget(shortBar);
        bars->addStretch();
        row->addLayout(bars, 1);
        return card;
    }
    // Grid shape: the image block takes stretch 1, so it fills whatever height the tile grid's
    // aspect ratio leaves above the two bars.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 12);
    column->setSpacing(10);
    column->addWidget(new ShimmerBlock(12, card), 1);
    auto* longBar = new ShimmerBlock(6, card);
    longBar->setFixedHeight(14);
    column->addWidget(longBar);
    auto* shortBar = new ShimmerBlock(6, card);
    shortBar->setFixedSize(70, 12);
    column->addWidget(shortBar);
    return card;
}

} // namespace

// Builds the controls from top to bottom, then fixes the layout class and attaches the model to
// its grid before subscribing to the providers. The explicit refreshes at the end draw the page
// from the providers' current values, because the listeners only react to later changes.
MenuItemManagementView::MenuItemManagementView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container), _downloads(container.read(downloadCacheProvider)) {
    setObjectName(QStringLiteral("menuItemManagementView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 0);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    _searchField = new QLineEdit(this);
    _searchField->setObjectName(QStringLiteral("menuManagementSearchField"));
    _searchField->setPlaceholderText(QStringLiteral("Search menu items..."));
    _searchField->setFixedHeight(48);
    _searchField->addAction(AppIcons::icon(QStringLiteral("search"), ScreenColors::neutral(), 20),
                            QLineEdit::LeadingPosition);
    // The text is kept in _search for searchText(), passed to the model as its filter, and then
    // _refreshItems runs so that a search matching nothing switches to the empty placeholder.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        _model->setSearch(text);
        _refreshItems();
    });
    top->addWidget(_searchField, 1);
    _importButton = new BusyButton(QStringLiteral("Import JSON"), this, 18, QColor());
    _importButton->setObjectName(QStringLiteral("importJsonButton"));
    _importButton->setProperty("variant", QStringLiteral("outlined"));
    _importButton->setIcon(
        AppIcons::icon(QStringLiteral("upload_file"), ScreenColors::accent(), 20));
    setButtonHeight(_importButton, 48);
    _importButton->spinner()->setObjectName(QStringLiteral("importSpinner"));
    _importButton->placeSpinnerLeading(16);
    connect(_importButton, &QPushButton::clicked, this, [this] { _importMenuJson(); });
    top->addWidget(_importButton);
    // Permission is checked once here for visibility; _importMenuJson checks it again when it
    // runs.
    _importButton->setVisible(canManageMenuItems(_container));
    layout->addLayout(top);

    _chipScroll = new QScrollArea(this);
    _chipScroll->setObjectName(QStringLiteral("menuCategoryChips"));
    _chipScroll->setFixedHeight(56);
    // Resizable so the chip row spans the viewport; vertical scrolling is off because the fixed 56
    // px height already holds a chip row plus its 8 px margins above and below.
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget(_chipScroll);
    chipRow->setAutoFillBackground(false);
    _chipLayout = new QHBoxLayout(chipRow);
    _chipLayout->setContentsMargins(0, 8, 0, 8);
    _chipLayout->setSpacing(8);
    _chipScroll->setWidget(chipRow);
    // Exclusive, so clicking a chip unchecks the previous one; _showSelectedChip lifts this for a
    // moment when it sets the checks itself.
    _chipGroup = new QButtonGroup(this);
    _chipGroup->setExclusive(true);
    layout->addWidget(_chipScroll);

    // Stack order: skeleton, error, empty, then the list grid and the tile grid, which _cardGrid
    // adds.
    _states = new QStackedWidget(this);
    _skeleton = new QWidget(_states);
    _skeleton->setObjectName(QStringLiteral("menuItemSkeleton"));
    _states->addWidget(_skeleton);
    _error = errorState(QStringLiteral("menuItemsError"), _states);
    _states->addWidget(_error);
    auto* emptyTitle = new QLabel(QStringLiteral("No Menu Items Found"));
    setTextStyle(emptyTitle, TextStyle::bold18);
    auto* emptyHint = new QLabel(QStringLiteral("Try adjusting your search or add a new item."));
    setTextStyle(emptyHint, TextStyle::regular14, Tone::secondary);
    _empty = emptyState(QStringLiteral("noMenuItemsPlaceholder"), QStringLiteral("restaurant_menu"),
                        {emptyTitle, emptyHint}, _states);
    _states->addWidget(_empty);

    // The model exists before the grids because their card binders read rows from it; it starts
    // with the stored category so the first filtered rows already match the selected chip.
    _model = new ManagedMenuItemsModel(this);
    _model->setCategory(_container.read(_selectedCategoryFilterProvider));
    // The list grid has fixed row heights and only vertical spacing, while the tile grid sizes its
    // cells by columns and aspect ratio.
    _listView = _cardGrid(QStringLiteral("menuItemList"), true);
    _listView->setTileHeight(ManagedMenuItemRow::height);
    _listView->setSpacings(0, 10);
    _gridView = _cardGrid(QStringLiteral("menuItemGrid"), false);
    _gridView->setSpacings(12, 12);
    _gridView->setAspectRatio(gridCellAspectRatio);
    layout->addWidget(_states, 1);

    _addButton = floatingActionButton(QStringLiteral("Add Item"), QStringLiteral("add"),
                                      QStringLiteral("addMenuItemButton"), this);
    connect(_addButton, &QPushButton::clicked, this, [this] { _showMenuItemDialog(); });
    _addButton->setVisible(canManageMenuItems(_container));
    playStaggeredEntrance(_addButton, 4); // after about 200 ms

    // WidgetWithChildrenShortcut limits F5 to when focus is inside this page. Invalidating the
    // item provider lets the listener below redraw the page from the provider's new state.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this,
            [this] { _container.invalidate(managedMenuItemsProvider); });

    // _listLayout must be set before setModel, so the model goes to the grid that is shown; the
    // _applyWidth call below then sees no change of class and only sets the column count.
    _listLayout = usesListLayout(windowWidthOf(this));
    _currentGrid()->setModel(_model);
    auto* widths = new BreakpointWatcher(this);
    connect(widths, &BreakpointWatcher::widthClassChanged, this, [this] { _applyWidth(); });
    _applyWidth();
    // Each listener re-reads its provider instead of using the passed value, so every redraw goes
    // through the same refresh methods.
    _container.listen(managedMenuItemsProvider, this, [this](auto&&) { _refreshItems(); });
    _container.listen(managedCategoriesProvider, this, [this](auto&&) { _refreshCategories(); });
    // A new category changes the model's filter, the checked chip and the visible page together.
    _container.listen(_selectedCategoryFilterProvider, this, [this](auto&&) {
        _model->setCategory(_container.read(_selectedCategoryFilterProvider));
        _showSelectedChip();
        _refreshItems();
        // Another category opens at its first items.
        _currentGrid()->scrollToTop();
    });
    // First draw; the listeners above only fire on later changes.
    _refreshCategories();
    _refreshItems();
}

void MenuItemManagementView::resizeEvent(QResizeEvent* event) {
    // Example: a window 900 px high gives the empty placeholder at least 300 px.
    QFrame::resizeEvent(event);
    // The placeholder's least height follows the window's height, not its width class.
    _empty->widget()->setMinimumHeight(window()->height() / 3);
}

void MenuItemManagementView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
}

// The tile grid's column count is set on every width change, even in the list layout, so it is
// already right when the grid is shown.
void MenuItemManagementView::_applyWidth() {
    const double width = windowWidthOf(this);
    _gridView->setColumnCount(menu_item_management::gridColumns(width));
    if (usesListLayout(width) != _listLayout) {
        // Only the layout in use holds the model, so only its cards follow it.
        _currentGrid()->setModel(nullptr);
        // Toggled, not recomputed, because the branch is only entered when the width class differs
        // from the current one.
        _listLayout = !_listLayout;
        _currentGrid()->setModel(_model);
        // The refresh shows the newly current grid; because the stack still shows the old one, it
        // counts as entering and plays the entrance. While loading it rebuilds the skeleton in the
        // new shape.
        _refreshItems();
    }
}

// Rebuilds every chip from the category list each time. Clearing the layout and removing the
// buttons from the group first keeps the exclusive group from holding chips that are no longer
// shown.
void MenuItemManagementView::_refreshCategories() {
    clearLayout(_chipLayout);
    for (QAbstractButton* chip : _chipGroup->buttons()) {
        _chipGroup->removeButton(chip);
    }
    const AsyncValue<QList<QJsonObject>> categories = _container.read(managedCategoriesProvider);
    // Absent while loading, after a failure and without categories: no space, no message.
    const bool shown = categories.hasValue() && !categories.value().isEmpty();
    _chipScroll->setVisible(shown);
    if (!shown) {
        return;
    }
    // The "All" chip stores an invalid QVariant as categoryId, and _showSelectedChip relies on
    // that to tell it apart. A click only sets the filter provider; the provider's listener then
    // updates the model and the checks.
    auto addChip = [this](const QString& label, const QString& name, std::optional<qint64> value) {
        auto* chip = new ChoiceChip(label, _chipScroll->widget());
        chip->setObjectName(name);
        chip->setProperty("categoryId", value ? QVariant(*value) : QVariant());
        _chipGroup->addButton(chip);
        connect(chip, &ChoiceChip::clicked, this,
                [this, value] { _selectedCategoryFilterProvider.set(_container, value); });
        _chipLayout->addWidget(chip);
        chip->show(); // at once, not on the layout's later pass
    };
    addChip(QStringLiteral("All"), QStringLiteral("menuCategoryChip_all"), std::nullopt);
    for (const QJsonObject& category : categories.value()) {
        // A category without an id reads as 0, giving the chip name "menuCategoryChip_0".
        const qint64 id = category.value(QLatin1String("id")).toInteger();
        addChip(jsonText(category.value(QLatin1String("name"))),
                QStringLiteral("menuCategoryChip_%1").arg(id), id);
    }
    // The trailing stretch keeps the chips packed to the left when they are narrower than the row.
    _chipLayout->addStretch();
    // New chips start unchecked, so the check is taken again from the stored filter.
    _showSelectedChip();
}

// Exclusive mode is turned off because an exclusive QButtonGroup ignores setChecked(false) on its
// checked button, which would leave a removed category's chip lit.
void MenuItemManagementView::_showSelectedChip() {
    const std::optional<qint64> selected = _container.read(_selectedCategoryFilterProvider);
    // Not exclusive for a moment: a category that no longer exists leaves every chip off.
    _chipGroup->setExclusive(false);
    for (QAbstractButton* chip : _chipGroup->buttons()) {
        const QVariant id = chip->property("categoryId");
        // Example: with selected = 5, only the chip whose categoryId is 5 is checked. With no
        // selection, only "All", whose id is invalid, is checked.
        chip->setChecked(id.isValid() ? selected == id.toLongLong() : !selected);
    }
    _chipGroup->setExclusive(true);
}

RecyclingGrid* MenuItemManagementView::_currentGrid() const {
    return _listLayout ? _listView : _gridView;
}

// The factory builds a card once and connects its edit and delete requests at that point. The
// binder runs each time the grid hands a card a model row, so reused cards show the new row and
// the current permission.
RecyclingGrid* MenuItemManagementView::_cardGrid(const QString& name, bool rows) {
    auto* grid = new RecyclingGrid(_states);
    grid->setObjectName(name);
    grid->setContentMargins(0, 0, 0, 100); // room for the floating button at the end
    grid->setCardFactory([this, rows](QWidget* parent) -> QWidget* {
        ManagedMenuItemCard* card =
            rows ? static_cast<ManagedMenuItemCard*>(new ManagedMenuItemRow(_downloads, parent))
                 : new ManagedMenuItemTile(_downloads, parent);
        connect(card, &ManagedMenuItemCard::editRequested, this,
                [this](const QJsonObject& row) { _showMenuItemDialog(row); });
        connect(card, &ManagedMenuItemCard::deleteRequested, this,
                [this](std::optional<qint64> id) { _deleteMenuItem(id); });
        return card;
    });
    grid->setCardBinder([this](QWidget* card, int row) {
        static_cast<ManagedMenuItemCard*>(card)->bind(_model->row(row),
                                                      canManageMenuItems(_container));
    });
    _states->addWidget(grid);
    return grid;
}

// Picks the page from the provider state in this order: error, loading, then the rows. An error
// keeps the model's last rows and only shows the message.
void MenuItemManagementView::_refreshItems() {
    const AsyncValue<QList<QJsonObject>> items = _container.read(managedMenuItemsProvider);
    if (items.isError()) {
        _error->setText(QStringLiteral("Error: ") + items.errorMessage());
        _states->setCurrentWidget(_error);
        return;
    }
    if (!items.hasValue()) {
        _model->setRows({}); // a menu read anew is not held beside the old one
        // The old layout is deleted before a new one is created, because a widget that already has
        // a layout ignores another. The direct children go with it, so the skeleton is redrawn in
        // the shape of the current layout.
        delete _skeleton->layout();
        qDeleteAll(_skeleton->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        if (_listLayout) {
            auto* rows = new QVBoxLayout(_skeleton);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(10);
            for (int i = 0; i < kMenuItemSkeletons; ++i) {
                rows->addWidget(skeletonCard(true, _skeleton));
            }
            rows->addStretch();
        } else {
            // The column count is taken from the current width, so the loading tiles line up like
            // the tile grid's.
            auto* tiles = new TileGridLayout(_skeleton);
            tiles->setSpacings(12, 12);
            tiles->setAspectRatio(gridCellAspectRatio);
            tiles->setColumnCount(menu_item_management::gridColumns(windowWidthOf(this)));
            for (int i = 0; i < kMenuItemSkeletons; ++i) {
                tiles->addWidget(skeletonCard(false, _skeleton));
            }
        }
        _states->setCurrentWidget(_skeleton);
        return;
    }
    _model->setRows(items.value());
    RecyclingGrid* current = _currentGrid();
    // Example: a search that leaves rowCount() at 0 shows the empty placeholder even though the
    // provider holds items.
    QWidget* shown = _model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : current;
    // The entrance plays only when the grid replaces another page, such as the skeleton or the
    // placeholder, so typing in a search while the grid is visible does not replay it.
    const bool entering = shown == current && _states->currentWidget() != current;
    _states->setCurrentWidget(shown);
    if (entering && !PerformanceUtils::shouldReduceAnimations()) {
        current->playEntrance(kEntranceStepMs, kEntranceMs);
    }
}

// Permission is checked again here because the binder also passes it to every card. Categories
// offered to the form are empty while they load or after a failure, and an existing row opens the
// form in edit mode.
void MenuItemManagementView::_showMenuItemDialog(const std::optional<QJsonObject>& existing) {
    if (!canManageMenuItems(_container)) {
        showScreenMessage(this, ScreenMessage{kManagePermissionMessage, MessageTone::error});
        return;
    }
    const AsyncValue<QList<QJsonObject>> categories = _container.read(managedCategoriesProvider);
    QList<QJsonObject> offered = categories.hasValue() ? categories.value() : QList<QJsonObject>();
    MenuItemForm form = existing ? MenuItemForm::forExisting(*existing, std::move(offered))
                                 : MenuItemForm::forNewItem(std::move(offered));
    openMenuItemFormSheet(this, _container, std::move(form));
}

// Returns as soon as the prompt is connected; the deletion itself runs later, detached, once the
// prompt is confirmed.
QCoro::Task<> MenuItemManagementView::_deleteMenuItem(std::optional<qint64> id) {
    if (!canManageMenuItems(_container)) {
        showScreenMessage(this, ScreenMessage{kDeletePermissionMessage, MessageTone::error});
        co_return;
    }
    if (!id) {
        co_return; // a row without an integer id cannot be named to the service
    }
    const qint64 itemId = *id;
    auto* prompt = confirmDeletionWithBadge(
        this, QStringLiteral("deleteMenuItemDialog"), QStringLiteral("Delete Menu Item?"),
        QStringLiteral("Are you sure you want to delete this menu item? It will be "
                       "removed permanently."),
        400);
    connect(prompt, &DeletionPrompt::confirmed, this, [this, itemId] {
        // A coroutine lambda without captures keeps its arguments in the coroutine frame, so they
        // outlive the temporary lambda. The page's container is read before the first suspension,
        // and the message is shown only if the page still exists afterwards.
        auto deleting = [](QPointer<MenuItemManagementView> page, qint64 item) -> QCoro::Task<> {
            const ScreenMessage message = co_await deleteMenuItem(page->_container, item);
            if (page) {
                showScreenMessage(page, message);
            }
        };
        runDetached(deleting(this, itemId), "Delete Menu Item");
    });
}

// Three guards in order: permission, then an import or file dialog already running, so repeated
// clicks neither stack dialogs nor start overlapping imports.
QCoro::Task<> MenuItemManagementView::_importMenuJson() {
    if (!canManageMenuItems(_container)) {
        showScreenMessage(this, ScreenMessage{kImportUnavailableMessage, MessageTone::error});
        co_return;
    }
    if (_importing || _picking) {
        co_return;
    }
    // After each co_await the page may have been destroyed. From then on members are reached only
    // through the QPointer, and the container through the local reference taken beforehand.
    QPointer<MenuItemManagementView> self(this);
    ProviderContainer& container = _container;
    _picking = true; // one file dialog at a time
    std::optional<QString> path;
    try {
        const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);
        path = co_await picker->pickJsonFile();
    } catch (const std::exception& e) {
        if (self) {
            self->_picking = false;
            showScreenMessage(
                self, ScreenMessage{QStringLiteral("Import failed: ") + QString::fromUtf8(e.what()),
                                    MessageTone::error});
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    self->_picking = false;
    if (!path) {
        co_return; // cancelled: no message
    }
    // Running from the moment a file is chosen, not while the dialog is open.
    self->_setImporting(true);
    // If the page is gone when the import ends, neither the button nor the message is updated.
    const ScreenMessage message = co_await importMenuFile(container, *path);
    if (!self) {
        co_return;
    }
    self->_setImporting(false);
    showScreenMessage(self, message);
}

// Keeps _importing, the button's enabled state, text, icon and spinner in step, then emits
// importingChanged with the same value.
void MenuItemManagementView::_setImporting(bool importing) {
    _importing = importing;
    _importButton->setEnabled(!importing);
    _importButton->setText(importing ? QStringLiteral("Importing...")
                                     : QStringLiteral("Import JSON"));
    // While it runs, the spinner takes the icon's place.
    _importButton->setIcon(
        importing ? AppIcons::icon(QStringLiteral("hourglass_empty"), Qt::transparent, 20)
                  : AppIcons::icon(QStringLiteral("upload_file"), ScreenColors::accent(), 20));
    _importButton->setBusy(importing);
    Q_EMIT importingChanged(importing);
}
