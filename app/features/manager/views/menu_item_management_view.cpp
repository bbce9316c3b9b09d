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
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/shimmer_block.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/controllers/menu_item_management.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/views/menu_item_form_sheet.h"
#include "features/manager/views/menu_item_image.h"
#include "platform/files/file_picker.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/tile_grid_layout.h"

using namespace menu_item_management;

namespace {

constexpr int kMenuItemSkeletons = 6;
constexpr int kListImageWidth = 88;
constexpr int kListCardHeight = 104;

QColor prepTimeColor() {
    return QColor(0xF5, 0x7C, 0x00);
}

QColor addonColor() {
    return QColor(0x21, 0x96, 0xF3);
}

// A placeholder shaped like a card of the layout in use.
QWidget* skeletonCard(bool listLayout, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("skeletonCard"));
    styleAsCard(card);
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
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        _refreshItems();
    });
    top->addWidget(_searchField, 1);
    _importButton = new QPushButton(QStringLiteral("Import JSON"), this);
    _importButton->setObjectName(QStringLiteral("importJsonButton"));
    _importButton->setProperty("variant", QStringLiteral("outlined"));
    _importButton->setIcon(
        AppIcons::icon(QStringLiteral("upload_file"), ScreenColors::accent(), 20));
    setButtonHeight(_importButton, 48);
    _importSpinner = progressIndicator(_importButton, 18);
    _importSpinner->setObjectName(QStringLiteral("importSpinner"));
    _importSpinner->hide();
    connect(_importButton, &QPushButton::clicked, this, [this] { _importMenuJson(); });
    top->addWidget(_importButton);
    _importButton->setVisible(canManageMenuItems(_container));
    layout->addLayout(top);

    _chipScroll = new QScrollArea(this);
    _chipScroll->setObjectName(QStringLiteral("menuCategoryChips"));
    _chipScroll->setFixedHeight(56);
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
    _chipGroup = new QButtonGroup(this);
    _chipGroup->setExclusive(true);
    layout->addWidget(_chipScroll);

    _states = new QStackedWidget(this);
    _skeleton = new QWidget(_states);
    _skeleton->setObjectName(QStringLiteral("menuItemSkeleton"));
    _states->addWidget(_skeleton);
    _error = errorState(QStringLiteral("menuItemsError"), _states);
    _states->addWidget(_error);
    auto* emptyTitle = new QLabel(QStringLiteral("No Menu Items Found"));
    setLabelStyle(emptyTitle, AppTheme::textPrimary(), 18, 700);
    auto* emptyHint = new QLabel(QStringLiteral("Try adjusting your search or add a new item."));
    setLabelStyle(emptyHint, ScreenColors::neutral(), 14);
    _empty = emptyState(QStringLiteral("noMenuItemsPlaceholder"), QStringLiteral("restaurant_menu"),
                        {emptyTitle, emptyHint}, _states);
    _states->addWidget(_empty);

    _listScroll = plainScroll(_states);
    _listScroll->setObjectName(QStringLiteral("menuItemList"));
    auto* list = new QWidget(_listScroll);
    _list = new QVBoxLayout(list);
    _list->setContentsMargins(0, 0, 0, 100); // room for the floating button at the end
    _list->setSpacing(10);
    _listScroll->setWidget(list);
    list->setAutoFillBackground(false);
    _states->addWidget(_listScroll);

    _gridScroll = plainScroll(_states);
    _gridScroll->setObjectName(QStringLiteral("menuItemGrid"));
    _grid = new QWidget(_gridScroll);
    _tiles = new TileGridLayout(_grid);
    _tiles->setSpacings(12, 12);
    _tiles->setAspectRatio(gridCellAspectRatio);
    _tiles->setContentsMargins(0, 0, 0, 100);
    _gridScroll->setWidget(_grid);
    _grid->setAutoFillBackground(false);
    _states->addWidget(_gridScroll);
    layout->addWidget(_states, 1);

    _addButton = floatingActionButton(QStringLiteral("Add Item"), QStringLiteral("add"),
                                      QStringLiteral("addMenuItemButton"), this);
    connect(_addButton, &QPushButton::clicked, this, [this] { _showMenuItemDialog(); });
    _addButton->setVisible(canManageMenuItems(_container));
    playStaggeredEntrance(_addButton, 4); // after about 200 ms

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this,
            [this] { _container.invalidate(managedMenuItemsProvider); });

    _listLayout = usesListLayout(windowWidthOf(this));
    _container.listen(managedMenuItemsProvider, this, [this](auto&&) { _refreshItems(); });
    _container.listen(managedCategoriesProvider, this, [this](auto&&) { _refreshCategories(); });
    _container.listen(_selectedCategoryFilterProvider, this, [this](auto&&) {
        _refreshCategories();
        _refreshItems();
    });
    _refreshCategories();
    _refreshItems();
}

