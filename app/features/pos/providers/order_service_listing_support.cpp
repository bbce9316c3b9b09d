// Page keys, local order filters, merging and the stored forms of order pages.
#include <algorithm>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/storage/offline_keys.h"
#include "core/utils/app_parser.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_parse_error.h"
#include "features/pos/providers/order_service.h"

namespace {
using json_write::textOrNull;
// This must match the per_page value fetchOrders sends, or stored pages would not be found again
// under the keys it builds.
constexpr int kOrdersPerPage = 20;

// One JSON value as compact text.
QString compactJson(const QJsonValue& value) {
    // The value is wrapped in an array because QJsonDocument writes only arrays or objects, and
    // then the outer brackets are cut off. For example, the string abc becomes ["abc"] and then
    // "abc", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void sortNewestFirst(QList<OrderData>& orders) {
    std::stable_sort(orders.begin(), orders.end(), [](const OrderData& a, const OrderData& b) {
        return a.createdAt > b.createdAt;
    });
}
} // namespace

// The key is JSON-like text with a fixed key order. For example, branch 3, page 2 and no filters
// give
// {"branch_id":3,"search":null,"table_number":null,"status":null,"payment_status":null,"date_from":null,"date_to":null,"page":2,"per_page":20}.
// table_number is always null.
QString OrderService::_ordersCacheKey(std::optional<qint64> branchId, const OrderListQuery& query) {
    // Written by hand so that the keys keep this order in the text.
    const QList<std::pair<QString, QJsonValue>> entries{
        {QStringLiteral("branch_id"), branchId ? QJsonValue(*branchId) : QJsonValue()},
        {QStringLiteral("search"), textOrNull(query.search)},
        {QStringLiteral("table_number"), QJsonValue()},
        {QStringLiteral("status"), textOrNull(query.status)},
        {QStringLiteral("payment_status"), textOrNull(query.paymentStatus)},
        {QStringLiteral("date_from"), textOrNull(query.dateFrom)},
        {QStringLiteral("date_to"), textOrNull(query.dateTo)},
        {QStringLiteral("page"), query.page},
        {QStringLiteral("per_page"), kOrdersPerPage},
    };
    QStringList parts;
    for (const auto& [key, value] : entries) {
        parts.append(compactJson(key) + QLatin1Char(':') + compactJson(value));
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString OrderService::_ordersPageResourceKey(const QString& pageKey) {
    return OfflineResourceKeys::orderHistoryPage(pageKey);
}

LocalOrderFilters LocalOrderFilters::fromQuery(const OrderListQuery& query) {
    LocalOrderFilters filters;
    // Search, statuses and payment status are trimmed and lowercased, so they compare without
    // regard to case. A status of "Pending, Preparing" gives the set {pending, preparing}, and
    // empty parts are dropped.
    filters.search = query.search.value_or(QString()).trimmed().toLower();
    for (const QString& part : query.status.value_or(QString()).split(QLatin1Char(','))) {
        const QString status = part.trimmed().toLower();
        if (!status.isEmpty()) {
            filters.statuses.insert(status);
        }
    }
    filters.paymentStatus = query.paymentStatus.value_or(QString()).trimmed().toLower();
    if (query.dateFrom) {
        filters.from = parseIsoDateTime(*query.dateFrom);
    }
    if (query.dateTo) {
        if (const auto end = parseIsoDateTime(*query.dateTo)) {
            // The end bound moves forward 86400 seconds and is exclusive. So a dateTo at midnight
            // admits that whole day. A date that cannot be parsed leaves that bound unset.
            filters.endBefore = end->addSecs(86400);
        }
    }
    return filters;
}

bool LocalOrderFilters::matches(const OrderData& order) const {
    // Order statuses are lowercased here but not trimmed.
    if (!statuses.isEmpty() && !statuses.contains(order.status.toLower())) {
        return false;
    }
    const QString payment = order.paymentStatus.value_or(QString()).trimmed().toLower();
    // "unpaid" is a special case. It rejects cancelled orders and paid ones, and keeps any other
    // payment status or none. Any other non-empty filter needs an exact match.
    if (paymentStatus == QStringLiteral("unpaid")) {
        if (order.status.trimmed().toLower() == QStringLiteral("cancelled") ||
            payment == QStringLiteral("paid")) {
            return false;
        }
    } else if (!paymentStatus.isEmpty() && payment != paymentStatus) {
        return false;
    }
    if (!search.isEmpty()) {
        // The search is a substring match over the display id and the optional table, guest name,
        // guest phone and order type, joined with spaces. So it can match across the border
        // between two fields.
        QStringList haystack{order.displayId()};
        for (const auto& field :
             {order.tableNumber, order.guestName, order.guestPhone, order.orderType}) {
            if (field) {
                haystack.append(*field);
            }
        }
        if (!haystack.join(QLatin1Char(' ')).toLower().contains(search)) {
            return false;
        }
    }
    // The start bound is inclusive and the end bound is exclusive.
    if (from && order.createdAt < *from) {
        return false;
    }
    if (endBefore && !(order.createdAt < *endBefore)) {
        return false;
    }
    return true;
}

QList<OrderData> OrderService::_mergeOrderLists(const QList<OrderData>& first,
                                                const QList<OrderData>& second) {
    QHash<QString, qsizetype> positions;
    QList<OrderData> merged;
    auto add = [&](const OrderData& order) {
        // Orders with a backend id, or without a local uuid, are matched by id. The rest are
        // matched by local uuid. When two match, the one with the later createdAt takes the slot.
        // On a tie, the first list's copy stays, which is the local list in both callers.
        const bool byId =
            _isBackendOrderId(order.id) || !order.localUuid || order.localUuid->isEmpty();
        const QString key = byId ? QStringLiteral("id:") + QString::number(order.id)
                                 : QStringLiteral("local:") + *order.localUuid;
        const auto slot = positions.constFind(key);
        if (slot == positions.cend()) {
            positions.insert(key, merged.size());
            merged.append(order);
        } else if (merged.at(*slot).createdAt < order.createdAt) {
            merged[*slot] = order;
        }
    };
    for (const OrderData& order : first) {
        add(order);
    }
    for (const OrderData& order : second) {
        add(order);
    }
    sortNewestFirst(merged);
    return merged;
}

OrderData OrderService::_decodeLocalOrder(const QString& orderJson) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(orderJson.toUtf8(), &error);
    // A parse error or a top-level value that is not an object throws. _loadLocalOrders then skips
    // that record.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw JsonParseError(QStringLiteral("A local order is not a JSON object"));
    }
    return OrderData::fromJson(document.object());
}

