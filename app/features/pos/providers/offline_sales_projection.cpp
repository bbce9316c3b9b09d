/*
 * Folds one sale made offline into cached JSON answers so the dashboard and reports can show it.
 * Each merge reads its cached value through _asMapList, indexes the rows by a key (menu item id,
 * category name, order type, hour, user or day), adds the sale's figures to the matching or newly
 * created row, and re-sorts. mergeAnalyticsSummary and mergeReportSummary are the entry points
 * that rebuild whole summary objects from these list merges. tablesWithSale works on an already
 * parsed table list. No state is kept between calls.
 */
#include "features/pos/providers/offline_sales_projection.h"

#include <algorithm>
#include <map>

#include <QJsonArray>
#include <QLocale>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "core/utils/money.h"

namespace {
// Used as the key for cached rows that carry no usable name or type, and as the category name for
// lines whose category is not cached, so both land on the same row.
const QString kUnknown = QStringLiteral("Unknown");

// An empty string stands for any value json_read::looseText cannot read as text.
QString textOf(const QJsonValue& value) {
    return json_read::looseText(value).value_or(QString());
}

// Every cached figure is read through AppParser, here and in intOf, so sums start from whatever
// the parser makes of the stored field.
double realOf(const QJsonObject& row, const char* key) {
    return AppParser::toDouble(row.value(QLatin1String(key)));
}
qint64 intOf(const QJsonObject& row, const char* key) {
    return AppParser::toInt(row.value(QLatin1String(key)));
}

// Rows in first-seen order, looked up by a key; a later row with the same key replaces the
// earlier one in its place.
template <typename Key> class IndexedRows {
public:
    // The pointer goes into _rows. An append in put may move the list's storage, so it must not be
    // kept across a put of a new key.
    QJsonObject* find(const Key& key) {
        auto it = _positions.find(key);
        return it == _positions.end() ? nullptr : &_rows[it->second];
    }
    void put(const Key& key, QJsonObject row) {
        if (QJsonObject* existing = find(key)) {
            *existing = std::move(row);
            return;
        }
        // The position is taken before the append, so it equals the index the row lands at. For
        // example, the first key maps to 0 and the next new key maps to 1.
        _positions.emplace(key, _rows.size());
        _rows.append(std::move(row));
    }
    // The returned reference holds only until the next new key is put. Each caller here finishes
    // with the row before its next lookup.
    QJsonObject& getOrCreate(const Key& key, const QJsonObject& fresh) {
        if (!find(key)) {
            put(key, fresh);
        }
        return *find(key);
    }
    QList<QJsonObject> rows() const { return _rows; }

private:
    // std::map needs Key to be ordered with <, which both qint64 and QString are.
    std::map<Key, qsizetype> _positions;
    QList<QJsonObject> _rows;
};

void sortDescendingBy(QList<QJsonObject>& rows, const char* key) {
    // A stable sort keeps first-seen order among rows with equal values. For example, two items
    // that have each sold 3 stay in their cached order.
    std::stable_sort(rows.begin(), rows.end(), [key](const QJsonObject& a, const QJsonObject& b) {
        return realOf(a, key) > realOf(b, key);
    });
}

QJsonArray toArray(const QList<QJsonObject>& rows) {
    QJsonArray array;
    for (const QJsonObject& row : rows) {
        array.append(row);
    }
    return array;
}

// The first non-empty of "category_name", "name" and "category" -> "name", the way the report
// record reads a category row's name, so that rows of either form are matched.
QString reportCategoryName(const QJsonObject& row) {
    for (const QString& candidate :
         {textOf(row.value(QStringLiteral("category_name"))),
          textOf(row.value(QStringLiteral("name"))),
          textOf(row.value(QStringLiteral("category")).toObject().value(QStringLiteral("name")))}) {
        if (!candidate.isEmpty()) {
            return candidate;
        }
    }
    // A row with none of the three names is keyed under the empty string, so a later nameless row
    // replaces an earlier one.
    return QString();
}

// The waiter and staff merges: the row of the user (by id or by name), raised by the sale.
QList<QJsonObject> mergePerson(const QJsonValue& cached, const ProjectedSale& sale,
                               const char* countKey, bool withAverage) {
    QList<QJsonObject> rows = OfflineSalesProjection::_asMapList(cached);
    const QString name = sale.userName.trimmed();
    // A sale with no user id or a blank name leaves the cached rows unchanged apart from the
    // parse, which still throws on a non-list value.
    if (!sale.userId || name.isEmpty()) {
        return rows;
    }
    // A row matches on either id or name, so a cached row with another id but the same name is
    // taken over and given this sale's user_id.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const QJsonObject& row) {
        return intOf(row, "user_id") == *sale.userId ||
               textOf(row.value(QStringLiteral("name"))) == name;
    });
    QJsonObject row = found != rows.end() ? *found : QJsonObject();
    if (found == rows.end()) {
        row.insert(QLatin1String(countKey), 0);
        row.insert(QStringLiteral("revenue"), 0.0);
        if (withAverage) {
            row.insert(QStringLiteral("avg_order_value"), 0.0);
        }
    }
    // The count is at least 1 here, so the average below never divides by zero. For example, count
    // 2 and revenue 30 plus a sale of 15 give count 3, revenue 45 and average 15.
    const qint64 count = intOf(row, countKey) + 1;
    const double revenue = roundMoney(realOf(row, "revenue") + sale.total);
    // The id and the trimmed name are written back even onto matched rows, so a row matched by
    // name takes the new id.
    row.insert(QStringLiteral("user_id"), *sale.userId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QLatin1String(countKey), count);
    row.insert(QStringLiteral("revenue"), revenue);
    if (withAverage) {
        row.insert(QStringLiteral("avg_order_value"), roundMoney(revenue / count));
    }
    if (found != rows.end()) {
        *found = row;
    } else {
        rows.append(row);
    }
    sortDescendingBy(rows, "revenue");
    return rows;
}
} // namespace

