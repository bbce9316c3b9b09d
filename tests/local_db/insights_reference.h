// The dashboard and report figures as they were computed before the database grouped them: every
// order of the range read whole and filed in memory. Kept for the tests only, as the reference the
// grouped figures must equal.
#pragma once

#include <algorithm>
#include <array>

#include "features/offline_desktop/data/offline_desktop_insights.h"

namespace insights_reference {

using namespace offline_insights;

// Keeps values in first-added order while finding them by key: the hash maps a key to its position
// in the list. A pointer from find or a reference from add stays usable only until the next add,
// since append may move the list. take ends the container's use, because the index keeps positions
// into the list it hands out.
template <typename Key, typename Value> class Ordered {
public:
    // Returns null for a key never added; callers then add it.
    Value* find(const Key& key) {
        const auto it = _index.constFind(key);
        return it == _index.cend() ? nullptr : &_values[*it];
    }
    // add does not check for the key; callers call find first. A second add of one key would
    // repoint the index and leave the older entry in the list.
    Value& add(const Key& key, Value value) {
        _index.insert(key, _values.size());
        _values.append(std::move(value));
        return _values.last();
    }
    QList<Value> take() { return std::move(_values); }

private:
    QHash<Key, qsizetype> _index;
    QList<Value> _values;
};

// Stable, so ties keep first-seen order. For example, two items each with quantity 3 stay in the
// order their first lines appeared.
template <typename T, typename Key> void sortDescending(QList<T>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const T& a, const T& b) { return key(a) > key(b); });
}

// Sums totalPrice as stored; an empty list gives 0.
inline double revenueOf(const QList<OrderData>& orders) {
    double revenue = 0;
    for (const OrderData& order : orders) {
        revenue += order.totalPrice;
    }
    return revenue;
}

// The reference's menu-item-to-category map wins over the category carried on the line's own menu
// item. A line with neither falls to category 0.
inline qint64 lineCategoryId(const OrderItemData& line, const _ReferenceData& reference) {
    const auto known = reference.categoryIdByMenuItem.constFind(line.menuItemId);
    if (known != reference.categoryIdByMenuItem.cend()) {
        return *known;
    }
    return line.menuItem ? line.menuItem->categoryId : 0;
}

// Any id the reference does not name, 0 included, gets kUncategorized.
inline QString categoryName(qint64 id, const _ReferenceData& reference) {
    return reference.categoryNames.value(id, kUncategorized);
}

// Keeps input order, which the first-seen ordering of every aggregate below relies on.
inline QList<OrderData> _finalizedSales(const QList<OrderData>& orders) {
    QList<OrderData> sales;
    std::copy_if(orders.cbegin(), orders.cend(), std::back_inserter(sales), _isFinalizedSale);
    return sales;
}

// Groups lines by menu item id. The name and category are those of the first line seen for that
// item; later lines of the item under another name only add their quantity and lineSubtotal. The
// result is sorted by units sold, most first.
inline QList<_ItemAggregate> _buildItemAggregates(const QList<OrderData>& orders,
                                                  const _ReferenceData& reference) {
    Ordered<qint64, _ItemAggregate> items;
    for (const OrderData& order : orders) {
        for (const OrderItemData& line : order.items) {
            _ItemAggregate* item = items.find(line.menuItemId);
            if (!item) {
                item = &items.add(
                    line.menuItemId,
                    _ItemAggregate{line.menuItemId, line.name,
                                   categoryName(lineCategoryId(line, reference), reference), 0, 0});
            }
            item->quantity += line.quantity;
            item->revenue += line.lineSubtotal;
        }
    }
    QList<_ItemAggregate> result = items.take();
    sortDescending(result, [](const _ItemAggregate& a) { return a.quantity; });
    return result;
}

