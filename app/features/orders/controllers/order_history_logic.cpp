/*
 * Formats the Orders page's dates and tile texts in US English whatever the system locale is. It
 * also decides when the list counts as narrowed, when the next page is due, and how much of a
 * shown list can be kept. Each function is static and reads only its arguments.
 */
#include "features/orders/controllers/order_history_logic.h"

#include <algorithm>

#include <QLocale>

#include "features/pos/providers/order_provider.h"

namespace {

QLocale english() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

bool OrderHistoryLogic::isNarrowed(const OrderHistoryState& state, const QDateTime& now) {
    // The baseline is the state a fresh page would start with at the same `now`, so a date range
    // counts as narrowing only when it differs from that starting range.
    const OrderHistoryState first = OrderHistoryNotifier::initialState(now);
    return !state.search.value_or(QString()).trimmed().isEmpty() || state.statusFilter ||
           state.paymentStatusFilter || state.dateFrom != first.dateFrom ||
           state.dateTo != first.dateTo;
}

QString OrderHistoryLogic::dateButtonText(const OrderHistoryState& state) {
    if (!state.dateFrom || !state.dateFrom->isValid()) {
        return QString();
    }
    return english().toString(state.dateFrom->toLocalTime(), QStringLiteral("MMM dd"));
}

QString OrderHistoryLogic::listTime(const QDateTime& when) {
    return english().toString(when.toLocalTime(), QStringLiteral("MMM dd, hh:mm AP"));
}

QString OrderHistoryLogic::tileSubtitle(const OrderData& order) {
    return listTime(order.createdAt) + QStringLiteral(" · %1 items").arg(order.items.size());
}

bool OrderHistoryLogic::nearEnd(int value, int maximum) {
    // With a maximum of 1000, any position from 800 up counts as near the end.
    return value >= maximum - nextPageDistance;
}

qsizetype OrderHistoryLogic::keptPrefix(const QList<OrderData>& shown,
                                        const QList<OrderData>& orders) {
    if (shown.size() > orders.size()) {
        return 0;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!(shown.at(i) == orders.at(i))) {
            return 0;
        }
    }
    return shown.size();
}
