/*
 * Converts the dashboard's records between the backend's JSON objects and the value structs
 * declared in the header, with one fromJson and toJson pair per struct. AnalyticsSummary::fromJson
 * reads its scalar figures one by one, builds each list through listOf with the element type's own
 * fromJson, and reads the optional peak hour through PeakHour::fromJson. toJson mirrors this,
 * using arrayOf over each element's toJson. Writers use the keys their readers look for. The one
 * exception is OrderBreakdown, which accepts three keys but writes only the first.
 */
#include "features/analytics/models/analytics_summary.h"

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace {
using json_write::arrayOf;
using json_write::textOrNull;

} // namespace

// The name and category name sit two and three levels deep. When optionalObject yields nothing for
// "menu_item", both keep their empty defaults. When only "category" yields nothing, the item name
// is still read.
TopItem TopItem::fromJson(const QJsonObject& json) {
    using namespace json_read;
    TopItem item;
    item.menuItemId = AppParser::toInt(field(json, "menu_item_id"));
    item.totalSold = lenientInt(field(json, "total_sold"));
    if (const auto menuItem =
            optionalObject(field(json, "menu_item"), QStringLiteral("menu_item"))) {
        item.name = optionalText(menuItem->value(QLatin1String("name")), QStringLiteral("name"));
        if (const auto category = optionalObject(menuItem->value(QLatin1String("category")),
                                                 QStringLiteral("category"))) {
            item.categoryName =
                optionalText(category->value(QLatin1String("name")), QStringLiteral("name"));
        }
    }
    return item;
}

QJsonObject TopItem::toJson() const {
    // The nested menu_item and category objects are written even when both names are empty, each
    // name going through textOrNull, so the shape matches the path fromJson follows.
    return QJsonObject{
        {QStringLiteral("menu_item_id"), menuItemId},
        {QStringLiteral("total_sold"), totalSold},
        {QStringLiteral("menu_item"),
         QJsonObject{{QStringLiteral("name"), textOrNull(name)},
                     {QStringLiteral("category"),
                      QJsonObject{{QStringLiteral("name"), textOrNull(categoryName)}}}}}};
}

CategorySale CategorySale::fromJson(const QJsonObject& json) {
    using namespace json_read;
    // The fallback handed to textOr is the same text as the member's default in the header, so
    // both ways of lacking a name give "Unknown".
    return CategorySale{textOr(json, "name", QStringLiteral("Unknown")),
                        AppParser::toDouble(field(json, "value"))};
}

QJsonObject CategorySale::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

HourlyTraffic HourlyTraffic::fromJson(const QJsonObject& json) {
    using namespace json_read;
    return HourlyTraffic{lenientInt(field(json, "hour")), lenientInt(field(json, "count")),
                         AppParser::toDouble(field(json, "total"))};
}

QJsonObject HourlyTraffic::toJson() const {
    return QJsonObject{{QStringLiteral("hour"), hour},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("total"), total}};
}

PaymentMethodStat PaymentMethodStat::fromJson(const QJsonObject& json) {
    using namespace json_read;
    // As with CategorySale, the fallback "Other" equals the member's default.
    return PaymentMethodStat{textOr(json, "payment_method", QStringLiteral("Other")),
                             lenientInt(field(json, "count"))};
}

QJsonObject PaymentMethodStat::toJson() const {
    return QJsonObject{{QStringLiteral("payment_method"), paymentMethod},
                       {QStringLiteral("count"), count}};
}

OrderBreakdown OrderBreakdown::fromJson(const QJsonObject& json) {
    using namespace json_read;
    OrderBreakdown breakdown;
    // The keys are tried in this order, and the loop stops at the first value that is neither null
    // nor absent. For example, {"order_type": null, "status": "paid", "source": "pos"} gives
    // "paid". If none of the three holds a value, label keeps its default "Unknown".
    for (const char* key : {"order_type", "status", "source"}) {
        const QJsonValue value = field(json, key);
        if (!value.isNull() && !value.isUndefined()) {
            // A present value is passed to requireText together with the key it came from, so a
            // non-text value is reported against that key.
            breakdown.label = requireText(value, QLatin1String(key));
            break;
        }
    }
    // The count is read whether or not any label key was found.
    breakdown.count = lenientInt(field(json, "count"));
    return breakdown;
}

QJsonObject OrderBreakdown::toJson() const {
    // Only "order_type" is written, so a label first read from "status" or "source" comes back
    // under "order_type" next time.
    return QJsonObject{{QStringLiteral("order_type"), label}, {QStringLiteral("count"), count}};
}

WaiterPerformance WaiterPerformance::fromJson(const QJsonObject& json) {
    using namespace json_read;
    return WaiterPerformance{textOr(json, "name", QStringLiteral("Unknown")),
                             lenientInt(field(json, "count")),
                             AppParser::toDouble(field(json, "revenue"))};
}

