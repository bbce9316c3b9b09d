#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include "core/local_db/offline_desktop_database.h"
#include "features/orders/models/order_data.h"
#include "platform/sql/sql_executor.h"

// How an order row of "local_orders" is read, and written back without losing what could not
// be read. The payload is the truth; each of its fields is read on its own, so one unreadable
// field costs that field alone: a field the columns repeat is taken from its column, any other
// is kept in the payload as stored. A payload that is no JSON object leaves the order to its
// columns, and is never replaced.
namespace offline_local {

// A whole order row, its payload as the UTF-8 bytes stored: read so, a large payload skips two
// conversions through UTF-16.
inline const QString kWholeOrderRow = QStringLiteral(
    "id, local_uuid, table_number, status, payment_status, total_price, paid_amount, subtotal, "
    "tax_amount, discount_total, order_type, guest_name, guest_phone, created_at, is_offline, "
    "CAST(payload_json AS BLOB) AS payload_json");

// See OfflineDesktopDatabase::kLargeOrderPayload.
constexpr qsizetype kLargePayload = OfflineDesktopDatabase::kLargeOrderPayload;

// The whole row of the order `orderId` (kWholeOrderRow), or none (worker thread).
std::optional<SqlRow> readOrderRow(SqlExecutor& executor, qint64 orderId);

// Whether the row's payload is kLargePayload or more.
bool hasLargePayload(const SqlRow& row);

// An order as its row gives it, with what of the stored row a write must keep.
struct StoredOrder {
    OrderData order;
    // The payload is a JSON object; without one, writes change the columns alone.
    bool payloadIsObject = false;
    // The payload's JSON text as read (orderPayloadJson: without a byte-order mark or spaces
    // around it), while it is a JSON object (empty for an order not yet stored): a write
    // replaces the members it changes and keeps every other one byte for byte, whether it could
    // be read or not.
    QByteArray payloadText;
    // Payload members that were missing or unreadable where the columns hold the value: the
    // next write puts them back from the columns, so payload and columns agree again.
    QStringList keysFromColumns;
    // Neither the payload nor the column holds a readable creation time: the column stays.
    bool keepsCreatedAtColumn = false;
};

// The time given to an order whose creation time cannot be read: the start of the current
// local day, so that such an order lists among today's and shows the same time on every read.
QDateTime unreadableOrderTime();

// The order of a row (any thread).
StoredOrder readStoredOrder(const SqlRow& row);

// Whether a write replaces the order's lines (and bill splits) or leaves them as stored.
enum class OrderLines { kept, replaced };

// The columns and payload that store `order`, a change of `stored.order`, over the row that
// was read as `stored`. Of the payload, only the members whose value the change altered are
// written; with OrderLines::kept the lines are not even looked at. The payload is its UTF-8
// bytes, to be stored as text (CAST(? AS TEXT)): a large order's text would otherwise go through
// UTF-16 and back on its way to the file. `orderJson`, when given, receives `order.toJson()`.
// Throws std::logic_error when `stored` holds a payload text that is no JSON object, which
// readStoredOrder never gives.
QVariantMap storedOrderValues(const OrderData& order, const StoredOrder& stored, OrderLines lines,
                              QJsonObject* orderJson = nullptr);

} // namespace offline_local
