#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// A menu category.
struct Category {
    qint64 id = 0;
    QString name;
    std::optional<QString> slug;

    // Throws JsonParseError when "name" is not text or "slug" is neither text nor null.
    static Category fromJson(const QJsonObject& json);
    bool operator==(const Category&) const = default;
};