// Starts with one zero row per category of the reference, in its listed order, so a listed
// category with no sales still appears. Repeated reference ids are skipped. A sold line whose
// category is not listed opens a new row, placed in the order first seen. The sort by revenue is
// stable, so zero-revenue categories keep their listed order.
inline QList<_CategoryAggregate> _buildCategoryAggregates(const QList<OrderData>& orders,
                                                          const _ReferenceData& reference) {
    Ordered<qint64, _CategoryAggregate> categories;
    for (const Category& category : reference.categories) {
        if (!categories.find(category.id)) {
            categories.add(category.id, _CategoryAggregate{category.id, category.name, 0, 0});
        }
    }
    for (const OrderData& order : orders) {
        for (const OrderItemData& line : order.items) {
            const qint64 id = lineCategoryId(line, reference);
            _CategoryAggregate* category = categories.find(id);
            if (!category) {
                category =
                    &categories.add(id, _CategoryAggregate{id, categoryName(id, reference), 0, 0});
            }
            category->quantity += line.quantity;
            category->revenue += line.lineSubtotal;
        }
    }
    QList<_CategoryAggregate> result = categories.take();
    sortDescending(result, [](const _CategoryAggregate& a) { return a.revenue; });
    return result;
}

// Always returns 24 buckets, hour 0 to 23, empty ones at zero. The hour is read from createdAt as
// that QDateTime holds it, with no conversion here.
inline QList<HourlyTraffic> _buildHourlyTraffic(const QList<OrderData>& orders) {
    QList<HourlyTraffic> hours;
    for (int hour = 0; hour < 24; ++hour) {
        hours << HourlyTraffic{hour, 0, 0};
    }
    for (const OrderData& order : orders) {
        HourlyTraffic& bucket = hours[std::clamp(order.createdAt.time().hour(), 0, 23)];
        bucket.count += 1;
        bucket.total += order.totalPrice;
    }
    return hours;
}

// With no orders, three zero rows are returned. Otherwise only the labels seen appear, grouped
// after _normalizePaymentMethod. Share is a percentage of the grand total; Cash 300 and Card 100
// give 75 and 25. A grand total of 0 gives every share 0, not a division by zero.
inline QList<PaymentMethodReport> _buildPaymentMethods(const QList<OrderData>& orders) {
    if (orders.isEmpty()) {
        return {PaymentMethodReport{QStringLiteral("Cash"), 0, 0, 0},
                PaymentMethodReport{QStringLiteral("Card"), 0, 0, 0},
                PaymentMethodReport{QStringLiteral("UPI"), 0, 0, 0}};
    }
    Ordered<QString, PaymentMethodReport> methods;
    for (const OrderData& order : orders) {
        const QString label = _normalizePaymentMethod(order.offlinePaymentMethod);
        PaymentMethodReport* method = methods.find(label);
        if (!method) {
            method = &methods.add(label, PaymentMethodReport{label, 0, 0, 0});
        }
        method->count += 1;
        method->totalAmount += order.totalPrice;
    }
    QList<PaymentMethodReport> result = methods.take();
    double grandTotal = 0;
    for (const PaymentMethodReport& method : result) {
        grandTotal += method.totalAmount;
    }
    for (PaymentMethodReport& method : result) {
        method.amountShare = grandTotal > 0 ? method.totalAmount / grandTotal * 100 : 0;
    }
    sortDescending(result, [](const PaymentMethodReport& a) { return a.totalAmount; });
    return result;
}

// Groups by the label _normalizeOrderType returns, counting orders and summing totalPrice, and
// sorts with the most orders first.
inline QList<_CountAggregate> _buildOrderTypeCounts(const QList<OrderData>& orders) {
    Ordered<QString, _CountAggregate> types;
    for (const OrderData& order : orders) {
        const QString label = _normalizeOrderType(order.orderType);
        _CountAggregate* type = types.find(label);
        if (!type) {
            type = &types.add(label, _CountAggregate{label, 0, 0});
        }
        type->count += 1;
        type->revenue += order.totalPrice;
    }
    QList<_CountAggregate> result = types.take();
    sortDescending(result, [](const _CountAggregate& a) { return a.count; });
    return result;
}

