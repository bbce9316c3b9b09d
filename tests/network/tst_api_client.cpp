/*
 * Tests ApiClient against servers on the loopback interface: which headers it adds, how it
 * compares origins, how HTTP statuses and transport errors become typed failures and user-facing
 * messages, how the unauthorised guard clears the stored session, and how bodies, queries and
 * multipart forms are encoded. Each test points ApiClientOptions at a LoopbackHttpServer, or at a
 * raw QTcpServer or QSslServer. It runs one coroutine call to completion with runTask, then
 * inspects the recorded request or the TransportFailure. Two pieces of state outlive a test: the
 * Preferences singleton and the process-wide unauthorised guard. init resets both before every
 * test, so the tests rely on that ordering.
 */
#include "core/config/env_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/api_paths.h"
#include "platform/preferences/preferences.h"
#include "support/closed_port.h"
#include "support/loopback_http_server.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The time-outs of the tests that wait for one.
constexpr std::chrono::milliseconds kLimit = 250ms * kBuildSlowdown;

// Builds options aimed at the server's base URL with a fixed frontend origin; the header tests
// compare the Origin and Referer they see against that origin. NoProxy sends loopback traffic
// straight to the server.
ApiClientOptions optionsFor(const LoopbackHttpServer& server) {
    ApiClientOptions options;
    options.endpoint = server.baseUrl().toString();
    options.frontendOrigin = QStringLiteral("https://front.example.test");
    options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    options.unauthorizedGuard = 50ms; // keeps the next test from waiting for the guard
    return options;
}

// The failure a call must end with; fails the test when it succeeds.
TransportFailure failureOf(QCoro::Task<ApiResponse> call) {
    // runTask waits up to 20 s for the call. A TransportFailure is returned to the caller; any
    // other exception type propagates out of the test unchanged.
    try {
        runTask(std::move(call), 20s);
    } catch (const TransportFailure& failure) {
        return failure;
    }
    // A call that succeeds is turned into an exception, so a test cannot go on to inspect a
    // failure that never happened.
    throw std::runtime_error("the call did not fail");
}

// Maps the typed ApiException carried by a failure to a short label that the data rows compare
// against. The casts are tried in the order shown and the first match wins. A failure with no
// typed exception gives "none", and an ApiException of an unlisted type gives "ApiException".
QString typeName(const TransportFailure& failure) {
    const ApiException* api = failure.apiException();
    if (!api) {
        return QStringLiteral("none");
    }
    if (dynamic_cast<const UnauthorizedException*>(api)) {
        return QStringLiteral("Unauthorized");
    }
    if (dynamic_cast<const ForbiddenException*>(api)) {
        return QStringLiteral("Forbidden");
    }
    if (dynamic_cast<const ValidationException*>(api)) {
        return QStringLiteral("Validation");
    }
    if (dynamic_cast<const ServerException*>(api)) {
        return QStringLiteral("Server");
    }
    if (dynamic_cast<const NetworkException*>(api)) {
        return QStringLiteral("Network");
    }
    return QStringLiteral("ApiException");
}

// QVERIFY returns only from this helper on failure. It records the test as failed, but the calling
// test keeps running. A cached user of "{}" is written so that sessionCleared can see it removed.
void setSession(const QString& token, std::optional<qint64> branchId) {
    Preferences& preferences = Preferences::instance();
    QVERIFY(preferences.setString(ApiClient::authTokenKey, token));
    // Without a branch id, that key stays absent; init has removed every key beforehand.
    if (branchId) {
        QVERIFY(preferences.setInt(ApiClient::branchIdKey, *branchId));
    }
    QVERIFY(preferences.setString(ApiClient::cachedUserKey, QStringLiteral("{}")));
}

