/*
 * Builds read-only QR code, waiter call and waiter call statistics records from backend JSON
 * through the admin_fields readers, one key per field. Only the "id" of QR codes and waiter calls
 * is read with requiredInteger; every other field goes through an optional reader. Table numbers,
 * the wait time and the average response time are kept as text forms rather than numbers, so they
 * are shown as the backend sent them.
 */
#include "features/admin/models/qr_code_models.h"

#include "features/admin/models/admin_record_fields.h"

using namespace admin_fields;

QRCode QRCode::fromJson(const QJsonObject& json) {
    QRCode q;
    q.id = requiredInteger(json, "id");
    q.uuid = text(json, "uuid");
    q.tableNumber = textForm(json, "table_number");
    q.isActive = flag(json, "is_active");
    q.expiresAt = text(json, "expires_at");
    q.qrUrl = text(json, "qr_url");
    q.downloadUrl = text(json, "download_url");
    q.createdAt = text(json, "created_at");
    return q;
}

WaiterCall WaiterCall::fromJson(const QJsonObject& json) {
    WaiterCall w;
    w.id = requiredInteger(json, "id");
    w.tableNumber = textForm(json, "table_number");
    w.customerName = text(json, "customer_name");
    w.notes = text(json, "notes");
    w.status = text(json, "status");
    w.acknowledgedBy = text(json, "acknowledged_by");
    w.acknowledgedAt = text(json, "acknowledged_at");
    w.completedAt = text(json, "completed_at");
    w.waitTime = textForm(json, "wait_time");
    w.createdAt = text(json, "created_at");
    return w;
}

WaiterCallStats WaiterCallStats::fromJson(const QJsonObject& json) {
    WaiterCallStats s;
    s.totalCalls = integer(json, "total_calls");
    s.pendingCalls = integer(json, "pending_calls");
    s.acknowledgedCalls = integer(json, "acknowledged_calls");
    s.completedCalls = integer(json, "completed_calls");
    s.averageResponseTime = textForm(json, "average_response_time");
    return s;
}
