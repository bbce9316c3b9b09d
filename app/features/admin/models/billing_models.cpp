/*
 * Builds subscription plans and usage summaries from JSON with the admin_fields readers. Only a
 * plan's id is required; prices and counters go through the lenient readers. UsageData walks the
 * "usage" object and parses each entry as a UsageItem keyed by its name.
 */
#include "features/admin/models/billing_models.h"

#include "core/utils/json_parse_error.h"
#include "features/admin/models/admin_record_fields.h"

using namespace admin_fields;

SubscriptionPlan SubscriptionPlan::fromJson(const QJsonObject& json) {
    SubscriptionPlan p;
    // Read first, so a plan without an id throws before any other field is read.
    p.id = requiredInteger(json, "id");
    p.name = text(json, "name");
    p.description = text(json, "description");
    p.price = lenientReal(json, "price");
    p.interval = text(json, "interval");
    p.features = texts(json, "features");
    p.isCurrent = flag(json, "is_current");
    return p;
}

UsageItem UsageItem::fromJson(const QJsonObject& json) {
    UsageItem u;
    u.current = lenientInteger(json, "current");
    u.limit = lenientInteger(json, "limit");
    u.label = text(json, "label");
    return u;
}

UsageData UsageData::fromJson(const QJsonObject& json) {
    UsageData d;
    const QJsonObject usage = object(json, "usage");
    // QMap keeps names sorted whatever the JSON order, and QJsonObject keys are unique, so no
    // entry is overwritten.
    for (auto it = usage.begin(); it != usage.end(); ++it) {
        // Checked first because toObject on a non-object yields an empty object, which would
        // quietly parse as zero usage.
        if (!it.value().isObject()) {
            throw JsonParseError(QStringLiteral("Usage \"%1\" is not an object.").arg(it.key()));
        }
        d.usage.insert(it.key(), UsageItem::fromJson(it.value().toObject()));
    }
    d.planName = text(json, "plan_name");
    d.status = text(json, "status");
    d.currentPeriodEnd = text(json, "current_period_end");
    return d;
}
