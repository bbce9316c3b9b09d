#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "core/config/env_config.h"
#include "core/network/transport_failure.h"
#include "platform/providers/provider_container.h"

class QNetworkAccessManager;
class Preferences;

// A multipart form body. Each field is sent as its text; each file as a file part.
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString fieldName;
        QString fileName;
        QByteArray content;
        QByteArray contentType = "application/octet-stream";
    };
    QList<Field> fields;
    QList<File> files;
};

// One request with its own options, for callers that need per-request headers or a
// multipart body. The interceptors apply as for every request.
struct ApiRequestOptions {
    QByteArray method = "GET";
    // A path under the base ("/orders"), or an absolute http(s) address.
    QString path;
    QVariantMap queryParameters; // a list value repeats its key
    ApiHeaders headers;          // set over the default headers
    // No body, a JSON body, or a multipart form.
    std::variant<std::monostate, QJsonValue, MultipartForm> body;
};

struct ApiClientOptions {
    QString endpoint = EnvConfig::backendEndpoint(); // the base address is this + "/api"
    QString frontendOrigin = EnvConfig::frontendOrigin();
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds sendTimeout{15000};
    std::chrono::milliseconds receiveTimeout{15000};
    // After an unauthorised answer the session keys are not cleared again for this long.
    std::chrono::milliseconds unauthorizedGuard{2000};
    std::optional<QNetworkProxy> proxy; // none: the application's proxy settings
    Preferences* preferences = nullptr; // none: Preferences::instance()
};

// The HTTP client of the backend's REST API. Every call returns the answer when its status is
// a success and otherwise throws TransportFailure, typed by the error interceptor (an attached
// ApiException for 401, 403, 422, 5xx and for failures without an answer, whose message tells a
// time-out from a connection that cannot be made). Nothing is caught, retried or logged here. TLS
// errors are never ignored.
//
// Time-outs: connecting (TLS handshake included), sending the body, and each wait for the answer's
// next bytes. Over plain HTTP a request without a body gives no sign that its connection stands,
// so silence before the answer counts as a connection time-out there.
//
// Use from the UI thread. The client must outlive the calls it is awaiting: callers keep the
// shared pointer they read from the provider while they wait.
class ApiClient final {
public:
    static const ServiceProvider<ApiClient> provider;

    explicit ApiClient(ApiClientOptions options = {});
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    QUrl baseUrl() const { return _baseUrl; }
    const ApiClientOptions& options() const { return _options; }

    QCoro::Task<ApiResponse> get(QString path, QVariantMap queryParameters = {});
    // The body is sent as JSON; an undefined value sends no body.
    QCoro::Task<ApiResponse> post(QString path, QJsonValue body = QJsonValue::Undefined);
    QCoro::Task<ApiResponse> put(QString path, QJsonValue body = QJsonValue::Undefined);
    QCoro::Task<ApiResponse> patch(QString path, QJsonValue body = QJsonValue::Undefined);
    // DELETE without a body; named remove because delete is a keyword.
    QCoro::Task<ApiResponse> remove(QString path);

    QCoro::Task<ApiResponse> send(ApiRequestOptions request);

    // True when `url` has the origin (scheme, host, port with defaults filled in) of the base.
    bool isBackendRequest(const QUrl& url) const;
    static bool sameOrigin(const QUrl& a, const QUrl& b);

    // The process-wide flag that keeps a burst of unauthorised answers from clearing the
    // session keys more than once.
    static bool isUnauthorizedGuardOn();

    // Preference keys of the connected-mode session, read by the request interceptor.
    static const QString authTokenKey;  // "auth_token"
    static const QString branchIdKey;   // "branch_id"
    static const QString cachedUserKey; // "cached_user"

private:
    QUrl _resolve(const ApiRequestOptions& request) const;
    ApiHeaders _interceptRequest(const QUrl& url, ApiHeaders headers) const;
    [[noreturn]] void _interceptError(const TransportFailure& failure) const;
    Preferences& _preferences() const;

    ApiClientOptions _options;
    QUrl _baseUrl;
    std::unique_ptr<QNetworkAccessManager> _network;
};
