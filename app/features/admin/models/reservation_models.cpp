/*
 * Builds read-only reservation and reservation count records from backend JSON through the
 * admin_fields readers, one key per field. Only "id" is read with requiredInteger. Party size,
 * table id and every status count use the optional integer reader, and the table number keeps its
 * text form.
 */
#include "features/admin/models/reservation_models.h"

#include "features/admin/models/admin_record_fields.h"

using namespace admin_fields;

Reservation Reservation::fromJson(const QJsonObject& json) {
    Reservation r;
    r.id = requiredInteger(json, "id");
    r.customerName = text(json, "customer_name");
    r.phone = text(json, "phone");
    r.email = text(json, "email");
    r.partySize = integer(json, "party_size");
    r.date = text(json, "date");
    r.time = text(json, "time");
    r.tableId = integer(json, "table_id");
    r.tableNumber = textForm(json, "table_number");
    r.status = text(json, "status");
    r.notes = text(json, "notes");
    r.createdAt = text(json, "created_at");
    return r;
}

ReservationStats ReservationStats::fromJson(const QJsonObject& json) {
    ReservationStats s;
    s.total = integer(json, "total");
    s.pending = integer(json, "pending");
    s.confirmed = integer(json, "confirmed");
    s.seated = integer(json, "seated");
    s.completed = integer(json, "completed");
    s.cancelled = integer(json, "cancelled");
    return s;
}