OrderListing OrderService::_decodePersistedOrderPage(const QJsonValue& stored) {
    if (!stored.isObject()) {
        throw JsonParseError(QStringLiteral("A stored order page is not an object"));
    }
    const QJsonObject page = stored.toObject();
    OrderListing listing;
    // Entries that are not objects are dropped without failing the page.
    for (const QJsonValue& entry : page.value(QStringLiteral("orders")).toArray()) {
        if (entry.isObject()) {
            listing.orders.append(OrderData::fromJson(entry.toObject()));
        }
    }
    const int lastPage = json_read::lenientInt(page.value(QStringLiteral("last_page")));
    // A last_page read as 0 becomes 1, so a listing always has at least one page.
    listing.lastPage = lastPage == 0 ? 1 : lastPage;
    listing.total = json_read::lenientInt(page.value(QStringLiteral("total")));
    return listing;
}

QJsonObject OrderService::_encodeOrderPage(const OrderListing& page) {
    QJsonArray orders;
    for (const OrderData& order : page.orders) {
        orders.append(order.toJson());
    }
    // These keys are the ones _decodePersistedOrderPage reads back.
    return QJsonObject{{QStringLiteral("orders"), orders},
                       {QStringLiteral("last_page"), page.lastPage},
                       {QStringLiteral("total"), page.total}};
}

QList<QJsonObject> OrderService::_kdsActiveOrdersAfterStatus(QList<QJsonObject> orders,
                                                             qint64 orderId,
                                                             const QString& status) {
    // Only "Pending" and "Preparing" keep an order on the active list. The match is exact and
    // case-sensitive.
    const bool stillActive =
        status == QStringLiteral("Pending") || status == QStringLiteral("Preparing");
    QList<QJsonObject> result;
    for (QJsonObject& entry : orders) {
        const QJsonValue id = entry.value(QStringLiteral("id"));
        qint64 entryId = 0;
        // Ids may be numbers or numeric strings. Anything else counts as 0.
        if (id.isDouble()) {
            entryId = static_cast<qint64>(id.toDouble()); // truncates a real
        } else if (id.isString()) {
            bool ok = false;
            entryId = id.toString().toLongLong(&ok);
            entryId = ok ? entryId : 0;
        }
        // Other orders pass through unchanged. The matching order is kept with its new status, or
        // dropped. For example, setting order 7 to Ready removes entry 7.
        if (entryId != orderId) {
            result.append(entry);
        } else if (stillActive) {
            entry.insert(QStringLiteral("status"), status);
            result.append(entry);
        }
    }
    return result;
}
