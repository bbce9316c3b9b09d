#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

class ApiException;

using ApiHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The request as the backend client sent it (after the request interceptor).
struct ApiRequestInfo {
    QByteArray method;
    QUrl url;
    ApiHeaders headers;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

// An answer of the backend: its status and its body decoded from JSON (text that is not JSON
// stays a JSON string; an empty body is null).
struct ApiResponse {
    int statusCode = 0;
    QJsonValue data;
    QByteArray rawBody;
    ApiHeaders headers;
};

enum class TransportFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // an answer whose status is not a success
    cancel,
    connectionError,
    unknown,
};

QString transportFailureKindName(TransportFailureKind kind);

// A failure of the platform's socket layer (a connection closed or reset mid-exchange and the
// like), attached to a transport failure.
class SocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a backend call failed: the kind, the request, the answer when there was one and an
// attached error (an ApiException once the error interceptor has typed it).
class TransportFailure : public std::exception {
public:
    TransportFailure(TransportFailureKind kind, ApiRequestInfo request,
                     std::optional<ApiResponse> response = std::nullopt,
                     std::shared_ptr<const std::exception> error = nullptr);

    TransportFailureKind kind() const { return _kind; }
    const ApiRequestInfo& request() const { return _request; }
    const std::optional<ApiResponse>& response() const { return _response; }
    const std::shared_ptr<const std::exception>& error() const { return _error; }
    // The attached error when it is an ApiException, else null.
    const ApiException* apiException() const;
    bool hasSocketError() const;

    const char* what() const noexcept override { return _what.c_str(); }

private:
    TransportFailureKind _kind;
    ApiRequestInfo _request;
    std::optional<ApiResponse> _response;
    std::shared_ptr<const std::exception> _error;
    std::string _what;
};

// The operator's message for a failure of this kind: "Request timed out. Please try again." for
// the time-outs, "No internet connection." for a connection error, else "Something went wrong.
// Please try again.".
QString failureMessageFor(TransportFailureKind kind);
// The operator's message for a failed backend call: an attached ApiException's message, else by
// kind as above.
QString failureMessageFor(const TransportFailure& failure);
// The same for any error: a transport failure as above, an ApiException's message, the
// sentence of a number a store refused (NumberFieldError), else `otherwise` ("An unexpected
// error occurred." unless the caller has its own text).
QString
failureMessageFor(const std::exception_ptr& error,
                  const QString& otherwise = QStringLiteral("An unexpected error occurred."));
