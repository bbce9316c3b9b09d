#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <utility>

class QTcpServer;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One part of a multipart body.
struct MultipartPart {
    HttpHeaders headers;
    QByteArray name;     // from Content-Disposition
    QByteArray fileName; // from Content-Disposition; empty when absent
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
};

// A request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path with query, as sent
    QByteArray version;
    HttpHeaders headers; // in order, names as sent
    QByteArray body;     // the body's bytes; a chunked body is joined
    bool chunked = false;
    int connection = 0; // 1 for the first TCP connection accepted, 2 for the next...

    QByteArray path() const; // the target up to "?"
    QUrlQuery query() const;
    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
    bool hasHeader(const QByteArray& name) const;
    QJsonDocument json() const;
    // The parts of a multipart body (boundary from Content-Type); empty for any other body.
    QList<MultipartPart> multipartParts() const;
};

// What the server does with a request.
struct ScriptedResponse {
    enum class Mode {
        Answer,      // send the response (after `delay`)
        NeverAnswer, // keep the connection open and silent, for time-outs
        // Close the connection without an answer (after `delay`). QNetworkAccessManager may
        // resend the request once when this happens on a reused connection.
        CloseConnection,
        // Send the response once the server's releaseHeld() is called (then after `delay`),
        // for a server that stalls until the test says.
        Held,
    };

    int status = 200;
    HttpHeaders headers; // Content-Length and Connection are added when missing
    QByteArray body;
    std::chrono::milliseconds delay{0};
    Mode mode = Mode::Answer;

    static ScriptedResponse json(int status, const QByteArray& json);
    static ScriptedResponse json(int status, const QJsonDocument& json);
    static ScriptedResponse text(int status, const QByteArray& body,
                                 const QByteArray& contentType = "text/plain; charset=utf-8");
    static ScriptedResponse neverAnswer();
    static ScriptedResponse closeConnection();

    ScriptedResponse& withHeader(const QByteArray& name, const QByteArray& value);
    ScriptedResponse& withDelay(std::chrono::milliseconds value);
    ScriptedResponse& held(); // Mode::Held
};
Q_DECLARE_METATYPE(ScriptedResponse) // a column of data-driven tests

// An HTTP/1.1 server on 127.0.0.1 with a random port, answering scripted responses and
// recording every request. Handles keep-alive, pipelined requests (answered in order),
// Content-Length and chunked request bodies.
// Runs on the thread's event loop: the test must let it spin (co_await, QTRY_*, runTask).
class LoopbackHttpServer final : public QObject {
    Q_OBJECT
public:
    using Responder = std::function<ScriptedResponse(const RecordedRequest&)>;

    // Starts listening at once; throws std::runtime_error when it cannot.
    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    QUrl baseUrl() const; // "http://127.0.0.1:<port>", no trailing slash
    QUrl url(const QString& pathAndQuery) const;

    // The standing answer for `method` (exact, e.g. "GET") and `path` (exact, without query).
    void on(const QByteArray& method, const QByteArray& path, ScriptedResponse response);
    void on(const QByteArray& method, const QByteArray& path, Responder responder);
    // One-shot answers for method and path, used in order before the standing answer.
    void enqueue(const QByteArray& method, const QByteArray& path, ScriptedResponse response);
    // The answer to requests nothing else matches; 404 with an empty body until set.
    void setFallback(ScriptedResponse response);

    QList<RecordedRequest> requests() const { return _requests; }
    QList<RecordedRequest> requests(const QByteArray& method, const QByteArray& path) const;
    int requestCount() const { return static_cast<int>(_requests.size()); }
    RecordedRequest lastRequest() const; // requires at least one
    void clearRequests() { _requests.clear(); }
    // Spins the event loop until `count` requests are recorded; false on time-out.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Sends the answers held so far (Mode::Held), in the order they were held.
    void releaseHeld();
    int heldCount() const { return static_cast<int>(_held.size()); }

    int connectionCount() const { return _connectionCount; } // accepted so far
    void closeAllConnections();

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

private:
    friend class LoopbackHttpConnection;
    ScriptedResponse _responseFor(const RecordedRequest& request);
    void _record(const RecordedRequest& request);
    void _accept();

    QTcpServer* _server = nullptr;
    QList<QPointer<QObject>> _connections;
    int _connectionCount = 0;
    QList<RecordedRequest> _requests;
    QHash<QByteArray, Responder> _standing;
    QHash<QByteArray, QList<ScriptedResponse>> _queued;
    ScriptedResponse _fallback;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> _held; // connection, its answer
};
