/*
 * Writes the signed-in user and its plan as JSON objects with snake_case keys, nesting the plan
 * under "plan" through its own toJson.
 */
#include "features/auth/models/user.h"

#include <QJsonArray>

QJsonObject PlanAccess::toJson() const {
    // The modules become a string array and the limits a nested object keyed as in the map.
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("modules"), QJsonArray::fromStringList(modules)},
                       {QStringLiteral("limits"), QJsonObject::fromVariantMap(limits)}};
}

QJsonObject User::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("branch_id"), branchId},
                       {QStringLiteral("tenant_id"), tenantId},
                       {QStringLiteral("roles"), QJsonArray::fromStringList(roles)},
                       {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)},
                       {QStringLiteral("is_subscribed"), isSubscribed},
                       {QStringLiteral("plan"), plan.toJson()}};
}