// True only when all three session keys are gone. A single leftover key makes the check fail.
bool sessionCleared() {
    const Preferences& preferences = Preferences::instance();
    return !preferences.contains(ApiClient::authTokenKey) &&
           !preferences.contains(ApiClient::branchIdKey) &&
           !preferences.contains(ApiClient::cachedUserKey);
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. The previous test may have left the guard on, so this waits
    // up to 5 s for it to expire before the next 401 is expected to clear the session.
    void init() {
        // Each test starts without session keys and with the unauthorised guard off.
        QTRY_VERIFY_WITH_TIMEOUT(!ApiClient::isUnauthorizedGuardOn(), 5000);
        Preferences& preferences = Preferences::instance();
        // Removes every preference key, not only the session ones, so no test sees values written
        // by another.
        for (const QString& key : preferences.keys()) {
            QVERIFY(preferences.remove(key));
        }
    }

    // A default-constructed client takes its endpoint from EnvConfig and appends "/api". The test
    // build's host ends in the reserved ".invalid" domain, so that address cannot resolve to a
    // real server.
    void defaultsAreTheBuildSettings() {
        const ApiClientOptions options;
        QCOMPARE(options.connectTimeout, 15000ms);
        QCOMPARE(options.sendTimeout, 15000ms);
        QCOMPARE(options.receiveTimeout, 15000ms);
        QCOMPARE(options.unauthorizedGuard, 2000ms);
        const ApiClient client;
        QCOMPARE(client.baseUrl().toString(),
                 EnvConfig::backendEndpoint() + QStringLiteral("/api"));
        QVERIFY(client.baseUrl().host().endsWith(QStringLiteral(".invalid")));
    }

    // The first send has no session stored. Accept, Content-Type, Origin and Referer are still
    // added, with Referer being the origin plus a trailing slash. No Authorization header is sent,
    // and the caller's own X-Branch-ID passes through.
    void sessionHeadersOnlyWhenTheKeysAreSet() {
        LoopbackHttpServer server;
        server.setFallback(ScriptedResponse::json(200, QByteArray(R"({"success":true})")));
        ApiClient client(optionsFor(server));
        ApiRequestOptions request;
        request.path = ApiPaths::orders();
        request.headers = {{"X-Branch-ID", "3"}};

        runTask(client.send(request));
        RecordedRequest sent = server.lastRequest();
        QCOMPARE(sent.path(), QByteArray("/api/orders"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Origin"), QByteArray("https://front.example.test"));
        QCOMPARE(sent.header("Referer"), QByteArray("https://front.example.test/"));
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("X-Branch-ID"), QByteArray("3")); // the caller's, kept

        // Once a token and branch 7 are stored, the token becomes a Bearer header. The stored
        // branch id overrides the caller's "3".
        setSession(QStringLiteral("tok-1"), 7);
        runTask(client.send(request));
        sent = server.lastRequest();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent.header("X-Branch-ID"), QByteArray("7")); // replaced by the preference
    }

    // The two servers share a host but differ in port, so the second counts as a foreign origin.
    // Even with a session stored, none of the added headers reach it.
    void foreignOriginsGetNoAddedHeaders() {
        LoopbackHttpServer backend;
        LoopbackHttpServer other; // same host, another port
        other.setFallback(ScriptedResponse::json(200, QByteArray("{}")));
        ApiClient client(optionsFor(backend));
        setSession(QStringLiteral("secret"), 4);

        // get is given a full URL. requestCount of 0 on the backend shows the URL was used as
        // given and not joined onto the endpoint.
        runTask(client.get(other.url(QStringLiteral("/files/a")).toString()));
        const RecordedRequest sent = other.lastRequest();
        QCOMPARE(backend.requestCount(), 0);
        QVERIFY(!sent.hasHeader("Authorization"));
        QVERIFY(!sent.hasHeader("X-Branch-ID"));
        QVERIFY(!sent.hasHeader("Origin"));
        QVERIFY(!sent.hasHeader("Referer"));
    }

    void originsCompareWithDefaultPorts_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("backend");
        QTest::newRow("explicit default port") << "https://api.example.test:443/x" << true;
        QTest::newRow("host case") << "https://API.example.test/api/orders" << true;
        QTest::newRow("other port") << "https://api.example.test:8443/api" << false;
        QTest::newRow("other scheme") << "http://api.example.test/api" << false;
        QTest::newRow("other host") << "https://cdn.example.test/api" << false;
    }
    void originsCompareWithDefaultPorts() {
        QFETCH(QString, address);
        ApiClientOptions options;
        options.endpoint = QStringLiteral("https://api.example.test");
        const ApiClient client(options);
        // Only the origin matters here; the paths in the rows ("/x", "/api/orders") play no part
        // in the result.
        QTEST(client.isBackendRequest(QUrl(address)), "backend");
    }

    // originOf reduces a URL to scheme, host and any non-default port. Text without a scheme, or
    // text that does not parse as a URL, comes back unchanged.
    void frontendOriginIsTheConfiguredOrigin_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("origin");
        QTest::newRow("path dropped") << "https://app.example.test/pos/"
                                      << "https://app.example.test";
        QTest::newRow("port kept") << "http://localhost:3000/x"
                                   << "http://localhost:3000";
        QTest::newRow("default port dropped") << "https://app.example.test:443"
                                              << "https://app.example.test";
        QTest::newRow("no scheme") << "app.example.test"
                                   << "app.example.test";
        QTest::newRow("not an address") << "::not a url::"
                                        << "::not a url::";
    }
    void frontendOriginIsTheConfiguredOrigin() {
        QFETCH(QString, configured);
        QTEST(EnvConfig::originOf(configured), "origin");
    }

    // The rows pin how the message is chosen from the body. For 403, a message is used only when
    // it is non-empty text; "" and 5 fall back to the permission text. For 422, a missing or null
    // message gives "Validation error", a number becomes its text ("42"), and an empty string is
    // kept as "". A non-JSON body also gives the fallback.
    void statusesBecomeTypedFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode");
        const QString denied = QStringLiteral("You do not have permission for this action.");
        QTest::newRow("401") << 401 << QByteArray("{}") << "Unauthorized"
                             << "Session expired. Please login again." << 401;
        QTest::newRow("403 empty message")
            << 403 << QByteArray(R"({"message":""})") << "Forbidden" << denied << 403;
        QTest::newRow("403 non-text message")
            << 403 << QByteArray(R"({"message":5})") << "Forbidden" << denied << 403;
        QTest::newRow("403 message")
            << 403 << QByteArray(R"({"message":"Managers only"})") << "Forbidden"
            << "Managers only" << 403;
        QTest::newRow("422 no message") << 422 << QByteArray(R"({"errors":{}})") << "Validation"
                                        << "Validation error" << 422;
        QTest::newRow("422 null message")
            << 422 << QByteArray(R"({"message":null})") << "Validation"
            << "Validation error" << 422;
        QTest::newRow("422 number") << 422 << QByteArray(R"({"message":42})") << "Validation"
                                    << "42" << 422;
        QTest::newRow("422 empty text") << 422 << QByteArray(R"({"message":""})") << "Validation"
                                        << "" << 422;
        QTest::newRow("422 text body") << 422 << QByteArray("oops") << "Validation"
                                       << "Validation error" << 422;
        // Statuses of 500 and above yield a Server exception whose status code reads 500. The 503
        // row shows this while the raw response still carries 503, and the body's "down" is
        // ignored.
        QTest::newRow("500") << 500 << QByteArray() << "Server"
                             << "Server error. Please try again later." << 500;
        QTest::newRow("503 reads as 500") << 503 << QByteArray(R"({"message":"down"})") << "Server"
                                          << "Server error. Please try again later." << 500;
        // Statuses without a typed mapping, such as 404 and 409, carry no ApiException and get the
        // generic message. Their statusCode column of 0 is never compared, because the check below
        // is skipped.
        QTest::newRow("404 passes unchanged")
            << 404 << QByteArray(R"({"message":"missing"})") << "none"
            << "Something went wrong. Please try again." << 0;
        QTest::newRow("409 passes unchanged") << 409 << QByteArray("{}") << "none"
                                              << "Something went wrong. Please try again." << 0;
    }
    // Every mapped status still fails with kind badResponse and keeps the raw response. The two
    // failureMessageFor overloads, one taking the failure and one taking an exception_ptr, must
    // agree.
    void statusesBecomeTypedFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        LoopbackHttpServer server;
        server.setFallback(ScriptedResponse::json(status, body));
        ApiClient client(optionsFor(server));

        const TransportFailure failure = failureOf(client.post(ApiPaths::orders(), QJsonObject{}));
        QCOMPARE(failure.kind(), TransportFailureKind::badResponse);
        QVERIFY(failure.response());
        QCOMPARE(failure.response()->statusCode, status);
        QCOMPARE(typeName(failure), type);
        QCOMPARE(failureMessageFor(failure), message);
        QCOMPARE(failureMessageFor(std::make_exception_ptr(failure)), message);
        // Runs only for rows that produce a typed exception.
        if (const ApiException* api = failure.apiException()) {
            QCOMPARE(api->statusCode().value_or(0), statusCode);
        }
    }

    // The guard is stretched to 400 ms times the slowdown, so that the second call surely lands
    // inside it. After the first 401, the session keys are removed and the guard is on.
    void unauthorisedAnswersClearTheSessionOncePerGuard() {
        LoopbackHttpServer server;
        server.setFallback(ScriptedResponse::json(401, QByteArray("{}")));
        ApiClientOptions options = optionsFor(server);
        options.unauthorizedGuard = 400ms * kBuildSlowdown;
        ApiClient client(options);

        setSession(QStringLiteral("t"), 2);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(typeName(failureOf(client.get(ApiPaths::tables()))),
                 QStringLiteral("Unauthorized"));
        QVERIFY(sessionCleared());
        QVERIFY(ApiClient::isUnauthorizedGuardOn());

        // A second 401 inside the guard leaves keys written meanwhile alone.
        setSession(QStringLiteral("t2"), 3);
        const TransportFailure second = failureOf(client.get(ApiPaths::tables()));
        // This checks the test's own timing assumption, not the client: if the guard had already
        // expired, the token check below would test nothing.
        QVERIFY2(clock.elapsed() < 400 * kBuildSlowdown,
                 "the guard ended before the second answer");
        QCOMPARE(typeName(second), QStringLiteral("Unauthorized"));
        QCOMPARE(second.apiException()->message(),
                 QStringLiteral("Session expired. Please login again."));
        QCOMPARE(Preferences::instance().getString(ApiClient::authTokenKey), QStringLiteral("t2"));

        // The guard turns itself off after its length. The elapsed check confirms it did not end
        // early, and a 401 after that clears the session again.
        QTRY_VERIFY_WITH_TIMEOUT(!ApiClient::isUnauthorizedGuardOn(), 2000 * kBuildSlowdown);
        QVERIFY(clock.elapsed() >= 400 * kBuildSlowdown);
        failureOf(client.get(ApiPaths::tables()));
        QVERIFY(sessionCleared());
    }

    // Both calls are created before either is run to completion, so both may be in flight while
    // the first 401 starts the guard. Each still fails as Unauthorized, and the session ends up
    // cleared.
    void twoUnauthorisedAnswersTogetherBothFail() {
        LoopbackHttpServer server;
        server.setFallback(ScriptedResponse::json(401, QByteArray("{}")));
        ApiClientOptions options = optionsFor(server);
        options.unauthorizedGuard = 200ms;
        ApiClient client(options);
        setSession(QStringLiteral("t"), 2);

        auto first = client.get(ApiPaths::tables());
        auto second = client.get(ApiPaths::categories());
        QCOMPARE(typeName(failureOf(std::move(first))), QStringLiteral("Unauthorized"));
        QCOMPARE(typeName(failureOf(std::move(second))), QStringLiteral("Unauthorized"));
        QVERIFY(sessionCleared());
    }

    // What the operator reads when no answer comes: a backend that is merely slow is a time-out,
    // whichever phase it stalls in; only a connection that cannot be made is "No internet".
    void failuresWithoutAnAnswer_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<TransportFailureKind>("kind");
        QTest::addColumn<QString>("message");
        const QString timedOut = QStringLiteral("Request timed out. Please try again.");
        const ScriptedResponse silent = ScriptedResponse::neverAnswer();
        // The answer arrives at four times kLimit, well past the receive limit that the test
        // function sets.
        const ScriptedResponse late =
            ScriptedResponse::json(200, QByteArray("{}")).withDelay(4 * kLimit);
        // Content-Length promises more than is sent, so the body never ends.
        const ScriptedResponse stalledBody =
            ScriptedResponse::json(200, QByteArray(R"({"success":)"))
                .withHeader("Content-Length", "100");
        // With a POST body in flight the client waits for the answer, so a silent server counts as
        // a receive time-out.
        QTest::newRow("never answers a body") << QByteArray("POST") << silent << false
                                              << TransportFailureKind::receiveTimeout << timedOut;
        // Plain HTTP gives no sign that a bodiless request's connection stands.
        QTest::newRow("never answers") << QByteArray("GET") << silent << false
                                       << TransportFailureKind::connectionTimeout << timedOut;
        // A late answer is still a receive time-out, as is a body cut short after the headers. A
        // refused connection is the only case reported as "No internet connection.".
        QTest::newRow("answers after the limit")
            << QByteArray("POST") << late << false << TransportFailureKind::receiveTimeout
            << timedOut;
        QTest::newRow("headers, then the body stalls")
            << QByteArray("GET") << stalledBody << false << TransportFailureKind::receiveTimeout
            << timedOut;
        QTest::newRow("closed port")
            << QByteArray("POST") << silent << true << TransportFailureKind::connectionError
            << QStringLiteral("No internet connection.");
        // A connection dropped without any answer is kind unknown, yet it still carries a Network
        // exception with a different message.
        QTest::newRow("closed without an answer")
            << QByteArray("POST") << ScriptedResponse::closeConnection() << false
            << TransportFailureKind::unknown
            << QStringLiteral("Network error. Please check your connection.");
    }
    // All three limits are set to kLimit so each stall ends quickly. For the closed-port row, the
    // endpoint is swapped for a port with no listener, and the loopback server goes unused.
    void failuresWithoutAnAnswer() {
        QFETCH(QByteArray, method);
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, closedPort);
        QFETCH(TransportFailureKind, kind);
        LoopbackHttpServer server;
        server.setFallback(answer);
        ApiClientOptions options = optionsFor(server);
        if (closedPort) {
            options.endpoint = closedPortUrl().toString();
        }
        options.connectTimeout = kLimit;
        options.sendTimeout = kLimit;
        options.receiveTimeout = kLimit;
        ApiClient client(options);
        ApiRequestOptions request;
        request.method = method;
        request.path = ApiPaths::orders();
        // Only POST gets a body. The rows rely on this to choose which phase a silent server
        // stalls in.
        if (method == "POST") {
            request.body = QJsonValue(QJsonObject{{"id", 1}});
        }

        QElapsedTimer clock;
        clock.start();
        const TransportFailure failure = failureOf(client.send(request));
        QCOMPARE(failure.kind(), kind);
        // For time-outs, the elapsed time must be at least kLimit, proving the limit did not fire
        // early. failure.what() is printed if it did.
        if (kind == TransportFailureKind::connectionTimeout ||
            kind == TransportFailureKind::receiveTimeout) {
            QVERIFY2(clock.elapsed() >= kLimit.count(), failure.what());
        }
        // None of these cases has an HTTP response, so each is wrapped as a Network exception. Its
        // toString shows "null" for the missing status code.
        QVERIFY(!failure.response());
        QCOMPARE(typeName(failure), QStringLiteral("Network"));
        QTEST(failureMessageFor(failure), "message");
        QCOMPARE(failure.apiException()->toString(),
                 QStringLiteral("ApiException(null): ") + failureMessageFor(failure));
    }

    // Plain TCP that accepts a connection and never answers the TLS handshake must end as a
    // connection time-out after 300 ms, not hang.
    void connectTimeOutWhileTheHandshakeHangs() {
        // Accepts connections and never says a word, so a TLS handshake never completes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        // Accepted sockets are kept in held so the connections stay open while the client waits,
        // and are deleted once the call has failed. The lambda captures held by reference, so it
        // must not outlive this function.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection()) {
                held << socket;
            }
        });
        ApiClientOptions options;
        options.endpoint = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
        options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        options.connectTimeout = 300ms;
        ApiClient client(options);

        const TransportFailure failure = failureOf(client.get(ApiPaths::orders()));
        QCOMPARE(failure.kind(), TransportFailureKind::connectionTimeout);
        QCOMPARE(typeName(failure), QStringLiteral("Network"));
        qDeleteAll(held);
    }

    void untrustedCertificatesAreNeverAccepted() {
        // The self-signed certificate and key are read from the test data directory named by the
        // environment variable. Both files must open, or the server below has nothing to present.
        const QString data = qEnvironmentVariable("VANDRELL_TEST_SOURCE_DIR") + "/network/data/";
        QFile certificate(data + "self_signed.crt");
        QFile key(data + "self_signed.key");
        QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int requestsRead = 0;
        // Counts readyRead on every accepted socket. Zero at the end means the server read no
        // request data from the client.
        connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [&requestsRead] { ++requestsRead; });
            }
        });
        ApiClientOptions options;
        options.endpoint = QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort());
        options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        ApiClient client(options);

        // A rejected certificate is kind badCertificate, carries no typed exception, and gets the
        // generic message rather than a network one.
        const TransportFailure failure = failureOf(client.get(ApiPaths::orders()));
        QCOMPARE(failure.kind(), TransportFailureKind::badCertificate);
        QCOMPARE(typeName(failure), QStringLiteral("none"));
        QCOMPARE(failureMessageFor(failure),
                 QStringLiteral("Something went wrong. Please try again."));
        QCOMPARE(requestsRead, 0);
    }

    // Failures built directly from a kind, with no response, get their message from the kind
    // alone. All three time-outs share one text, and certificate, cancel and unknown share the
    // generic text.
    void failureMessagesWithoutATypedError_data() {
        QTest::addColumn<TransportFailureKind>("kind");
        QTest::addColumn<QString>("message");
        const QString timedOut = QStringLiteral("Request timed out. Please try again.");
        const QString other = QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("connect") << TransportFailureKind::connectionTimeout << timedOut;
        QTest::newRow("send") << TransportFailureKind::sendTimeout << timedOut;
        QTest::newRow("receive") << TransportFailureKind::receiveTimeout << timedOut;
        QTest::newRow("connection")
            << TransportFailureKind::connectionError << QStringLiteral("No internet connection.");
        QTest::newRow("certificate") << TransportFailureKind::badCertificate << other;
        QTest::newRow("cancel") << TransportFailureKind::cancel << other;
        QTest::newRow("unknown") << TransportFailureKind::unknown << other;
    }
    void failureMessagesWithoutATypedError() {
        QFETCH(TransportFailureKind, kind);
        const TransportFailure failure(kind, ApiRequestInfo{});
        QTEST(failureMessageFor(failure), "message");
        // Through the exception_ptr overload, an exception that is not an ApiException gives the
        // "unexpected" text. A default-constructed ForbiddenException gives its default permission
        // text.
        QCOMPARE(failureMessageFor(std::make_exception_ptr(std::runtime_error("x"))),
                 QStringLiteral("An unexpected error occurred."));
        QCOMPARE(failureMessageFor(std::make_exception_ptr(ForbiddenException())),
                 QStringLiteral("You do not have permission for this action."));
    }

    // Routes are matched on method and path. The "-5" route shows a negative id is written into
    // the path as is.
    void bodiesQueriesAndAnswersTravelAsJson() {
        LoopbackHttpServer server;
        server.on("GET", "/api/orders",
                  ScriptedResponse::json(200, QByteArray(R"({"success":true,"data":[1,2]})")));
        server.on("PATCH", "/api/kds/orders/9/status", ScriptedResponse::text(200, "plain"));
        server.on("DELETE", "/api/taxes/-5", ScriptedResponse::text(204, ""));
        ApiClient client(optionsFor(server));

        // The query value "a&b=c+d" must round-trip fully decoded, so the reserved characters are
        // escaped on the way out. A QStringList becomes a repeated "status" key in list order, and
        // the boolean false becomes the text "false".
        const ApiResponse listed = runTask(client.get(
            ApiPaths::orders(), {{QStringLiteral("q"), QStringLiteral("a&b=c+d")},
                                 {QStringLiteral("status"), QStringList{"pending", "served"}},
                                 {QStringLiteral("paid"), false}}));
        QCOMPARE(listed.statusCode, 200);
        QCOMPARE(listed.data.toObject().value("data").toArray(), (QJsonArray{1, 2}));
        const QUrlQuery query = server.lastRequest().query();
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a&b=c+d"));
        QCOMPARE(query.allQueryItemValues("status"), (QStringList{"pending", "served"}));
        QCOMPARE(query.queryItemValue("paid"), QStringLiteral("false"));

        const ApiResponse patched =
            runTask(client.patch(ApiPaths::kdsOrderStatus(9), QJsonObject{{"status", "Served"}}));
        QCOMPARE(server.lastRequest().method, QByteArray("PATCH"));
        QCOMPARE(server.lastRequest().json().object().value("status").toString(),
                 QStringLiteral("Served"));
        // A text/plain answer is returned as a JSON string value, not parsed.
        QCOMPARE(patched.data, QJsonValue(QStringLiteral("plain")));

        // A 204 with an empty body yields null data. The DELETE itself sends an empty body.
        const ApiResponse deleted = runTask(client.remove(ApiPaths::tax(-5)));
        QCOMPARE(deleted.statusCode, 204);
        QVERIFY(deleted.data.isNull());
        QVERIFY(server.lastRequest().body.isEmpty());
    }

    // A MultipartForm body switches Content-Type to multipart/form-data with a boundary. The
    // caller's X-Branch-ID is kept because no session is stored, and Origin is still added because
    // the URL is the backend.
    void multipartBodiesCarryFieldsAndFiles() {
        LoopbackHttpServer server;
        server.setFallback(ScriptedResponse::json(200, QByteArray(R"({"success":true})")));
        ApiClient client(optionsFor(server));
        ApiRequestOptions request;
        request.method = "POST";
        request.path = ApiPaths::menuItems();
        request.headers = {{"X-Branch-ID", "2"}};
        MultipartForm form;
        // Fields come before files in the sent parts, each in its given order, which is why the
        // indices below are 0 and 1 for the fields and 2 for the image.
        form.fields = {{"name", "Dosa"}, {"variations[0][price]", "40"}};
        // The explicit length of 10 keeps every byte of the file, including the leading non-ASCII
        // byte, so the comparison below checks that the bytes pass through unaltered.
        form.files = {{"image", "dosa.png", QByteArray("\x89PNG-bytes", 10)}};
        request.body = form;

        runTask(client.send(request));
        const RecordedRequest sent = server.lastRequest();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.header("X-Branch-ID"), QByteArray("2"));
        QCOMPARE(sent.header("Origin"), QByteArray("https://front.example.test"));
        const QList<MultipartPart> parts = sent.multipartParts();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, QByteArray("name"));
        QCOMPARE(parts[0].body, QByteArray("Dosa"));
        QCOMPARE(parts[1].name, QByteArray("variations[0][price]"));
        QCOMPARE(parts[2].name, QByteArray("image"));
        QCOMPARE(parts[2].fileName, QByteArray("dosa.png"));
        QCOMPARE(parts[2].body, QByteArray("\x89PNG-bytes", 10));
    }
};

VANDRELL_TEST_MAIN(TestApiClient)
#include "tst_api_client.moc"
