/*
 * Builds the table management page and the add/edit sheet for a single table. The page listens to
 * the managed tables provider and its own status filter provider; _refresh rebuilds every card
 * from visibleTables, using the search text and status, and picks the skeleton, error, empty or
 * grid page of a QStackedWidget. Tapping a card or its edit button opens the sheet, and a long
 * press or the delete button starts deletion, which first fetches the table's active orders for
 * the confirmation text. The sheet writes each field into its TableForm as it changes, and submit
 * hands that form to saveTable.
 */
#include "features/manager/views/table_management_view.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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
#include "core/utils/responsive.h"
#include "core/utils/screen_message.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/card_parts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_controls.h"
#include "core/widgets/form_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/shimmer_block.h"
#include "core/widgets/widget_style.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/form_combo_box.h"
#include "platform/widgets/sideways_scroll_area.h"
#include "platform/widgets/tile_grid_layout.h"

using namespace table_management;

namespace {

// Nine shimmer tiles fill the skeleton grid while the tables load.
constexpr int kSkeletonTiles = 9;

// Any shape other than "round" or "rectangle", including "square", an empty string or a different
// case, gets the square icon.
QString shapeIcon(const QString& shape) {
    if (shape == u"round") {
        return QStringLiteral("panorama_fish_eye");
    }
    if (shape == u"rectangle") {
        return QStringLiteral("crop_landscape");
    }
    return QStringLiteral("crop_square");
}

// A 12 px transparent pixmap with a 10 px circle inset by 1 px, so the antialiased edge is not cut
// off at the border; used as the status icons in the sheet's combo box.
QPixmap dot(const QColor& color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return pixmap;
}

// Both the managed list and the tables provider from the POS feature are invalidated, so each
// reads the tables anew.
void refreshTableLists(ProviderContainer& container) {
    container.invalidate(managedTablesProvider);
    container.invalidate(tablesProvider);
}

} // namespace

// Exact, case-sensitive matches; for example "available" or any unlisted status gets grey.
Tone managedTableStatusTone(const QString& status) {
    if (status == u"Available") {
        return Tone::materialGreen;
    }
    if (status == u"Occupied") {
        return Tone::materialOrange;
    }
    if (status == u"Reserved") {
        return Tone::materialBlue;
    }
    return Tone::materialGrey;
}

QColor managedTableStatusColor(const QString& status) {
    return toneColor(managedTableStatusTone(status));
}

