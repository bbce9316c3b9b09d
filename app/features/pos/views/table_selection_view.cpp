#include "features/pos/views/table_selection_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/printer/printer_service.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/utils/responsive.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/figure_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/table_number_badge.h"
#include "features/orders/views/transfer_order_sheet.h"
#include "features/pos/controllers/order_lines_model.h"
#include "features/pos/controllers/table_floor.h"
#include "features/pos/controllers/table_inspector_controller.h"
#include "features/pos/controllers/table_tap_controller.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/views/line_list.h"
#include "features/pos/views/order_line_delegate.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/tile_grid_layout.h"
#include "platform/widgets/wrap_row.h"

namespace {

constexpr int kCardMaxWidth = 108;
constexpr int kCardHeight = 88;
constexpr int kInspectorWidth = 380;
constexpr int kActionButtonWidth = 160;
constexpr int kTablesRefreshWaitMs = 500;

// A filled circle in one colour.
class Dot final : public QWidget {
public:
    Dot(const QColor& color, int size, QWidget* parent) : QWidget(parent), _color(color) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(rect());
    }

private:
    QColor _color;
};

// The number of a table in a rounded badge: a circle on cards, a rounded square elsewhere.
QLabel* numberBadge(const QString& number, const QColor& text, const QColor& fill, int size,
                    int radius, QWidget* parent) {
    return tableNumberBadge(
        number,
        {QStringLiteral("tableNumberBadge"), size, radius, size >= 44 ? 17 : 14, 4, text, fill},
        parent);
}

QString statusLine(const RestaurantTable& table) {
    return table.status + QStringLiteral(" · ") + seatsLabel(table.capacity);
}

// A wide button drawn in one colour: solid, or tinted (8 % fill, 20 % border).
QPushButton* actionButton(const QString& text, const QString& icon, const QColor& color, bool solid,
                          const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedWidth(kActionButtonWidth);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, solid ? QColor(Qt::white) : color, 18));
    if (solid) {
        button->setStyleSheet(
            QStringLiteral("QPushButton#%1 { background-color: %2; border-color: %2; color: white; "
                           "border-radius: 12px; }")
                .arg(objectName, ScreenColors::css(color)));
    } else {
        button->setStyleSheet(
            QStringLiteral("QPushButton#%1 { background-color: %2; border: 1px solid %3; color: "
                           "%4; border-radius: 12px; } QPushButton#%1:hover { background-color: "
                           "%5; } QPushButton#%1:disabled { color: %6; }")
                .arg(objectName, ScreenColors::css(ScreenColors::withAlpha(color, 0.08)),
                     ScreenColors::css(ScreenColors::withAlpha(color, 0.20)),
                     ScreenColors::css(color),
                     ScreenColors::css(ScreenColors::withAlpha(color, 0.16)),
                     ScreenColors::css(ScreenColors::neutral())));
    }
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

QCoro::Task<> showActionOutcome(QPointer<TableSelectionView> view,
                                QCoro::Task<std::optional<ScreenMessage>> running) {
    const std::optional<ScreenMessage> message = co_await std::move(running);
    if (view && message) {
        showScreenMessage(view, *message);
    }
}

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
        QPointer<TableInspectorController> inspector = view->inspector();
        TransferOrderSheet::open(view, container, lookup.order->id, table, [inspector] {
            if (inspector) {
                inspector->onTransferred();
            }
        });
    }
}

} // namespace