// Three zero rows for no orders; otherwise the counted labels in count order, without their
// revenue.
inline QList<OrderBreakdown> _buildAnalyticsOrderTypes(const QList<OrderData>& orders) {
    if (orders.isEmpty()) {
        return {OrderBreakdown{QStringLiteral("Dine In"), 0},
                OrderBreakdown{QStringLiteral("Takeaway"), 0},
                OrderBreakdown{QStringLiteral("Delivery"), 0}};
    }
    QList<OrderBreakdown> result;
    for (const _CountAggregate& type : _buildOrderTypeCounts(orders)) {
        result << OrderBreakdown{type.label, type.count};
    }
    return result;
}

// The same rows as the dashboard breakdown, in the report's record type.
inline QList<OrderTypeBreakdown> _buildReportOrderTypes(const QList<OrderData>& orders) {
    QList<OrderTypeBreakdown> result;
    for (const OrderBreakdown& type : _buildAnalyticsOrderTypes(orders)) {
        result << OrderTypeBreakdown{type.label, type.count};
    }
    return result;
}

// Money, counts and item figures come from finalized sales only. The cancellation rate divides
// _isCancelled orders by all orders in the list; 2 of 10 gives 20. Averages and rates are 0 on
// empty input. Top items are the first eight by units, fewer when fewer items sold. Payment
// methods keep only their counts. One waiter row under kOperatorName carries all the sales.
inline AnalyticsSummary _buildAnalyticsSummary(const QList<OrderData>& orders,
                                               const _ReferenceData& reference) {
    const QList<OrderData> sales = _finalizedSales(orders);
    const qsizetype cancelled = std::count_if(orders.cbegin(), orders.cend(), _isCancelled);

    AnalyticsSummary summary;
    summary.salesToday = revenueOf(sales);
    summary.ordersToday = int(sales.size());
    summary.averageOrderValueToday = sales.isEmpty() ? 0 : summary.salesToday / sales.size();
    for (const OrderData& sale : sales) {
        for (const OrderItemData& line : sale.items) {
            summary.totalItemsSoldToday += line.quantity;
        }
    }
    summary.cancellationRateToday =
        orders.isEmpty() ? 0 : double(cancelled) / double(orders.size()) * 100;

    const QList<_ItemAggregate> items = _buildItemAggregates(sales, reference);
    for (const _ItemAggregate& item : items.mid(0, 8)) {
        summary.topItems << TopItem{item.menuItemId, item.quantity, item.name, item.categoryName};
    }
    for (const _CategoryAggregate& category : _buildCategoryAggregates(sales, reference)) {
        summary.salesByCategory << CategorySale{category.name, category.revenue};
    }
    summary.hourlyTraffic = _buildHourlyTraffic(sales);
    for (const PaymentMethodReport& method : _buildPaymentMethods(sales)) {
        summary.paymentMethods << PaymentMethodStat{method.method, method.count};
    }
    summary.orderTypeBreakdown = _buildAnalyticsOrderTypes(sales);
    summary.waiterPerformance << WaiterPerformance{kOperatorName, summary.ordersToday,
                                                   summary.salesToday};
    return summary;
}

// Yields exactly seven points, today minus 6 through today, in date order; a day without sales is
// 0. Sales outside those days are summed into totals but never read.
inline QList<SalesTrendPoint> _buildSalesTrend(const QList<OrderData>& orders, const QDate& today) {
    QHash<QString, double> totals;
    for (const OrderData& sale : _finalizedSales(orders)) {
        totals[_dateKey(sale.createdAt.date())] += sale.totalPrice;
    }
    QList<SalesTrendPoint> points;
    for (QDate day = today.addDays(-6); day <= today; day = day.addDays(1)) {
        SalesTrendPoint point;
        point.label = _shortDateLabel(day);
        point.total = totals.value(_dateKey(day), 0);
        points << point;
    }
    return points;
}