// Builds the search field, the status chips, a stacked set of pages and the add button, then sets
// the columns before subscribing and drawing. The explicit _refreshChips and _refresh calls draw
// the initial state, which the listeners would not report.
TableManagementView::TableManagementView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("tableManagementView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(8);

    _searchField = new QLineEdit(this);
    _searchField->setObjectName(QStringLiteral("tableSearchField"));
    _searchField->setPlaceholderText(QStringLiteral("Search tables..."));
    _searchField->setFixedHeight(48);
    _searchField->addAction(AppIcons::icon(QStringLiteral("search"), ScreenColors::neutral(), 20),
                            QLineEdit::LeadingPosition);
    // Only the text is stored; the filtering happens in visibleTables during the _refresh.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _search = text;
        _refresh();
    });
    layout->addWidget(_searchField);

    auto* chipScroll = new SidewaysScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("tableStatusChips"));
    auto* chipRow = new QWidget(chipScroll);
    chipRow->setAutoFillBackground(false);
    auto* chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 8, 0, 8);
    chipLayout->setSpacing(8);
    _chips = new QButtonGroup(this);
    _chips->setExclusive(true);
    // "All" comes first, followed by the statuses in kStatuses order. Each chip's highlight uses
    // its status colour, so a checked chip looks like that status's badge.
    QStringList labels{QStringLiteral("All")};
    labels.append(kStatuses);
    for (const QString& label : labels) {
        auto* chip = new ChoiceChip(label, chipRow);
        chip->setObjectName(QStringLiteral("statusChip_%1").arg(label));
        QPalette palette = chip->palette();
        palette.setColor(QPalette::Highlight,
                         label == u"All" ? ScreenColors::accent() : managedTableStatusColor(label));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        chip->setPalette(palette);
        _chips->addButton(chip);
        // "All" is stored as no filter, which _refreshChips turns back into the "All" label.
        const std::optional<QString> value =
            label == u"All" ? std::nullopt : std::optional<QString>(label);
        // A click only sets the filter provider; its listener then updates the checks and the
        // cards.
        connect(chip, &ChoiceChip::clicked, this,
                [this, value] { _statusFilterProvider.set(_container, value); });
        chipLayout->addWidget(chip);
    }
    chipLayout->addStretch();
    chipScroll->setWidget(chipRow);
    layout->addWidget(chipScroll);

    _states = new QStackedWidget(this);
    _skeleton = new QWidget(_states);
    _skeleton->setObjectName(QStringLiteral("tableSkeleton"));
    // The skeleton grid is kept in a member so _applyColumns can give it the same column count as
    // the real grid.
    _skeletonTiles = new TileGridLayout(_skeleton);
    _skeletonTiles->setSpacings(12, 12);
    _skeletonTiles->setAspectRatio(tileAspectRatio);
    for (int i = 0; i < kSkeletonTiles; ++i) {
        _skeletonTiles->addWidget(new ShimmerBlock(16, _skeleton));
    }
    _states->addWidget(_skeleton);
    _error = errorState(QStringLiteral("managedTablesError"), _states);
    _states->addWidget(_error);
    auto* emptyTitle = new QLabel(QStringLiteral("No Tables Found"));
    setTextStyle(emptyTitle, TextStyle::bold18);
    auto* emptyHint = new QLabel(QStringLiteral("Add tables for your restaurant layout."));
    setTextStyle(emptyHint, TextStyle::regular14, Tone::secondary);
    _empty = emptyState(QStringLiteral("noManagedTablesPlaceholder"),
                        QStringLiteral("table_restaurant"), {emptyTitle, emptyHint}, _states);
    _states->addWidget(_empty);
    _gridScroll = plainScroll(_states);
    _gridScroll->setObjectName(QStringLiteral("tableGrid"));
    _grid = new QWidget(_gridScroll);
    _tiles = new TileGridLayout(_grid);
    _tiles->setSpacings(12, 12);
    _tiles->setAspectRatio(tileAspectRatio);
    // The small side and top margins leave room around the cards' edges.
    _tiles->setContentsMargins(2, 4, 2, 100); // room for the floating button at the end
    _gridScroll->setWidget(_grid);
    _grid->setAutoFillBackground(false);
    _states->addWidget(_gridScroll);
    layout->addWidget(_states, 1);

    _addButton = floatingActionButton(QStringLiteral("Add Table"), QStringLiteral("add"),
                                      QStringLiteral("addTableButton"), this);
    connect(_addButton, &QPushButton::clicked, this, [this] { _showTableDialog(); });

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refreshTableLists(_container); });

    auto* widths = new BreakpointWatcher(this);
    connect(widths, &BreakpointWatcher::widthClassChanged, this, [this] { _applyColumns(); });
    // Columns are set before the first _refresh, so the initial cards and the skeleton already
    // have the right count.
    _applyColumns();
    _container.listen(managedTablesProvider, this, [this](auto&&) { _refresh(); });
    // A new filter updates the checks first, then rebuilds the cards for it.
    _container.listen(_statusFilterProvider, this, [this](auto&&) {
        _refreshChips();
        _refresh();
    });
    _refreshChips();
    _refresh();
}

void TableManagementView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The placeholder's least height follows the window's height, not its width class.
    _empty->widget()->setMinimumHeight(window()->height() / 3);
}

void TableManagementView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
}

// Both grids change together, and only when the count differs, to avoid re-laying out on every
// width event within the same class.
void TableManagementView::_applyColumns() {
    const int columns = table_management::gridColumns(windowWidthOf(this));
    if (columns != _tiles->columnCount()) {
        _tiles->setColumnCount(columns);
        _skeletonTiles->setColumnCount(columns);
    }
}

// Chips are matched by their label text, so a missing filter selects "All". Checking the matching
// chip unchecks the others through the exclusive group.
void TableManagementView::_refreshChips() {
    const std::optional<QString> filter = _container.read(_statusFilterProvider);
    const QString selected = filter.value_or(QStringLiteral("All"));
    for (QAbstractButton* chip : _chips->buttons()) {
        chip->setChecked(chip->text() == selected);
    }
}

