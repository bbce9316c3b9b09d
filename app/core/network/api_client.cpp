/*
 * Implements the backend REST client. Each verb method builds an ApiRequestOptions and hands it to
 * send. send resolves the address against the base, merges the default, caller and session
 * headers, and encodes a JSON or multipart body. It then sends the request through the
 * QNetworkAccessManager while a Watchdog times each phase. Every time-out, transport error or
 * non-2xx status goes through _interceptError, which always throws a typed TransportFailure. The
 * one piece of state shared across all clients is the process-wide unauthorizedGuard flag.
 */
#include "core/network/api_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/network/api_exception.h"
#include "core/utils/json_text.h"
#include "platform/preferences/preferences.h"

const QString ApiClient::authTokenKey = QStringLiteral("auth_token");
const QString ApiClient::branchIdKey = QStringLiteral("branch_id");
const QString ApiClient::cachedUserKey = QStringLiteral("cached_user");

namespace {

// Set by the first 401 any client receives and cleared by a single-shot timer after
// options.unauthorizedGuard, so a burst of 401s clears the session keys once.
bool unauthorizedGuard = false;

// Replaces the first header whose name matches case-insensitively, also rewriting its key to
// `name`'s spelling: "content-type" becomes "Content-Type". With no match the header is appended.
void setHeader(ApiHeaders& headers, const QByteArray& name, const QByteArray& value) {
    for (auto& [key, current] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            key = name;
            current = value;
            return;
        }
    }
    headers.append({name, value});
}

int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https")  ? 443
                    : scheme == QLatin1String("http") ? 80
                                                      : -1);
}

// An empty body becomes JSON null and unparsable text becomes a JSON string, so data always holds
// something even for a non-JSON answer.
QJsonValue decodeBody(const QByteArray& raw) {
    if (raw.isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    if (auto value = json_text::parse(raw)) {
        return *value;
    }
    return QJsonValue(QString::fromUtf8(raw));
}

// Keys and values are percent-encoded and a list repeats its key, so {"id": [1, 2]} gives
// "id=1&id=2". An empty list adds nothing. Pairs follow QVariantMap's key order.
QByteArray encodeQuery(const QVariantMap& parameters) {
    QByteArrayList items;
    auto add = [&items](const QString& key, const QVariant& value) {
        const QString text =
            value.typeId() == QMetaType::Bool
                ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                : value.toString();
        items << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(text);
    };
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantList ||
            it.value().typeId() == QMetaType::QStringList) {
            const QVariantList list = it.value().toList();
            for (const QVariant& element : list) {
                add(it.key(), element);
            }
        } else {
            add(it.key(), it.value());
        }
    }
    return items.join('&');
}

// Fields come before files. The caller owns the returned object; send parents it to the reply.
QHttpMultiPart* buildMultipart(const MultipartForm& form) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Percent-escapes quotes, CR and LF, so a name cannot end the quoted value or split the
    // Content-Disposition header.
    auto quoted = [](const QString& text) {
        QString escaped = text;
        escaped.replace(QLatin1Char('"'), QStringLiteral("%22"));
        escaped.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
        escaped.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
        return '"' + escaped.toUtf8() + '"';
    };
    for (const auto& field : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(field.name));
        part.setBody(field.value.toUtf8());
        multipart->append(part);
    }
    for (const auto& file : form.files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(file.fieldName) +
                                                     "; filename=" + quoted(file.fileName));
        part.setRawHeader("Content-Type", file.contentType);
        part.setBody(file.content);
        multipart->append(part);
    }
    return multipart;
}