TableSelectionView::TableSelectionView(ProviderContainer& container, bool picker, QWidget* parent)
    : QFrame(parent)
    , _container(container)
    , _picker(picker)
    , _inspector(new TableInspectorController(container, this)) {
    setObjectName(picker ? QStringLiteral("tableSelectionPicker")
                         : QStringLiteral("tableSelectionView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* main = new QWidget(this);
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(20, picker ? 4 : 16, 20, 0);
    layout->setSpacing(12);
    layout->addWidget(_buildLegend());

    _floorStates = new QStackedWidget(main);
    _loading = loadingState(_floorStates);
    _floorStates->addWidget(_loading);
    _error = errorState(QStringLiteral("tablesError"), _floorStates);
    _floorStates->addWidget(_error);

    auto* emptyText = new QLabel(QStringLiteral("No tables configured"));
    setLabelStyle(emptyText, ScreenColors::neutral(), 16, 500);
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
    _floor->setAutoFillBackground(false);
    _floorStates->addWidget(_floorScroll);
    layout->addWidget(_floorStates, 1);
    outer->addWidget(main, 1);

    _inspectorHolder = new QFrame(this);
    _inspectorHolder->setObjectName(QStringLiteral("inspectorHolder"));
    _inspectorHolder->setFixedWidth(kInspectorWidth);
    _inspectorHolder->setAttribute(Qt::WA_StyledBackground);
    _inspectorHolder->setStyleSheet(
        QStringLiteral("QFrame#inspectorHolder { background-color: %1; border-left: 1px solid %2; "
                       "}")
            .arg(ScreenColors::css(AppTheme::cardColor()),
                 ScreenColors::css(ScreenColors::border())));
    auto* holderLayout = new QVBoxLayout(_inspectorHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    _inspectorHolder->hide();
    outer->addWidget(_inspectorHolder);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &TableSelectionView::_refreshTables);

    const auto refresh = [this](auto&&) { _refresh(); };
    _container.listen(tablesProvider, this, refresh);
    _container.listen(selectedTableProvider, this, refresh);
    connect(_inspector, &TableInspectorController::stateChanged, this,
            &TableSelectionView::_refresh);
    connect(_inspector, &TableInspectorController::runningChanged, this,
            &TableSelectionView::_refreshInspector);
    _refresh();
}

bool TableSelectionView::inspectorMode() const {
    return !_picker && !Responsive::isMobile(windowWidthOf(this));
}

void TableSelectionView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (inspectorMode() != _lastInspectorMode) {
        _refresh();
    }
}

void TableSelectionView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!_picker) {
        focusShownPage(this);
    }
    if (inspectorMode() != _lastInspectorMode) {
        _refresh();
    }
}

QWidget* TableSelectionView::_buildLegend() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("legendRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (const QString& status :
         {QStringLiteral("Available"), QStringLiteral("Occupied"), QStringLiteral("Reserved")}) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(6);
        entry->addWidget(new Dot(tableStatusColor(status), 10, row));
        auto* label = new QLabel(status, row);
        setLabelStyle(label, ScreenColors::neutral(), 13, 500);
        entry->addWidget(label);
        layout->addLayout(entry);
    }
    layout->addStretch();
    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("refreshTablesButton"), row);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &TableSelectionView::_refreshTables);
    layout->addWidget(_refreshButton);
    return row;
}

void TableSelectionView::_refreshTables() {
    if (_refreshing) {
        return;
    }
    const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
    if (tables.isError()) {
        return; // no pull-to-refresh in the error state
    }
    _refreshing = true;
    _refreshButton->setEnabled(false);
    _container.invalidate(tablesProvider);
    QTimer::singleShot(kTablesRefreshWaitMs, this, [this] {
        _refreshing = false;
        _refreshButton->setEnabled(true);
    });
}

void TableSelectionView::_refresh() {
    _lastInspectorMode = inspectorMode();
    const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
    if (tables.hasValue()) {
        if (tables.value().isEmpty()) {
            _floorStates->setCurrentWidget(_emptyScroll);
            _emptyScroll->widget()->setMinimumHeight(window()->height() / 2);
        } else {
            _rebuildFloor(tables.value());
            _floorStates->setCurrentWidget(_floorScroll);
        }
    } else if (tables.isError()) {
        _error->setText(QStringLiteral("Error: ") + tables.errorMessage());
        _floorStates->setCurrentWidget(_error);
    } else {
        _floorStates->setCurrentWidget(_loading);
    }
    _refreshButton->setVisible(!tables.isError() || tables.hasValue());
    _refreshInspector();
}

