#include "core/utils/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace json_text {

std::optional<QJsonValue> parse(const QByteArray& text) {
    // Wrapping in an array lets the document parser read scalars too; anything but one value
    // leaves an array of another size (or a parse error).
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().first();
}

std::optional<QJsonValue> parse(const QString& text) {
    return parse(text.toUtf8());
}

QByteArray write(const QJsonValue& value) {
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    const QJsonValue scalar = value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    const QByteArray wrapped = QJsonDocument(QJsonArray{scalar}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString writeString(const QJsonValue& value) {
    return QString::fromUtf8(write(value));
}

} // namespace json_text
