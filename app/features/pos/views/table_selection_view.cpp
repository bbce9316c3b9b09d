/*
 * Builds the table floor screen: a legend row with a refresh button, a stacked widget that
 * switches between loading, error, empty and the scrolled floor of zone sections, and, in
 * inspector mode, a fixed-width side panel for one table. Tables flow from tablesProvider through
 * _refresh into TableFloorModel; a model reset rebuilds every section and card in _buildFloor,
 * while dataChanged rebinds only the changed rows in _bindCards. A tap goes to the inspector
 * controller when inspectorMode() holds and to the table tap controller otherwise; a long press
 * opens a bottom sheet of actions. Actions from both the sheet rows and the inspector buttons are
 * dispatched through _runAction. Async results are awaited in coroutines that hold a QPointer to
 * the view, so a message is shown only while the view still exists.
 */
#include "features/pos/views/table_selection_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/table_number_badge.h"
#include "core/widgets/widget_style.h"
#include "features/orders/views/transfer_order_sheet.h"
#include "features/pos/controllers/order_lines_model.h"
#include "features/pos/controllers/table_floor.h"
#include "features/pos/controllers/table_floor_model.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/line_list.h"
#include "features/pos/views/order_line_delegate.h"
#include "features/pos/views/table_card.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/tile_grid_layout.h"
#include "platform/widgets/wrap_row.h"

