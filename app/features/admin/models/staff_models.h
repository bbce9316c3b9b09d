#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A staff member of the restaurant. Read only.
struct StaffMember {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    // The "role" given, else the first of `roles`.
    std::optional<QString> role;
    // Role names: a role object gives its "name", any other entry its text form.
    QStringList roles;
    std::optional<qint64> branchId;
    std::optional<bool> isActive;
    std::optional<QString> createdAt;

    // Throws JsonParseError for a missing "id" or a field of the wrong kind.
    static StaffMember fromJson(const QJsonObject& json);
};

// A role and the permissions it grants. Read only.
struct StaffRole {
    std::optional<qint64> id;
    std::optional<QString> name;
    QStringList permissions;

    // Throws JsonParseError for a field of the wrong kind.
    static StaffRole fromJson(const QJsonObject& json);
};
