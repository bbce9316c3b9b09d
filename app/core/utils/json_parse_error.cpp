#include "core/utils/json_parse_error.h"

#include <cmath>
#include <limits>

namespace {
[[noreturn]] void fail(const QString& key, const char* expected) {
    throw JsonParseError(
        QStringLiteral("Field \"%1\" is not %2.").arg(key, QLatin1String(expected)));
}
} // namespace

namespace json_read {

int requireInt(const QJsonValue& value, const QString& key) {
    if (!value.isDouble()) {
        fail(key, "an integer");
    }
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max()) {
        fail(key, "an integer");
    }
    return static_cast<int>(d);
}

QString textOrEmpty(const QJsonValue& value, const QString& key) {
    return optionalText(value, key).value_or(QString());
}

std::optional<QString> optionalText(const QJsonValue& value, const QString& key) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        fail(key, "text");
    }
    return value.toString();
}

bool flagOr(const QJsonValue& value, const QString& key, bool nullValue) {
    if (value.isNull() || value.isUndefined()) {
        return nullValue;
    }
    if (!value.isBool()) {
        fail(key, "a flag");
    }
    return value.toBool();
}

} // namespace json_read
