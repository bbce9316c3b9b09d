/*
 * Turns the grouped figures of a range (_Tallies) and the catalogue (_ReferenceData) into the
 * dashboard's and the reports' lists and summaries. _ReferenceData::load reads the categories and
 * the item-to-category map, and _Tallies::addOrderFigures adds each order's counts, type and time.
 * The builders then replay the groups in first-sight order through Ordered, merge them under
 * normalized labels or catalogue keys, and sort them with a stable sort, so equal figures keep
 * their first-sight order. Apart from the static weekday names in _buildPeakHours, no state is
 * shared between calls.
 */
#include "features/offline_desktop/data/offline_desktop_insights.h"

#include <algorithm>
#include <array>

#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

namespace offline_insights {
namespace {

// An absent text reads as empty, so an order without a status or payment status matches no word.
QString lowerTrimmed(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed().toLower();
}

// Matches substrings, so "debit card" contains "card"; callers pass lowered text, and every word
// is lowercase.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.contains(QLatin1String(word)); });
}

// The category of a line: the catalogue's item, else the item kept in the line.
qint64 lineCategoryId(qint64 menuItemId, qint64 nestedCategoryId, const _ReferenceData& reference) {
    // Items missing from the catalogue map (the map holds sellable items only) fall back to the
    // category kept in the line, which is 0 when the line has none.
    return reference.categoryIdByMenuItem.value(menuItemId, nestedCategoryId);
}

QString categoryName(qint64 id, const _ReferenceData& reference) {
    // Any id without a named category, 0 included, is filed under kUncategorized.
    return reference.categoryNames.value(id, kUncategorized);
}

// Keyed aggregates in order of first sight.
template <typename Key, typename Value> class Ordered {
public:
    // The pointer goes into _values; a later add may reallocate the list, so callers use it before
    // adding again.
    Value* find(const Key& key) {
        const auto it = _index.constFind(key);
        return it == _index.cend() ? nullptr : &_values[*it];
    }
    // Does not check for an existing key; callers call find first, and a second add would point
    // the index at the new entry.
    Value& add(const Key& key, Value value) {
        _index.insert(key, _values.size());
        _values.append(std::move(value));
        return _values.last();
    }
    // Moves the values out; the index is left stale, so an Ordered is read once.
    QList<Value> take() { return std::move(_values); }

private:
    QHash<Key, qsizetype> _index;
    QList<Value> _values;
};

// Stable, so entries with equal figures keep their current order, which is first-sight order when
// the input came from Ordered.
template <typename T, typename Key> void sortDescending(QList<T>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const T& a, const T& b) { return key(a) > key(b); });
}

// Groups newest first: the order in which a pass over the history would first meet them.
template <typename Group> QList<Group> byFirstSight(QList<Group> groups) {
    // Keys compare as text, greater first; a copy is sorted, so the tallies' own lists keep their
    // order.
    sortDescending(groups, [](const Group& group) { return group.firstKey; });
    return groups;
}

// Text groups merged under their labels, in order of first sight.
QList<_CountAggregate> labelled(const QList<_Tallies::TextGroup>& groups,
                                QString (*label)(const std::optional<QString>&)) {
    // Raw texts that normalize alike merge: "cash" and " Cash" both land in "Cash", their counts
    // and amounts summed.
    Ordered<QString, _CountAggregate> labels;
    for (const _Tallies::TextGroup& group : byFirstSight(groups)) {
        const QString name = label(group.text);
        _CountAggregate* entry = labels.find(name);
        if (!entry) {
            entry = &labels.add(name, _CountAggregate{name, 0, 0});
        }
        entry->count += group.count;
        entry->revenue += group.amount;
    }
    return labels.take();
}

} // namespace

// The two reads run one after the other; a category id listed twice keeps the later name in
// categoryNames.
QCoro::Task<_ReferenceData>
_ReferenceData::load(std::shared_ptr<OfflineDesktopLocalRepository> repository) {
    _ReferenceData reference;
    reference.categories = co_await repository->getCategories();
    for (const Category& category : reference.categories) {
        reference.categoryNames.insert(category.id, category.name);
    }
    reference.categoryIdByMenuItem = co_await repository->getMenuItemCategoryIds();
    co_return reference;
}

// Both fields are trimmed and lowered first, so " PAID" counts; either condition alone is enough.
bool _isFinalizedSale(const OrderData& order) {
    return lowerTrimmed(order.status) == u"completed" ||
           lowerTrimmed(order.paymentStatus) == u"paid";
}

