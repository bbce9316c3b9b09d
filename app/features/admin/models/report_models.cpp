/*
 * Parses the date-range report payloads into plain records and writes them back to JSON. Each
 * fromJson reads numbers through AppParser and lenientInt and texts through json_read, falling
 * back to texts such as "Unknown" or "Other"; each toJson writes keys that the matching fromJson
 * reads. DateRangeSummary nests lists of OrderTypeBreakdown and TopItemReport.
 * PeakHoursData::fromPayload relies on the helpers in the anonymous namespace, which accept the
 * heatmap in several shapes and fold every shape into one ordered list of days, each holding an
 * ordered list of hour slots.
 */
#include "features/admin/models/report_models.h"

#include <algorithm>

#include <QJsonArray>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"

namespace {
using json_write::arrayOf;
using json_write::textOrNull;

// The first value that is present and not blank in its text form, trimmed.
std::optional<QString> firstNonBlank(std::initializer_list<QJsonValue> values) {
    // Candidates are tried in order, each turned into text and trimmed, and the first non-empty
    // one wins. So "  Mon " yields "Mon", while a blank or whitespace-only value, or one looseText
    // cannot read, falls through to the next candidate.
    for (const QJsonValue& value : values) {
        const QString text = json_read::looseText(value).value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return std::nullopt;
}

QJsonObject asStringKeyedMap(const QJsonValue& value) {
    // Anything that is not an object (null, an array, a number or a missing value) becomes an
    // empty object, which addCell skips and fromPayload reads no keys from.
    return value.isObject() ? value.toObject() : QJsonObject();
}

void addCell(QList<PeakHoursData::Day>& heatmap, const QString& day, const QString& hour,
             const QJsonValue& raw) {
    // An empty cell adds nothing, not even its day, so a day whose cells are all empty never
    // appears in the heatmap.
    const QJsonObject cell = asStringKeyedMap(raw);
    if (cell.isEmpty()) {
        return;
    }
    // Days are found by a linear search on their text key, so the list keeps first-seen order:
    // days "Mon", "Tue", "Mon" give two days with Mon first.
    auto dayIt = std::find_if(heatmap.begin(), heatmap.end(),
                              [&](const PeakHoursData::Day& d) { return d.day == day; });
    if (dayIt == heatmap.end()) {
        heatmap.append(PeakHoursData::Day{day, {}});
        dayIt = std::prev(heatmap.end());
    }
    const PeakHourCell parsed = PeakHourCell::fromJson(cell);
    for (PeakHoursData::Slot& slot : dayIt->hours) {
        if (slot.hour == hour) {
            slot.cell = parsed; // a later cell wins and keeps the earlier one's place
            return;
        }
    }
    // A new hour goes to the end of its day's list, so slots keep the order in which the payload
    // first gave them.
    dayIt->hours.append(PeakHoursData::Slot{hour, parsed});
}

std::optional<QString> hourKey(const QJsonObject& row) {
    // The hour is the first non-blank of "hour", "hour_of_day" and "hour_index", trimmed, so a row
    // carrying only "hour_of_day" is filed under that value's text form.
    return firstNonBlank({row.value(QLatin1String("hour")), row.value(QLatin1String("hour_of_day")),
                          row.value(QLatin1String("hour_index"))});
}

void addHourRows(QList<PeakHoursData::Day>& heatmap, const QString& day, const QJsonArray& rows) {
    // Entries that are not objects, and rows with no usable hour key, are skipped without error.
    for (const QJsonValue& entry : rows) {
        if (!entry.isObject()) {
            continue;
        }
        if (const auto hour = hourKey(entry.toObject())) {
            addCell(heatmap, day, *hour, entry);
        }
    }
}

void addHourMap(QList<PeakHoursData::Day>& heatmap, const QString& day, const QJsonObject& hours) {
    // Map keys are used as hour texts exactly as given, without the trimming applied to hour keys
    // found in rows.
    for (auto it = hours.begin(); it != hours.end(); ++it) {
        addCell(heatmap, day, it.key(), it.value());
    }
}

// Two top-level shapes are accepted: an object keyed by day whose values are hour maps or hour
// rows, or an array of day rows. Any other value, such as null or a number, gives an empty
// heatmap.
QList<PeakHoursData::Day> parseHeatmap(const QJsonValue& source) {
    QList<PeakHoursData::Day> heatmap;
    if (source.isObject()) {
        const QJsonObject days = source.toObject();
        for (auto it = days.begin(); it != days.end(); ++it) {
            // A day value that is neither an object nor an array is dropped.
            if (it.value().isObject()) {
                addHourMap(heatmap, it.key(), it.value().toObject());
            } else if (it.value().isArray()) {
                addHourRows(heatmap, it.key(), it.value().toArray());
            }
        }
    } else if (source.isArray()) {
        for (const QJsonValue& entry : source.toArray()) {
            if (!entry.isObject()) {
                continue;
            }
            const QJsonObject row = entry.toObject();
            // The day label is the first non-blank of these keys, ending with "day_index", so a
            // row carrying only an index still gets a day; a row with none of them is skipped.
            const auto day = firstNonBlank(
                {row.value(QLatin1String("day_name")), row.value(QLatin1String("day")),
                 row.value(QLatin1String("label")), row.value(QLatin1String("name")),
                 row.value(QLatin1String("day_index"))});
            if (!day) {
                continue;
            }
            const QJsonValue hours = row.value(QLatin1String("hours"));
            if (hours.isObject()) {
                addHourMap(heatmap, *day, hours.toObject());
            } else if (hours.isArray()) {
                addHourRows(heatmap, *day, hours.toArray());
            } else {
                // A day row without an "hours" map or list is itself a single cell, filed under
                // its own hour key or "0". Example: {"day":"Mon","order_count":5} becomes Mon,
                // hour "0", 5 orders.
                addCell(heatmap, *day, hourKey(row).value_or(QStringLiteral("0")), row);
            }
        }
    }
    return heatmap;
}

} // namespace

TopItemReport TopItemReport::fromJson(const QJsonObject& json) {
    TopItemReport item;
    item.menuItemId = AppParser::toInt(json_read::field(json, "menu_item_id"));
    item.totalSold = json_read::lenientInt(json_read::field(json, "total_sold"));
    // Name and category come only from the nested "menu_item" object; without it the name stays
    // "Unknown" and the category stays empty.
    if (const auto menuItem = json_read::optionalObject(json_read::field(json, "menu_item"),
                                                        QStringLiteral("menu_item"))) {
        item.name =
            json_read::optionalText(menuItem->value(QLatin1String("name")), QStringLiteral("name"))
                .value_or(QStringLiteral("Unknown"));
        if (const auto category = json_read::optionalObject(
                menuItem->value(QLatin1String("category")), QStringLiteral("category"))) {
            item.categoryName = json_read::optionalText(category->value(QLatin1String("name")),
                                                        QStringLiteral("name"));
        }
    }
    return item;
}

QJsonObject TopItemReport::toJson() const {
    // Writes the same nested "menu_item" and "category" shape that fromJson reads, so the name and
    // category are found where the reader looks for them.
    return QJsonObject{
        {QStringLiteral("menu_item_id"), menuItemId},
        {QStringLiteral("total_sold"), totalSold},
        {QStringLiteral("menu_item"),
         QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("category"),
                      QJsonObject{{QStringLiteral("name"), textOrNull(categoryName)}}}}}};
}

