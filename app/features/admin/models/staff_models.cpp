/*
 * Builds read-only staff member and staff role records from backend JSON through the admin_fields
 * readers, one key per field.
 */
#include "features/admin/models/staff_models.h"

#include "core/utils/json_parse_error.h"
#include "features/admin/models/admin_record_fields.h"

using namespace admin_fields;

StaffMember StaffMember::fromJson(const QJsonObject& json) {
    StaffMember s;
    // Roles are read before "role" so that a missing role can fall back to the first of them. A
    // role object without a name adds an empty text, and an entry with no text form adds "null",
    // so the list keeps one entry per role given.
    for (const QJsonValue& entry : list(json, "roles")) {
        if (entry.isObject()) {
            s.roles << admin_fields::text(entry.toObject(), "name").value_or(QString());
        } else {
            s.roles << json_read::looseText(entry).value_or(QStringLiteral("null"));
        }
    }
    s.id = requiredInteger(json, "id");
    s.name = text(json, "name");
    s.email = text(json, "email");
    s.phone = text(json, "phone");
    s.role = text(json, "role");
    // Only a missing role falls back: no "role" with roles ["Manager", "Waiter"] gives "Manager".
    if (!s.role && !s.roles.isEmpty()) {
        s.role = s.roles.first();
    }
    s.branchId = integer(json, "branch_id");
    s.isActive = flag(json, "is_active");
    s.createdAt = text(json, "created_at");
    return s;
}

StaffRole StaffRole::fromJson(const QJsonObject& json) {
    StaffRole r;
    r.id = integer(json, "id");
    r.name = text(json, "name");
    r.permissions = texts(json, "permissions");
    return r;
}