// Error and loading only switch pages; while loading, the previous cards stay in the hidden grid
// until data arrives.
void TableManagementView::_refresh() {
    const AsyncValue<QList<QJsonObject>> tables = _container.read(managedTablesProvider);
    if (tables.isError()) {
        _error->setText(QStringLiteral("Error: ") + tables.errorMessage());
        _states->setCurrentWidget(_error);
        return;
    }
    if (!tables.hasValue()) {
        _states->setCurrentWidget(_skeleton);
        return;
    }
    // Every card is rebuilt on each refresh, so search keystrokes, filter changes and provider
    // updates all redraw the whole grid.
    clearLayout(_tiles);
    const QList<QJsonObject> shown =
        visibleTables(tables.value(), _search, _container.read(_statusFilterProvider));
    for (int i = 0; i < shown.size(); ++i) {
        // The index is passed on to set each card's place in the staggered entrance.
        QWidget* card = _buildTableCard(shown.at(i), i, _grid);
        _tiles->addWidget(card);
        card->show(); // at once, not on the layout's later pass
    }
    // An empty filtered result shows the placeholder even when the provider holds tables.
    _states->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget*>(_empty) : _gridScroll);
}

// The row is captured by value in the lambdas, so the sheet opens with the data this card was
// built from. The id and number are copied out for deletion.
QWidget* TableManagementView::_buildTableCard(const QJsonObject& row, int index, QWidget* parent) {
    const TableCardData data = tableCardData(row);
    const Tone status = managedTableStatusTone(data.status);
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("managedTableCard_%1").arg(data.id));
    // A long press is a second way to delete, beside the delete button.
    card->setLongPressEnabled(true);
    setTint(card, "managedTable", status);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 12, 8, 10);
    layout->setSpacing(6);
    layout->addStretch();
    auto* number = new ElidedLabel(data.number, card);
    number->setObjectName(QStringLiteral("tableNumber"));
    number->setAlignment(Qt::AlignCenter);
    setTextStyle(number, TextStyle::extraBold26);
    layout->addWidget(number);

    auto* seatsRow = new QHBoxLayout;
    seatsRow->setSpacing(4);
    seatsRow->addStretch();
    seatsRow->addWidget(iconLabel(QStringLiteral("event_seat"), ScreenColors::neutral(), 16, card));
    auto* capacity = new QLabel(data.capacity, card);
    capacity->setObjectName(QStringLiteral("tableCapacity"));
    setTextStyle(capacity, TextStyle::semibold13, Tone::secondary);
    seatsRow->addWidget(capacity);
    seatsRow->addSpacing(6);
    auto* shape = iconLabel(shapeIcon(data.shape), ScreenColors::neutral(), 16, card);
    shape->setObjectName(QStringLiteral("tableShape_%1").arg(data.shape));
    seatsRow->addWidget(shape);
    seatsRow->addStretch();
    layout->addLayout(seatsRow);

    // The zone label is added only when the table has one, so cards without a zone are one line
    // shorter.
    if (data.zone) {
        auto* zone = new ElidedLabel(*data.zone, card);
        zone->setObjectName(QStringLiteral("tableZone"));
        zone->setAlignment(Qt::AlignCenter);
        setTextStyle(zone, TextStyle::regular11, Tone::secondary);
        layout->addWidget(zone);
    }
    auto* badge = new QLabel(data.status.toUpper(), card);
    badge->setObjectName(QStringLiteral("tableStatusBadge"));
    badge->setAlignment(Qt::AlignCenter);
    setTint(badge, "statusBadge", status);
    setTextStyle(badge, TextStyle::extraBold10);
    setStyleProperty(badge, "spacedCaps", true);
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    actions->addStretch();
    auto* edit = iconButton(QStringLiteral("edit"), ScreenColors::accent(),
                            QStringLiteral("tableEdit_%1").arg(data.id), card, 18);
    edit->setToolTip(QStringLiteral("Edit"));
    auto* remove = iconButton(QStringLiteral("delete"), ScreenColors::materialRed400(),
                              QStringLiteral("tableDelete_%1").arg(data.id), card, 18);
    remove->setToolTip(QStringLiteral("Delete"));
    actions->addWidget(edit);
    actions->addWidget(remove);
    actions->addStretch();
    layout->addLayout(actions);
    layout->addStretch();

    // Copied into locals so the lambdas capture values rather than the TableCardData.
    const qint64 id = data.id;
    const QString tableNumber = data.number;
    connect(card, &TapFrame::clicked, this, [this, row] { _showTableDialog(row); });
    connect(edit, &QToolButton::clicked, this, [this, row] { _showTableDialog(row); });
    connect(card, &TapFrame::longPressed, this,
            [this, id, tableNumber] { _deleteTable(id, tableNumber); });
    connect(remove, &QToolButton::clicked, this,
            [this, id, tableNumber] { _deleteTable(id, tableNumber); });
    // The index spaces out the entrance, so cards appear one after another in grid order.
    playStaggeredEntrance(card, index);
    return card;
}

