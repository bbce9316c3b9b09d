/*
 * Arranges and labels the table floor. groupTablesByPricingZone buckets tables by their trimmed
 * pricing-zone name in the order first met. It then sorts the tables within each group by number
 * and the groups by name, both with guardedStableSort. The caption, count and active-order helpers
 * each read a single table or count.
 */
#include "features/pos/controllers/table_floor.h"

#include <QHash>

#include "core/utils/money.h"

namespace {

std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    // The text is trimmed and read in base 10: " 7 " gives 7, while "5a" or "" gives none.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int compareGroupNames(const QString& a, const QString& b) {
    // The no-zone group sorts after every named group; named groups compare by lower-cased text.
    const bool aLast = a == kNoPricingZoneGroup;
    const bool bLast = b == kNoPricingZoneGroup;
    if (aLast != bLast) {
        return aLast ? 1 : -1;
    }
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
}

// A stable insertion sort whose every step is bounds-checked: it ends with a sensible order for
// any comparison, even one that contradicts itself.
template <typename T, typename Compare> void guardedStableSort(QList<T>& list, Compare compare) {
    for (qsizetype i = 1; i < list.size(); ++i) {
        qsizetype j = i;
        // An item moves left only while it is strictly less than the one before it, so equal items
        // keep their input order. Each pass stops at j = 0, so indexes stay in range and the sort
        // ends for any comparison.
        while (j > 0 && compare(list.at(j), list.at(j - 1)) < 0) {
            list.swapItemsAt(j, j - 1);
            --j;
        }
    }
}

} // namespace

std::optional<QString> pricingZoneName(const RestaurantTable& table) {
    if (!table.pricingZone || !table.pricingZone->name) {
        return std::nullopt;
    }
    const QString name = table.pricingZone->name->trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

int compareTableNumbers(const QString& a, const QString& b) {
    const std::optional<qint64> left = wholeNumber(a);
    const std::optional<qint64> right = wholeNumber(b);
    if (left && right) {
        // When both are whole numbers the order is numeric, so "9" comes before "10". Otherwise it
        // is by text, so "10" comes before "9a".
        return *left < *right ? -1 : (*left > *right ? 1 : 0);
    }
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
}

QList<TableZoneGroup> groupTablesByPricingZone(const QList<RestaurantTable>& tables) {
    QList<TableZoneGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const RestaurantTable& table : tables) {
        // A table without a zone or with a blank zone name joins the kNoPricingZoneGroup group, as
        // does a zone actually named that.
        const QString name = pricingZoneName(table).value_or(kNoPricingZoneGroup);
        auto it = indexOf.constFind(name);
        if (it == indexOf.constEnd()) {
            // indexOf maps each exact, case-sensitive name to its group's position in `groups`.
            it = indexOf.insert(name, groups.size());
            groups.append(TableZoneGroup{name, {}});
        }
        groups[*it].tables.append(table);
    }
    for (TableZoneGroup& group : groups) {
        guardedStableSort(group.tables, [](const RestaurantTable& x, const RestaurantTable& y) {
            return compareTableNumbers(x.tableNumber, y.tableNumber);
        });
    }
    guardedStableSort(groups, [](const TableZoneGroup& x, const TableZoneGroup& y) {
        return compareGroupNames(x.name, y.name);
    });
    return groups;
}

QString tableCountLabel(qsizetype count) {
    // 1 gives "1 table", and 0 or 2 give "0 tables" or "2 tables".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("table")
                                                             : QStringLiteral("tables"));
}

bool cardShowsRunningTotal(const RestaurantTable& table) {
    // A missing total or one of 0 or less shows the seats instead.
    return table.isOccupied() && table.activeOrderTotal && *table.activeOrderTotal > 0;
}

QString seatsLabel(int capacity) {
    return QStringLiteral("%1 seats").arg(capacity);
}

QString tableCardCaption(const RestaurantTable& table) {
    // The total is shown in whole rupees, with 0 decimals.
    return cardShowsRunningTotal(table) ? formatRupees(*table.activeOrderTotal, 0)
                                        : seatsLabel(table.capacity);
}

bool isActiveOrderForTable(const OrderData& order, const RestaurantTable& table) {
    const QString number = tableNumberKey(table.tableNumber);
    // Both numbers are compared by tableNumberKey; a blank key on the table never matches, even an
    // order whose key is blank too.
    if (number.isEmpty() || !order.tableNumber || tableNumberKey(*order.tableNumber) != number) {
        return false;
    }
    // The status is lower-cased, so "Served" counts as served.
    const QString status = order.status.toLower();
    return status == u"pending" || status == u"preparing" || status == u"served";
}