namespace {

// Each card grid gets these as its maximum tile width and its tile height; the minimum tile width
// comes from the widest card in _fitCardWidths.
constexpr int kCardMaxWidth = 108;
constexpr int kCardHeight = 88;
// The inspector holder keeps this fixed width whatever the window's width, so only the floor
// shrinks.
constexpr int kInspectorWidth = 380;
constexpr int kActionButtonWidth = 160;
// The refresh button stays disabled this long after an invalidate, so clicks or F5 presses within
// the wait start only one reload.
constexpr int kTablesRefreshWaitMs = 500;

// The zone's name and its number of tables, above its cards.
QHBoxLayout* zoneHeader(const TableZoneGroup& group, QWidget* section) {
    // The name is an ElidedLabel, so a long zone name is shortened rather than widening the
    // section.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* name = new ElidedLabel(group.name, section);
    name->setObjectName(QStringLiteral("zoneName"));
    setTextStyle(name, TextStyle::bold16);
    header->addWidget(name);
    auto* count = new Pill(tableCountLabel(group.tables.size()), ScreenColors::neutral(),
                           Pill::Style::tinted, section);
    count->setObjectName(QStringLiteral("zoneCount"));
    header->addWidget(count);
    // The trailing stretch takes the spare width, so the count pill sits right beside the name
    // instead of at the far edge.
    header->addStretch(1);
    return header;
}

// The status text, a " · " separator, then the seats label for the capacity; used as the subtitle
// under "Table <number>".
QString statusLine(const RestaurantTable& table) {
    return table.status + QStringLiteral(" · ") + seatsLabel(table.capacity);
}

// A wide button drawn in one colour: solid, or tinted (8 % fill, 20 % border).
QPushButton* actionButton(const QString& text, const QString& icon, Tone tone, bool solid,
                          const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedWidth(kActionButtonWidth);
    button->setCursor(Qt::PointingHandCursor);
    // White on a solid fill; on a tinted button the icon takes the tone's colour, like the text
    // drawn over the light fill.
    button->setIcon(AppIcons::icon(icon, solid ? QColor(Qt::white) : toneColor(tone), 18));
    // A solid button takes its tone through setTone; a tinted one only carries the tone's name in
    // the "tint" property for the style sheet to draw.
    if (solid) {
        setTone(button, tone);
    } else {
        setStyleProperty(button, "tint", QString::fromLatin1(toneName(tone)));
    }
    setStyleProperty(button, "radius", QStringLiteral("12"));
    setButtonHeight(button, 42);
    return button;
}

Pill* statPill(const QString& text, const QColor& color, QWidget* parent,
               const QString& objectName) {
    auto* pill = new Pill(text, color, Pill::Style::tinted, parent);
    pill->setObjectName(objectName);
    pill->setTextSize(12);
    pill->setPadding(10, 5);
    return pill;
}

// Gives each action its colour: accent for order, green for quick pay, blue for the bill, purple
// for transfer. The return after the switch covers a value outside the four listed enumerators.
Tone actionTone(TableAction action) {
    switch (action) {
    case TableAction::order:
        return Tone::accent;
    case TableAction::quickPay:
        return Tone::green;
    case TableAction::printBill:
        return Tone::blue;
    case TableAction::transfer:
        return Tone::purple;
    }
    return Tone::accent;
}

// The icon and text shown in the panel where the table has no lines to list.
QFrame* inspectorEmptyBox(const QString& text, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("inspectorEmpty"));
    setStyleProperty(box, "fill", QStringLiteral("faint"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 24, 20, 24);
    boxLayout->addWidget(
        iconLabel(QStringLiteral("receipt_long"), ScreenColors::neutral(), 36, box), 0,
        Qt::AlignHCenter);
    auto* message = new QLabel(text, box);
    message->setObjectName(QStringLiteral("inspectorMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    setTextStyle(message, TextStyle::regular13, Tone::secondary);
    boxLayout->addWidget(message);
    return box;
}

// The table's number in a badge beside "Table <number>" and its status over the seats; the
// labels are named `<names>Title` and `<names>Subtitle` when `names` is given.
QHBoxLayout* tableTitleRow(const RestaurantTable& table, int badgeSize, int badgeRadius,
                           TextStyle titleStyle, QWidget* parent, const QString& names = {}) {
    // The status colour draws the badge's number, and the same colour at 12 % alpha fills the
    // badge behind it.
    const QColor status = tableStatusColor(table.status);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(tableBadge(table.tableNumber, status, ScreenColors::withAlpha(status, 0.12),
                                 badgeSize, badgeRadius, parent));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ElidedLabel(QStringLiteral("Table ") + table.tableNumber, parent);
    setTextStyle(title, titleStyle);
    titles->addWidget(title);
    auto* subtitle = new QLabel(statusLine(table), parent);
    setTextStyle(subtitle, TextStyle::regular13, Tone::secondary);
    titles->addWidget(subtitle);
    // Names are set only on request: the actions sheet uses this row without names, while the
    // inspector passes "inspector" to get "inspectorTitle" and "inspectorSubtitle".
    if (!names.isEmpty()) {
        title->setObjectName(names + QStringLiteral("Title"));
        subtitle->setObjectName(names + QStringLiteral("Subtitle"));
    }
    header->addLayout(titles, 1);
    return header;
}

// The table's title row and its running total, atop the actions sheet.
QHBoxLayout* actionsSheetHeader(const RestaurantTable& table, QWidget* sheet) {
    // A 44 badge with radius 12 here, against 48 with radius 14 in the inspector header.
    QHBoxLayout* header = tableTitleRow(table, 44, 12, TextStyle::extraBold17, sheet);
    header->setContentsMargins(20, 4, 20, 14);
    // The pill follows cardShowsRunningTotal, the card's own test, while the inspector's stats use
    // their own check of a total above zero.
    if (cardShowsRunningTotal(table)) {
        header->addWidget(statPill(formatRupees(*table.activeOrderTotal, 0), ScreenColors::green(),
                                   sheet, QStringLiteral("actionsTotalPill")));
    }
    return header;
}

// One row of the actions sheet: a tinted icon, the text and a chevron.
TapFrame* actionRow(const TableActionItem& item, Tone tone, QWidget* sheet) {
    // Named "actionRow_<key>"; a disabled item is still listed, but it takes no taps and its text
    // is drawn in the secondary tone.
    auto* row = new TapFrame(sheet);
    row->setObjectName(QStringLiteral("actionRow_%1").arg(item.key));
    row->setEnabled(item.enabled);
    setStyleProperty(row, "hoverFill", true);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(20, 10, 20, 10);
    rowLayout->setSpacing(14);
    auto* iconBox = new QLabel(row);
    iconBox->setObjectName(QStringLiteral("actionIcon"));
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    // The pixmap is rendered at the label's device pixel ratio so the 22 icon stays sharp on
    // high-density screens.
    iconBox->setPixmap(
        AppIcons::pixmap(item.icon, toneColor(tone), 22, iconBox->devicePixelRatioF()));
    setStyleProperty(iconBox, "iconTint", QString::fromLatin1(toneName(tone)));
    rowLayout->addWidget(iconBox);
    auto* label = new QLabel(item.text, row);
    setTextStyle(label, TextStyle::semibold15, item.enabled ? Tone::primary : Tone::secondary);
    rowLayout->addWidget(label, 1);
    rowLayout->addWidget(
        iconLabel(QStringLiteral("chevron_right"), ScreenColors::neutral(), 20, row));
    return row;
}

// Awaits the action's task; the QPointer becomes null if the view is deleted meanwhile, so the
// message is shown only when the view is alive and the task returned one.
QCoro::Task<> showActionOutcome(QPointer<TableSelectionView> view,
                                QCoro::Task<std::optional<ScreenMessage>> running) {
    const std::optional<ScreenMessage> message = co_await std::move(running);
    if (view && message) {
        showScreenMessage(view, *message);
    }
}

// The table is taken by value, so it outlives the caller across the suspension. A message takes
// precedence over an order; with neither, nothing happens.
QCoro::Task<> showTransferOutcome(QPointer<TableSelectionView> view, ProviderContainer& container,
                                  RestaurantTable table,
                                  QCoro::Task<TableInspectorController::TransferLookup> running) {
    const TableInspectorController::TransferLookup lookup = co_await std::move(running);
    if (!view) {
        co_return;
    }
    if (lookup.message) {
        showScreenMessage(view, *lookup.message);
    } else if (lookup.order) {
        TransferOrderSheet* sheet =
            TransferOrderSheet::open(view, container, lookup.order->id, table);
        // The sheet's transferred signal reaches the inspector controller, so it learns of a
        // finished transfer without the view passing anything on.
        QObject::connect(sheet, &TransferOrderSheet::transferred, view->inspector(),
                         &TableInspectorController::onTransferred);
    }
}

} // namespace

TableSelectionView::TableSelectionView(ProviderContainer& container, bool picker, QWidget* parent)
    : QFrame(parent)
    , _container(container)
    , _picker(picker)
    , _inspector(new TableInspectorController(container, this))
    , _widths(new BreakpointWatcher(this)) {
    setObjectName(picker ? QStringLiteral("tableSelectionPicker")
                         : QStringLiteral("tableSelectionView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* main = new QWidget(this);
    auto* layout = new QVBoxLayout(main);
    // In picker mode the top margin drops from 16 to 4.
    layout->setContentsMargins(20, picker ? 4 : 16, 20, 0);
    layout->setSpacing(12);
    layout->addWidget(_buildLegend());

    // Four pages: loading, error, empty and the floor; _refresh picks which one is current.
    _floorStates = new QStackedWidget(main);
    _loading = loadingState(_floorStates);
    _floorStates->addWidget(_loading);
    _error = errorState(QStringLiteral("tablesError"), _floorStates);
    _floorStates->addWidget(_error);

    auto* emptyText = new QLabel(QStringLiteral("No tables configured"));
    setTextStyle(emptyText, TextStyle::medium16, Tone::secondary);
    _emptyScroll = emptyState(QStringLiteral("noTablesPlaceholder"),
                              QStringLiteral("table_restaurant"), {emptyText}, _floorStates);
    _floorStates->addWidget(_emptyScroll);

    _floorScroll = plainScroll(_floorStates);
    _floorScroll->setObjectName(QStringLiteral("tableFloor"));
    _floor = new QWidget(_floorScroll);
    _floorLayout = new QVBoxLayout(_floor);
    _floorLayout->setContentsMargins(0, 4, 4, 20);
    _floorLayout->setSpacing(18);
    _floorScroll->setWidget(_floor);
    _floorModel = new TableFloorModel(this);
    // A reset means a new set of tables, so every section and card is rebuilt; a dataChanged
    // rebinds only rows first to last.
    connect(_floorModel, &QAbstractItemModel::modelReset, this, &TableSelectionView::_buildFloor);
    connect(_floorModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                _bindCards(first.row(), last.row());
            });
    _floor->setAutoFillBackground(false);
    _floorStates->addWidget(_floorScroll);
    layout->addWidget(_floorStates, 1);
    outer->addWidget(main, 1);

    _inspectorHolder = new QFrame(this);
    _inspectorHolder->setObjectName(QStringLiteral("inspectorHolder"));
    _inspectorHolder->setFixedWidth(kInspectorWidth);
    _inspectorHolder->setAttribute(Qt::WA_StyledBackground);
    setStyleProperty(_inspectorHolder, "fill", QStringLiteral("card"));
    setStyleProperty(_inspectorHolder, "edge", QStringLiteral("left"));
    auto* holderLayout = new QVBoxLayout(_inspectorHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden until _refreshInspector finds a table to show.
    _inspectorHolder->hide();
    outer->addWidget(_inspectorHolder);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With this context F5 fires only while the focus is in this view or one of its children.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &TableSelectionView::_refreshTables);

    // Both providers call the same lambda, which drops the new value and rereads everything in
    // _refresh.
    const auto refresh = [this](auto&&) { _refresh(); };
    _container.listen(tablesProvider, this, refresh);
    _container.listen(selectedTableProvider, this, refresh);
    // A change of inspector state calls a full _refresh, since in inspector mode the selected
    // card's id comes from that state; runningChanged rebuilds only the panel.
    connect(_inspector, &TableInspectorController::stateChanged, this,
            &TableSelectionView::_refresh);
    connect(_inspector, &TableInspectorController::runningChanged, this,
            &TableSelectionView::_refreshInspector);
    if (!picker) {
        // The inspector panel comes and goes at the mobile edge.
        connect(_widths, &BreakpointWatcher::wideChanged, this, &TableSelectionView::_refresh);
    }
    // Draws the first state at once, without waiting for a provider to notify.
    _refresh();
}

// Picker mode never uses the inspector, whatever the width.
bool TableSelectionView::inspectorMode() const {
    return !_picker && _widths->isWide();
}

void TableSelectionView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Only outside picker mode does the shown page take the focus.
    if (!_picker) {
        focusShownPage(this);
    }
}

QWidget* TableSelectionView::_buildLegend() {
    // The entries wrap where the inspector panel leaves the floor little room, so that every
    // word stays whole and the panel is not pushed out of the window.
    auto* row = new WrapRow(16, this);
    row->setObjectName(QStringLiteral("legendRow"));
    // The legend's dots use tableStatusColor, the same source as the card badges, so the colours
    // match.
    for (const QString& status :
         {QStringLiteral("Available"), QStringLiteral("Occupied"), QStringLiteral("Reserved")}) {
        auto* entry = new QWidget(row);
        auto* layout = new QHBoxLayout(entry);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new StatusDot(tableStatusColor(status), 10, entry));
        auto* label = new QLabel(status, entry);
        label->setObjectName(QStringLiteral("legendLabel"));
        setTextStyle(label, TextStyle::medium13, Tone::secondary);
        layout->addWidget(label);
        row->add(entry);
    }
    // The row is the parent, and addAtEnd places the button after every legend entry.
    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("refreshTablesButton"), row);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &TableSelectionView::_refreshTables);
    row->addAtEnd(_refreshButton);
    return row;
}

