#pragma once

#include <QList>
#include <QString>

#include "features/orders/models/order_data.h"

struct OrderHistoryState;

// The Orders page's small decisions, kept out of the widgets.
class OrderHistoryLogic final {
public:
    OrderHistoryLogic() = delete;

    static constexpr int nextPageDistance = 200; // pixels from the list's end
    static constexpr int staggerStepMs = 30;

    // Whether the operator narrowed the list: a search, a status or payment filter, or a date
    // range other than the one the page starts with at `now`. An empty answer then says that
    // no order matches, not that there are none.
    static bool isNarrowed(const OrderHistoryState& state, const QDateTime& now);
    // The date button's text: the first day of the range as "Dec 12"; empty without one.
    static QString dateButtonText(const OrderHistoryState& state);
    // "Dec 05, 03:45 PM".
    static QString listTime(const QDateTime& when);
    // "Dec 05, 03:45 PM · 3 items".
    static QString tileSubtitle(const OrderData& order);
    // The scroll position is within 200 pixels of its end.
    static bool nearEnd(int value, int maximum);
    // How many of `shown` lead `orders` unchanged, so that only the rest needs building; the
    // whole list is rebuilt (0) when any shown entry changed.
    static qsizetype keptPrefix(const QList<OrderData>& shown, const QList<OrderData>& orders);
};
