#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

// The plan carried inside a user; nothing consults it, it is only written with the user.
struct PlanAccess {
    QString code;
    QStringList modules;
    QVariantMap limits;

    QJsonObject toJson() const;
};

// The signed-in user. Built only by the session seed; no reader from JSON exists.
struct User {
    int id = 0;
    QString name;
    QString email;
    int branchId = 0;
    int tenantId = 0;
    QStringList roles;
    QStringList permissions;
    bool isSubscribed = false;
    PlanAccess plan;

    QJsonObject toJson() const;
};