// Follows a reply through its phases (connecting, sending the body, waiting for and reading
// the answer) and aborts it when a phase outlasts its time-out, remembering which one.
class Watchdog final {
public:
    // Starts in the connection phase. Later signals move it to the send or receive phase, and each
    // move restarts the single-shot timer with that phase's time-out. A time-out therefore
    // measures silence within the current phase, not the whole request.
    Watchdog(QNetworkReply* reply, const ApiClientOptions& options)
        : _reply(reply), _options(options) {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        // The phase is recorded before abort, since abort finishes the reply with
        // OperationCanceledError and send must tell that apart from a real cancel. The connections
        // use _timer as context, so they die with the watchdog.
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            _fired = _phase;
            _reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, &_timer,
                         [this](qint64 sent, qint64) {
                             // Once the answer has started, late upload reports cannot pull the
                             // phase back to sending. A report of zero bytes leaves the connection
                             // phase running.
                             if (sent > 0 && _phase != TransportFailureKind::receiveTimeout) {
                                 enter(TransportFailureKind::sendTimeout, _options.sendTimeout);
                             }
                         });
        auto receiving = [this] {
            enter(TransportFailureKind::receiveTimeout, _options.receiveTimeout);
        };
        // Qt 6.4 reports requestSent only for requests with a body; a finished TLS handshake
        // also shows that the connection stands.
        QObject::connect(reply, &QNetworkReply::requestSent, &_timer, receiving);
        QObject::connect(reply, &QNetworkReply::encrypted, &_timer, receiving);
        // Each header change or chunk restarts the receive timer, so receiveTimeout bounds the gap
        // between bytes rather than the whole download.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &_timer, receiving);
        QObject::connect(reply, &QNetworkReply::readyRead, &_timer, receiving);
        enter(TransportFailureKind::connectionTimeout, _options.connectTimeout);
    }
    ~Watchdog() { _timer.stop(); }

    std::optional<TransportFailureKind> fired() const { return _fired; }

private:
    void enter(TransportFailureKind phase, std::chrono::milliseconds timeout) {
        _phase = phase;
        _timer.start(timeout);
    }

    QNetworkReply* _reply;
    // Held by reference, so the watchdog must not outlive the client; send keeps it inside one
    // block scope.
    const ApiClientOptions& _options;
    QTimer _timer;
    TransportFailureKind _phase = TransportFailureKind::connectionTimeout;
    std::optional<TransportFailureKind> _fired;
};

// The transport failure for a reply that ended without a usable answer.
TransportFailure failureOf(QNetworkReply::NetworkError error, const QString& errorText,
                           const ApiRequestInfo& request) {
    auto socketError = [&errorText] {
        return std::make_shared<SocketError>(errorText.toStdString());
    };
    // Unreachable hosts map to connectionError with a SocketError, which the interceptor turns
    // into a NetworkException carrying the connection message.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportFailure(TransportFailureKind::connectionError, request, std::nullopt,
                                socketError());
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        // Qt's own time-outs (a socket's connect timer, a silent proxy): time-outs, not lost
        // connections.
        return TransportFailure(TransportFailureKind::connectionTimeout, request, std::nullopt,
                                socketError());
    // Dropped connections get kind unknown with a socket error, so the interceptor attaches a
    // NetworkException without a specific message.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::UnknownProxyError:
        return TransportFailure(TransportFailureKind::unknown, request, std::nullopt,
                                socketError());
    // Reaches here only for a cancel not caused by the watchdog, since send checks the watchdog's
    // time-out first.
    case QNetworkReply::OperationCanceledError:
        return TransportFailure(TransportFailureKind::cancel, request);
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailure(TransportFailureKind::badCertificate, request, std::nullopt,
                                std::make_shared<std::runtime_error>(errorText.toStdString()));
    default:
        return TransportFailure(TransportFailureKind::unknown, request, std::nullopt,
                                std::make_shared<std::runtime_error>(errorText.toStdString()));
    }
}

} // namespace