QJsonObject WaiterPerformance::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("revenue"), revenue}};
}

PeakHour PeakHour::fromJson(const QJsonObject& json) {
    using namespace json_read;
    return PeakHour{lenientInt(field(json, "hour")), lenientInt(field(json, "count")),
                    AppParser::toDouble(field(json, "total"))};
}

QJsonObject PeakHour::toJson() const {
    return QJsonObject{{QStringLiteral("hour"), hour},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("total"), total}};
}

// Each figure is read on its own, so one missing figure leaves the others at their values. Each
// list is built by listOf with the element type's fromJson.
AnalyticsSummary AnalyticsSummary::fromJson(const QJsonObject& json) {
    using namespace json_read;
    AnalyticsSummary s;
    s.salesToday = AppParser::toDouble(field(json, "sales_today"));
    s.ordersToday = lenientInt(field(json, "orders_today"));
    s.averageOrderValueToday = AppParser::toDouble(field(json, "average_order_value_today"));
    s.totalItemsSoldToday = lenientInt(field(json, "total_items_sold_today"));
    s.lowStockCount = lenientInt(field(json, "low_stock_count"));
    s.cancelledOrdersToday = lenientInt(field(json, "cancelled_orders_today"));
    s.cancellationRateToday = AppParser::toDouble(field(json, "cancellation_rate_today"));
    s.digitalPaymentShareToday = AppParser::toDouble(field(json, "digital_payment_share_today"));
    s.topItems = listOf<TopItem>(json, "top_items");
    s.salesByCategory = listOf<CategorySale>(json, "sales_by_category");
    s.hourlyTraffic = listOf<HourlyTraffic>(json, "hourly_traffic");
    s.paymentMethods = listOf<PaymentMethodStat>(json, "payment_methods");
    s.orderTypeBreakdown = listOf<OrderBreakdown>(json, "order_type_breakdown");
    s.waiterPerformance = listOf<WaiterPerformance>(json, "waiter_performance");
    // peakHour stays empty unless "peak_hour" yields an object, and that object is then read whole
    // by PeakHour::fromJson.
    if (const auto peak = optionalObject(field(json, "peak_hour"), QStringLiteral("peak_hour"))) {
        s.peakHour = PeakHour::fromJson(*peak);
    }
    return s;
}

QJsonObject AnalyticsSummary::toJson() const {
    // Every key that fromJson reads is written. An empty peakHour is written as JSON null (a
    // default QJsonValue) rather than left out.
    return QJsonObject{
        {QStringLiteral("sales_today"), salesToday},
        {QStringLiteral("orders_today"), ordersToday},
        {QStringLiteral("average_order_value_today"), averageOrderValueToday},
        {QStringLiteral("total_items_sold_today"), totalItemsSoldToday},
        {QStringLiteral("low_stock_count"), lowStockCount},
        {QStringLiteral("cancelled_orders_today"), cancelledOrdersToday},
        {QStringLiteral("cancellation_rate_today"), cancellationRateToday},
        {QStringLiteral("digital_payment_share_today"), digitalPaymentShareToday},
        {QStringLiteral("top_items"), arrayOf(topItems)},
        {QStringLiteral("sales_by_category"), arrayOf(salesByCategory)},
        {QStringLiteral("hourly_traffic"), arrayOf(hourlyTraffic)},
        {QStringLiteral("payment_methods"), arrayOf(paymentMethods)},
        {QStringLiteral("order_type_breakdown"), arrayOf(orderTypeBreakdown)},
        {QStringLiteral("waiter_performance"), arrayOf(waiterPerformance)},
        {QStringLiteral("peak_hour"), peakHour ? QJsonValue(peakHour->toJson()) : QJsonValue()},
    };
}

SalesTrendPoint SalesTrendPoint::fromJson(const QJsonObject& json) {
    using namespace json_read;
    SalesTrendPoint point;
    // date stays a std::optional so "no date" is kept apart from any text, and toJson writes it
    // back through textOrNull. label falls back to an empty string.
    point.date = optionalText(field(json, "date"), QStringLiteral("date"));
    point.label = textOr(json, "label", QString());
    point.total = AppParser::toDouble(field(json, "total"));
    point.orderCount = lenientInt(field(json, "order_count"));
    point.avgOrderValue = AppParser::toDouble(field(json, "avg_order_value"));
    return point;
}

QJsonObject SalesTrendPoint::toJson() const {
    return QJsonObject{{QStringLiteral("date"), textOrNull(date)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("order_count"), orderCount},
                       {QStringLiteral("avg_order_value"), avgOrderValue}};
}
