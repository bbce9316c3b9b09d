/*
 * Holds the order history list and its filters, and loads it through OrderService. A refresh asks
 * for page 1 under the current filters and bumps _refreshGeneration, so answers from older
 * refreshes are dropped. If the fetch fails, locally stored orders are merged behind the list
 * shown. _loadNextPage appends later pages and gives up if a refresh starts while it waits. Each
 * filter setter updates the state and then starts a refresh. The factory also calls fetchOrders
 * with its default argument whenever the current branch or the offline sync tick changes.
 */
#include "features/pos/providers/order_provider.h"

#include <QDebug>
#include <QPointer>

#include "core/utils/detached_task.h"
#include "features/admin/providers/branch_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "platform/threads/off_thread_release.h"

namespace {

std::optional<QString> dayText(const std::optional<QDateTime>& when) {
    // A missing or invalid time gives no date text, so that bound is left out of the query.
    if (!when || !when->isValid()) {
        return std::nullopt;
    }
    return when->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

OrderListQuery queryOf(const OrderHistoryState& state, int page) {
    OrderListQuery query;
    query.search = state.search;
    query.status = state.statusFilter;
    query.paymentStatus = state.paymentStatusFilter;
    query.dateFrom = dayText(state.dateFrom);
    query.dateTo = dayText(state.dateTo);
    query.page = page;
    return query;
}

} // namespace

// Engaged fields override the current ones. The clear flags run afterwards, so a filter that is
// both set and cleared ends up cleared.
OrderHistoryState OrderHistoryState::copyWith(const OrderHistoryStateChanges& changes) const {
    OrderHistoryState next = *this;
    if (changes.orders) {
        next.orders = *changes.orders;
    }
    if (changes.isLoading) {
        next.isLoading = *changes.isLoading;
    }
    if (changes.isLoadingMore) {
        next.isLoadingMore = *changes.isLoadingMore;
    }
    if (changes.currentPage) {
        next.currentPage = *changes.currentPage;
    }
    if (changes.lastPage) {
        next.lastPage = *changes.lastPage;
    }
    if (changes.search) {
        next.search = changes.search;
    }
    if (changes.statusFilter) {
        next.statusFilter = changes.statusFilter;
    }
    if (changes.paymentStatusFilter) {
        next.paymentStatusFilter = changes.paymentStatusFilter;
    }
    if (changes.dateFrom) {
        next.dateFrom = changes.dateFrom;
    }
    if (changes.dateTo) {
        next.dateTo = changes.dateTo;
    }
    if (changes.clearStatusFilter) {
        next.statusFilter.reset();
    }
    if (changes.clearPaymentStatusFilter) {
        next.paymentStatusFilter.reset();
    }
    if (changes.loadError) {
        next.loadError = changes.loadError;
    }
    if (changes.clearLoadError) {
        next.loadError.reset();
    }
    return next;
}

OrderHistoryState OrderHistoryNotifier::initialState(const QDateTime& now) {
    OrderHistoryState state;
    const QDateTime local = now.toLocalTime();
    // The range ends at today's local midnight.
    state.dateTo = QDateTime(local.date(), QTime(0, 0));
    // 24 hours of elapsed time, so after a short or long day the range starts off midnight.
    state.dateFrom = state.dateTo->addSecs(-86400);
    return state;
}

OrderHistoryNotifier::OrderHistoryNotifier(std::shared_ptr<OrderService> service, bool loadAtOnce,
                                           const QDateTime& now)
    : Notifier<OrderHistoryState>(initialState(now)), _service(std::move(service)) {
    // With loadAtOnce, the first refresh starts straight from construction.
    if (loadAtOnce) {
        _startRefresh();
    }
}

void OrderHistoryNotifier::_startRefresh() {
    // Runs the refresh without awaiting it.
    runDetached(fetchOrders(true), "Order History");
}

QCoro::Task<> OrderHistoryNotifier::fetchOrders(bool isRefresh) {
    if (isRefresh) {
        return _refresh();
    }
    return _loadNextPage();
}

QCoro::Task<> OrderHistoryNotifier::_refresh() {
    // The incremented generation marks this refresh as the newest. Any earlier refresh or page
    // load still waiting compares against it and stands down.
    const int generation = ++_refreshGeneration;
    // The old list stays on screen until the answer arrives.
    setState(state().copyWith({.isLoading = true, .currentPage = 1, .clearLoadError = true}));
    // The snapshot taken after the loading flag is set is what the query is built from.
    const OrderHistoryState asked = state();
    const OrderListQuery query = queryOf(asked, 1);
    // The service is held locally so it stays alive across the await even if the notifier is
    // destroyed. The QPointer reports that destruction.
    const std::shared_ptr<OrderService> service = _service;
    QPointer<OrderHistoryNotifier> self(this);
    std::optional<OrderListing> listing;
    QString failure;
    try {
        auto fetching = service->fetchOrders(query);
        listing = co_await std::move(fetching);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Fetch Orders Error:" << e.what();
        failure = QString::fromUtf8(e.what());
    }
    if (!self || generation != _refreshGeneration) {
        co_return; // the notifier is gone, or a newer refresh owns the list
    }
    if (listing) {
        // _listedFor records which query the list now on screen answers.
        _listedFor = query;
        OrderHistoryState before = state();
        setState(state().copyWith({.orders = listing->orders,
                                   .isLoading = false,
                                   .isLoadingMore = false,
                                   .currentPage = 1,
                                   .lastPage = listing->lastPage}));
        // The list dropped, the one shown before or an equal one just read, is freed away from
        // the window: a large order read whole takes a tenth of a second and more to free.
        releaseOffThread(std::move(before));
        releaseOffThread(std::move(*listing));
        co_return;
    }

    // The orders kept on this machine stand in, merged behind those already shown.
    QList<OrderData> local;
    // A failed local load leaves local empty. The merge then keeps only the shown list, or nothing
    // under new filters.
    try {
        auto loading = service->_loadLocalOrders(query);
        local = co_await std::move(loading);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Load Local Orders Error:" << e.what();
    }
    if (!self || generation != _refreshGeneration) {
        co_return;
    }
    // The list shown stays only where it answers the same filters: under a new search it would
    // pass for that search's answer.
    const QList<OrderData> shown = _listedFor == query ? state().orders : QList<OrderData>();
    _listedFor = query;
    // The list is never left loading, and the fetch error message, if any, is stored as loadError.
    setState(state().copyWith({.orders = OrderService::_mergeOrderLists(shown, local),
                               .isLoading = false,
                               .isLoadingMore = false,
                               .currentPage = 1,
                               .loadError = failure}));
}

QCoro::Task<> OrderHistoryNotifier::_loadNextPage() {
    // This reference is read only before the first setState below.
    const OrderHistoryState& current = state();
    // One page at a time, and none while a refresh decides what page 1 is.
    if (current.currentPage >= current.lastPage || current.isLoadingMore || current.isLoading) {
        co_return;
    }
    // The generation is read, not bumped, so a refresh started during the await makes this page
    // stale.
    const int generation = _refreshGeneration;
    // For example, currentPage 2 with lastPage 5 fetches page 3.
    const int page = current.currentPage + 1;
    setState(current.copyWith({.isLoadingMore = true}));
    // Built after the flag is set, with the same filters as the list it extends.
    const OrderListQuery query = queryOf(state(), page);
    const std::shared_ptr<OrderService> service = _service;
    QPointer<OrderHistoryNotifier> self(this);
    std::optional<OrderListing> listing;
    try {
        auto fetching = service->fetchOrders(query);
        listing = co_await std::move(fetching);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Fetch Orders Error:" << e.what();
    }
    if (!self) {
        co_return;
    }
    if (generation != _refreshGeneration || !listing) {
        // A refresh started meanwhile replaces the list; a failed page only ends the load.
        setState(state().copyWith({.isLoadingMore = false}));
        co_return;
    }
    // The page's orders go after those already shown, and currentPage moves to the page just read.
    QList<OrderData> orders = state().orders;
    orders.append(listing->orders);
    setState(state().copyWith({.orders = orders,
                               .isLoading = false,
                               .isLoadingMore = false,
                               .currentPage = page,
                               .lastPage = listing->lastPage}));
}

void OrderHistoryNotifier::updateSearch(std::optional<QString> search) {
    setState(state().copyWith({.search = search}));
    _startRefresh();
}

void OrderHistoryNotifier::updateStatusFilter(std::optional<QString> status) {
    // A missing status clears the filter through clearStatusFilter, instead of leaving the old one
    // in place.
    setState(state().copyWith({.statusFilter = status, .clearStatusFilter = !status}));
    _startRefresh();
}

void OrderHistoryNotifier::updatePaymentStatusFilter(std::optional<QString> status) {
    // Like the status filter, a missing value clears it.
    setState(
        state().copyWith({.paymentStatusFilter = status, .clearPaymentStatusFilter = !status}));
    _startRefresh();
}

void OrderHistoryNotifier::updateDateRange(const QDateTime& from, const QDateTime& to) {
    // Both bounds are replaced before the refresh reads them.
    setState(state().copyWith({.dateFrom = from, .dateTo = to}));
    _startRefresh();
}

std::shared_ptr<OrderHistoryNotifier> makeOrderHistoryNotifier(Ref ref) {
    auto notifier = std::make_shared<OrderHistoryNotifier>(ref.watch(orderServiceProvider));
    ProviderContainer& container = ref.container();
    OrderHistoryNotifier* raw = notifier.get();
    // Both listeners use the raw notifier pointer as their context and call fetchOrders with its
    // default argument on each change.
    container.listen(currentBranchProvider, raw, [raw](const std::optional<Branch>&) {
        runDetached(raw->fetchOrders(), "Order History");
    });
    container.listen(offlineOrderSyncTickProvider, raw,
                     [raw](int) { runDetached(raw->fetchOrders(), "Order History"); });
    return notifier;
}

const NotifierProvider<OrderHistoryNotifier> orderHistoryProvider{
    "orderHistoryProvider", [](Ref ref) { return makeOrderHistoryNotifier(ref); }};