// The _refreshing flag drops repeat requests until the wait timer clears it.
void TableSelectionView::_refreshTables() {
    if (_refreshing) {
        return;
    }
    const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
    // The error state gets no refresh here, matching the button hidden by _refresh in that state.
    if (tables.isError()) {
        return; // no pull-to-refresh in the error state
    }
    _refreshing = true;
    _refreshButton->setEnabled(false);
    // Invalidating makes the provider load again, and its listener then calls _refresh with the
    // new state.
    _container.invalidate(tablesProvider);
    // The timer has this view as its context, so it does not run after the view is deleted.
    QTimer::singleShot(kTablesRefreshWaitMs, this, [this] {
        _refreshing = false;
        _refreshButton->setEnabled(true);
    });
}

// hasValue is tested before isError, so a list held together with an error still shows the floor,
// and the refresh button stays visible then too.
void TableSelectionView::_refresh() {
    const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
    if (tables.hasValue()) {
        _floorModel->setTables(tables.value());
        _floorModel->setSelectedId(_selectedTableId());
        if (tables.value().isEmpty()) {
            _floorStates->setCurrentWidget(_emptyScroll);
            // The empty placeholder gets at least half the window's height; an 800 high window
            // gives 400.
            _emptyScroll->widget()->setMinimumHeight(window()->height() / 2);
        } else {
            _floorStates->setCurrentWidget(_floorScroll);
        }
    } else if (tables.isError()) {
        _error->setText(QStringLiteral("Error: ") + tables.errorMessage());
        _floorStates->setCurrentWidget(_error);
    } else {
        _floorStates->setCurrentWidget(_loading);
    }
    _refreshButton->setVisible(!tables.isError() || tables.hasValue());
    // The panel is rebuilt on every refresh, so it tracks the new list and mode.
    _refreshInspector();
}

