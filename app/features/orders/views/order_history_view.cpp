/*
 * Shows the order history as a recycling list with search, date and chip filters, beside a detail
 * panel on wide windows. orderHistoryProvider's state drives _refresh, which sets the filter
 * controls to match and picks which stacked state (loading, empty, no match, error or list) is
 * current. The list is filled only after the first show, so entries are measured at their real
 * width. Entry widgets are built lazily per row revision and cached with their heights, and the
 * grid binds them into recycled holders. An order handed through quickPayOrderProvider is selected
 * and its payment sheet opened after layout.
 */
#include "features/orders/views/order_history_view.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/utils/performance_utils.h"
#include "core/utils/responsive.h"
#include "core/widgets/breakpoint_watcher.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/page_refresh_shortcut.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/segment_group.h"
#include "core/widgets/table_number_badge.h"
#include "core/widgets/widget_style.h"
#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/order_actions.h"
#include "features/orders/controllers/order_history_logic.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/controllers/orders_list_model.h"
#include "features/orders/views/bill_split_sheet.h"
#include "features/orders/views/order_detail_bottom_sheet.h"
#include "features/orders/views/order_detail_panel.h"
#include "features/orders/views/order_view_parts.h"
#include "features/orders/views/payment_sheet.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/date_range_picker.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/sideways_scroll_area.h"
#include "platform/widgets/wrap_row.h"

using namespace OrderViewParts;

namespace {

// Status chip values in chip order: chip id i + 1 stands for the value at index i, and that exact
// string is sent as the filter.
const QStringList kOrderStatuses{QStringLiteral("Pending"), QStringLiteral("Preparing"),
                                 QStringLiteral("Served"), QStringLiteral("Completed"),
                                 QStringLiteral("Cancelled")};
// Payment chip values, mapped to chip ids the same way as the statuses.
const QStringList kPayments{QStringLiteral("Paid"), QStringLiteral("Unpaid")};

// Text size and padding handed to tableNumberBadge for a circle that shows a table number.
constexpr int kCircleTextSize = 13;
constexpr int kCirclePadding = 6;

// "Order " and the number, never cut, the split icon, and the pills at the end of the line, or
// below the number when the line has no room for them.
WrapRow* orderTitleRow(const OrderData& order, const QString& titleName, TextStyle titleStyle,
                       QWidget* parent) {
    auto* row = new WrapRow(6, parent);
    auto* title = new QLabel(QStringLiteral("Order ") + order.displayId(), row);
    title->setObjectName(titleName);
    setTextStyle(title, titleStyle);
    row->add(title);
    // The split icon appears only on orders that have bill splits.
    if (!order.billSplits.isEmpty()) {
        QLabel* split =
            iconLabel(QStringLiteral("call_split"), ScreenColors::materialOrange600(), 16, row);
        split->setObjectName(QStringLiteral("orderSplitIcon"));
        row->add(split);
    }
    for (Pill* badge : _buildOrderHeaderBadges(order, row)) {
        row->addAtEnd(badge);
    }
    return row;
}

// The id of the chip that shows `filter` in a row of "All" and `values`; -1 (none) for a value
// the row does not offer.
int chipOf(const QStringList& values, const std::optional<QString>& filter) {
    // No filter selects "All", chip 0. For example chipOf(kPayments, "Unpaid") finds index 1 and
    // returns 2, while a value absent from the list returns -1.
    if (!filter) {
        return 0;
    }
    const qsizetype index = values.indexOf(*filter);
    return index < 0 ? -1 : int(index) + 1;
}

} // namespace