// Counts units, not lines: lines of quantity 2 and 3 give 5.
int ProjectedSale::itemsSold() const {
    int sold = 0;
    for (const CartItem& line : items) {
        sold += line.quantity;
    }
    return sold;
}

QString ProjectedSale::categoryNameOf(const CartItem& line) const {
    // Looked up by the line's menu item category id.
    return categoryNames.value(line.menuItem.categoryId, kUnknown);
}

QList<QJsonObject> OfflineSalesProjection::_asMapList(const QJsonValue& value) {
    if (json_values::isAbsent(value)) {
        return {};
    }
    if (!value.isArray()) {
        throw JsonParseError(QStringLiteral("A cached value is not a list"));
    }
    QList<QJsonObject> rows;
    for (const QJsonValue& entry : value.toArray()) {
        rows.append(entry.toObject()); // a non-object reads as an empty object
    }
    return rows;
}

QJsonObject OfflineSalesProjection::_asStringKeyedMap(const QJsonValue& value) {
    if (json_values::isAbsent(value)) {
        return {};
    }
    if (!value.isObject()) {
        throw JsonParseError(QStringLiteral("A cached value is not an object"));
    }
    return value.toObject();
}

QList<QJsonObject> OfflineSalesProjection::_mergeTopItems(const QJsonValue& cached,
                                                          const ProjectedSale& sale) {
    IndexedRows<qint64> index;
    for (const QJsonObject& row : _asMapList(cached)) {
        const qint64 id = intOf(row, "menu_item_id");
        // Cached rows without a positive menu_item_id are left out of the result. Among cached
        // rows with the same id, the later one wins.
        if (id > 0) {
            index.put(id, row);
        }
    }
    for (const CartItem& line : sale.items) {
        const QString categoryName = sale.categoryNameOf(line);
        // A fresh row starts at total_sold 0. Two lines of the same item in one sale add up on one
        // row, for example 2 then 1 gives 3.
        QJsonObject& row = index.getOrCreate(
            line.menuItem.id,
            QJsonObject{{QStringLiteral("menu_item_id"), line.menuItem.id},
                        {QStringLiteral("total_sold"), 0},
                        {QStringLiteral("menu_item"),
                         QJsonObject{{QStringLiteral("name"), line.menuItem.name},
                                     {QStringLiteral("category"),
                                      QJsonObject{{QStringLiteral("name"), categoryName}}}}}});
        row.insert(QStringLiteral("total_sold"), intOf(row, "total_sold") + line.quantity);
        // Name and category name are rewritten on cached rows too, keeping any other keys inside
        // menu_item and category. A cached menu_item or category that is not an object throws.
        QJsonObject menuItem = _asStringKeyedMap(row.value(QStringLiteral("menu_item")));
        QJsonObject category = _asStringKeyedMap(menuItem.value(QStringLiteral("category")));
        category.insert(QStringLiteral("name"), categoryName);
        menuItem.insert(QStringLiteral("name"), line.menuItem.name);
        menuItem.insert(QStringLiteral("category"), category);
        row.insert(QStringLiteral("menu_item"), menuItem);
    }
    QList<QJsonObject> rows = index.rows();
    sortDescendingBy(rows, "total_sold");
    return rows;
}

