/*
 * Builds the backend failure exceptions. Each subclass constructor either picks a fixed operator
 * message and status code, or reads the answer body's "message" through a helper. It then passes
 * both to ApiException, which fixes its what() text once, at construction.
 */
#include "core/network/api_exception.h"

#include <QJsonObject>

#include "core/utils/json_text.h"

// _what is declared after _message and _statusCode, so toString() already sees both here. The text
// is built once and stored because what() must return a pointer that stays valid after the call.
ApiException::ApiException(QString message, std::optional<int> statusCode)
    : _message(std::move(message)), _statusCode(statusCode), _what(toString().toStdString()) {}

QString ApiException::toString() const {
    // For example, status 403 with message "Denied" gives "ApiException(403): Denied", and a
    // NetworkException gives "ApiException(null): ...".
    const QString status = _statusCode ? QString::number(*_statusCode) : QStringLiteral("null");
    return QStringLiteral("ApiException(") + status + QStringLiteral("): ") + _message;
}

NetworkException::NetworkException()
    : NetworkException(QStringLiteral("Network error. Please check your connection.")) {}

NetworkException::NetworkException(QString message)
    : ApiException(std::move(message), std::nullopt) {}

UnauthorizedException::UnauthorizedException()
    : ApiException(QStringLiteral("Session expired. Please login again."), 401) {}

namespace {

QString forbiddenMessage(const QJsonValue& body) {
    const QJsonValue message = body.toObject().value(QStringLiteral("message"));
    // toObject() of a non-object is an empty object, so message is then undefined. An empty string
    // also falls back to the default sentence.
    if (body.isObject() && message.isString() && !message.toString().isEmpty()) {
        return message.toString();
    }
    return QStringLiteral("You do not have permission for this action.");
}

QString validationMessage(const QJsonValue& body) {
    const QJsonValue message = body.toObject().value(QStringLiteral("message"));
    // A non-object body, an absent message or a JSON null gives the default. A string is used as
    // it is.
    if (!body.isObject() || message.isUndefined() || message.isNull()) {
        return QStringLiteral("Validation error");
    }
    if (message.isString()) {
        return message.toString();
    }
    // Numbers, booleans, arrays and objects are turned into text by json_text::writeString instead
    // of being dropped.
    return json_text::writeString(message);
}

} // namespace

ForbiddenException::ForbiddenException(const QJsonValue& body)
    : ApiException(forbiddenMessage(body), 403) {}

ValidationException::ValidationException(const QJsonValue& body)
    : ApiException(validationMessage(body), 422) {}

ServerException::ServerException()
    : ApiException(QStringLiteral("Server error. Please try again later."), 500) {}