bool _isCancelled(const OrderData& order) {
    return lowerTrimmed(order.status) == u"cancelled";
}

// Zero padding keeps every key the same width for four-digit years, so keys compare as text in
// date order.
QString _dateKey(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString _shortDateLabel(const QDate& date) {
    return QStringLiteral("%1/%2").arg(date.day()).arg(date.month());
}

// Checks run in order, so a text holding both "dine" and "take" reads "Dine In"; anything
// unmatched keeps its trimmed text and case, so " Catering " becomes "Catering".
QString _normalizeOrderType(const std::optional<QString>& orderType) {
    const QString trimmed = orderType.value_or(QString()).trimmed();
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Unknown");
    }
    if (lower.contains(QLatin1String("dine"))) {
        return QStringLiteral("Dine In");
    }
    if (lower.contains(QLatin1String("take"))) {
        return QStringLiteral("Takeaway");
    }
    if (lower.contains(QLatin1String("deliver"))) {
        return QStringLiteral("Delivery");
    }
    return trimmed;
}

// "cash" is tested first and card words before wallet words, so "cash card" reads "Cash" and "gpay
// card" reads "Card"; an unknown method keeps its trimmed text.
QString _normalizePaymentMethod(const std::optional<QString>& method) {
    const QString trimmed = method.value_or(QString()).trimmed();
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Other");
    }
    if (lower.contains(QLatin1String("cash"))) {
        return QStringLiteral("Cash");
    }
    if (containsAny(lower, {"card", "credit", "debit"})) {
        return QStringLiteral("Card");
    }
    if (containsAny(lower, {"upi", "wallet", "online", "paytm", "gpay", "google pay", "phonepe"})) {
        return QStringLiteral("UPI");
    }
    return trimmed;
}

// Every order counts toward orders and cancelled; only finalized sales go further, so a cancelled
// order that was paid counts both as cancelled and as a sale. Order types are added whatever parts
// says; times only with the Times bit, the hour clamped into 0 to 23.
void _Tallies::addOrderFigures(const OrderData& order, const QString& key) {
    orders += 1;
    cancelled += _isCancelled(order) ? 1 : 0;
    if (!_isFinalizedSale(order)) {
        return;
    }
    sales += 1;
    revenue += order.totalPrice;
    orderTypes << TextGroup{order.orderType, 1, order.totalPrice, key};
    if (parts & Times) {
        times << TimeGroup{order.createdAt.date(), std::clamp(order.createdAt.time().hour(), 0, 23),
                           1, order.totalPrice};
    }
}

// Lines of one menu item merge; the name and category come from the newest sighting. Quantities
// are cut to int, and the result goes by quantity, ties newest first.
QList<_ItemAggregate> _buildItemAggregates(const _Tallies& sales, const _ReferenceData& reference) {
    Ordered<qint64, _ItemAggregate> items;
    for (const _Tallies::LineGroup& line : byFirstSight(sales.lines)) {
        _ItemAggregate* item = items.find(line.menuItemId);
        if (!item) {
            const qint64 category =
                lineCategoryId(line.menuItemId, line.nestedCategoryId, reference);
            item = &items.add(line.menuItemId,
                              _ItemAggregate{line.menuItemId, line.name,
                                             categoryName(category, reference), 0, 0});
        }
        item->quantity += int(line.quantity);
        item->revenue += line.revenue;
    }
    QList<_ItemAggregate> result = items.take();
    sortDescending(result, [](const _ItemAggregate& a) { return a.quantity; });
    return result;
}

QList<_CategoryAggregate> _buildCategoryAggregates(const _Tallies& sales,
                                                   const _ReferenceData& reference) {
    Ordered<qint64, _CategoryAggregate> categories;
    // Every catalogue category is seeded at 0 in listing order, so categories without sales still
    // appear; a duplicate id is seeded once.
    for (const Category& category : reference.categories) {
        if (!categories.find(category.id)) {
            categories.add(category.id, _CategoryAggregate{category.id, category.name, 0, 0});
        }
    }
    // Categories met only in lines (uncategorized, or kept in the line) are appended after the
    // catalogue's.
    for (const _Tallies::LineGroup& line : byFirstSight(sales.lines)) {
        const qint64 id = lineCategoryId(line.menuItemId, line.nestedCategoryId, reference);
        _CategoryAggregate* category = categories.find(id);
        if (!category) {
            category =
                &categories.add(id, _CategoryAggregate{id, categoryName(id, reference), 0, 0});
        }
        category->quantity += int(line.quantity);
        category->revenue += line.revenue;
    }
    QList<_CategoryAggregate> result = categories.take();
    // The stable sort leaves zero-revenue categories in catalogue listing order behind those that
    // sold.
    sortDescending(result, [](const _CategoryAggregate& a) { return a.revenue; });
    return result;
}