// Builds the left column (filter header over the stacked list states), the separator and the
// detail holder, then wires providers and the breakpoint. The first _refresh runs before the page
// is shown, so it can pick a loading, empty or error state, but rows enter the list only on the
// first show.
OrderHistoryView::OrderHistoryView(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("orderHistoryView"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    _leftColumn = new QWidget(this);
    _leftColumn->setObjectName(QStringLiteral("ordersListColumn"));
    auto* left = new QVBoxLayout(_leftColumn);
    left->setContentsMargins(16, 12, 16, 0);
    left->setSpacing(10);
    left->addWidget(_buildFilterHeader());

    // The stack holds every list state; _refresh alone chooses which is current.
    _listStates = new QStackedWidget(_leftColumn);
    _loading = loadingState(_listStates);
    _loading->setObjectName(QStringLiteral("ordersLoading"));
    _listStates->addWidget(_loading);
    // Each empty state is a scroll area around its two labels. It is returned so _refresh can size
    // it and make it current.
    const auto addEmptyState = [this](const QString& name, const QString& icon,
                                      const QString& title, const QString& text) {
        auto* titleLabel = new QLabel(title);
        setTextStyle(titleLabel, TextStyle::bold17);
        auto* textLabel = new QLabel(text);
        setTextStyle(textLabel, TextStyle::regular14, Tone::secondary);
        QScrollArea* state = emptyState(name, icon, {titleLabel, textLabel}, _listStates);
        _listStates->addWidget(state);
        return state;
    };
    _emptyScroll = addEmptyState(QStringLiteral("ordersEmptyState"), QStringLiteral("receipt_long"),
                                 QStringLiteral("No orders yet"),
                                 QStringLiteral("Orders you place will appear here"));
    _noMatchScroll =
        addEmptyState(QStringLiteral("ordersNoMatchState"), QStringLiteral("search_off"),
                      QStringLiteral("No matching orders"),
                      QStringLiteral("No order matches your search or filters."));
    _error = errorState(QStringLiteral("ordersError"), _listStates);
    _listStates->addWidget(_error);
    _orders = new OrdersListModel(this);
    _list = new RecyclingGrid(_listStates);
    _list->setObjectName(QStringLiteral("ordersList"));
    _list->setSpacings(0, 10);
    _list->setContentMargins(0, 0, 4, 16);
    // Holders are bare zero-margin containers: _bindEntry places the cached entry widget for a row
    // inside one.
    _list->setCardFactory([](QWidget* parent) {
        auto* holder = new QWidget(parent);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        return holder;
    });
    _list->setCardBinder([this](QWidget* holder, int row) { _bindEntry(holder, row); });
    _list->setRowHeight([this](int row, int width) { return _entryHeight(row, width); });
    // The footer spinner is shown only while the next page loads (state.isLoadingMore).
    _loadingMore = progressIndicator(_list, 22);
    _loadingMore->setObjectName(QStringLiteral("ordersLoadingMore"));
    _list->setFooter(_loadingMore);
    _list->setModel(_orders);
    _listStates->addWidget(_list);
    left->addWidget(_listStates, 1);
    root->addWidget(_leftColumn);

    _separator = divider(this, Qt::Vertical);
    root->addWidget(_separator);
    _detailHolder = new QWidget(this);
    _detailHolder->setObjectName(QStringLiteral("ordersDetailHolder"));
    auto* detailLayout = new QVBoxLayout(_detailHolder);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_detailHolder, 1);

    // F5 wherever the focus stands while the page is shown: after the date picker closes the
    // focus may be on none of the page's controls.
    addPageRefreshShortcut(this, [this] { _refreshHistory(); });
    // Range changes are checked too, so a page that changes the list's length is tested against
    // the end again without the user scrolling.
    QScrollBar* bar = _list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &OrderHistoryView::_onScroll);
    connect(bar, &QScrollBar::rangeChanged, this, &OrderHistoryView::_onScroll);

    // Every change of the history re-runs _refresh.
    _container.listen(orderHistoryProvider, this, [this](auto&&) { _refresh(); });
    _container.listen(quickPayOrderProvider, this,
                      [this](const std::optional<OrderData>& order) { _takeQuickPay(order); });
    // _narrowShown follows the breakpoint class. On each change the columns, the list and the
    // detail are all rebuilt, because entries are built as cards when narrow and as tiles when
    // wide.
    auto* widths = new BreakpointWatcher(this);
    _narrowShown = !widths->isWide();
    connect(widths, &BreakpointWatcher::wideChanged, this, [this](bool wide) {
        _narrowShown = !wide;
        _layoutColumns();
        _rebuildList();
        _rebuildDetail();
    });
    _layoutColumns();
    _rebuildDetail();
    _refresh();
    // An order handed over before the page existed.
    _takeQuickPay(_container.read(quickPayOrderProvider));
}

// Reads the window width at call time, apart from _narrowShown, which changes only when the
// breakpoint watcher signals.
bool OrderHistoryView::isNarrow() const {
    return Responsive::isMobile(windowWidthOf(this));
}

void OrderHistoryView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    _layoutColumns(); // the list column's share follows the window's width, not its class
}

void OrderHistoryView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    focusShownPage(this);
    // The list is filled on the first show so every row is measured at the width it shows at;
    // later shows keep it.
    if (!_listSized) {
        _listSized = true;
        _rebuildList();
    }
}