// On wide screens the highlighted card follows the inspected table; otherwise it follows
// selectedTableProvider.
std::optional<qint64> TableSelectionView::_selectedTableId() const {
    if (inspectorMode()) {
        if (_inspector->state().table) {
            return _inspector->state().table->id;
        }
        return std::nullopt;
    }
    if (const auto selected = _container.read(selectedTableProvider)) {
        return selected->id;
    }
    return std::nullopt;
}

void TableSelectionView::_buildFloor() {
    // A tapped card keeps the keyboard (the new card of its table takes it), so the floor does
    // not scroll and the focus does not leave the sheet that may hold this screen.
    KeptFocus focus(_floor, this);
    // Old sections are removed and both lists emptied before any card is built, so their indexes
    // start again at zero.
    clearLayout(_floorLayout);
    _cards.clear();
    _cardGrids.clear();
    for (const TableZoneGroup& group : _floorModel->groups()) {
        auto* section = new QWidget(_floor);
        section->setObjectName(QStringLiteral("zoneSection"));
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        sectionLayout->setSpacing(10);
        sectionLayout->addLayout(zoneHeader(group, section));
        auto* grid = new QWidget(section);
        auto* tiles = new TileGridLayout(grid);
        tiles->setMaxTileWidth(kCardMaxWidth);
        tiles->setTileHeight(kCardHeight);
        tiles->setSpacings(12, 12);
        for (qsizetype i = 0; i < group.tables.size(); ++i) {
            // The row passed is the number of cards built so far, counted across all zones, so the
            // nth card built binds model row n.
            tiles->addWidget(_buildTableCard(int(_cards.size()), grid));
        }
        _cardGrids.append(tiles);
        sectionLayout->addWidget(grid);
        _floorLayout->addWidget(section);
        // Shown now rather than on the layout's later pass, so no frame goes without the floor.
        section->show();
    }
    _floorLayout->addStretch(1);
    // Widths are fitted once every card exists, because the widest card may sit in any zone.
    _fitCardWidths();
    // Returns the focus to the new card of the table that held it.
    focus.restore();
}

