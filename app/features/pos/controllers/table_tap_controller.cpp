#include "features/pos/controllers/table_tap_controller.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

#include "core/routing/shell_navigation.h"
#include "features/orders/models/partial_order.h"
#include "features/pos/controllers/order_cart_controller.h"
#include "features/pos/controllers/table_floor.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/selected_table_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"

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
    if (_tapRunning) {
        _waitingTap = std::move(table);
        co_return std::nullopt;
    }
    const auto self = shared_from_this();
    _tapRunning = true;
    std::optional<ScreenMessage> answer;
    std::optional<RestaurantTable> next = std::move(table);
    while (next && _alive()) {
        RestaurantTable current = *next;
        _waitingTap.reset();
        answer.reset();
        try {
            answer = co_await _runTap(current);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Table Tap Error:" << e.what();
        }
        next = _waitingTap;
    }
    _waitingTap.reset();
    _tapRunning = false;
    co_return answer;
}

QCoro::Task<std::optional<ScreenMessage>> TableTapController::_runTap(RestaurantTable table) {
    ProviderContainer& c = *_container;
    const std::optional<RestaurantTable> previous = c.read(selectedTableProvider);
    const std::optional<OrderData> editing = c.read(editingOrderProvider);
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    const QList<CartItem> lines = cart->snapshot();

    QList<CartItem> carried;
    if (!previous && !lines.isEmpty() && !editing) {
        carried = lines;
    } else if (previous && previous->id == table.id) {
        // Tapping the table again reloads its work; the lines added to it stay, also when an
        // occupied table's order is still not found (which would otherwise empty the cart).
        for (const CartItem& line : lines) {
            if (!line.sourceOrderItemId) {
                carried.append(line);
            }
        }
    }

    if (previous && !editing) {
        const TableCartDrafts drafts =
            withTableDraft(c.read(tableCartDraftsProvider), previous->id, lines);
        tableCartDraftsProvider.set(c, drafts);
        auto saving = persistTableDrafts(c, drafts, QList<qint64>{previous->id});
        co_await std::move(saving);
        if (!_alive()) {
            co_return std::nullopt;
        }
    }

    selectedTableProvider.set(c, table);
    // A table is served dine-in, also after a takeaway was edited or chosen.
    orderTypeProvider.set(c, OrderCartController::dineIn);
    navigateToPosShell(c);

    if (table.status == u"Occupied") {
        co_return co_await _loadActiveOrder(table, carried);
    }
    editingOrderProvider.set(c, std::nullopt);
    const TableCartDrafts drafts = c.read(tableCartDraftsProvider);
    const auto draft = drafts.constFind(table.id);
    if (draft != drafts.constEnd() && !draft->lines.isEmpty()) {
        cart->replaceCart(draft->lines);
    } else if (carried.isEmpty()) {
        cart->clearCart();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScreenMessage>>
TableTapController::_loadActiveOrder(RestaurantTable table, QList<CartItem> carried) {
    if (const std::optional<OrderData> cached = cachedActiveOrder(table)) {
        // The POS page is drawn first: a large order then loads on a turn of its own, so the
        // click that switched pages is answered before the lines are laid out.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!_alive()) {
            co_return std::nullopt;
        }
        co_return _editOrder(*cached, carried);
    }
    std::optional<OrderData> fetched;
    try {
        fetched = co_await fetchActiveOrder(table);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Load Active Order Error:" << e.what();
        co_return std::nullopt;
    }
    if (!_alive()) {
        co_return std::nullopt;
    }
    if (fetched) {
        co_return _editOrder(*fetched, carried);
    }
    ProviderContainer& c = *_container;
    editingOrderProvider.set(c, std::nullopt);
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    if (carried.isEmpty()) {
        cart->clearCart();
    } else {
        cart->replaceCart(carried);
    }
    co_return std::nullopt;
}

std::optional<ScreenMessage> TableTapController::_editOrder(const OrderData& order,
                                                            const QList<CartItem>& carried) {
    ProviderContainer& c = *_container;
    const std::shared_ptr<CartNotifier> cart = c.read(cartProvider);
    if (const std::optional<QString> refusal = PartialOrder::editRefusal(order)) {
        // Its lines were not all read: the table stays selected with what was carried to it.
        editingOrderProvider.set(c, std::nullopt);
        cart->replaceCart(carried);
        return ScreenMessage{*refusal, MessageTone::error};
    }
    // The edited order is set first, so the loaded order is not filed as a draft.
    editingOrderProvider.set(c, order);
    cart->loadOrderIntoCart(order, carried);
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
        const OrderListing listing = co_await service->fetchOrders(query);
        for (const OrderData& order : listing.orders) {
            if (isActiveOrderForTable(order, table)) {
                co_return order;
            }
        }
        if (listing.orders.isEmpty() || page >= listing.lastPage) {
            break;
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
