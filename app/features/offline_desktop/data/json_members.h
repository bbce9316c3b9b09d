#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The members of a JSON object's text, found without parsing their values, so that a write can
// replace some members and keep every other one byte for byte as it was stored.
namespace offline_local {

// Where one member of an object's text stands: [start, end) spans `"key": value`.
struct JsonMemberSpan {
    QString key;
    qsizetype start = 0;
    qsizetype end = 0;
};

// Calls `visit` for each member of `text`, a JSON object, in order, until it answers false.
// False when `text` is not a JSON object; for text that QJsonDocument reads as one it is true.
bool forEachJsonMember(const QByteArray& text,
                       const std::function<bool(const JsonMemberSpan&)>& visit);

// `text`, a JSON object, with each member of `set` written in place of the members of its key
// (or after the others when it has none) and the members of `remove` left out; every other
// member is kept as it stands. None when `text` is not a JSON object.
std::optional<QByteArray> withJsonMembers(const QByteArray& text, const QJsonObject& set,
                                          const QStringList& remove = {});

// Writes `value` in place of the first member of `key` in `text`, a JSON object, reading no
// further than that member. False (`text` unchanged) when no member has the key.
bool replaceJsonMember(QByteArray& text, const QString& key, const QJsonValue& value);

} // namespace offline_local
