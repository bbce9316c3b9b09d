/*
 * Describes and words failed backend calls. A TransportFailure keeps the kind, the request, any
 * answer and any attached error, and fixes its what() text at construction. The failureMessageFor
 * overloads turn a kind, a failure or any caught exception into the sentence shown to the
 * operator. An ApiException's own message is preferred whenever one is found.
 */
#include "core/network/transport_failure.h"

#include "core/network/api_exception.h"
#include "core/utils/bounded_number.h"

QByteArray ApiRequestInfo::header(const QByteArray& name) const {
    // The first matching header wins, so a name sent twice yields its first value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QString transportFailureKindName(TransportFailureKind kind) {
    switch (kind) {
    case TransportFailureKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case TransportFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case TransportFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case TransportFailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case TransportFailureKind::badResponse:
        return QStringLiteral("badResponse");
    case TransportFailureKind::cancel:
        return QStringLiteral("cancel");
    case TransportFailureKind::connectionError:
        return QStringLiteral("connectionError");
    // unknown and any value outside the enum both end up as "unknown".
    case TransportFailureKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

TransportFailure::TransportFailure(TransportFailureKind kind, ApiRequestInfo request,
                                   std::optional<ApiResponse> response,
                                   std::shared_ptr<const std::exception> error)
    : _kind(kind)
    , _request(std::move(request))
    , _response(std::move(response))
    , _error(std::move(error)) {
    // For example, badResponse on a GET answered with 404 gives "TransportFailure[badResponse] GET
    // <url> -> 404". If an error is attached, ": " and its what() are added. The URL is written
    // without user info or query.
    QString text = QStringLiteral("TransportFailure[") + transportFailureKindName(_kind) +
                   QStringLiteral("] ") + QString::fromLatin1(_request.method) + QLatin1Char(' ') +
                   _request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (_response) {
        text += QStringLiteral(" -> ") + QString::number(_response->statusCode);
    }
    if (_error) {
        text += QStringLiteral(": ") + QString::fromUtf8(_error->what());
    }
    _what = text.toStdString();
}

const ApiException* TransportFailure::apiException() const {
    // The result is null both when no error is attached and when the attached error is of another
    // type.
    return dynamic_cast<const ApiException*>(_error.get());
}

bool TransportFailure::hasSocketError() const {
    return dynamic_cast<const SocketError*>(_error.get()) != nullptr;
}

QString failureMessageFor(TransportFailureKind kind) {
    switch (kind) {
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::sendTimeout:
    case TransportFailureKind::receiveTimeout:
        return QStringLiteral("Request timed out. Please try again.");
    case TransportFailureKind::connectionError:
        return QStringLiteral("No internet connection.");
    // badCertificate, badResponse, cancel and unknown all get the generic sentence.
    default:
        return QStringLiteral("Something went wrong. Please try again.");
    }
}

QString failureMessageFor(const TransportFailure& failure) {
    // An attached ApiException takes priority over the kind. For example, a typed 403 shows the
    // server's "message" instead of the generic sentence.
    if (const ApiException* api = failure.apiException()) {
        return api->message();
    }
    return failureMessageFor(failure.kind());
}

QString failureMessageFor(const std::exception_ptr& error, const QString& otherwise) {
    try {
        // A null pointer is not rethrown and falls straight through to `otherwise`.
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const TransportFailure& failure) {
        return failureMessageFor(failure);
    } catch (const ApiException& api) {
        return api.message();
    } catch (const NumberFieldError& refused) {
        return QString::fromUtf8(refused.what());
    } catch (...) {
    }
    // Any other exception, including a plain std::exception, is swallowed and reported with
    // `otherwise`.
    return otherwise;
}