// Narrow shows one column with the list at full width. Wide fixes the list at 38% of the window,
// for example 456 px in a 1200 px window, and shows the separator and detail beside it.
void OrderHistoryView::_layoutColumns() {
    const bool narrow = _narrowShown;
    _separator->setVisible(!narrow);
    _detailHolder->setVisible(!narrow);
    if (narrow) {
        _leftColumn->setMinimumWidth(0);
        _leftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _leftColumn->setFixedWidth(int(windowWidthOf(this) * 0.38));
    }
}

QWidget* OrderHistoryView::_buildFilterHeader() {
    auto* header = new QWidget(_leftColumn);
    header->setObjectName(QStringLiteral("ordersFilterHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Typing alone changes nothing but the clear action's visibility: the search is applied on
    // Return or on clear.
    _searchField = new QLineEdit(header);
    _searchField->setObjectName(QStringLiteral("orderSearchField"));
    _searchField->setPlaceholderText(QStringLiteral("Search order ID, table..."));
    _searchField->addAction(AppIcons::icon(QStringLiteral("search"), ScreenColors::neutral(), 18),
                            QLineEdit::LeadingPosition);
    QAction* clear = _searchField->addAction(
        AppIcons::icon(QStringLiteral("close"), ScreenColors::neutral(), 18),
        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("orderSearchClear"));
    clear->setVisible(false);
    connect(_searchField, &QLineEdit::textChanged, clear,
            [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // Clearing applies an empty search at once, without waiting for Return.
    connect(clear, &QAction::triggered, this, [this] {
        _searchField->clear();
        _container.read(orderHistoryProvider)->updateSearch(QString());
    });
    connect(_searchField, &QLineEdit::returnPressed, this,
            [this] { _container.read(orderHistoryProvider)->updateSearch(_searchField->text()); });
    row->addWidget(_searchField, 1);
    _dateButton = new QPushButton(header);
    _dateButton->setObjectName(QStringLiteral("orderDateRangeButton"));
    _dateButton->setProperty("variant", QStringLiteral("outlined"));
    _dateButton->setIcon(AppIcons::icon(QStringLiteral("date_range"), ScreenColors::indigo(), 18));
    _dateButton->setToolTip(QStringLiteral("Date range"));
    connect(_dateButton, &QPushButton::clicked, this, &OrderHistoryView::_showDateRangePicker);
    row->addWidget(_dateButton);
    _refreshButton = iconButton(QStringLiteral("refresh"), AppTheme::textPrimary(),
                                QStringLiteral("ordersRefreshButton"), header);
    _refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    connect(_refreshButton, &QToolButton::clicked, this, &OrderHistoryView::_refreshHistory);
    row->addWidget(_refreshButton);
    layout->addLayout(row);
    layout->addWidget(_buildChips());
    return header;
}

QWidget* OrderHistoryView::_buildChips() {
    // Two rows, the status filter over the payment filter, each scrolling sideways on its own:
    // in one row the payment chips lay beyond the edge of the list column.
    auto* rows = new QWidget(_leftColumn);
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 2, 0, 4);
    column->setSpacing(2);
    QHBoxLayout* layout = nullptr;
    QWidget* chips = nullptr;
    // Each call starts a new sideways-scrolling row and points `chips` and `layout` at it, so the
    // label and chips added next land in that row; the calls must run in this order.
    const auto addRow = [&] {
        auto* scroll = new SidewaysScrollArea(rows);
        chips = new QWidget(scroll);
        layout = new QHBoxLayout(chips);
        layout->setContentsMargins(0, 0, 0, 2);
        layout->setSpacing(8);
        scroll->setWidget(chips);
        chips->setAutoFillBackground(false);
        column->addWidget(scroll);
    };
    // A row's chips: "All" (id 0, clearing the filter), then one per value (id 1 on); a choice
    // goes to the history's `update` filter.
    using Update = void (OrderHistoryNotifier::*)(std::optional<QString>);
    // The handler copies `values` and the member pointer. Chip id n sends values.at(n - 1), for
    // example status chip 3 sends "Served", and id 0 sends no filter.
    const auto addChips = [&](const QString& prefix, const QStringList& values, Update update) {
        auto* group = new SegmentGroup(this);
        QStringList labels = values;
        labels.prepend(QStringLiteral("All"));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            auto* chip = new ChoiceChip(labels.at(i), chips);
            chip->setObjectName(prefix + labels.at(i));
            layout->addWidget(chip);
            group->add(chip, int(i));
        }
        connect(group, &SegmentGroup::chosen, this, [this, values, update](int id) {
            (_container.read(orderHistoryProvider).get()->*update)(
                id == 0 ? std::nullopt : std::optional<QString>(values.at(id - 1)));
        });
        layout->addStretch(1);
        return group;
    };
    addRow();
    _statusChips = addChips(QStringLiteral("statusChip_"), kOrderStatuses,
                            &OrderHistoryNotifier::updateStatusFilter);
    addRow();
    // The second row begins with a "Payment" label, before its "All" chip.
    auto* payment = new QLabel(QStringLiteral("Payment"), chips);
    setTextStyle(payment, TextStyle::bold13, Tone::secondary);
    layout->addWidget(payment);
    layout->addSpacing(2);
    _paymentChips = addChips(QStringLiteral("paymentChip_"), kPayments,
                             &OrderHistoryNotifier::updatePaymentStatusFilter);
    return rows;
}

void OrderHistoryView::_refresh() {
    // A copy of the state: the calls below can run into provider code while it is read.
    const OrderHistoryState state = _container.read(orderHistoryProvider)->state();
    const QString day = OrderHistoryLogic::dateButtonText(state);
    _dateButton->setText(day);
    _statusChips->setCurrent(chipOf(kOrderStatuses, state.statusFilter));
    _paymentChips->setCurrent(chipOf(kPayments, state.paymentStatusFilter));
    // Disabled while loading so the button cannot start a second fetch over a running one.
    _refreshButton->setEnabled(!state.isLoading);
    // The field shows the search the list answers: a history reset elsewhere (an order updated
    // on the POS page) lists every order again, and must not stand under the old text.
    const QString search = state.search.value_or(QString());
    // _listedSearch is the last search the list answered. The field is rewritten only when that
    // changes, so text typed but not yet submitted survives refreshes for other reasons.
    if (search != _listedSearch) {
        _listedSearch = search;
        if (_searchField->text() != search) {
            _searchField->setText(search);
        }
    }
    // A refresh that failed says so in place of the list: the orders shown before may answer
    // other filters than those on screen now.
    if (state.loadError && !state.isLoading) {
        _error->setText(QStringLiteral("Error: ") + *state.loadError);
        _listStates->setCurrentWidget(_error);
        return;
    }
    // An empty answer clears any rows the model still holds before choosing the loading or empty
    // state.
    if (state.orders.isEmpty()) {
        if (_orders->rowCount() > 0) {
            _rebuildList();
        }
        if (state.isLoading) {
            _listStates->setCurrentWidget(_loading);
        } else {
            // When a search, filter or date range narrows the history, "No matching orders" shows;
            // otherwise "No orders yet".
            QScrollArea* empty = OrderHistoryLogic::isNarrowed(state, QDateTime::currentDateTime())
                                     ? _noMatchScroll
                                     : _emptyScroll;
            // The empty state's content is kept at least 60% of the window's height, for example
            // 480 px in an 800 px window.
            empty->widget()->setMinimumHeight(int(window()->height() * 0.6));
            _listStates->setCurrentWidget(empty);
        }
        return;
    }
    // When the model's rows do not lead the new list, for example after a filter change, the list
    // is rebuilt from the top. When they do, only the further page is appended, and only once the
    // list has been sized by the first show.
    if (!_orders->leads(state.orders)) {
        _rebuildList();
    } else if (_listSized) {
        _orders->append(state.orders); // a new page
    }
    // The spinner footer follows isLoadingMore on every refresh that reaches the list.
    _list->setFooterShown(state.isLoadingMore);
    _listStates->setCurrentWidget(_list);
}

void OrderHistoryView::_rebuildList() {
    // Emptied first: a new list starts at its top, and left at the old end it would fetch a
    // second page at once.
    _orders->setOrders({});
    _list->scrollToTop();
    for (QWidget* entry : std::as_const(_entries)) {
        // Later: a button on an entry may have asked for the new list.
        entry->hide();
        entry->deleteLater();
    }
    // The height cache is cleared with the widgets, since each stored height belongs to a widget
    // just removed.
    _entries.clear();
    _entryHeights.clear();
    const OrderHistoryState& state = _container.read(orderHistoryProvider)->state();
    if (!_listSized || state.orders.isEmpty()) {
        return; // built when first shown, at the width it is shown at
    }
    _orders->setOrders(state.orders);
    // Each rebuilt list plays the entrance from its top.
    _playEntrance();
}

// Returns the one widget for the row's current revision, building it on the first ask (from
// measuring or binding) as a card or a tile according to _narrowShown. It stays in _entries until
// the next _rebuildList, so a row that scrolls out and back reuses it.
QWidget* OrderHistoryView::_entry(int row) {
    const quint64 revision = _orders->revision(row);
    QWidget* entry = _entries.value(revision);
    if (!entry) {
        const OrderData& order = _orders->order(row);
        QWidget* parent = _list->viewport();
        entry = _narrowShown ? _buildOrderCard(order, parent) : _buildOrderListTile(order, parent);
        entry->hide(); // until a card in view takes it
        entry->setProperty("revision", revision);
        _entries.insert(revision, entry);
    }
    return entry;
}

// A height is reused only when the width and selected flag it was measured with still match. For
// example, a tile measured unselected at 300 px and then asked for while selected at 300 px is
// measured again.
int OrderHistoryView::_entryHeight(int row, int width) {
    const quint64 revision = _orders->revision(row);
    // Measured as it shows: a selected tile has another outline.
    const bool selected = !_narrowShown && _orders->isSelected(row);
    const auto known = _entryHeights.constFind(revision);
    if (known != _entryHeights.cend() && known->width == width && known->selected == selected) {
        return known->height;
    }
    QWidget* entry = _entry(row);
    if (!_narrowShown) {
        // The selected flag is set before measuring so the selected outline is counted in the
        // height.
        setStyleProperty(entry, "selected", selected);
    }
    entry->ensurePolished(); // the sheet gives the texts their fonts
    // heightForWidth is used when the entry supports it, such as a title row that wraps its pills,
    // and the size hint is used otherwise.
    const int height =
        entry->hasHeightForWidth() ? entry->heightForWidth(width) : entry->sizeHint().height();
    _entryHeights.insert(revision, {width, selected, height});
    return height;
}

// Holders are recycled across rows, so the holder's current entry is swapped for this row's entry
// when they differ.
void OrderHistoryView::_bindEntry(QWidget* holder, int row) {
    QWidget* entry = _entry(row);
    QLayout* layout = holder->layout();
    QWidget* shown = layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
    if (shown != entry) {
        if (shown) {
            // Kept for when its row comes back into view.
            layout->removeWidget(shown);
            shown->hide();
        }
        layout->addWidget(entry);
        entry->show();
    }
    // Selection is applied again on every bind because it can change without any entry being
    // rebuilt.
    if (!_narrowShown) {
        setStyleProperty(entry, "selected", _orders->isSelected(row));
    }
}

void OrderHistoryView::_playEntrance() {
    // When animations are reduced, rows simply appear without the entrance.
    if (!PerformanceUtils::shouldReduceAnimations()) {
        _list->playEntrance(OrderHistoryLogic::staggerStepMs, 220);
    }
}

// A table number gets a round badge. A takeaway order gets a shopping bag icon at half the
// diameter, for example 20 px in a 40 px circle, and the diameter passed to the style sheet
// through takeawayWell.
QWidget* OrderHistoryView::_buildTableCircle(const OrderData& order, int diameter,
                                             QWidget* parent) {
    if (order.tableNumber) {
        return tableNumberBadge(*order.tableNumber,
                                {QStringLiteral("orderTableCircle"), diameter, diameter / 2,
                                 kCircleTextSize, kCirclePadding, ScreenColors::indigo(),
                                 ScreenColors::withAlpha(ScreenColors::indigo(), 0.1)},
                                parent);
    }
    auto* circle = new QLabel(parent);
    circle->setObjectName(QStringLiteral("orderTableCircle"));
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("shopping_bag"), ScreenColors::neutral(),
                                       diameter / 2, circle->devicePixelRatioF()));
    setStyleProperty(circle, "takeawayWell", QString::number(diameter));
    return circle;
}

