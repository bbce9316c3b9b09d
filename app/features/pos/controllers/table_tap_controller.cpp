#include "features/pos/controllers/table_tap_controller.h"

#include <utility>

#include <QCoro/QCoroTimer>
#include <QDebug>

#include "core/routing/shell_navigation.h"
#include "features/orders/models/partial_order.h"
#include "features/pos/controllers/cart_place.h"
#include "features/pos/controllers/table_floor.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/threads/off_thread_release.h"

namespace {

const QString kActiveStatuses = QStringLiteral("Pending,Preparing,Served");
// A runaway listing (a service that never reports its last page) ends here.
constexpr int kMaxActiveOrderPages = 500;

} // namespace

TableTapController::TableTapController(ProviderContainer& container) : _container(&container) {}

bool TableTapController::_alive() const {
    return _container && !_container->isDisposed();
}

QCoro::Task<std::optional<ScreenMessage>>
TableTapController::handleTableTap(RestaurantTable table) {
    const auto self = shared_from_this();
    const quint64 tap = ++_lastTap;
    ++_runningTaps;
    std::optional<ScreenMessage> answer;
    try {
        answer = co_await _runTap(tap, std::move(table));
    } catch (const std::exception& e) {
        qDebug().noquote() << "Table Tap Error:" << e.what();
    }
    --_runningTaps;
    if (tap == _lastTap && _alive()) {
        tableOrderLoadingProvider.set(*_container, std::nullopt);
    }
    co_return tap == _lastTap ? answer : std::nullopt;
}

bool TableTapController::_overtaken(quint64 tap) const {
    return !_alive() || tap != _lastTap;
}

QCoro::Task<std::optional<ScreenMessage>> TableTapController::_runTap(quint64 tap,
                                                                      RestaurantTable table) {
    ProviderContainer& c = *_container;
    const bool tableBefore = c.read(selectedTableProvider).has_value();
    const bool editing = c.read(editingOrderProvider).has_value();
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    // The cart being left is its saved cart already (or a takeaway's, or an order's edit). A
    // cart built before any table was chosen is no table's yet: it follows the table.
    const QList<CartItem> carried =
        !tableBefore && !editing ? addedLines(cart->state()) : QList<CartItem>();
    const bool occupied = table.status == u"Occupied";
    const std::optional<OrderData> cached =
        occupied ? cachedActiveOrder(table) : std::optional<OrderData>();

    // What the table holds while its order is read: its saved cart (lines tapped for it that no
    // order holds), else what the tap carries. A free table's saved cart replaces a carried one.
    const TableCartDrafts drafts = c.read(tableCartDraftsProvider);
    const auto draft = drafts.constFind(table.id);
    QList<CartItem> held = carried;
    if (draft != drafts.constEnd() && !draft->lines.isEmpty()) {
        held = draft->lines;
        if (occupied) {
            held += carried;
        }
    }
    // The table is shown at once; what is tapped from here on is filed as its own.
    tableOrderLoadingProvider.set(c, occupied ? std::optional<qint64>(table.id) : std::nullopt);
    cart_place::serveTable(c, table, held);
    navigateToPosShell(c);
    if (!occupied) {
        co_return std::nullopt;
    }
    co_return co_await _loadActiveOrder(tap, table, cached);
}

QCoro::Task<std::optional<ScreenMessage>>
TableTapController::_loadActiveOrder(quint64 tap, RestaurantTable table,
                                     std::optional<OrderData> order) {
    if (order) {
        // The POS page is drawn first: a large order then loads on a turn of its own, so the
        // click that switched pages is answered before the lines are laid out.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    } else {
        try {
            order = co_await fetchActiveOrder(table);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Load Active Order Error:" << e.what();
            co_return std::nullopt;
        }
    }
    if (_overtaken(tap)) {
        co_return std::nullopt;
    }
    ProviderContainer& c = *_container;
    const std::optional<RestaurantTable> selected = c.read(selectedTableProvider);
    if (!selected || selected->id != table.id || c.read(editingOrderProvider)) {
        co_return std::nullopt; // the operator moved on (Takeaway, an order edited from Orders)
    }
    tableOrderLoadingProvider.set(c, std::nullopt);
    if (!order) {
        co_return std::nullopt; // none found: the table keeps what it holds as its cart
    }
    co_return _editOrder(*order);
}

std::optional<ScreenMessage> TableTapController::_editOrder(const OrderData& order) {
    ProviderContainer& c = *_container;
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    if (const std::optional<QString> refusal = PartialOrder::editRefusal(order)) {
        // Its lines were not all read: the table stays selected with what it holds.
        return ScreenMessage{*refusal, MessageTone::error};
    }
    // What the table holds now, with what was tapped while the order was read, joins the
    // order as New.
    const std::optional<RestaurantTable> table = c.read(selectedTableProvider);
    cart_place::editOrder(c, order, addedLines(cart->state()), table);
    return std::nullopt;
}

std::optional<OrderData> TableTapController::cachedActiveOrder(const RestaurantTable& table) const {
    if (!_alive()) {
        return std::nullopt;
    }
    ProviderContainer& c = *_container;
    if (const std::optional<OrderData> editing = c.read(editingOrderProvider)) {
        if (isActiveOrderForTable(*editing, table)) {
            return editing;
        }
    }
    for (const OrderData& order : c.read(orderHistoryProvider)->state().orders) {
        if (isActiveOrderForTable(order, table)) {
            return order;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<OrderData>> TableTapController::fetchActiveOrder(RestaurantTable table) {
    const QString number = table.tableNumber.trimmed();
    if (number.isEmpty() || !_alive()) {
        co_return std::nullopt;
    }
    const auto self = shared_from_this();
    const std::shared_ptr<OrderService> service = _container->read(orderServiceProvider);
    for (int page = 1; page <= kMaxActiveOrderPages; ++page) {
        OrderListQuery query;
        query.search = number; // narrows the listing; the match below decides
        query.status = kActiveStatuses;
        query.page = page;
        OrderListing listing = co_await service->fetchOrders(query);
        std::optional<OrderData> found;
        for (const OrderData& order : std::as_const(listing.orders)) {
            if (isActiveOrderForTable(order, table)) {
                found = order;
                break;
            }
        }
        const bool lastPage = listing.orders.isEmpty() || page >= listing.lastPage;
        // The orders read are freed away from the window: a large one takes a tenth of a second
        // and more to free.
        releaseOffThread(std::move(listing));
        if (found || lastPage) {
            co_return found;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OrderData>> TableTapController::findActiveOrder(RestaurantTable table) {
    if (std::optional<OrderData> cached = cachedActiveOrder(table)) {
        co_return cached;
    }
    co_return co_await fetchActiveOrder(std::move(table));
}

const Provider<std::shared_ptr<TableTapController>> tableTapControllerProvider{
    "tableTapControllerProvider",
    [](Ref ref) { return std::make_shared<TableTapController>(ref.container()); }};