QList<QJsonObject> OfflineSalesProjection::_mergeAnalyticsCategorySales(const QJsonValue& cached,
                                                                        const ProjectedSale& sale) {
    IndexedRows<QString> index;
    for (const QJsonObject& row : _asMapList(cached)) {
        const QJsonValue name = row.value(QStringLiteral("name"));
        // Rows with an absent name go under "Unknown", so they merge with sale lines whose
        // category is not cached.
        index.put(json_values::isAbsent(name) ? kUnknown : textOf(name), row);
    }
    for (const CartItem& line : sale.items) {
        const QString name = sale.categoryNameOf(line);
        QJsonObject& row = index.getOrCreate(
            name, QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), 0.0}});
        // Adds the line's unit price times its quantity, for example 2 × 4.50 = 9.00, not a share
        // of sale.total.
        row.insert(QStringLiteral("value"),
                   roundMoney(realOf(row, "value") + line.unitPrice * line.quantity));
    }
    QList<QJsonObject> rows = index.rows();
    sortDescendingBy(rows, "value");
    return rows;
}

QList<QJsonObject> OfflineSalesProjection::_mergeHourlyTraffic(const QJsonValue& cached,
                                                               const ProjectedSale& sale) {
    // Among cached rows with the same hour, the later one replaces the earlier.
    std::map<qint64, QJsonObject> byHour; // ascending by hour
    for (const QJsonObject& row : _asMapList(cached)) {
        byHour[intOf(row, "hour")] = row;
    }
    // The hour of the sale's local time, 0 to 23. A sale at 13:40 raises the row for hour 13.
    const int hour = sale.createdAt.toLocalTime().time().hour();
    // A default row is made only when the hour is new. Only then is it seeded with zero count and
    // total.
    auto [it, created] = byHour.try_emplace(hour);
    QJsonObject& row = it->second;
    if (created) {
        row = QJsonObject{{QStringLiteral("hour"), hour},
                          {QStringLiteral("count"), 0},
                          {QStringLiteral("total"), 0.0}};
    }
    // The hour is written back as the integer key, replacing whatever form the cached row held.
    row.insert(QStringLiteral("hour"), hour);
    row.insert(QStringLiteral("count"), intOf(row, "count") + 1);
    row.insert(QStringLiteral("total"), roundMoney(realOf(row, "total") + sale.total));
    QList<QJsonObject> rows;
    // Walking the map gives the rows in ascending hour order.
    for (const auto& [key, value] : byHour) {
        rows.append(value);
    }
    return rows;
}