// The wide layout's compact entry: circle, title row, elided subtitle and total. Its outline
// follows _selectedOrderId, and a click selects the order.
QWidget* OrderHistoryView::_buildOrderListTile(const OrderData& order, QWidget* parent) {
    auto* tile = new TapFrame(parent);
    tile->setObjectName(QStringLiteral("orderTile_%1").arg(order.id));
    setCardStyle(tile, CardStyle::tileSmall);
    setStyleProperty(tile, "orderTile", true); // tinted and outlined when selected
    setStyleProperty(tile, "selected", _selectedOrderId == order.id);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(_buildTableCircle(order, 40, tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        orderTitleRow(order, QStringLiteral("orderTileTitle"), TextStyle::bold14, tile));
    auto* bottom = new QHBoxLayout;
    auto* subtitle = new ElidedLabel(OrderHistoryLogic::tileSubtitle(order), tile);
    subtitle->setObjectName(QStringLiteral("orderTileSubtitle"));
    setTextStyle(subtitle, TextStyle::regular12, Tone::secondary);
    bottom->addWidget(subtitle, 1);
    auto* total = new QLabel(formatRupees(order.totalPrice, 0), tile);
    total->setObjectName(QStringLiteral("orderTileTotal"));
    setTextStyle(total, TextStyle::extraBold14);
    bottom->addWidget(total);
    texts->addLayout(bottom);
    layout->addLayout(texts, 1);
    // Only the id is captured, so a click selects whatever the detail provider loads for it.
    const qint64 id = order.id;
    connect(tile, &TapFrame::clicked, this, [this, id] { _selectOrder(id); });
    return tile;
}

QWidget* OrderHistoryView::_buildTableBadge(const OrderData& order, QWidget* parent) {
    auto* badge = new QFrame(parent);
    badge->setObjectName(QStringLiteral("orderTableBadge"));
    setStyleProperty(badge, "tableBadge", true);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(
        iconLabel(QStringLiteral("table_restaurant"), ScreenColors::neutral(), 14, badge));
    auto* text = new QLabel(order.tableNumber ? QStringLiteral("Table ") + *order.tableNumber
                                              : QStringLiteral("Takeaway"),
                            badge);
    text->setObjectName(QStringLiteral("orderTableBadgeText"));
    setTextStyle(text, TextStyle::semibold12);
    layout->addWidget(text);
    return badge;
}

// Holds the next-status button and the cancel button, each only when its rule allows. A next
// status of "Preparing" gets blue with the restaurant icon, "Served" gets green with room_service,
// and any other next status gets indigo with task_alt.
QWidget* OrderHistoryView::_buildStatusActions(const OrderData& order, QWidget* parent) {
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("cardStatusActions"));
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const OrderPermissions permissions = OrderPermissions::of(_container.read(authStateProvider));
    if (const std::optional<QString> next = OrderActions::nextStatus(order)) {
        Tone tone = Tone::indigo;
        QString icon = QStringLiteral("task_alt");
        if (*next == u"Preparing") {
            tone = Tone::materialBlue;
            icon = QStringLiteral("restaurant");
        } else if (*next == u"Served") {
            tone = Tone::materialGreen;
            icon = QStringLiteral("room_service");
        }
        QPushButton* button = actionIconButton(icon, tone, true, std::nullopt,
                                               QStringLiteral("cardNextStatus_%1").arg(order.id),
                                               QStringLiteral("Mark as ") + *next, group, 40);
        const QString status = *next;
        // The order copied here, as it was when the card was built, is what the status change
        // works from.
        connect(button, &QPushButton::clicked, this,
                [this, order, status] { _handleStatusChange(order, status); });
        layout->addWidget(button);
    }
    if (OrderActions::showsCancel(order, permissions)) {
        QPushButton* cancel = actionIconButton(
            QStringLiteral("cancel"), Tone::materialRed, false, Tone::materialRed,
            QStringLiteral("cardCancel_%1").arg(order.id), QStringLiteral("Cancel"), group, 40);
        connect(cancel, &QPushButton::clicked, this,
                [this, order] { _handleStatusChange(order, QStringLiteral("Cancelled")); });
        layout->addWidget(cancel);
    }
    return group;
}

