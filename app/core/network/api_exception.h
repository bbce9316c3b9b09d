#pragma once

#include <optional>
#include <string>

#include <QJsonValue>
#include <QString>

#include <exception>

// A failure of a backend call with a message meant for the operator. what() gives toString().
class ApiException : public std::exception {
public:
    ApiException(QString message, std::optional<int> statusCode);

    const QString& message() const { return _message; }
    std::optional<int> statusCode() const { return _statusCode; }
    // "ApiException(<status or null>): <message>"
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _message;
    std::optional<int> _statusCode;
    std::string _what;
};

// No answer: a time-out, a connection error or a socket error. The message says which of them
// the operator should read; without one it is "Network error. Please check your connection."
class NetworkException : public ApiException {
public:
    NetworkException();
    explicit NetworkException(QString message);
};

class UnauthorizedException : public ApiException {
public:
    UnauthorizedException();
};

// `body` is the decoded answer body; its non-empty "message" text is used when present.
class ForbiddenException : public ApiException {
public:
    explicit ForbiddenException(const QJsonValue& body = QJsonValue());
};

// `body` is the decoded answer body; a present, non-null "message" is used, written as text.
class ValidationException : public ApiException {
public:
    explicit ValidationException(const QJsonValue& body = QJsonValue());
};

// Any status of 500 or more; the status code is always 500.
class ServerException : public ApiException {
public:
    ServerException();
};
