#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QStringList>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"

// Reads the fields of a record's JSON. Without a list of unreadable fields the first field that
// cannot be read throws; with one, each such field is named there and keeps its default.
class JsonFieldReader {
public:
    JsonFieldReader(const QJsonObject& json, QStringList* unreadable)
        : _json(json), _unreadable(unreadable) {}

    QJsonValue value(const char* key) const { return _json.value(QLatin1String(key)); }
    // Whether unreadable fields are named rather than thrown.
    bool inPart() const { return _unreadable != nullptr; }
    void markUnreadable(const char* key) const { *_unreadable << QLatin1String(key); }

    template <typename T, typename Read> void read(T& target, const char* key, Read read) const {
        try {
            target = read(value(key), QLatin1String(key));
        } catch (const JsonParseError&) {
            if (!_unreadable) {
                throw;
            }
            markUnreadable(key);
        }
    }

    // A figure, read leniently (AppParser::toDouble). In part, one given that holds no number is
    // named: a reader must not take it for 0.
    void readFigure(double& target, const char* key) const {
        const QJsonValue given = value(key);
        target = AppParser::toDouble(given);
        if (_unreadable && !given.isUndefined() && !AppParser::readDouble(given)) {
            markUnreadable(key);
        }
    }

    // A list of records, each read with T::fromJson. In part, a list keeps the elements that
    // read and is named when one does not.
    template <typename T> void readList(QList<T>& target, const char* key) const {
        const QJsonValue list = value(key);
        if (!_unreadable) {
            for (const QJsonObject& element : json_read::objectList(list, QLatin1String(key))) {
                target.append(T::fromJson(element));
            }
            return;
        }
        if (json_values::isAbsent(list)) {
            return;
        }
        bool whole = list.isArray();
        const QJsonArray elements = list.toArray();
        for (const QJsonValue& element : elements) {
            try {
                if (!element.isObject()) {
                    throw JsonParseError(QString());
                }
                target.append(T::fromJson(element.toObject()));
            } catch (const JsonParseError&) {
                whole = false;
            }
        }
        if (!whole) {
            markUnreadable(key);
        }
    }

private:
    const QJsonObject& _json;
    QStringList* _unreadable;
};