// The narrow layout's entry: circle and title over a divider, then table badge, item count and
// total, then the action buttons that apply to the order.
QWidget* OrderHistoryView::_buildOrderCard(const OrderData& order, QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("orderCard_%1").arg(order.id));
    setCardStyle(card, CardStyle::tile);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(_buildTableCircle(order, 44, card));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        orderTitleRow(order, QStringLiteral("orderCardTitle"), TextStyle::bold15, card));
    auto* time = new QLabel(OrderHistoryLogic::listTime(order.createdAt), card);
    time->setObjectName(QStringLiteral("orderCardTime"));
    setTextStyle(time, TextStyle::regular12, Tone::secondary);
    titles->addWidget(time);
    top->addLayout(titles, 1);
    layout->addLayout(top);
    layout->addWidget(divider(card));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(10);
    middle->addWidget(_buildTableBadge(order, card));
    auto* count = new QLabel(QStringLiteral("%1 items").arg(order.items.size()), card);
    count->setObjectName(QStringLiteral("orderCardItems"));
    setTextStyle(count, TextStyle::semibold12, Tone::secondary);
    middle->addWidget(count);
    middle->addStretch(1);
    auto* total = new QLabel(formatRupees(order.totalPrice), card);
    total->setObjectName(QStringLiteral("orderCardTotal"));
    setTextStyle(total, TextStyle::extraBold18, Tone::indigo);
    middle->addWidget(total);
    layout->addLayout(middle);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    const OrderPermissions permissions = OrderPermissions::of(_container.read(authStateProvider));
    bool any = false;
    if (OrderActions::showsStatusActions(order, permissions)) {
        actions->addWidget(_buildStatusActions(order, card), 2);
        any = true;
    }
    if (OrderActions::showsPay(order)) {
        QPushButton* pay = actionIconButton(
            QStringLiteral("payments"), Tone::green, true, std::nullopt,
            QStringLiteral("cardPay_%1").arg(order.id), QStringLiteral("Pay"), card, 40);
        connect(pay, &QPushButton::clicked, this, [this, order] { _showPaymentSheet(order); });
        actions->addWidget(pay, 1);
        any = true;
    }
    if (OrderActions::showsCardTransfer(order)) {
        QPushButton* transfer = actionIconButton(
            QStringLiteral("swap_horiz"), Tone::materialPurple, false, Tone::materialPurple200,
            QStringLiteral("cardTransfer_%1").arg(order.id), QStringLiteral("Transfer"), card, 40);
        connect(transfer, &QPushButton::clicked, this,
                [this, order] { _showTransferSheet(order); });
        actions->addWidget(transfer, 1);
        any = true;
    }
    // The actions layout was never given a parent, so it is deleted here when no button went into
    // it.
    if (any) {
        layout->addLayout(actions);
    } else {
        delete actions;
    }
    const qint64 id = order.id;
    // The window width is checked at tap time: narrow opens the bottom sheet, otherwise the order
    // is selected into the side panel.
    connect(card, &TapFrame::clicked, this, [this, id] {
        if (isNarrow()) {
            _showOrderDetails(id);
        } else {
            _selectOrder(id);
        }
    });
    return card;
}