void MenuItemManagementView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _applyWidth();
}

void MenuItemManagementView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    _applyWidth();
}

void MenuItemManagementView::_applyWidth() {
    const double width = windowWidthOf(this);
    _tiles->setColumnCount(menu_item_management::gridColumns(width));
    _empty->widget()->setMinimumHeight(window()->height() / 3);
    if (usesListLayout(width) != _listLayout) {
        _listLayout = !_listLayout;
        _refreshItems();
    }
    if (_importSpinner->isVisible()) {
        _importSpinner->move(16, (_importButton->height() - _importSpinner->height()) / 2);
    }
}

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
    const std::optional<qint64> selected = _container.read(_selectedCategoryFilterProvider);
    auto addChip = [this](const QString& label, const QString& name, bool checked,
                          std::optional<qint64> value) {
        auto* chip = new ChoiceChip(label, _chipScroll->widget());
        chip->setObjectName(name);
        chip->setChecked(checked);
        _chipGroup->addButton(chip);
        connect(chip, &ChoiceChip::clicked, this,
                [this, value] { _selectedCategoryFilterProvider.set(_container, value); });
        _chipLayout->addWidget(chip);
        chip->show(); // at once, not on the layout's later pass
    };
    addChip(QStringLiteral("All"), QStringLiteral("menuCategoryChip_all"), !selected, std::nullopt);
    for (const QJsonObject& category : categories.value()) {
        const qint64 id = category.value(QLatin1String("id")).toInteger();
        addChip(jsonText(category.value(QLatin1String("name"))),
                QStringLiteral("menuCategoryChip_%1").arg(id), selected == id, id);
    }
    _chipLayout->addStretch();
}

void MenuItemManagementView::_refreshItems() {
    const AsyncValue<QList<QJsonObject>> items = _container.read(managedMenuItemsProvider);
    if (items.isError()) {
        _error->setText(QStringLiteral("Error: ") + items.errorMessage());
        _states->setCurrentWidget(_error);
        return;
    }
    if (!items.hasValue()) {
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
    clearLayout(_list);
    clearLayout(_tiles);
    const QList<QJsonObject> shown =
        visibleMenuItems(items.value(), _search, _container.read(_selectedCategoryFilterProvider));
    for (int i = 0; i < shown.size(); ++i) {
        if (_listLayout) {
            QWidget* card = _buildItemCard(shown.at(i), i, _listScroll->widget());
            _list->addWidget(card);
            card->show(); // at once, not on the layout's later pass
        } else {
            QWidget* card = _buildGridItemCard(shown.at(i), i, _grid);
            _tiles->addWidget(card);
            card->show();
        }
    }
    if (_listLayout) {
        _list->addStretch();
    }
    QWidget* current = _listLayout ? static_cast<QWidget*>(_listScroll) : _gridScroll;
    _states->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(_empty) : current);
}

QWidget* MenuItemManagementView::_badge(const QString& text, const QColor& color, QWidget* parent) {
    auto* pill = new Pill(text, ScreenColors::withAlpha(color, 0.8), Pill::Style::tinted, parent);
    pill->setObjectName(QStringLiteral("badge_%1").arg(text));
    pill->setTextSize(10);
    pill->setTintOpacity(0.125, 0.0); // 10 % of the full colour under 80 % text
    pill->setPadding(6, 2);
    return pill;
}