OrderTypeBreakdown OrderTypeBreakdown::fromJson(const QJsonObject& json) {
    return OrderTypeBreakdown{json_read::textOr(json, "order_type", QStringLiteral("Unknown")),
                              json_read::lenientInt(json_read::field(json, "count"))};
}

QJsonObject OrderTypeBreakdown::toJson() const {
    return QJsonObject{{QStringLiteral("order_type"), orderType}, {QStringLiteral("count"), count}};
}

DateRangeSummary DateRangeSummary::fromJson(const QJsonObject& root) {
    // When "current_period" holds an object, every field is read from it and the root's own fields
    // are ignored; otherwise the root is read directly. toJson writes the flat form, which reads
    // back through this second path.
    const QJsonObject json = json_read::optionalObject(json_read::field(root, "current_period"),
                                                       QStringLiteral("current_period"))
                                 .value_or(root);
    DateRangeSummary summary;
    summary.revenue = AppParser::toDouble(json_read::field(json, "revenue"));
    summary.orderCount = json_read::lenientInt(json_read::field(json, "order_count"));
    summary.avgOrderValue = AppParser::toDouble(json_read::field(json, "avg_order_value"));
    summary.orderTypeBreakdown =
        json_read::listOf<OrderTypeBreakdown>(json, "order_type_breakdown");
    summary.topItems = json_read::listOf<TopItemReport>(json, "top_items");
    return summary;
}

QJsonObject DateRangeSummary::toJson() const {
    return QJsonObject{{QStringLiteral("revenue"), revenue},
                       {QStringLiteral("order_count"), orderCount},
                       {QStringLiteral("avg_order_value"), avgOrderValue},
                       {QStringLiteral("order_type_breakdown"), arrayOf(orderTypeBreakdown)},
                       {QStringLiteral("top_items"), arrayOf(topItems)}};
}

CategoryPerformance CategoryPerformance::fromJson(const QJsonObject& json) {
    CategoryPerformance row;
    row.categoryId = AppParser::toInt(json_read::field(json, "category_id"));
    const QJsonValue category = json_read::field(json, "category");
    // A nested "category" that is not an object contributes an empty value, which counts as blank.
    // Example: {"category_name":" ","name":"Drinks"} gives "Drinks".
    row.name =
        firstNonBlank(
            {json_read::field(json, "category_name"), json_read::field(json, "name"),
             category.isObject() ? category.toObject().value(QLatin1String("name")) : QJsonValue()})
            .value_or(QStringLiteral("Unknown"));
    row.orderCount = json_read::lenientInt(json_read::field(json, "order_count"));
    row.revenue = AppParser::toDouble(json_read::field(json, "revenue"));
    return row;
}