// Replaces the detail beside the list: nothing when narrow, a panel for the selected order, or a
// placeholder asking for a choice.
void OrderHistoryView::_rebuildDetail() {
    if (_detail) {
        _detail->hide();
        _detail->deleteLater();
    }
    if (_narrowShown) {
        return;
    }
    QWidget* detail = nullptr;
    if (_selectedOrderId) {
        auto* panel = new OrderDetailPanel(_container, *_selectedOrderId, _detailHolder);
        // The history refresh redraws the list.
        connect(panel, &OrderDetailPanel::statusChanged, this, qOverload<>(&QWidget::update));
        detail = panel;
    } else {
        auto* placeholder = new QWidget(_detailHolder);
        placeholder->setObjectName(QStringLiteral("ordersDetailPlaceholder"));
        auto* layout = new QVBoxLayout(placeholder);
        layout->addStretch(1);
        layout->addWidget(iconLabel(QStringLiteral("receipt_long"),
                                    ScreenColors::withAlpha(ScreenColors::neutral(), 0.6), 72,
                                    placeholder),
                          0, Qt::AlignHCenter);
        auto* title = new QLabel(QStringLiteral("Select an order"), placeholder);
        setTextStyle(title, TextStyle::bold18);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        auto* text =
            new QLabel(QStringLiteral("Tap an order on the left to view details"), placeholder);
        setTextStyle(text, TextStyle::regular14, Tone::secondary);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        detail = placeholder;
    }
    _detail = detail;
    _detailHolder->layout()->addWidget(detail);
    detail->show();
}

