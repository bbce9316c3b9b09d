#include "features/manager/views/category_management_view.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/performance_utils.h"
#include "core/utils/screen_message.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/menu_entries.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/shimmer_block.h"
#include "core/widgets/widget_style.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/tile_grid_layout.h"

using namespace category_management;

namespace {

constexpr int kCategorySkeletons = 6;

} // namespace

CategoryManagementView::CategoryManagementView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("categoryManagementView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 0);

    _states = new QStackedWidget(this);
    _skeleton = new QWidget(_states);
    _skeleton->setObjectName(QStringLiteral("categorySkeleton"));
    _skeletonTiles = new TileGridLayout(_skeleton);
    _skeletonTiles->setSpacings(12, 12);
    _skeletonTiles->setAspectRatio(1.1);
    for (int i = 0; i < kCategorySkeletons; ++i) {
        auto* card = new QFrame(_skeleton);
        card->setObjectName(QStringLiteral("skeletonCard"));
        setCardStyle(card, CardStyle::tile);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 16, 16, 16);
        auto* square = new ShimmerBlock(10, card);
        square->setFixedSize(44, 44);
        cardLayout->addWidget(square);
        cardLayout->addStretch();
        auto* longBar = new ShimmerBlock(6, card);
        longBar->setFixedHeight(14);
        cardLayout->addWidget(longBar);
        auto* shortBar = new ShimmerBlock(6, card);
        shortBar->setFixedSize(70, 12);
        cardLayout->addWidget(shortBar);
        _skeletonTiles->addWidget(card);
    }
    _states->addWidget(_skeleton);
    _error = errorState(QStringLiteral("managedCategoriesError"), _states);
    _states->addWidget(_error);

    auto* emptyTitle = new QLabel(QStringLiteral("No Categories Yet"));
    setTextStyle(emptyTitle, TextStyle::bold18);
    auto* emptyLine1 = new QLabel(QStringLiteral("Create categories to organize your menu items"));
    setTextStyle(emptyLine1, TextStyle::regular14, Tone::secondary);
    auto* emptyLine2 = new QLabel(QStringLiteral("and make ordering easier."));
    setTextStyle(emptyLine2, TextStyle::regular14, Tone::secondary);
    _empty = emptyState(QStringLiteral("noCategoriesPlaceholder"), QStringLiteral("category"),
                        {emptyTitle, emptyLine1, emptyLine2}, _states);
    _states->addWidget(_empty);

    _gridScroll = plainScroll(_states);
    _gridScroll->setObjectName(QStringLiteral("categoryGrid"));
    _grid = new QWidget(_gridScroll);
    _tiles = new TileGridLayout(_grid);
    _tiles->setSpacings(12, 12);
    _tiles->setAspectRatio(1.0);
    _tiles->setContentsMargins(0, 0, 0, 100); // room for the floating button at the end
    _gridScroll->setWidget(_grid);
    _grid->setAutoFillBackground(false);
    _states->addWidget(_gridScroll);
    layout->addWidget(_states, 1);

    _addButton = floatingActionButton(QStringLiteral("Add Category"), QStringLiteral("add"),
                                      QStringLiteral("addCategoryButton"), this);
    connect(_addButton, &QPushButton::clicked, this, [this] { _showCategoryDialog(); });
    playStaggeredEntrance(_addButton, 4); // after about 200 ms

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refreshCategoryLists(_container); });

    auto* widths = new BreakpointWatcher(this);
    connect(widths, &BreakpointWatcher::widthClassChanged, this, [this] { _applyColumns(); });
    _applyColumns();
    _container.listen(managedCategoriesProvider, this, [this](auto&&) { _refresh(); });
    _refresh();
}

void CategoryManagementView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The placeholder's least height follows the window's height, not its width class.
    _empty->widget()->setMinimumHeight(window()->height() / 2);
}

void CategoryManagementView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
}

void CategoryManagementView::_applyColumns() {
    const int columns = category_management::gridColumns(windowWidthOf(this));
    if (columns != _tiles->columnCount()) {
        _tiles->setColumnCount(columns);
        _skeletonTiles->setColumnCount(columns);
    }
}

void CategoryManagementView::_refresh() {
    const AsyncValue<QList<QJsonObject>> categories = _container.read(managedCategoriesProvider);
    if (categories.isError()) {
        _error->setText(QStringLiteral("Error: ") + categories.errorMessage());
        _states->setCurrentWidget(_error);
        return;
    }
    if (!categories.hasValue()) {
        _states->setCurrentWidget(_skeleton);
        return;
    }
    if (categories.isLoading()) {
        return; // the last list stays until the new one arrives
    }
    clearLayout(_tiles);
    const QList<QJsonObject>& rows = categories.value();
    for (int i = 0; i < rows.size(); ++i) {
        QWidget* card = _buildCard(rows.at(i), i, _grid);
        _tiles->addWidget(card);
        card->show(); // at once, not on the layout's later pass
    }
    _states->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(_empty) : _gridScroll);
}