// Always 24 buckets, hours 0 to 23, whether or not anything sold.
QList<HourlyTraffic> _buildHourlyTraffic(const _Tallies& sales) {
    QList<HourlyTraffic> hours;
    for (int hour = 0; hour < 24; ++hour) {
        hours << HourlyTraffic{hour, 0, 0};
    }
    for (const _Tallies::TimeGroup& time : sales.times) {
        HourlyTraffic& bucket = hours[std::clamp(time.hour, 0, 23)];
        bucket.count += time.count;
        bucket.total += time.revenue;
    }
    return hours;
}

QList<PaymentMethodReport> _buildPaymentMethods(const _Tallies& sales) {
    // Without sales the three fixed methods appear at zero, so the screen shows the usual rows.
    if (sales.sales == 0) {
        return {PaymentMethodReport{QStringLiteral("Cash"), 0, 0, 0},
                PaymentMethodReport{QStringLiteral("Card"), 0, 0, 0},
                PaymentMethodReport{QStringLiteral("UPI"), 0, 0, 0}};
    }
    QList<PaymentMethodReport> result;
    double grandTotal = 0;
    for (const _CountAggregate& method : labelled(sales.paymentMethods, _normalizePaymentMethod)) {
        result << PaymentMethodReport{method.label, method.count, method.revenue, 0};
        grandTotal += method.revenue;
    }
    for (PaymentMethodReport& method : result) {
        // Share in percent of the labelled total: Cash 60 and Card 40 give 60 and 40. When every
        // sale totals 0 the shares stay 0 instead of dividing by zero.
        method.amountShare = grandTotal > 0 ? method.totalAmount / grandTotal * 100 : 0;
    }
    sortDescending(result, [](const PaymentMethodReport& a) { return a.totalAmount; });
    return result;
}

QList<_CountAggregate> _buildOrderTypeCounts(const _Tallies& sales) {
    QList<_CountAggregate> result = labelled(sales.orderTypes, _normalizeOrderType);
    // Ties in count keep first-sight order, newest first.
    sortDescending(result, [](const _CountAggregate& a) { return a.count; });
    return result;
}

QList<OrderBreakdown> _buildAnalyticsOrderTypes(const _Tallies& sales) {
    // Without sales the three fixed types appear at count 0.
    if (sales.sales == 0) {
        return {OrderBreakdown{QStringLiteral("Dine In"), 0},
                OrderBreakdown{QStringLiteral("Takeaway"), 0},
                OrderBreakdown{QStringLiteral("Delivery"), 0}};
    }
    QList<OrderBreakdown> result;
    for (const _CountAggregate& type : _buildOrderTypeCounts(sales)) {
        result << OrderBreakdown{type.label, type.count};
    }
    return result;
}

QList<OrderTypeBreakdown> _buildReportOrderTypes(const _Tallies& sales) {
    QList<OrderTypeBreakdown> result;
    for (const OrderBreakdown& type : _buildAnalyticsOrderTypes(sales)) {
        result << OrderTypeBreakdown{type.label, type.count};
    }
    return result;
}

// Averages and rates are 0 when their divisor is 0.
AnalyticsSummary _buildAnalyticsSummary(const _Tallies& today, const _ReferenceData& reference) {
    AnalyticsSummary summary;
    summary.salesToday = today.revenue;
    summary.ordersToday = today.sales;
    summary.averageOrderValueToday = today.sales == 0 ? 0 : today.revenue / today.sales;
    // Items sold counts units in the sales' lines only, not in cancelled unpaid orders.
    for (const _Tallies::LineGroup& line : today.lines) {
        summary.totalItemsSoldToday += int(line.quantity);
    }
    // Over every order of the day: 2 cancelled of 8 orders give 25.
    summary.cancellationRateToday =
        today.orders == 0 ? 0 : double(today.cancelled) / double(today.orders) * 100;

    const QList<_ItemAggregate> items = _buildItemAggregates(today, reference);
    // mid gives the whole list when it holds fewer than eight items.
    for (const _ItemAggregate& item : items.mid(0, 8)) {
        summary.topItems << TopItem{item.menuItemId, item.quantity, item.name, item.categoryName};
    }
    for (const _CategoryAggregate& category : _buildCategoryAggregates(today, reference)) {
        summary.salesByCategory << CategorySale{category.name, category.revenue};
    }
    summary.hourlyTraffic = _buildHourlyTraffic(today);
    for (const PaymentMethodReport& method : _buildPaymentMethods(today)) {
        summary.paymentMethods << PaymentMethodStat{method.method, method.count};
    }
    summary.orderTypeBreakdown = _buildAnalyticsOrderTypes(today);
    // A single row: all sales of the day go to the one operator.
    summary.waiterPerformance << WaiterPerformance{kOperatorName, summary.ordersToday,
                                                   summary.salesToday};
    return summary;
}