void TableSelectionView::_rebuildFloor(const QList<RestaurantTable>& tables) {
    // A tapped card keeps the keyboard (the new card of its table takes it), so the floor does
    // not scroll and the focus does not leave the sheet that may hold this screen.
    KeptFocus focus(_floor, this);
    while (QLayoutItem* item = _floorLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    std::optional<qint64> selectedId;
    if (inspectorMode()) {
        if (_inspector->state().table) {
            selectedId = _inspector->state().table->id;
        }
    } else if (const auto selected = _container.read(selectedTableProvider)) {
        selectedId = selected->id;
    }
    for (const TableZoneGroup& group : groupTablesByPricingZone(tables)) {
        auto* section = new QWidget(_floor);
        section->setObjectName(QStringLiteral("zoneSection"));
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        sectionLayout->setSpacing(10);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* name = new ElidedLabel(group.name, section);
        name->setObjectName(QStringLiteral("zoneName"));
        setLabelStyle(name, AppTheme::textPrimary(), 16, 700);
        header->addWidget(name);
        auto* count = new Pill(tableCountLabel(group.tables.size()), ScreenColors::neutral(),
                               Pill::Style::tinted, section);
        count->setObjectName(QStringLiteral("zoneCount"));
        header->addWidget(count);
        header->addStretch(1);
        sectionLayout->addLayout(header);
        auto* grid = new QWidget(section);
        auto* tiles = new TileGridLayout(grid);
        tiles->setMaxTileWidth(kCardMaxWidth);
        tiles->setTileHeight(kCardHeight);
        tiles->setSpacings(12, 12);
        for (const RestaurantTable& table : group.tables) {
            tiles->addWidget(_buildTableCard(table, selectedId == table.id, grid));
        }
        sectionLayout->addWidget(grid);
        _floorLayout->addWidget(section);
        // Shown now rather than on the layout's later pass, so no frame goes without the floor.
        section->show();
    }
    _floorLayout->addStretch(1);
    focus.restore();
}

TapFrame* TableSelectionView::_buildTableCard(const RestaurantTable& table, bool selected,
                                              QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("tableCard_%1").arg(table.id));
    card->setProperty("selected", selected);
    card->setLongPressEnabled(true);
    const QColor status = tableStatusColor(table.status);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1.5px solid %3; "
                       "border-radius: 16px; }")
            .arg(card->objectName(),
                 ScreenColors::css(selected ? ScreenColors::accent() : AppTheme::cardColor()),
                 ScreenColors::css(selected ? ScreenColors::accent()
                                            : ScreenColors::withAlpha(status, 0.30))));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(6, 10, 6, 10);
    layout->setSpacing(6);
    layout->addStretch();
    const QColor text = selected ? QColor(Qt::white) : AppTheme::textPrimary();
    layout->addWidget(
        numberBadge(table.tableNumber, text,
                    selected ? QColor(255, 255, 255, 50) : ScreenColors::withAlpha(status, 0.12),
                    34, 17, card),
        0, Qt::AlignHCenter);
    if (cardShowsRunningTotal(table)) {
        auto* total = new Pill(tableCardCaption(table), selected ? QColor(Qt::white) : status,
                               Pill::Style::tinted, card);
        total->setObjectName(QStringLiteral("tableCardTotal"));
        total->setTintOpacity(0.15, 0.3);
        layout->addWidget(total, 0, Qt::AlignHCenter);
    } else {
        auto* seats = new QLabel(tableCardCaption(table), card);
        seats->setObjectName(QStringLiteral("tableCardSeats"));
        setLabelStyle(seats, selected ? QColor(Qt::white) : ScreenColors::neutral(), 12, 500);
        layout->addWidget(seats, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    auto* dot = new Dot(selected ? QColor(Qt::white) : status, 8, card);
    dot->setObjectName(QStringLiteral("statusDot"));
    dot->move(kCardMaxWidth, 0); // placed on resize below
    struct Corner final : QObject {
        QWidget* dot;
        Corner(QWidget* d, QObject* p) : QObject(p), dot(d) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize) {
                dot->move(static_cast<QWidget*>(o)->width() - dot->width() - 10, 10);
            }
            return false;
        }
    };
    card->installEventFilter(new Corner(dot, card));
    connect(card, &TapFrame::clicked, this, [this, table] { _handleCardTap(table); });
    connect(card, &TapFrame::longPressed, this, [this, table] { _showTableActions(table); });
    return card;
}