std::optional<QJsonObject>
OfflineSalesProjection::_derivePeakHour(const QList<QJsonObject>& hourlyRows) {
    if (hourlyRows.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject* peak = &hourlyRows.first();
    for (const QJsonObject& row : hourlyRows) {
        // Strict > keeps the first row among equal counts. With counts 3, 5, 5 at hours 9, 12, 18
        // in ascending order, hour 12 is the peak.
        if (intOf(row, "count") > intOf(*peak, "count")) {
            peak = &row;
        }
    }
    // Only hour, count and total are copied into the peak, even if the row holds other keys.
    return QJsonObject{{QStringLiteral("hour"), peak->value(QStringLiteral("hour"))},
                       {QStringLiteral("count"), peak->value(QStringLiteral("count"))},
                       {QStringLiteral("total"), peak->value(QStringLiteral("total"))}};
}

QList<QJsonObject> OfflineSalesProjection::_mergeOrderTypeBreakdown(const QJsonValue& cached,
                                                                    const QString& orderType) {
    IndexedRows<QString> index;
    for (const QJsonObject& row : _asMapList(cached)) {
        QString key = kUnknown;
        // The key comes from the first present field of the four. A row keyed by its "label", say,
        // matches a sale whose order type equals that label.
        for (const char* candidate : {"order_type", "label", "status", "source"}) {
            const QJsonValue value = row.value(QLatin1String(candidate));
            if (!json_values::isAbsent(value)) {
                key = textOf(value);
                break;
            }
        }
        index.put(key, row);
    }
    // A new type starts as an empty row, so it ends with order_type and a count of 1 only.
    QJsonObject& row = index.getOrCreate(orderType, QJsonObject());
    row.insert(QStringLiteral("order_type"), orderType);
    row.insert(QStringLiteral("count"), intOf(row, "count") + 1);
    QList<QJsonObject> rows = index.rows();
    sortDescendingBy(rows, "count");
    return rows;
}

QList<QJsonObject> OfflineSalesProjection::_mergeWaiterPerformance(const QJsonValue& cached,
                                                                   const ProjectedSale& sale) {
    // Waiter rows count orders under "count" and carry no average.
    return mergePerson(cached, sale, "count", false);
}

QList<QJsonObject> OfflineSalesProjection::_mergeStaffPerformance(const QJsonValue& cached,
                                                                  const ProjectedSale& sale) {
    // Staff rows count under "order_count" and also keep avg_order_value.
    return mergePerson(cached, sale, "order_count", true);
}

QList<QJsonObject> OfflineSalesProjection::_mergeSalesTrend(const QJsonValue& cached,
                                                            const ProjectedSale& sale) {
    QList<QJsonObject> rows = _asMapList(cached);
    const QDate day = _dateOnly(sale.createdAt);
    // The local calendar day, formatted yyyy-MM-dd.
    const QString dayKey = day.toString(QStringLiteral("yyyy-MM-dd"));
    // A fixed English (US) locale makes the short weekday name independent of the system language.
    const QString weekday =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("ddd"));
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const QJsonObject& row) {
        // startsWith lets a cached date that carries a time after the day still match.
        return textOf(row.value(QStringLiteral("date"))).startsWith(dayKey);
    });
    QJsonObject row = found != rows.end() ? *found
                                          : QJsonObject{{QStringLiteral("date"), dayKey},
                                                        {QStringLiteral("label"), weekday},
                                                        {QStringLiteral("total"), 0.0},
                                                        {QStringLiteral("order_count"), 0},
                                                        {QStringLiteral("avg_order_value"), 0.0}};
    // A matched row with a blank date or label gets them filled in.
    if (textOf(row.value(QStringLiteral("date"))).isEmpty()) {
        row.insert(QStringLiteral("date"), dayKey);
    }
    if (textOf(row.value(QStringLiteral("label"))).isEmpty()) {
        row.insert(QStringLiteral("label"), weekday);
    }
    const double total = roundMoney(realOf(row, "total") + sale.total);
    const qint64 count = intOf(row, "order_count") + 1;
    row.insert(QStringLiteral("total"), total);
    row.insert(QStringLiteral("order_count"), count);
    row.insert(QStringLiteral("avg_order_value"), roundMoney(total / count));
    if (found != rows.end()) {
        *found = row;
    } else {
        rows.append(row);
    }
    // yyyy-MM-dd text sorts in calendar order, so rows end oldest first.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return textOf(a.value(QStringLiteral("date"))) < textOf(b.value(QStringLiteral("date")));
    });
    return rows;
}

QList<QJsonObject>
OfflineSalesProjection::_mergeReportCategoryPerformance(const QJsonValue& cached,
                                                        const ProjectedSale& sale) {
    IndexedRows<QString> index;
    for (const QJsonObject& row : _asMapList(cached)) {
        // Rows are keyed the same way whether the name sits in category_name, name or
        // category.name.
        index.put(reportCategoryName(row), row);
    }
    for (const CartItem& line : sale.items) {
        const QString name = sale.categoryNameOf(line);
        QJsonObject& row = index.getOrCreate(name, QJsonObject{{QStringLiteral("name"), name},
                                                               {QStringLiteral("order_count"), 0},
                                                               {QStringLiteral("revenue"), 0.0}});
        // Units, as the local reports count them.
        row.insert(QStringLiteral("order_count"), intOf(row, "order_count") + line.quantity);
        // Revenue adds each line's unit price times its quantity, as in the analytics category
        // sales.
        row.insert(QStringLiteral("revenue"),
                   roundMoney(realOf(row, "revenue") + line.unitPrice * line.quantity));
    }
    QList<QJsonObject> rows = index.rows();
    sortDescendingBy(rows, "revenue");
    return rows;
}