ApiClient::ApiClient(ApiClientOptions options)
    : _options(std::move(options)), _network(std::make_unique<QNetworkAccessManager>()) {
    QString base = _options.endpoint;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    _baseUrl = QUrl(base + QStringLiteral("/api"));
    if (_options.proxy) {
        _network->setProxy(*_options.proxy);
    }
}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::get(QString path, QVariantMap queryParameters) {
    ApiRequestOptions request;
    request.method = "GET";
    request.path = std::move(path);
    request.queryParameters = std::move(queryParameters);
    return send(std::move(request));
}

namespace {
// An undefined body leaves the variant empty, so send transmits no data; any defined value, null
// included, becomes the JSON body.
ApiRequestOptions withJson(QByteArray method, QString path, QJsonValue body) {
    ApiRequestOptions request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (!body.isUndefined()) {
        request.body = std::move(body);
    }
    return request;
}
} // namespace

QCoro::Task<ApiResponse> ApiClient::post(QString path, QJsonValue body) {
    return send(withJson("POST", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QJsonValue body) {
    return send(withJson("PUT", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, QJsonValue body) {
    return send(withJson("PATCH", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::remove(QString path) {
    return send(withJson("DELETE", std::move(path), QJsonValue::Undefined));
}

QUrl ApiClient::_resolve(const ApiRequestOptions& request) const {
    const QUrl absolute(request.path);
    const QString scheme = absolute.scheme().toLower();
    QUrl url = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                   ? absolute
                   : QUrl(_baseUrl.toString() + request.path);
    if (!request.queryParameters.isEmpty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        if (!query.isEmpty()) {
            query += '&';
        }
        query += encodeQuery(request.queryParameters);
        url.setQuery(QString::fromUtf8(query), QUrl::StrictMode);
    }
    return url;
}

bool ApiClient::sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

bool ApiClient::isBackendRequest(const QUrl& url) const {
    return sameOrigin(url, _baseUrl);
}

bool ApiClient::isUnauthorizedGuardOn() {
    return unauthorizedGuard;
}

Preferences& ApiClient::_preferences() const {
    return _options.preferences ? *_options.preferences : Preferences::instance();
}

// Only requests to the backend's origin get the token, branch, Origin and Referer, so an absolute
// address on another host never carries the bearer token. These headers override ones the caller
// set. Token and branch are added only when stored.
ApiHeaders ApiClient::_interceptRequest(const QUrl& url, ApiHeaders headers) const {
    if (!isBackendRequest(url)) {
        return headers;
    }
    Preferences& preferences = _preferences();
    if (auto token = preferences.getString(authTokenKey)) {
        setHeader(headers, "Authorization", "Bearer " + token->toUtf8());
    }
    if (auto branchId = preferences.getInt(branchIdKey)) {
        setHeader(headers, "X-Branch-ID", QByteArray::number(*branchId));
    }
    const QByteArray origin = _options.frontendOrigin.toUtf8();
    setHeader(headers, "Origin", origin);
    setHeader(headers, "Referer", origin + '/');
    return headers;
}

// Always throws. Status checks run only when an answer exists. A 404, for example, matches none of
// them, reaches the default case and is rethrown unchanged.
void ApiClient::_interceptError(const TransportFailure& failure) const {
    const ApiRequestInfo& request = failure.request();
    if (const auto& response = failure.response()) {
        const int status = response->statusCode;
        if (status == 401) {
            // Within the guard window further 401s skip the clearing but still throw
            // UnauthorizedException.
            if (!unauthorizedGuard) {
                unauthorizedGuard = true;
                Preferences& preferences = _preferences();
                (void)preferences.remove(authTokenKey);
                (void)preferences.remove(branchIdKey);
                (void)preferences.remove(cachedUserKey);
                QTimer::singleShot(_options.unauthorizedGuard, Qt::PreciseTimer,
                                   QCoreApplication::instance(), [] { unauthorizedGuard = false; });
            }
            throw TransportFailure(TransportFailureKind::badResponse, request, response,
                                   std::make_shared<UnauthorizedException>());
        }
        if (status == 403) {
            throw TransportFailure(TransportFailureKind::badResponse, request, response,
                                   std::make_shared<ForbiddenException>(response->data));
        }
        if (status == 422) {
            throw TransportFailure(TransportFailureKind::badResponse, request, response,
                                   std::make_shared<ValidationException>(response->data));
        }
        if (status >= 500) {
            throw TransportFailure(TransportFailureKind::badResponse, request, response,
                                   std::make_shared<ServerException>());
        }
    }
    switch (failure.kind()) {
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::sendTimeout:
    case TransportFailureKind::receiveTimeout:
    case TransportFailureKind::connectionError:
        // The attached message is what the operator reads: a slow backend is a time-out, not a
        // lost connection.
        throw TransportFailure(
            failure.kind(), request, std::nullopt,
            std::make_shared<NetworkException>(failureMessageFor(failure.kind())));
    default:
        break;
    }
    // Reached for failures of kind unknown built from a socket error.
    if (failure.hasSocketError()) {
        throw TransportFailure(failure.kind(), request, std::nullopt,
                               std::make_shared<NetworkException>());
    }
    throw failure;
}

// Turns each request into an ApiResponse for a 2xx answer. Every other outcome ends in a throw
// from _interceptError.
QCoro::Task<ApiResponse> ApiClient::send(ApiRequestOptions request) {
    const QUrl url = _resolve(request);
    // Caller headers are set over these defaults. A request with no body still declares JSON
    // content.
    ApiHeaders headers{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    for (const auto& [name, value] : request.headers) {
        setHeader(headers, name, value);
    }

    QHttpMultiPart* multipart = nullptr;
    QByteArray data;
    if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
        multipart = buildMultipart(*form);
        setHeader(headers, "Content-Type",
                  "multipart/form-data; boundary=" + multipart->boundary());
    } else if (const auto* json = std::get_if<QJsonValue>(&request.body)) {
        data = json_text::write(*json);
    }
    // Runs after the caller's headers, so session headers win. info records the final set.
    headers = _interceptRequest(url, std::move(headers));

    ApiRequestInfo info{request.method, url, headers};
    QNetworkRequest networkRequest(url);
    for (const auto& [name, value] : headers) {
        networkRequest.setRawHeader(name, value);
    }
    QNetworkReply* raw =
        multipart ? _network->sendCustomRequest(networkRequest, request.method, multipart)
                  : _network->sendCustomRequest(networkRequest, request.method, data);
    if (multipart) {
        // Parented to the reply, so the form is freed with it.
        multipart->setParent(raw);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });
    std::optional<TransportFailureKind> timedOut;
    {
        Watchdog watchdog(reply.get(), _options);
        co_await reply.get();
        timedOut = watchdog.fired();
    }

    // Checked before reply->error(), which reads OperationCanceledError after the watchdog's abort
    // and would otherwise be reported as a cancel.
    if (timedOut) {
        _interceptError(TransportFailure(*timedOut, info));
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 200 are transport errors; the ones above stand for an HTTP status.
    const bool transportError = error != QNetworkReply::NoError && error < 200;
    // A missing status attribute means no HTTP answer arrived at all.
    if (!statusAttribute.isValid() || transportError) {
        _interceptError(failureOf(error, reply->errorString(), info));
    }
    ApiResponse response;
    response.statusCode = statusAttribute.toInt();
    response.rawBody = reply->readAll();
    response.data = decodeBody(response.rawBody);
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    // For example a 404 builds a badResponse failure that carries the decoded response into the
    // interceptor.
    if (response.statusCode < 200 || response.statusCode > 299) {
        _interceptError(TransportFailure(TransportFailureKind::badResponse, info, response));
    }
    co_return response;
}

// Each client built by the provider takes its default options from EnvConfig.
const ServiceProvider<ApiClient> ApiClient::provider{
    "ApiClient.provider", [](Ref) { return std::make_shared<ApiClient>(); }};