void TableSelectionView::_handleCardTap(const RestaurantTable& table) {
    if (inspectorMode()) {
        runDetached(_inspector->inspectTable(table), "Inspect Table");
    } else {
        _handleTableTap(table);
    }
}

void TableSelectionView::_handleTableTap(const RestaurantTable& table) {
    showActionOutcome(QPointer<TableSelectionView>(this),
                      _container.read(tableTapControllerProvider)->handleTableTap(table));
}

void TableSelectionView::_refreshInspector() {
    if (_inspectorPanel) {
        _inspectorPanel->hide();
        _inspectorPanel->deleteLater();
        _inspectorPanel = nullptr;
    }
    std::optional<RestaurantTable> table;
    if (inspectorMode()) {
        const AsyncValue<QList<RestaurantTable>> tables = _container.read(tablesProvider);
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

QWidget* TableSelectionView::_buildInspectorSidebar(const RestaurantTable& table) {
    const TableInspectorState& state = _inspector->state();
    const bool occupied = table.status == u"Occupied";
    const QColor status = tableStatusColor(table.status);
    auto* panel = new QWidget(_inspectorHolder);
    panel->setObjectName(QStringLiteral("inspectorPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(numberBadge(table.tableNumber, status, ScreenColors::withAlpha(status, 0.12),
                                  48, 14, panel));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ElidedLabel(QStringLiteral("Table ") + table.tableNumber, panel);
    title->setObjectName(QStringLiteral("inspectorTitle"));
    setLabelStyle(title, AppTheme::textPrimary(), 18, 800);
    titles->addWidget(title);
    auto* subtitle = new QLabel(statusLine(table), panel);
    subtitle->setObjectName(QStringLiteral("inspectorSubtitle"));
    setLabelStyle(subtitle, ScreenColors::neutral(), 13);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                             QStringLiteral("inspectorCloseButton"), panel);
    connect(close, &QToolButton::clicked, this, [this] { _inspector->close(); });
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* stats = new WrapRow(8, panel);
    stats->add(statPill(seatsLabel(table.capacity), ScreenColors::neutral(), stats,
                        QStringLiteral("inspectorSeatsPill")));
    stats->add(statPill(table.status, status, stats, QStringLiteral("inspectorStatusPill")));
    if (table.zone && !table.zone->trimmed().isEmpty()) {
        stats->add(statPill(*table.zone, ScreenColors::accent(), stats,
                            QStringLiteral("inspectorZonePill")));
    }
    if (table.activeOrderTotal && *table.activeOrderTotal > 0) {
        stats->add(statPill(formatRupees(*table.activeOrderTotal, 0), ScreenColors::green(), stats,
                            QStringLiteral("inspectorTotalPill")));
    }
    layout->addWidget(stats);

    auto* actions = new WrapRow(10, panel);
    auto* order =
        actionButton(occupied ? QStringLiteral("Update Order") : QStringLiteral("New Order"),
                     occupied ? QStringLiteral("edit") : QStringLiteral("add"),
                     ScreenColors::accent(), true, QStringLiteral("inspectorOrderButton"), actions);
    connect(order, &QPushButton::clicked, this, [this, table] { _handleTableTap(table); });
    actions->add(order);
    if (occupied) {
        auto* quickPay = actionButton(QStringLiteral("Quick Pay"), QStringLiteral("payments"),
                                      ScreenColors::green(), false,
                                      QStringLiteral("inspectorQuickPayButton"), actions);
        quickPay->setEnabled(!_inspector->isRunning(TableAction::quickPay));
        connect(quickPay, &QPushButton::clicked, this, [this, table] { _quickPay(table); });
        actions->add(quickPay);
        auto* print = actionButton(QStringLiteral("Print Bill"), QStringLiteral("print"),
                                   ScreenColors::blue(), false,
                                   QStringLiteral("inspectorPrintBillButton"), actions);
        print->setEnabled(!_inspector->isRunning(TableAction::printBill));
        connect(print, &QPushButton::clicked, this, [this, table] { _printBill(table); });
        actions->add(print);
        auto* transfer = actionButton(QStringLiteral("Transfer"), QStringLiteral("swap_horiz"),
                                      ScreenColors::purple(), false,
                                      QStringLiteral("inspectorTransferButton"), actions);
        transfer->setEnabled(!_inspector->isRunning(TableAction::transfer));
        connect(transfer, &QPushButton::clicked, this, [this, table] { _transferOrder(table); });
        actions->add(transfer);
    }
    layout->addWidget(actions);
    layout->addWidget(divider(panel));

    const bool showLines =
        occupied && !state.loading && state.order && !state.order->items.isEmpty();
    auto* itemsHeader = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Current Items"), panel);
    setLabelStyle(heading, AppTheme::textPrimary(), 15, 700);
    itemsHeader->addWidget(heading);
    itemsHeader->addStretch();
    if (occupied && state.order) {
        auto* count = new QLabel(QStringLiteral("%1 lines").arg(state.order->items.size()), panel);
        count->setObjectName(QStringLiteral("inspectorLineCount"));
        setLabelStyle(count, ScreenColors::neutral(), 13, 600);
        itemsHeader->addWidget(count);
    }
    layout->addLayout(itemsHeader);

    if (state.loading) {
        auto* loading = new QWidget(panel);
        loading->setObjectName(QStringLiteral("inspectorLoading"));
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addWidget(progressIndicator(loading), 0, Qt::AlignCenter);
        layout->addWidget(loading, 1);
    } else if (showLines) {
        // A list model and a delegate: an order of thousands of lines opens at once and costs
        // only the lines on screen to draw.
        auto* lines = new QListView(panel);
        lines->setObjectName(QStringLiteral("inspectorItems"));
        line_list::configure(lines);
        lines->setFocusPolicy(Qt::NoFocus);
        auto* model = new OrderLinesModel(lines);
        model->setLines(state.order->items);
        lines->setItemDelegate(new OrderLineDelegate(lines));
        lines->setModel(model);
        layout->addWidget(lines, 1);
    } else {
        auto* box = new QFrame(panel);
        box->setObjectName(QStringLiteral("inspectorEmpty"));
        box->setStyleSheet(
            QStringLiteral("QFrame#inspectorEmpty { background-color: %1; "
                           "border-radius: 14px; }")
                .arg(ScreenColors::css(ScreenColors::withAlpha(ScreenColors::neutral(), 0.08))));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(20, 24, 20, 24);
        boxLayout->addWidget(
            iconLabel(QStringLiteral("receipt_long"), ScreenColors::neutral(), 36, box), 0,
            Qt::AlignHCenter);
        const QString text =
            state.message.value_or(occupied ? QStringLiteral("This table has no loaded items yet.")
                                            : QStringLiteral("No current items for this table."));
        auto* message = new QLabel(text, box);
        message->setObjectName(QStringLiteral("inspectorMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        setLabelStyle(message, ScreenColors::neutral(), 13);
        boxLayout->addWidget(message);
        layout->addWidget(box);
        layout->addStretch(1);
    }
    return panel;
}

void TableSelectionView::_showTableActions(const RestaurantTable& table) {
    const bool occupied = table.status == u"Occupied";
    const bool printerConnected = _container.read(printerServiceProvider)->state().isConnected;
    const QColor status = tableStatusColor(table.status);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("tableActionsSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(grabHandle(sheet));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 4, 20, 14);
    header->setSpacing(12);
    header->addWidget(numberBadge(table.tableNumber, status, ScreenColors::withAlpha(status, 0.12),
                                  44, 12, sheet));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ElidedLabel(QStringLiteral("Table ") + table.tableNumber, sheet);
    setLabelStyle(title, AppTheme::textPrimary(), 17, 800);
    titles->addWidget(title);
    auto* subtitle = new QLabel(statusLine(table), sheet);
    setLabelStyle(subtitle, ScreenColors::neutral(), 13);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    if (cardShowsRunningTotal(table)) {
        auto* total = statPill(formatRupees(*table.activeOrderTotal, 0), ScreenColors::green(),
                               sheet, QStringLiteral("actionsTotalPill"));
        header->addWidget(total);
    }
    layout->addLayout(header);
    layout->addWidget(divider(sheet));

    QPointer<TableSelectionView> self(this);
    const auto addRow = [&](const QString& key, const QString& text, const QString& icon,
                            const QColor& color, std::function<void()> effect, bool enabled) {
        auto* row = new TapFrame(sheet);
        row->setObjectName(QStringLiteral("actionRow_%1").arg(key));
        row->setEnabled(enabled);
        row->setStyleSheet(QStringLiteral("QFrame#%1:hover { background-color: %2; }")
                               .arg(row->objectName(), ScreenColors::css(ScreenColors::withAlpha(
                                                           ScreenColors::neutral(), 0.08))));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(20, 10, 20, 10);
        rowLayout->setSpacing(14);
        auto* iconBox = new QLabel(row);
        iconBox->setObjectName(QStringLiteral("actionIcon"));
        iconBox->setFixedSize(40, 40);
        iconBox->setAlignment(Qt::AlignCenter);
        iconBox->setPixmap(AppIcons::pixmap(icon, color, 22, iconBox->devicePixelRatioF()));
        iconBox->setStyleSheet(QStringLiteral("QLabel#actionIcon { background-color: %1; "
                                              "border-radius: 10px; }")
                                   .arg(ScreenColors::css(ScreenColors::withAlpha(color, 0.12))));
        rowLayout->addWidget(iconBox);
        auto* label = new QLabel(text, row);
        setLabelStyle(label, enabled ? AppTheme::textPrimary() : ScreenColors::neutral(), 15, 600);
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(
            iconLabel(QStringLiteral("chevron_right"), ScreenColors::neutral(), 20, row));
        connect(row, &TapFrame::clicked, row, [row, effect] {
            BottomSheet::closeSheetOf(row);
            effect();
        });
        layout->addWidget(row);
    };
    addRow(
        QStringLiteral("order"),
        occupied ? QStringLiteral("Update Order") : QStringLiteral("New Order"),
        occupied ? QStringLiteral("edit") : QStringLiteral("add"), ScreenColors::accent(),
        [self, table] {
            if (self) {
                self->_handleTableTap(table);
            }
        },
        true);
    if (occupied) {
        addRow(
            QStringLiteral("quickPay"), QStringLiteral("Quick Pay"), QStringLiteral("payments"),
            ScreenColors::green(),
            [self, table] {
                if (self) {
                    self->_quickPay(table);
                }
            },
            !_inspector->isRunning(TableAction::quickPay));
        if (printerConnected) {
            addRow(
                QStringLiteral("printBill"), QStringLiteral("Print Bill"), QStringLiteral("print"),
                ScreenColors::blue(),
                [self, table] {
                    if (self) {
                        self->_printBill(table);
                    }
                },
                !_inspector->isRunning(TableAction::printBill));
        }
        addRow(
            QStringLiteral("transfer"), QStringLiteral("Transfer Order"),
            QStringLiteral("swap_horiz"), ScreenColors::purple(),
            [self, table] {
                if (self) {
                    self->_transferOrder(table);
                }
            },
            !_inspector->isRunning(TableAction::transfer));
    }
    BottomSheetOptions options;
    if (!Responsive::isMobile(windowWidthOf(this))) {
        options.maxWidth = 400;
    }
    BottomSheet::open(this, sheet, options);
}

void TableSelectionView::_quickPay(const RestaurantTable& table) {
    showActionOutcome(QPointer<TableSelectionView>(this), _inspector->quickPay(table));
}

void TableSelectionView::_printBill(const RestaurantTable& table) {
    showActionOutcome(QPointer<TableSelectionView>(this), _inspector->printBill(table));
}

void TableSelectionView::_transferOrder(const RestaurantTable& table) {
    showTransferOutcome(QPointer<TableSelectionView>(this), _container, table,
                        _inspector->findOrderForTransfer(table));
}
