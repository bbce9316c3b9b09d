#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "features/orders/models/order_data.h"
#include "platform/providers/provider_container.h"

// The one paged, filtered list of orders that the Orders page shows; other screens read its
// loaded orders and reset it by invalidating the provider.
struct OrderHistoryState {
    QList<OrderData> orders;
    bool isLoading = false;
    bool isLoadingMore = false;
    int currentPage = 1;
    int lastPage = 1;
    std::optional<QString> search;
    std::optional<QString> statusFilter;
    std::optional<QString> paymentStatusFilter;
    std::optional<QDateTime> dateFrom;
    std::optional<QDateTime> dateTo;

    bool operator==(const OrderHistoryState&) const = default;
};

// Holds the order history. Its loading and filters come with the Orders screen; until then it
// holds what it is given.
class OrderHistoryNotifier final : public Notifier<OrderHistoryState> {
public:
    OrderHistoryNotifier() = default;
    using Notifier<OrderHistoryState>::setState;
};

extern const NotifierProvider<OrderHistoryNotifier> orderHistoryProvider;