QWidget* MenuItemManagementView::_buildItemCard(const QJsonObject& row, int index,
                                                QWidget* parent) {
    const MenuItemCardData data = menuItemCardData(row);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("menuItemRow_%1").arg(data.id.value_or(0)));
    styleAsCard(card);
    card->setMinimumHeight(kListCardHeight);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(8, 8, 0, 8);
    layout->setSpacing(12);
    QWidget* image = buildMenuItemImage(_downloads, data.imagePath, data.available, 0, card);
    image->setFixedWidth(kListImageWidth);
    layout->addWidget(image);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    auto* name = new ElidedLabel(data.name, card);
    name->setObjectName(QStringLiteral("managedItemName"));
    setLabelStyle(name, AppTheme::textPrimary(), 15, 700);
    titleRow->addWidget(name, 1);
    auto* price = new QLabel(data.priceText, card);
    price->setObjectName(QStringLiteral("managedItemPrice"));
    setLabelStyle(price, ScreenColors::accent(), 15, 800);
    titleRow->addWidget(price);
    middle->addLayout(titleRow);
    auto* category = new QLabel(data.categoryName, card);
    category->setObjectName(QStringLiteral("menuItemCategory"));
    category->setStyleSheet(
        QStringLiteral("QLabel#menuItemCategory { color: %1; background-color: %2; "
                       "border-radius: 6px; padding: 2px 8px; font-size: 11px; }")
            .arg(ScreenColors::css(ScreenColors::neutral()),
                 ScreenColors::css(ScreenColors::withAlpha(ScreenColors::neutral(), 0.10))));
    middle->addWidget(category, 0, Qt::AlignLeft);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    if (!data.available) {
        badges->addWidget(_badge(QStringLiteral("Unavailable"), ScreenColors::red(), card));
    }
    if (data.addon) {
        badges->addWidget(_badge(QStringLiteral("Add-on"), addonColor(), card));
    }
    if (data.variations) {
        badges->addWidget(_badge(QStringLiteral("Variations"), ScreenColors::accent(), card));
    }
    if (data.prepTimeBadge) {
        badges->addWidget(_badge(*data.prepTimeBadge, prepTimeColor(), card));
    }
    badges->addStretch();
    middle->addLayout(badges);
    middle->addStretch();
    layout->addLayout(middle, 1);

    if (canManageMenuItems(_container)) {
        layout->addWidget(divider(card, Qt::Vertical));
        auto* actions = new QVBoxLayout;
        actions->setSpacing(0);
        auto* edit = iconButton(QStringLiteral("edit"), ScreenColors::accent(),
                                QStringLiteral("menuItemEdit_%1").arg(data.id.value_or(0)), card);
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        auto* remove =
            iconButton(QStringLiteral("delete"), ScreenColors::red(),
                       QStringLiteral("menuItemDelete_%1").arg(data.id.value_or(0)), card);
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        actions->addWidget(edit, 1);
        actions->addWidget(divider(card));
        actions->addWidget(remove, 1);
        layout->addLayout(actions);
        const std::optional<qint64> id = data.id;
        connect(edit, &QToolButton::clicked, this, [this, row] { _showMenuItemDialog(row); });
        connect(remove, &QToolButton::clicked, this, [this, id] { _deleteMenuItem(id); });
    }
    playStaggeredEntrance(card, index);
    return card;
}

QWidget* MenuItemManagementView::_buildGridItemCard(const QJsonObject& row, int index,
                                                    QWidget* parent) {
    const MenuItemCardData data = menuItemCardData(row);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("menuItemTile_%1").arg(data.id.value_or(0)));
    styleAsCard(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(1, 1, 1, 10);
    layout->setSpacing(8);

    auto* imageBox = new QWidget(card);
    auto* stack = new QGridLayout(imageBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildMenuItemImage(_downloads, data.imagePath, data.available, 15, imageBox),
                     0, 0);
    auto* overlay = new QFrame(imageBox);
    overlay->setObjectName(QStringLiteral("imageOverlay"));
    if (!data.available) {
        overlay->setStyleSheet(
            QStringLiteral("QFrame#imageOverlay { background-color: rgba(0, 0, 0, 89); "
                           "border-top-left-radius: 15px; border-top-right-radius: 15px; }"));
    }
    auto* overlayLayout = new QGridLayout(overlay);
    overlayLayout->setContentsMargins(8, 8, 8, 8);
    auto* category =
        new Pill(data.categoryName, QColor(0, 0, 0, 150), Pill::Style::filled, overlay);
    category->setObjectName(QStringLiteral("menuItemCategory"));
    category->setTextSize(10);
    overlayLayout->addWidget(category, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    if (!data.available) {
        auto* unavailable = new Pill(QStringLiteral("Unavailable"), ScreenColors::red(),
                                     Pill::Style::filled, overlay);
        unavailable->setObjectName(QStringLiteral("unavailableBadge"));
        overlayLayout->addWidget(unavailable, 1, 0, Qt::AlignCenter);
        overlayLayout->setRowStretch(1, 1);
    } else {
        overlayLayout->setRowStretch(1, 1);
    }
    stack->addWidget(overlay, 0, 0);
    layout->addWidget(imageBox, 1);

    auto* name = new ElidedLabel(data.name, card);
    name->setObjectName(QStringLiteral("managedItemName"));
    setLabelStyle(name, AppTheme::textPrimary(), 15, 700);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(12, 0, 12, 0);
    nameRow->addWidget(name);
    layout->addLayout(nameRow);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 6, 0);
    bottom->setSpacing(5);
    auto* price = new QLabel(data.priceText, card);
    price->setObjectName(QStringLiteral("managedItemPrice"));
    setLabelStyle(price, ScreenColors::accent(), 14, 800);
    bottom->addWidget(price);
    if (data.addon) {
        bottom->addWidget(_badge(QStringLiteral("Add-on"), addonColor(), card));
    }
    if (data.variations) {
        bottom->addWidget(_badge(QStringLiteral("Var"), ScreenColors::accent(), card));
    }
    if (data.prepTimeBadge) {
        bottom->addWidget(_badge(*data.prepTimeBadge, prepTimeColor(), card));
    }
    bottom->addStretch();
    if (canManageMenuItems(_container)) {
        auto* edit =
            iconButton(QStringLiteral("edit"), ScreenColors::accent(),
                       QStringLiteral("menuItemEdit_%1").arg(data.id.value_or(0)), card, 18);
        edit->setToolTip(QStringLiteral("Edit"));
        auto* remove =
            iconButton(QStringLiteral("delete"), ScreenColors::red(),
                       QStringLiteral("menuItemDelete_%1").arg(data.id.value_or(0)), card, 18);
        remove->setToolTip(QStringLiteral("Delete"));
        bottom->addWidget(edit);
        bottom->addWidget(remove);
        const std::optional<qint64> id = data.id;
        connect(edit, &QToolButton::clicked, this, [this, row] { _showMenuItemDialog(row); });
        connect(remove, &QToolButton::clicked, this, [this, id] { _deleteMenuItem(id); });
    }
    layout->addLayout(bottom);
    playStaggeredEntrance(card, index);
    return card;
}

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