// _opening blocks a second sheet while the zone choices for the first are still loading.
QCoro::Task<> TableManagementView::_showTableDialog(std::optional<QJsonObject> existing) {
    if (_opening) {
        co_return; // the zones of the sheet asked for a moment ago are still loading
    }
    QPointer<TableManagementView> self(this);
    ProviderContainer& container = _container;
    _opening = true;
    // The sheet cannot be built until the pricing zones arrive, because its zone combo box is
    // filled from them.
    QList<PricingZone> zones = co_await zoneChoices(container);
    if (!self) {
        co_return;
    }
    self->_opening = false;
    // Built through self after the await; the sheet is parented to the page, and the form is in
    // edit mode only for an existing row.
    auto* sheet = new TableSheet(
        container, existing ? TableForm::forExisting(*existing) : TableForm::forNewTable(),
        std::move(zones), self);
    BottomSheetOptions options;
    options.scrollControlled = true;
    // Example: in an 800 px high window the sheet is at most 720 px high and 600 px wide.
    options.maxHeight = int(self->window()->height() * 0.9);
    options.maxWidth = 600;
    BottomSheet::open(self, sheet, options);
}

// The active orders are fetched first because the confirmation text depends on them. The page may
// be gone by then, so the prompt is opened only through self.
QCoro::Task<> TableManagementView::_deleteTable(qint64 id, QString number) {
    QPointer<TableManagementView> self(this);
    ProviderContainer& container = _container;
    const QList<qint64> orders = co_await activeOrdersOfTable(container, id);
    if (!self) {
        co_return;
    }
    auto* prompt = confirmDeletionWithBadge(self, QStringLiteral("deleteTableDialog"),
                                            QStringLiteral("Delete Table?"),
                                            deleteConfirmationText(number, orders), 400);
    // self is the connection's context, so the connection ends with the page and the raw page
    // pointer is used only while the page exists.
    connect(prompt, &DeletionPrompt::confirmed, self,
            [page = self.data(), id] { runDetached(page->_performDelete(id), "Delete Table"); });
}

// The message is shown only if the page still exists when the deletion ends.
QCoro::Task<> TableManagementView::_performDelete(qint64 id) {
    QPointer<TableManagementView> self(this);
    const ScreenMessage message = co_await deleteTable(_container, id);
    if (self) {
        showScreenMessage(self, message);
    }
}