// The cached order is invalidated first, so the panel built below starts from a fresh read. The
// model's selection drives the tiles' outlines.
void OrderHistoryView::_selectOrder(qint64 orderId) {
    // The panel reloads the order whenever it is chosen.
    _container.invalidate(orderDetailProvider(orderId));
    _selectedOrderId = orderId;
    _orders->setSelected(orderId);
    _rebuildDetail();
}

// Acts only while the list is the current state and can scroll. Near the end it asks for more with
// fetchOrders(false), where _refreshHistory uses the call's default.
void OrderHistoryView::_onScroll() {
    const QScrollBar* bar = _list->verticalScrollBar();
    if (_listStates->currentWidget() != _list || bar->maximum() <= 0) {
        return;
    }
    if (OrderHistoryLogic::nearEnd(bar->value(), bar->maximum())) {
        runDetached(_container.read(orderHistoryProvider)->fetchOrders(false), "Order History");
    }
}

void OrderHistoryView::_refreshHistory() {
    runDetached(_container.read(orderHistoryProvider)->fetchOrders(), "Order History");
}

// The picker opens on the state's range in local dates when both ends are set, otherwise on today
// alone, and allows dates from 2020-01-01 up to today.
void OrderHistoryView::_showDateRangePicker() {
    const OrderHistoryState state = _container.read(orderHistoryProvider)->state();
    const QDate today = QDate::currentDate();
    QDate start = today;
    QDate end = today;
    if (state.dateFrom && state.dateTo) {
        start = state.dateFrom->toLocalTime().date();
        end = state.dateTo->toLocalTime().date();
    }
    // Drawn light in both themes, the accent its primary colour.
    const AppThemeData& light = AppTheme::lightTheme();
    auto* picker = new DateRangePickerDialog(QDate(2020, 1, 1), today, start, end, this,
                                             {{light.palette, light.styleSheet}});
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<OrderHistoryView> self(this);
    // The page is checked through the guard before its container is reached.
    connect(picker, &QDialog::accepted, this, [self, picker] {
        if (!self) {
            return;
        }
        // Both ends are passed as the start of their day. For example, choosing the 3rd to the 5th
        // sends the 3rd at 00:00 and the 5th at 00:00.
        self->_container.read(orderHistoryProvider)
            ->updateDateRange(QDateTime(picker->start(), QTime(0, 0)),
                              QDateTime(picker->end(), QTime(0, 0)));
    });
    picker->open();
}