QCoro::Task<> MenuItemManagementView::_deleteMenuItem(std::optional<qint64> id) {
    if (!canManageMenuItems(_container)) {
        showScreenMessage(this, ScreenMessage{kDeletePermissionMessage, MessageTone::error});
        co_return;
    }
    if (!id) {
        co_return; // a row without an integer id cannot be named to the service
    }
    QPointer<MenuItemManagementView> self(this);
    const qint64 itemId = *id;
    confirmDeletion(
        this, QStringLiteral("deleteMenuItemDialog"), QStringLiteral("Delete Menu Item?"),
        QStringLiteral("Are you sure you want to delete this menu item? It will be "
                       "removed permanently."),
        400, [self, itemId] {
            if (!self) {
                return;
            }
            auto deleting = [](QPointer<MenuItemManagementView> page,
                               qint64 item) -> QCoro::Task<> {
                const ScreenMessage message = co_await deleteMenuItem(page->_container, item);
                if (page) {
                    showScreenMessage(page, message);
                }
            };
            runDetached(deleting(self, itemId), "Delete Menu Item");
        });
}

QCoro::Task<> MenuItemManagementView::_importMenuJson() {
    if (!canManageMenuItems(_container)) {
        showScreenMessage(this, ScreenMessage{kImportUnavailableMessage, MessageTone::error});
        co_return;
    }
    if (_importing) {
        co_return;
    }
    QPointer<MenuItemManagementView> self(this);
    ProviderContainer& container = _container;
    _setImporting(true);
    std::optional<QString> path;
    try {
        const std::shared_ptr<FilePicker> picker = container.read(filePickerProvider);
        path = co_await picker->pickJsonFile();
    } catch (const std::exception& e) {
        if (self) {
            self->_setImporting(false);
            showScreenMessage(
                self, ScreenMessage{QStringLiteral("Import failed: ") + QString::fromUtf8(e.what()),
                                    MessageTone::error});
        }
        co_return;
    }
    if (!path) {
        if (self) {
            self->_setImporting(false); // cancelled: no message
        }
        co_return;
    }
    const ScreenMessage message = co_await importMenuFile(container, *path);
    if (!self) {
        co_return;
    }
    self->_setImporting(false);
    showScreenMessage(self, message);
}

void MenuItemManagementView::_setImporting(bool importing) {
    _importing = importing;
    _importButton->setEnabled(!importing);
    _importButton->setText(importing ? QStringLiteral("Importing...")
                                     : QStringLiteral("Import JSON"));
    // While it runs, the spinner takes the icon's place.
    _importButton->setIcon(
        importing ? AppIcons::icon(QStringLiteral("hourglass_empty"), Qt::transparent, 20)
                  : AppIcons::icon(QStringLiteral("upload_file"), ScreenColors::accent(), 20));
    _importSpinner->setVisible(importing);
    _applyWidth();
}