// The header badge, title and footer action all follow isEditing. Each field is filled from _form
// and then writes every change back into it, so _form always holds what submit will save.
TableSheet::TableSheet(ProviderContainer& container, TableForm form, QList<PricingZone> zones,
                       QWidget* page)
    : CatalogueFormSheet(page), _container(container), _form(std::move(form)) {
    setObjectName(QStringLiteral("tableSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(this));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 4, 16, 12);
    header->setSpacing(12);
    const QColor accent = ScreenColors::accent();
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("tableSheetBadge"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        AppIcons::pixmap(_form.isEditing() ? QStringLiteral("edit") : QStringLiteral("add"), accent,
                         22, badge->devicePixelRatioF()));
    setTint(badge, "disc40", Tone::accent);
    header->addWidget(badge);
    auto* title =
        styledLabel(_form.isEditing() ? QStringLiteral("Edit Table") : QStringLiteral("Add Table"),
                    "titleLarge", this);
    title->setObjectName(QStringLiteral("tableSheetTitle"));
    header->addWidget(title, 1);
    auto* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                             QStringLiteral("tableSheetCloseButton"), this);
    connect(close, &QToolButton::clicked, this, [this] { BottomSheet::closeSheetOf(this); });
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    auto* scroll = plainScroll(this);
    auto* body = new QWidget(scroll);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(14);

    auto* number = formLineEdit(QStringLiteral("tableNumberField"),
                                QStringLiteral("e.g., T1, T2, VIP1"), body);
    // Filled before connecting, so the initial text does not pass through the handler.
    number->setText(_form.number);
    connect(number, &QLineEdit::textChanged, this, [this](const QString& t) { _form.number = t; });
    fields->addWidget(FormDialog::fieldBlock(QStringLiteral("Table Number *"), number, body));

    auto* row1 = new QHBoxLayout;
    row1->setSpacing(12);
    auto* capacity = formLineEdit(QStringLiteral("tableCapacityField"), QStringLiteral("4"), body);
    capacity->setText(_form.capacityText);
    // Only a hint to input methods; the field still accepts any text, and capacityText keeps it
    // exactly as typed.
    capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(capacity, &QLineEdit::textChanged, this,
            [this](const QString& t) { _form.capacityText = t; });
    row1->addWidget(FormDialog::fieldBlock(QStringLiteral("Capacity *"), capacity, body), 1);
    auto* shape = new FormComboBox(body);
    shape->setObjectName(QStringLiteral("tableShapeField"));
    shape->setMinimumHeight(40);
    shape->addItem(QStringLiteral("Square"), QStringLiteral("square"));
    shape->addItem(QStringLiteral("Round"), QStringLiteral("round"));
    shape->addItem(QStringLiteral("Rectangle"), QStringLiteral("rectangle"));
    // A shape that is not one of the three items gives index -1 and no selection. The form keeps
    // its value until the user picks, and the handler maps -1 to "square".
    shape->setCurrentIndex(shape->findData(_form.shape));
    connect(shape, &QComboBox::currentIndexChanged, this, [this, shape] {
        _form.shape =
            shape->currentIndex() < 0 ? QStringLiteral("square") : shape->currentData().toString();
    });
    row1->addWidget(FormDialog::fieldBlock(QStringLiteral("Shape"), shape, body), 1);
    fields->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(12);
    auto* status = new FormComboBox(body);
    status->setObjectName(QStringLiteral("tableStatusField"));
    status->setMinimumHeight(40);
    for (const QString& value : kStatuses) {
        status->addItem(QIcon(dot(managedTableStatusColor(value))), value, value);
    }
    // As with the shape, an unknown status shows no selection, and the handler maps index -1 to
    // "Available".
    status->setCurrentIndex(status->findData(_form.status));
    connect(status, &QComboBox::currentIndexChanged, this, [this, status] {
        _form.status = status->currentIndex() < 0 ? QStringLiteral("Available")
                                                  : status->currentData().toString();
    });
    row2->addWidget(FormDialog::fieldBlock(QStringLiteral("Status"), status, body), 1);
    auto* zone = new FormComboBox(body);
    zone->setObjectName(QStringLiteral("tablePricingZoneField"));
    zone->setMinimumHeight(40);
    // Zone id 0 stands for standard pricing, the value the handler also stores when no item is
    // selected.
    zone->addItem(QStringLiteral("Standard Pricing"), qint64(0));
    for (const PricingZone& choice : zones) {
        zone->addItem(choice.name, choice.id);
    }
    // A zone that is not among the choices shows no selection and stays the table's zone.
    zone->setCurrentIndex(zone->findData(_form.pricingZoneId));
    connect(zone, &QComboBox::currentIndexChanged, this, [this, zone] {
        _form.pricingZoneId = zone->currentIndex() < 0 ? 0 : zone->currentData().toLongLong();
    });
    row2->addWidget(FormDialog::fieldBlock(QStringLiteral("Pricing Zone"), zone, body), 1);
    fields->addLayout(row2);

    auto* display = formLineEdit(QStringLiteral("tableDisplayZoneField"),
                                 QStringLiteral("e.g., Patio, Indoor"), body);
    display->setText(_form.zone);
    connect(display, &QLineEdit::textChanged, this, [this](const QString& t) { _form.zone = t; });
    fields->addWidget(
        FormDialog::fieldBlock(QStringLiteral("Display Zone (Label)"), display, body));
    // Italic secondary text separates the display zone, a free label, from the pricing zone above
    // it.
    auto* note = new QLabel(QStringLiteral("Use this for floor organization naming"), body);
    setTextStyle(note, TextStyle::regular12, Tone::secondary);
    setStyleProperty(note, "italic", true);
    fields->addWidget(note);
    fields->addStretch();
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    // A long red line takes room from the fields and may bring the bar: the fields stay put.
    keepScrollBarInMargin(scroll);
    layout->addWidget(scroll, 1);

    layout->addWidget(divider(this));
    layout->addLayout(
        buildFooter(QStringLiteral("tableSheet"), QStringLiteral("Confirm"),
                    _form.isEditing() ? QStringLiteral("Update") : QStringLiteral("Create")));
    // Focus starts on the table number, the first required field.
    number->setFocus();
}

// Hands the current form to saveTable.
QCoro::Task<FormSaveOutcome> TableSheet::submit() {
    return saveTable(_container, _form);
}