TableCard* TableSelectionView::_buildTableCard(int row, QWidget* parent) {
    auto* card = new TableCard(parent);
    card->bind(_floorModel->table(row), _floorModel->isSelected(row));
    // The lambdas capture the row rather than the table, so a tap reads whatever table the model
    // holds at that row now, after any rebind.
    connect(card, &TapFrame::clicked, this,
            [this, row] { _handleCardTap(_floorModel->table(row)); });
    connect(card, &TapFrame::longPressed, this,
            [this, row] { _showTableActions(_floorModel->table(row)); });
    _cards.append(card);
    return card;
}

void TableSelectionView::_bindCards(int first, int last) {
    // Rows past the cards built are skipped.
    for (int row = first; row <= last && row < _cards.size(); ++row) {
        _cards[row]->bind(_floorModel->table(row), _floorModel->isSelected(row));
    }
    // A new total or status can change a card's width hint, so every grid is fitted again.
    _fitCardWidths();
}

// With no cards, widest stays 0 and that becomes every grid's minimum.
void TableSelectionView::_fitCardWidths() {
    int widest = 0;
    for (const TableCard* card : std::as_const(_cards)) {
        widest = std::max(widest, card->minimumSizeHint().width());
    }
    // The same for every zone, so that the cards line up from one zone to the next.
    for (TileGridLayout* grid : std::as_const(_cardGrids)) {
        grid->setMinTileWidth(widest);
    }
}

void TableSelectionView::_handleCardTap(const RestaurantTable& table) {
    if (inspectorMode()) {
        // runDetached runs the inspect task without the tap awaiting it; the string labels the
        // task.
        runDetached(_inspector->inspectTable(table), "Inspect Table");
    } else {
        _handleTableTap(table);
    }
}

// The tap controller comes from the container on each tap; its result is handled by
// showActionOutcome.
void TableSelectionView::_handleTableTap(const RestaurantTable& table) {
    showActionOutcome(QPointer<TableSelectionView>(this),
                      _container.read(tableTapControllerProvider)->handleTableTap(table));
}

