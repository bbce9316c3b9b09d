#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"

// What OrderHistoryState::copyWith replaces: a field left empty keeps its value. The two clear
// flags empty their filter whatever value is given beside them.
struct OrderHistoryStateChanges {
    std::optional<QList<OrderData>> orders{};
    std::optional<bool> isLoading{};
    std::optional<bool> isLoadingMore{};
    std::optional<int> currentPage{};
    std::optional<int> lastPage{};
    std::optional<QString> search{};
    std::optional<QString> statusFilter{};
    std::optional<QString> paymentStatusFilter{};
    std::optional<QDateTime> dateFrom{};
    std::optional<QDateTime> dateTo{};
    std::optional<QString> loadError{};
    bool clearStatusFilter = false;
    bool clearPaymentStatusFilter = false;
    bool clearLoadError = false;
};

// The one paged, filtered list of orders that the Orders page shows; other screens read its
// loaded orders and reset it by invalidating the provider.
struct OrderHistoryState {
    QList<OrderData> orders;    // newest first; later pages appended behind earlier ones
    bool isLoading = false;     // a refresh (page 1) is running
    bool isLoadingMore = false; // a next page is loading
    int currentPage = 1;        // the last page loaded
    int lastPage = 1;           // the last page the service reported
    std::optional<QString> search;
    std::optional<QString> statusFilter;        // "Pending" ... "Cancelled"
    std::optional<QString> paymentStatusFilter; // "Paid" or "Unpaid"
    std::optional<QDateTime> dateFrom;          // local; first day of the range
    std::optional<QDateTime> dateTo;            // local; last day of the range
    // Why the last refresh failed; none while one runs and after one that answered.
    std::optional<QString> loadError;

    OrderHistoryState copyWith(const OrderHistoryStateChanges& changes) const;
    bool operator==(const OrderHistoryState&) const = default;
};

// Loads the order history from the order service, 20 orders a page, and falls back to the
// orders kept on this machine when a refresh fails, keeping the list shown only when it was
// listed for the same filters, and telling why it failed. Loads may overlap: only the newest
// refresh's answer is applied, a next page waits for no refresh and is never loaded twice at
// once, and every load clears its flags however it ends. UI thread only.
class OrderHistoryNotifier final : public Notifier<OrderHistoryState> {
public:
    // Starts from the initial state of `now` (yesterday's midnight to today's) and, with
    // `loadAtOnce`, starts a refresh.
    explicit OrderHistoryNotifier(std::shared_ptr<OrderService> service, bool loadAtOnce = true,
                                  const QDateTime& now = QDateTime::currentDateTime());

    // Page 1 (a refresh) or the next page; completes when the answer has been applied (or
    // dropped for a newer refresh). Never throws.
    QCoro::Task<> fetchOrders(bool isRefresh = true);

    // Each stores its filter and starts a refresh without waiting for it.
    void updateSearch(std::optional<QString> search);                 // none keeps the old search
    void updateStatusFilter(std::optional<QString> status);           // none clears it
    void updatePaymentStatusFilter(std::optional<QString> status);    // none clears it
    void updateDateRange(const QDateTime& from, const QDateTime& to); // local first and last day

    // The state before any load: no filters, today's local midnight as the last day and the
    // instant 24 hours before it as the first.
    static OrderHistoryState initialState(const QDateTime& now);

    // Replaces the whole state; for screens' tests that seed a list.
    using Notifier<OrderHistoryState>::setState;

private:
    QCoro::Task<> _refresh();
    QCoro::Task<> _loadNextPage();
    void _startRefresh();

    std::shared_ptr<OrderService> _service;
    int _refreshGeneration = 0;               // raised by every refresh; older answers are dropped
    std::optional<OrderListQuery> _listedFor; // the filters of the orders listed, as page 1
};

// Watches the order service and listens to the current branch and the sync tick.
std::shared_ptr<OrderHistoryNotifier> makeOrderHistoryNotifier(Ref ref);

// Lives as long as the container; a new order service makes a new notifier. Refreshes on
// every change of the current branch and of the sync tick.
extern const NotifierProvider<OrderHistoryNotifier> orderHistoryProvider;