void OrderHistoryView::_handleStatusChange(const OrderData& order, const QString& newStatus) {
    // Runs only while this page, the anchor, is there.
    handleStatusChange(this, _container, order, newStatus, [this] { _refreshHistory(); });
}

// Invalidated so the sheet opens on a fresh read of the order.
void OrderHistoryView::_showOrderDetails(qint64 orderId) {
    _container.invalidate(orderDetailProvider(orderId));
    OrderDetailBottomSheet::open(this, _container, orderId);
}

// The history is fetched again after a payment, and after all shares are paid when the sheet opens
// a bill split.
void OrderHistoryView::_showPaymentSheet(const OrderData& order) {
    PaymentSheet* sheet = PaymentSheet::open(this, _container, order);
    connect(sheet, &PaymentSheet::paid, this, &OrderHistoryView::_refreshHistory);
    connect(sheet, &PaymentSheet::splitOpened, this, [this](BillSplitSheet* split) {
        connect(split, &BillSplitSheet::allSharesPaid, this, &OrderHistoryView::_refreshHistory);
    });
}

// The history is fetched again after a transfer.
void OrderHistoryView::_showTransferSheet(const OrderData& order) {
    openTransferSheet(this, _container, order, this, [this] { _refreshHistory(); });
}

void OrderHistoryView::_takeQuickPay(const std::optional<OrderData>& order) {
    if (!order) {
        return;
    }
    // Copied so the deferred call keeps the order even if the provider changes meanwhile.
    const OrderData handed = *order;
    QPointer<OrderHistoryView> self(this);
    QPointer<ProviderContainer> alive(&_container);
    // After the current frame, so the page is laid out before the sheet opens over it.
    QTimer::singleShot(0, this, [self, alive, handed] {
        // Both the page and the container must still exist, and the container must not be
        // disposed, before anything is read.
        if (!self || !alive || alive->isDisposed()) {
            return;
        }
        // Taken once: a later change or rebuild finds the provider empty.
        if (alive->read(quickPayOrderProvider) != std::optional<OrderData>(handed)) {
            return;
        }
        // The list shows the order beside its detail: a search or filter left from an earlier
        // visit could hide it, so the list starts again as after an order placed on the POS.
        if (OrderHistoryLogic::isNarrowed(alive->read(orderHistoryProvider)->state(),
                                          QDateTime::currentDateTime())) {
            alive->invalidate(orderHistoryProvider);
        }
        // Selects the order and builds its detail panel before the payment sheet opens over the
        // page.
        self->_selectedOrderId = handed.id;
        self->_orders->setSelected(handed.id);
        self->_rebuildDetail();
        self->_showPaymentSheet(handed);
        // Cleared last; the listener's next call then sees no order and returns at once.
        quickPayOrderProvider.set(*alive, std::nullopt);
    });
}