QJsonObject OfflineSalesProjection::mergeAnalyticsSummary(const QJsonValue& cached,
                                                          const ProjectedSale& sale) {
    // A cached value that is not an object starts from an empty summary. Any list merge below
    // throws JsonParseError on a wrong-kind cached value.
    QJsonObject summary = cached.isObject() ? cached.toObject() : QJsonObject();
    // For example, sales 100 over 4 orders plus a sale of 20 gives 120 over 5, with an average of
    // 24.
    const double sales = roundMoney(realOf(summary, "sales_today") + sale.total);
    const qint64 orders = intOf(summary, "orders_today") + 1;
    summary.insert(QStringLiteral("sales_today"), sales);
    summary.insert(QStringLiteral("orders_today"), orders);
    summary.insert(QStringLiteral("average_order_value_today"), roundMoney(sales / orders));
    summary.insert(QStringLiteral("total_items_sold_today"),
                   intOf(summary, "total_items_sold_today") + sale.itemsSold());
    summary.insert(QStringLiteral("top_items"),
                   toArray(_mergeTopItems(summary.value(QStringLiteral("top_items")), sale)));
    summary.insert(QStringLiteral("sales_by_category"),
                   toArray(_mergeAnalyticsCategorySales(
                       summary.value(QStringLiteral("sales_by_category")), sale)));
    // The merged hourly list is kept so the peak is taken from the same rows that are stored. It
    // always holds the sale's hour, so the peak is set on this path.
    const QList<QJsonObject> hourly =
        _mergeHourlyTraffic(summary.value(QStringLiteral("hourly_traffic")), sale);
    summary.insert(QStringLiteral("hourly_traffic"), toArray(hourly));
    summary.insert(QStringLiteral("order_type_breakdown"),
                   toArray(_mergeOrderTypeBreakdown(
                       summary.value(QStringLiteral("order_type_breakdown")), sale.orderType)));
    summary.insert(QStringLiteral("waiter_performance"),
                   toArray(_mergeWaiterPerformance(
                       summary.value(QStringLiteral("waiter_performance")), sale)));
    const std::optional<QJsonObject> peak = _derivePeakHour(hourly);
    summary.insert(QStringLiteral("peak_hour"), peak ? QJsonValue(*peak) : QJsonValue());
    return summary;
}

QJsonObject OfflineSalesProjection::mergeReportSummary(const QJsonValue& cached,
                                                       const ProjectedSale& sale) {
    QJsonObject outer = cached.isObject() ? cached.toObject() : QJsonObject();
    const QJsonValue current = outer.value(QStringLiteral("current_period"));
    // When current_period is an object, the figures inside it are merged and put back, and other
    // outer keys stay as they were. Otherwise the flat object itself is merged and returned.
    const bool nested = current.isObject();
    QJsonObject figures = nested ? current.toObject() : outer;
    const double revenue = roundMoney(realOf(figures, "revenue") + sale.total);
    const qint64 count = intOf(figures, "order_count") + 1;
    figures.insert(QStringLiteral("revenue"), revenue);
    figures.insert(QStringLiteral("order_count"), count);
    // The count is at least 1, so the average is safe. For example, revenue 90 over 2 plus a sale
    // of 30 gives 120 over 3, or 40.
    figures.insert(QStringLiteral("avg_order_value"), roundMoney(revenue / count));
    figures.insert(QStringLiteral("order_type_breakdown"),
                   toArray(_mergeOrderTypeBreakdown(
                       figures.value(QStringLiteral("order_type_breakdown")), sale.orderType)));
    figures.insert(QStringLiteral("top_items"),
                   toArray(_mergeTopItems(figures.value(QStringLiteral("top_items")), sale)));
    if (!nested) {
        return figures;
    }
    outer.insert(QStringLiteral("current_period"), figures);
    return outer;
}

QList<QJsonObject>
OfflineSalesProjection::tablesWithSale(QList<QJsonObject> tables, double total,
                                       std::optional<qint64> tableId,
                                       const std::optional<QString>& tableNumber) {
    // An id of 0 or less falls back to the table number. An empty or missing number then matches
    // no row. Every matching row is updated, not just the first.
    const bool byId = tableId && *tableId >= 1;
    for (QJsonObject& row : tables) {
        const bool match =
            byId ? intOf(row, "id") == *tableId
                 : tableNumber && !tableNumber->isEmpty() &&
                       textOf(row.value(QStringLiteral("table_number"))) == *tableNumber;
        if (match) {
            row.insert(QStringLiteral("status"), QStringLiteral("Occupied"));
            row.insert(QStringLiteral("active_order_total"),
                       roundMoney(realOf(row, "active_order_total") + total));
        }
    }
    return tables;
}

QString OfflineSalesProjection::_reportRangeKey(const QString& prefix, const QDateTime& start,
                                                const QDateTime& end) {
    // Prefix, start day and end day, each in local yyyy-MM-dd, joined by underscores.
    return prefix + QLatin1Char('_') + _dateOnly(start).toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char('_') + _dateOnly(end).toString(QStringLiteral("yyyy-MM-dd"));
}

QDate OfflineSalesProjection::_dateOnly(const QDateTime& time) {
    // Local date, so a UTC timestamp late in the evening can fall on the next local day, or the
    // reverse.
    return time.toLocalTime().date();
}

bool OfflineSalesProjection::_dateRangeIncludes(const QDateTime& start, const QDateTime& end,
                                                const QDateTime& time) {
    // Time of day is ignored, so any moment on the end day counts as inside the range.
    const QDate day = _dateOnly(time);
    return day >= _dateOnly(start) && day <= _dateOnly(end);
}