QWidget* CategoryManagementView::_buildCard(const QJsonObject& row, int index, QWidget* parent) {
    const CategoryForm values = CategoryForm::forExisting(row);
    const qint64 id = values.id.value_or(0);
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("categoryCard_%1").arg(id));
    setCardStyle(card, CardStyle::tile);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 10, 16);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    QWidget* icon = tintedIconTile(QStringLiteral("category"), ScreenColors::accent(), card);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addStretch();
    auto* more = iconButton(QStringLiteral("more_vert"), ScreenColors::neutral(),
                            QStringLiteral("categoryMore_%1").arg(id), card);
    more->setPopupMode(QToolButton::InstantPopup);
    setStyleProperty(more, "menuIndicator", QStringLiteral("none"));
    auto* menu = new QMenu(more);
    QAction* edit =
        menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppTheme::textPrimary(), 18),
                        QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("categoryEditAction"));
    edit->setData(QStringLiteral("edit"));
    menu->addSeparator();
    QAction* remove = addDeleteEntry(menu, QStringLiteral("categoryDeleteAction"));
    more->setMenu(menu);
    top->addWidget(more, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addStretch();

    auto* name = new ElidedLabel(values.name, card);
    name->setObjectName(QStringLiteral("categoryName"));
    name->setMaximumLines(2);
    setTextStyle(name, TextStyle::bold16);
    layout->addWidget(name);
    auto* slug = new ElidedLabel(QStringLiteral("/") + values.slug, card);
    slug->setObjectName(QStringLiteral("categorySlug"));
    setTextStyle(slug, TextStyle::regular12, Tone::secondary);
    layout->addWidget(slug);

    connect(card, &TapFrame::clicked, this, [this, row] { _showCategoryDialog(row); });
    connect(edit, &QAction::triggered, this, [this, row] { _showCategoryDialog(row); });
    connect(remove, &QAction::triggered, this, [this, id] { _deleteCategory(id); });
    playStaggeredEntrance(card, index);
    return card;
}

void CategoryManagementView::_showCategoryDialog(const std::optional<QJsonObject>& existing) {
    auto* dialog = new CategoryDialog(
        _container,
        existing ? CategoryForm::forExisting(*existing) : CategoryForm::forNewCategory(), this);
    dialog->open();
}

QCoro::Task<> CategoryManagementView::_deleteCategory(qint64 id) {
    QPointer<CategoryManagementView> self(this);
    ProviderContainer& container = _container;
    const std::optional<int> items = co_await menuItemsInCategory(container, id);
    if (!self) {
        co_return;
    }
    auto* prompt = confirmDeletionWithBadge(self, QStringLiteral("deleteCategoryDialog"),
                                            QStringLiteral("Delete Category?"),
                                            deleteConfirmationText(items), 400);
    connect(prompt, &DeletionPrompt::confirmed, self,
            [page = self.data(), id] { runDetached(page->_performDelete(id), "Delete Category"); });
}

QCoro::Task<> CategoryManagementView::_performDelete(qint64 id) {
    QPointer<CategoryManagementView> self(this);
    const ScreenMessage message = co_await deleteCategory(_container, id);
    if (self) {
        showScreenMessage(self, message);
    }
}

CategoryDialog::CategoryDialog(ProviderContainer& container, CategoryForm form, QWidget* page)
    : CatalogueFormDialog(
          QStringLiteral("categoryDialog"),
          form.isEditing() ? QStringLiteral("Edit Category") : QStringLiteral("Add New Category"),
          form.isEditing() ? QStringLiteral("edit") : QStringLiteral("add"),
          form.isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create"), page)
    , _container(container)
    , _form(std::move(form))
    , _name(formLineEdit(QStringLiteral("categoryNameField"),
                         QStringLiteral("e.g., Starters, Main Course"), this))
    , _slug(formLineEdit(QStringLiteral("categorySlugField"), QStringLiteral("e.g., starters"),
                         this)) {
    _name->setText(_form.name);
    _slug->setText(_form.slug);
    _name->addAction(AppIcons::icon(QStringLiteral("category"), ScreenColors::neutral(), 18),
                     QLineEdit::LeadingPosition);
    _slug->addAction(AppIcons::icon(QStringLiteral("link"), ScreenColors::neutral(), 18),
                     QLineEdit::LeadingPosition);
    fieldsLayout()->addWidget(
        FormDialog::fieldBlock(QStringLiteral("Category Name *"), _name, this));
    fieldsLayout()->addWidget(FormDialog::fieldBlock(QStringLiteral("URL Slug *"), _slug, this));
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        _form.setName(text);
        if (_slug->text() != _form.slug) {
            _slug->setText(_form.slug);
        }
    });
    connect(_slug, &QLineEdit::textChanged, this,
            [this](const QString& text) { _form.slug = text; });
    _name->setFocus();
}

QCoro::Task<FormSaveOutcome> CategoryDialog::submit() {
    return saveCategory(_container, _form);
}