// Sums the time groups by day; groups outside the seven days are ignored and a day without sales
// reads 0.
QList<SalesTrendPoint> _buildSalesTrend(const _Tallies& window, const QDate& today) {
    QHash<QDate, double> totals;
    for (const _Tallies::TimeGroup& time : window.times) {
        totals[time.day] += time.revenue;
    }
    QList<SalesTrendPoint> points;
    // Inclusive at both ends: six days back through today make seven points, oldest first.
    for (QDate day = today.addDays(-6); day <= today; day = day.addDays(1)) {
        SalesTrendPoint point;
        point.label = _shortDateLabel(day);
        point.total = totals.value(day, 0);
        points << point;
    }
    return points;
}

DateRangeSummary _buildReportSummary(const _Tallies& range, const _ReferenceData& reference) {
    DateRangeSummary summary;
    summary.revenue = range.revenue;
    summary.orderCount = range.sales;
    // Order count and average use finalized sales only.
    summary.avgOrderValue = range.sales == 0 ? 0 : range.revenue / range.sales;
    summary.orderTypeBreakdown = _buildReportOrderTypes(range);
    const QList<_ItemAggregate> items = _buildItemAggregates(range, reference);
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

QList<CategoryPerformance> _buildCategoryPerformance(const _Tallies& range,
                                                     const _ReferenceData& reference) {
    QList<CategoryPerformance> result;
    for (const _CategoryAggregate& category : _buildCategoryAggregates(range, reference)) {
        // The "order count" of a category is the units sold in it.
        result << CategoryPerformance{category.categoryId, category.name, category.quantity,
                                      category.revenue};
    }
    return result;
}

QList<StaffPerformance> _buildStaffPerformance(const _Tallies& range) {
    // One row with id 0 carries all the range's sales.
    return {StaffPerformance{0, kOperatorName, range.sales, range.revenue,
                             range.sales == 0 ? 0 : range.revenue / range.sales}};
}

QList<PaymentMethodReport> _buildPaymentMethodReports(const _Tallies& range) {
    return _buildPaymentMethods(range);
}

PeakHoursData _buildPeakHours(const _Tallies& range) {
    static const QStringList days{
        QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
        QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    std::array<std::array<PeakHourCell, 24>, 7> cells{};
    std::array<int, 24> byHour{};
    for (const _Tallies::TimeGroup& time : range.times) {
        // dayOfWeek gives 1 (Monday) to 7 (Sunday); an invalid date gives 0, which the clamp files
        // under Monday.
        const int day = std::clamp(time.day.dayOfWeek(), 1, 7) - 1;
        const int hour = std::clamp(time.hour, 0, 23);
        cells[day][hour].orderCount += time.count;
        cells[day][hour].revenue += time.revenue;
        byHour[hour] += time.count;
    }
    PeakHoursData data;
    data.dayNames = days;
    for (int day = 0; day < 7; ++day) {
        // Rows without sales are dropped, so the heatmap may hold fewer than seven days.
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
    // max_element returns the first maximum, so when hours 12 and 19 tie, the peak time is
    // "12:00".
    const auto busiest = std::max_element(byHour.cbegin(), byHour.cend());
    // Without sales every hour is 0 and peakTime keeps its default.
    if (*busiest > 0) {
        data.peakTime =
            QStringLiteral("%1:00").arg(int(busiest - byHour.cbegin()), 2, 10, QLatin1Char('0'));
    }
    return data;
}

std::optional<_DayRange> _parseDateRange(const QString& start, const QString& end) {
    // Both ends are trimmed; a date-time keeps only its day, so the range covers whole days.
    const auto first = parseIsoDateTime(start.trimmed());
    const auto last = parseIsoDateTime(end.trimmed());
    if (!first || !last) {
        return std::nullopt;
    }
    return _DayRange{_dateKey(first->date()), _dateKey(last->date())};
}

} // namespace offline_insights