QJsonObject CategoryPerformance::toJson() const {
    // The name is written under "category_name", the first key fromJson tries.
    return QJsonObject{{QStringLiteral("category_id"), categoryId},
                       {QStringLiteral("category_name"), name},
                       {QStringLiteral("order_count"), orderCount},
                       {QStringLiteral("revenue"), revenue}};
}

StaffPerformance StaffPerformance::fromJson(const QJsonObject& json) {
    return StaffPerformance{AppParser::toInt(json_read::field(json, "user_id")),
                            json_read::textOr(json, "name", QStringLiteral("Unknown")),
                            json_read::lenientInt(json_read::field(json, "order_count")),
                            AppParser::toDouble(json_read::field(json, "revenue")),
                            AppParser::toDouble(json_read::field(json, "avg_order_value"))};
}

QJsonObject StaffPerformance::toJson() const {
    return QJsonObject{{QStringLiteral("user_id"), userId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("order_count"), orderCount},
                       {QStringLiteral("revenue"), revenue},
                       {QStringLiteral("avg_order_value"), avgOrderValue}};
}

PaymentMethodReport PaymentMethodReport::fromJson(const QJsonObject& json) {
    return PaymentMethodReport{json_read::textOr(json, "method", QStringLiteral("Other")),
                               json_read::lenientInt(json_read::field(json, "count")),
                               AppParser::toDouble(json_read::field(json, "total_amount")),
                               AppParser::toDouble(json_read::field(json, "amount_share"))};
}

QJsonObject PaymentMethodReport::toJson() const {
    return QJsonObject{{QStringLiteral("method"), method},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("total_amount"), totalAmount},
                       {QStringLiteral("amount_share"), amountShare}};
}

PeakHourCell PeakHourCell::fromJson(const QJsonObject& json) {
    // Only the count and revenue are read, so the hour key that a cell carries in row form is
    // ignored here.
    return PeakHourCell{json_read::lenientInt(json_read::field(json, "order_count")),
                        AppParser::toDouble(json_read::field(json, "revenue"))};
}

QJsonObject PeakHourCell::toJson() const {
    return QJsonObject{{QStringLiteral("order_count"), orderCount},
                       {QStringLiteral("revenue"), revenue}};
}

PeakHoursData PeakHoursData::fromPayload(const QJsonValue& payload) {
    const QJsonObject root = asStringKeyedMap(payload);
    PeakHoursData data;
    const QJsonValue heatmap = root.value(QLatin1String("heatmap"));
    // Without a "heatmap" key the whole payload is parsed as the heatmap, so a bare map of days or
    // a bare array of day rows also works. Keys such as "max_orders", "peak_time" or a "day_names"
    // list of texts then hold no object cells and add no day.
    data.heatmap = parseHeatmap(heatmap.isUndefined() ? payload : heatmap);
    data.maxOrders = json_read::lenientInt(root.value(QLatin1String("max_orders")));
    // A missing, zero or negative max_orders is recomputed as the largest cell count: cells of 3,
    // 7 and 5 give 7, and an empty heatmap gives 0.
    if (data.maxOrders <= 0) {
        data.maxOrders = 0;
        for (const Day& day : data.heatmap) {
            for (const Slot& slot : day.hours) {
                data.maxOrders = std::max(data.maxOrders, slot.cell.orderCount);
            }
        }
    }
    const QJsonValue dayNames = root.value(QLatin1String("day_names"));
    // An array gives its entries' text forms, with "null" where an entry has none; an object gives
    // its keys, which QJsonObject returns sorted.
    if (dayNames.isArray()) {
        for (const QJsonValue& name : dayNames.toArray()) {
            data.dayNames << json_read::looseText(name).value_or(QStringLiteral("null"));
        }
    } else if (dayNames.isObject()) {
        data.dayNames = dayNames.toObject().keys();
    }
    data.peakTime = json_read::looseText(root.value(QLatin1String("peak_time")));
    return data;
}

QJsonObject PeakHoursData::toJson() const {
    // Days and hours are written as JSON objects, and QJsonObject keeps its keys sorted, so the
    // first-seen order of the lists is lost here; reading the result back yields days and hours in
    // key order.
    QJsonObject days;
    for (const Day& day : heatmap) {
        QJsonObject hours;
        for (const Slot& slot : day.hours) {
            hours.insert(slot.hour, slot.cell.toJson());
        }
        days.insert(day.day, hours);
    }
    return QJsonObject{{QStringLiteral("heatmap"), days},
                       {QStringLiteral("max_orders"), maxOrders},
                       {QStringLiteral("day_names"), QJsonArray::fromStringList(dayNames)},
                       {QStringLiteral("peak_time"), textOrNull(peakTime)}};
}