// Revenue, count and average over finalized sales, with the report order-type rows and the top
// eight items by units sold.
inline DateRangeSummary _buildReportSummary(const QList<OrderData>& orders,
                                            const _ReferenceData& reference) {
    const QList<OrderData> sales = _finalizedSales(orders);
    DateRangeSummary summary;
    summary.revenue = revenueOf(sales);
    summary.orderCount = int(sales.size());
    summary.avgOrderValue = sales.isEmpty() ? 0 : summary.revenue / sales.size();
    summary.orderTypeBreakdown = _buildReportOrderTypes(sales);
    const QList<_ItemAggregate> items = _buildItemAggregates(sales, reference);
    for (const _ItemAggregate& item : items.mid(0, 8)) {
        TopItemReport top;
        top.menuItemId = item.menuItemId;
        top.name = item.name;
        top.categoryName = item.categoryName;
        top.totalSold = item.quantity;
        summary.topItems << top;
    }
    return summary;
}

// Built from finalized sales only, in the category aggregate's revenue order.
inline QList<CategoryPerformance> _buildCategoryPerformance(const QList<OrderData>& orders,
                                                            const _ReferenceData& reference) {
    QList<CategoryPerformance> result;
    for (const _CategoryAggregate& category :
         _buildCategoryAggregates(_finalizedSales(orders), reference)) {
        // The "order count" of a category is the units sold in it.
        result << CategoryPerformance{category.categoryId, category.name, category.quantity,
                                      category.revenue};
    }
    return result;
}

// Always a single row for kOperatorName with all finalized sales; the average is 0 when there are
// none.
inline QList<StaffPerformance> _buildStaffPerformance(const QList<OrderData>& orders) {
    const QList<OrderData> sales = _finalizedSales(orders);
    const double revenue = revenueOf(sales);
    return {StaffPerformance{0, kOperatorName, int(sales.size()), revenue,
                             sales.isEmpty() ? 0 : revenue / sales.size()}};
}

// Payment rows over finalized sales; three zero rows when there are none.
inline QList<PaymentMethodReport> _buildPaymentMethodReports(const QList<OrderData>& orders) {
    return _buildPaymentMethods(_finalizedSales(orders));
}

// Files finalized sales into a day-by-hour grid, Monday first since QDate::dayOfWeek gives 1 for
// Monday. Only cells with orders become slots, and only days with any slot become rows. maxOrders
// is the largest single cell. The peak time is the hour with most sales over all days. max_element
// takes the earliest of equal hours, and hour 9 prints as "09:00". With no sales, peakTime stays
// as the record's default.
inline PeakHoursData _buildPeakHours(const QList<OrderData>& orders) {
    static const QStringList days{
        QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
        QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    std::array<std::array<PeakHourCell, 24>, 7> cells{};
    std::array<int, 24> byHour{};
    for (const OrderData& sale : _finalizedSales(orders)) {
        const int day = std::clamp(sale.createdAt.date().dayOfWeek(), 1, 7) - 1;
        const int hour = std::clamp(sale.createdAt.time().hour(), 0, 23);
        cells[day][hour].orderCount += 1;
        cells[day][hour].revenue += sale.totalPrice;
        byHour[hour] += 1;
    }
    PeakHoursData data;
    data.dayNames = days;
    for (int day = 0; day < 7; ++day) {
        PeakHoursData::Day row{days.at(day), {}};
        for (int hour = 0; hour < 24; ++hour) {
            if (cells[day][hour].orderCount > 0) {
                row.hours << PeakHoursData::Slot{QString::number(hour), cells[day][hour]};
                data.maxOrders = std::max(data.maxOrders, cells[day][hour].orderCount);
            }
        }
        if (!row.hours.isEmpty()) {
            data.heatmap << row;
        }
    }
    const auto busiest = std::max_element(byHour.cbegin(), byHour.cend());
    if (*busiest > 0) {
        data.peakTime =
            QStringLiteral("%1:00").arg(int(busiest - byHour.cbegin()), 2, 10, QLatin1Char('0'));
    }
    return data;
}

} // namespace insights_reference