void TableSelectionView::_refreshInspector() {
    // The old panel is hidden at once and deleted later through the event loop; the pointer is
    // cleared so a new panel can take its place.
    if (_inspectorPanel) {
        _inspectorPanel->hide();
        _inspectorPanel->deleteLater();
        _inspectorPanel = nullptr;
    }
    std::optional<RestaurantTable> table;
    // Outside inspector mode the table stays empty, which hides the holder below.
    if (inspectorMode()) {
        const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
        // Until the list has loaded, the inspector resolves its table against an empty list.
        table = _inspector->resolveInspectedTable(tables.hasValue() ? tables.value()
                                                                    : QList<RestaurantTable>());
    }
    _inspectorHolder->setVisible(table.has_value());
    if (table) {
        _inspectorPanel = _buildInspectorSidebar(*table);
        _inspectorHolder->layout()->addWidget(_inspectorPanel);
        // Shown now rather than on the layout's later pass, so no frame goes without the panel.
        _inspectorPanel->show();
    }
}

// Top to bottom: the header, the stat pills, the wrapping action buttons, a divider and the
// current items.
QWidget* TableSelectionView::_buildInspectorSidebar(const RestaurantTable& table) {
    auto* panel = new QWidget(_inspectorHolder);
    panel->setObjectName(QStringLiteral("inspectorPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(_inspectorHeader(table, panel));
    layout->addWidget(_inspectorStats(table, panel));
    auto* actions = new WrapRow(10, panel);
    for (const TableActionItem& item :
         _inspector->actionsFor(table, TableActionsPlace::inspector)) {
        actions->add(_inspectorActionButton(item, table, actions));
    }
    layout->addWidget(actions);
    layout->addWidget(divider(panel));
    _addInspectorItems(table, layout, panel);
    return panel;
}

QHBoxLayout* TableSelectionView::_inspectorHeader(const RestaurantTable& table, QWidget* panel) {
    QHBoxLayout* header =
        tableTitleRow(table, 48, 14, TextStyle::extraBold18, panel, QStringLiteral("inspector"));
    auto* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                             QStringLiteral("inspectorCloseButton"), panel);
    // Close goes to the controller rather than hiding the panel; the panel follows from the
    // controller's state.
    connect(close, &QToolButton::clicked, _inspector, &TableInspectorController::close);
    header->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* TableSelectionView::_inspectorStats(const RestaurantTable& table, QWidget* panel) {
    auto* stats = new WrapRow(8, panel);
    stats->add(statPill(seatsLabel(table.capacity), ScreenColors::neutral(), stats,
                        QStringLiteral("inspectorSeatsPill")));
    stats->add(statPill(table.status, tableStatusColor(table.status), stats,
                        QStringLiteral("inspectorStatusPill")));
    // A zone that is absent or only blanks gets no pill.
    if (table.zone && !table.zone->trimmed().isEmpty()) {
        stats->add(statPill(*table.zone, ScreenColors::accent(), stats,
                            QStringLiteral("inspectorZonePill")));
    }
    // The total pill shows only for a total above zero.
    if (table.activeOrderTotal && *table.activeOrderTotal > 0) {
        stats->add(statPill(formatRupees(*table.activeOrderTotal, 0), ScreenColors::green(), stats,
                            QStringLiteral("inspectorTotalPill")));
    }
    return stats;
}

QPushButton* TableSelectionView::_inspectorActionButton(const TableActionItem& item,
                                                        const RestaurantTable& table,
                                                        QWidget* parent) {
    // The key's first letter is upper-cased: a key of "quickPay" gives "inspectorQuickPayButton".
    const QString name =
        QStringLiteral("inspector%1%2Button").arg(item.key.at(0).toUpper(), item.key.mid(1));
    // The order is the panel's main action, drawn solid; the others are tinted.
    auto* button = actionButton(item.text, item.icon, actionTone(item.action),
                                item.action == TableAction::order, name, parent);
    button->setEnabled(item.enabled);
    connect(button, &QPushButton::clicked, this,
            [this, action = item.action, table] { _runAction(action, table); });
    return button;
}

void TableSelectionView::_addInspectorItems(const RestaurantTable& table, QVBoxLayout* layout,
                                            QWidget* panel) {
    const TableInspectorState& state = _inspector->state();
    // Occupancy is an exact match on the status text "Occupied".
    const bool occupied = table.status == u"Occupied";
    auto* itemsHeader = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Current Items"), panel);
    setTextStyle(heading, TextStyle::bold15);
    itemsHeader->addWidget(heading);
    itemsHeader->addStretch();
    // The line count shows only for an occupied table with a loaded order.
    if (occupied && state.order) {
        auto* count = new QLabel(QStringLiteral("%1 lines").arg(state.order->items.size()), panel);
        count->setObjectName(QStringLiteral("inspectorLineCount"));
        setTextStyle(count, TextStyle::semibold13, Tone::secondary);
        itemsHeader->addWidget(count);
    }
    layout->addLayout(itemsHeader);

    // Three cases, tested in order: a spinner while loading, the list of lines for an occupied
    // table whose order has lines, and an empty box otherwise.
    if (state.loading) {
        auto* loading = new QWidget(panel);
        loading->setObjectName(QStringLiteral("inspectorLoading"));
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addWidget(progressIndicator(loading), 0, Qt::AlignCenter);
        layout->addWidget(loading, 1);
    } else if (occupied && state.order && !state.order->items.isEmpty()) {
        // A list model and a delegate: an order of thousands of lines opens at once and costs
        // only the lines on screen to draw.
        auto* lines = new QListView(panel);
        lines->setObjectName(QStringLiteral("inspectorItems"));
        line_list::configure(lines);
        lines->setFocusPolicy(Qt::NoFocus);
        // The model and the delegate are parented to the list view, so they are deleted with the
        // panel.
        auto* model = new OrderLinesModel(lines);
        model->setLines(state.order->items);
        lines->setItemDelegate(new OrderLineDelegate(lines));
        lines->setModel(model);
        layout->addWidget(lines, 1);
    } else {
        const QString text =
            state.message.value_or(occupied ? QStringLiteral("This table has no loaded items yet.")
                                            : QStringLiteral("No current items for this table."));
        layout->addWidget(inspectorEmptyBox(text, panel));
        // The stretch keeps the empty box at the top of the panel instead of spread over its
        // height.
        layout->addStretch(1);
    }
}

void TableSelectionView::_showTableActions(const RestaurantTable& table) {
    // No parent here; the widget is handed to BottomSheet::open at the end.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("tableActionsSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    // The sheet's content runs from top to bottom: handle, table header, divider, then one row for
    // each action.
    layout->addWidget(grabHandle(sheet));
    layout->addLayout(actionsSheetHeader(table, sheet));
    layout->addWidget(divider(sheet));
    for (const TableActionItem& item : _inspector->actionsFor(table, TableActionsPlace::sheet)) {
        TapFrame* row = actionRow(item, actionTone(item.action), sheet);
        // The row is captured so the click closes the sheet that holds it before the action runs.
        connect(row, &TapFrame::clicked, this, [this, row, action = item.action, table] {
            BottomSheet::closeSheetOf(row);
            _runAction(action, table);
        });
        layout->addWidget(row);
    }
    BottomSheetOptions options;
    // Off mobile widths the sheet is capped at 400 wide; on mobile it takes no cap.
    if (!Responsive::isMobile(windowWidthOf(this))) {
        options.maxWidth = 400;
    }
    BottomSheet::open(this, sheet, options);
}

void TableSelectionView::_runAction(TableAction action, const RestaurantTable& table) {
    switch (action) {
    case TableAction::order:
        // Ordering takes the same path as a tap outside inspector mode, even when the inspector is
        // shown.
        _handleTableTap(table);
        break;
    case TableAction::quickPay:
        _quickPay(table);
        break;
    case TableAction::printBill:
        _printBill(table);
        break;
    case TableAction::transfer:
        _transferOrder(table);
        break;
    }
}

void TableSelectionView::_quickPay(const RestaurantTable& table) {
    // Quick pay runs through the inspector controller, and any message it returns is shown once it
    // ends.
    showActionOutcome(QPointer<TableSelectionView>(this), _inspector->quickPay(table));
}

void TableSelectionView::_printBill(const RestaurantTable& table) {
    showActionOutcome(QPointer<TableSelectionView>(this), _inspector->printBill(table));
}

void TableSelectionView::_transferOrder(const RestaurantTable& table) {
    // The transfer first looks up the table's order; showTransferOutcome opens the transfer sheet
    // only once an order is found.
    showTransferOutcome(QPointer<TableSelectionView>(this), _container, table,
                        _inspector->findOrderForTransfer(table));
}
