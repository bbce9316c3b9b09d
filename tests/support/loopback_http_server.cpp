/*
 * Serves scripted HTTP/1.1 answers on a loopback TCP port and records every request it parses. The
 * server accepts sockets and wraps each one in a connection object. The connection buffers
 * incoming bytes and cuts complete requests out of the buffer, with either a Content-Length or a
 * chunked body. It records each request on the server, then asks the server for an answer: a
 * queued one-shot response first, then a standing responder, then the fallback. A busy flag stops
 * each connection from parsing further pipelined requests until the current answer is written,
 * whether at once, after a timer, or from the server's held list. All of it runs on the owning
 * thread's event loop.
 */
#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Cap on buffered bytes that contain no blank line ending the header block. Past it the connection
// fails with 431 instead of buffering without limit.
constexpr qsizetype maxHeaderBytes = 64 * 1024;

// Returns the value of the first header whose name matches case-insensitively, so a duplicate name
// yields its earliest value. An absent header gives an empty array, which cannot be told apart
// from an empty value.
QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Tests only whether the header is present, case-insensitively. An empty value still counts here,
// which findHeader cannot show.
bool hasHeaderNamed(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Key for the route tables, e.g. GET and /items give "GET /items". Lookups pass path() without the
// query, so every query string of one path shares a route.
QByteArray routeKey(const QByteArray& method, const QByteArray& path) {
    return method + ' ' + path;
}

// Reason text for the status line. A code not listed, e.g. 418, gets the generic word "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Parameter `key` of a header value such as `form-data; name="file"; filename="a.png"`.
QByteArray headerParameter(const QByteArray& value, const QByteArray& key) {
    // Each piece's name is trimmed and lower-cased before it is compared, so `key` must be given
    // in lower case to match.
    for (QByteArray piece : value.split(';')) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        // eq <= 0 skips pieces with no '=' or with nothing before it, such as the bare form-data
        // token.
        if (eq <= 0 || piece.left(eq).trimmed().toLower() != key) {
            continue;
        }
        QByteArray v = piece.mid(eq + 1).trimmed();
        // Strips one pair of surrounding quotes, so "a.png" becomes a.png. A lone quote character
        // stays, because the size must be at least 2.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) {
            v = v.mid(1, v.size() - 2);
        }
        return v;
    }
    return {};
}

// Splits on LF and drops a trailing CR from each line, so both CRLF and bare LF line ends are
// accepted.
QList<QByteArray> splitLines(const QByteArray& block) {
    QList<QByteArray> lines = block.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    return lines;
}

// Parses a header block (lines separated by CRLF, no final empty line).
HttpHeaders parseHeaderLines(const QList<QByteArray>& lines) {
    HttpHeaders headers;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    }
    return headers;
}

} // namespace

// --- RecordedRequest, MultipartPart, ScriptedResponse ---------------------------------------

QByteArray MultipartPart::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

QByteArray RecordedRequest::path() const {
    // Example: /items?page=2 gives /items. A target without '?' is returned whole.
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QUrlQuery RecordedRequest::query() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return hasHeaderNamed(headers, name);
}

QJsonDocument RecordedRequest::json() const {
    // A body that is not valid JSON gives a null document.
    return QJsonDocument::fromJson(body);
}

QList<MultipartPart> RecordedRequest::multipartParts() const {
    const QByteArray contentType = header("Content-Type");
    // Accepts any multipart subtype, case-insensitively. Any other body, or a missing boundary
    // parameter, gives an empty list.
    if (!contentType.trimmed().toLower().startsWith("multipart/")) {
        return {};
    }
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty()) {
        return {};
    }
    // The first delimiter may start the body with no CRLF before it, so the first search looks for
    // the bare delimiter. Later parts are found by CRLF plus the delimiter.
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the closing delimiter and end the list.
        if (body.mid(pos, 2) == "--") {
            break; // closing delimiter
        }
        if (body.mid(pos, 2) == "\r\n") {
            pos += 2;
        }
        // Without a following delimiter, parsing stops and keeps the parts found so far.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) {
            break;
        }
        const QByteArray raw = body.mid(pos, next - pos);
        // A part with no blank line has all its bytes read as headers and gets an empty body.
        const qsizetype split = raw.indexOf("\r\n\r\n");
        MultipartPart part;
        part.headers = parseHeaderLines(splitLines(split < 0 ? raw : raw.left(split)));
        part.body = split < 0 ? QByteArray() : raw.mid(split + 4);
        const QByteArray disposition = part.header("Content-Disposition");
        part.name = headerParameter(disposition, "name");
        part.fileName = headerParameter(disposition, "filename");
        parts.append(part);
        // Resumes at the delimiter itself, skipping the CRLF that belongs to the boundary rather
        // than to the part's body.
        pos = next + 2;
    }
    return parts;
}

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& json) {
    ScriptedResponse r;
    r.status = status;
    r.body = json;
    r.headers.emplaceBack("Content-Type", "application/json");
    return r;
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonDocument& json) {
    return ScriptedResponse::json(status, json.toJson(QJsonDocument::Compact));
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray& body,
                                        const QByteArray& contentType) {
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers.emplaceBack("Content-Type", contentType);
    return r;
}

ScriptedResponse ScriptedResponse::neverAnswer() {
    ScriptedResponse r;
    r.mode = Mode::NeverAnswer;
    return r;
}

ScriptedResponse ScriptedResponse::closeConnection() {
    ScriptedResponse r;
    r.mode = Mode::CloseConnection;
    return r;
}

ScriptedResponse& ScriptedResponse::withHeader(const QByteArray& name, const QByteArray& value) {
    headers.emplaceBack(name, value);
    return *this;
}

ScriptedResponse& ScriptedResponse::withDelay(std::chrono::milliseconds value) {
    delay = value;
    return *this;
}

// Changes only the mode. Status, headers and delay are kept, and the delay starts once releaseHeld
// runs.
ScriptedResponse& ScriptedResponse::held() {
    mode = Mode::Held;
    return *this;
}

// --- One TCP connection -----------------------------------------------------------------------

class LoopbackHttpConnection final : public QObject {
public:
    LoopbackHttpConnection(LoopbackHttpServer* server, QTcpSocket* socket, int index)
        : QObject(server), _server(server), _socket(socket), _index(index) {
        // Gives the socket to this object, which is itself a child of the server, so both are
        // deleted with the server.
        _socket->setParent(this);
        connect(_socket, &QTcpSocket::readyRead, this, [this] {
            // Bytes are appended before parsing, since one request may arrive over several reads
            // or several requests may arrive in one read.
            _buffer += _socket->readAll();
            _process();
        });
        // Once the connection deletes itself, the server's QPointer to it reads null, which
        // releaseHeld and closeAllConnections check.
        connect(_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

    // abort drops the socket at once and discards unsent data, unlike the graceful
    // disconnectFromHost used elsewhere.
    void close() { _socket->abort(); }

private:
    // Parses as many complete requests as the buffer holds, one at a time: the next request is
    // only looked at once the previous one has been answered, so answers keep their order.
    void _process() {
        // _answer and _fail set _busy. The loop only goes on when a synchronous send has cleared
        // it again.
        while (!_busy) {
            std::optional<RecordedRequest> request = _takeRequest();
            if (!request) {
                return;
            }
            // Recording comes before choosing the response, so a Responder already finds this
            // request in the server's list.
            _server->_record(*request);
            _answer(*request, _server->_responseFor(*request));
        }
    }

    std::optional<RecordedRequest> _takeRequest() {
        // Nothing leaves the buffer until the header and the whole body are present. An incomplete
        // request is parsed again from its start on the next read.
        const qsizetype headerEnd = _buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (_buffer.size() > maxHeaderBytes) {
                _fail(431);
            }
            return std::nullopt;
        }
        QList<QByteArray> lines = splitLines(_buffer.left(headerEnd));
        // The request line must split into exactly three words at single spaces. A double space or
        // a missing version gives 400.
        const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
        if (requestLine.size() != 3) {
            _fail(400);
            return std::nullopt;
        }
        RecordedRequest request;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        request.version = requestLine.at(2);
        request.headers = parseHeaderLines(lines);
        request.connection = _index;

        const qsizetype bodyStart = headerEnd + 4;
        qsizetype consumed = 0;
        // Chunked encoding takes precedence over any Content-Length sent with it.
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            request.chunked = true;
            const std::optional<qsizetype> end = _readChunked(bodyStart, request.body);
            if (!end) {
                return std::nullopt;
            }
            consumed = *end;
        } else {
            bool ok = true;
            const QByteArray lengthText = request.header("Content-Length");
            // A missing Content-Length means no body. Text that is not a number, or a negative
            // number, gives 400.
            const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || length < 0) {
                _fail(400);
                return std::nullopt;
            }
            // Example: the header ends at 100, so the body starts at 104. With Content-Length 10,
            // the request waits for 114 buffered bytes and consumes exactly those.
            if (_buffer.size() - bodyStart < length) {
                return std::nullopt;
            }
            request.body = _buffer.mid(bodyStart, length);
            consumed = bodyStart + length;
        }
        // Only this request's bytes are removed, so any pipelined bytes after them stay for the
        // next call.
        _buffer.remove(0, consumed);
        return request;
    }

    // Decodes a chunked body starting at `pos`; gives the end of the message, or none while
    // it is incomplete.
    std::optional<qsizetype> _readChunked(qsizetype pos, QByteArray& body) {
        // Cleared on every attempt, since an incomplete message is decoded again from its start
        // when more bytes arrive.
        body.clear();
        for (;;) {
            const qsizetype lineEnd = _buffer.indexOf("\r\n", pos);
            if (lineEnd < 0) {
                return std::nullopt;
            }
            QByteArray sizeText = _buffer.mid(pos, lineEnd - pos);
            // Extensions after ';' are dropped, and the size is hexadecimal, so "1a;x=y" means 26
            // bytes.
            const qsizetype ext = sizeText.indexOf(';');
            if (ext >= 0) {
                sizeText.truncate(ext);
            }
            bool ok = false;
            const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                _fail(400);
                return std::nullopt;
            }
            pos = lineEnd + 2;
            // A zero-size chunk ends the data. Trailer lines are skipped without being recorded,
            // and the message ends after the first empty line.
            if (size == 0) {
                // Trailers, up to an empty line.
                for (;;) {
                    const qsizetype end = _buffer.indexOf("\r\n", pos);
                    if (end < 0) {
                        return std::nullopt;
                    }
                    const bool empty = end == pos;
                    pos = end + 2;
                    if (empty) {
                        return pos;
                    }
                }
            }
            // Needs the data plus its CRLF, e.g. size 5 at pos 20 needs 27 buffered bytes.
            if (_buffer.size() < pos + size + 2) {
                return std::nullopt;
            }
            body += _buffer.mid(pos, size);
            pos += size + 2;
        }
    }

    // Sets _busy so nothing more is parsed here. Then it writes an empty error response and
    // disconnects gracefully, so the written bytes go out first.
    void _fail(int status) {
        _busy = true;
        _socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        _socket->disconnectFromHost();
    }

    void _answer(const RecordedRequest& request, const ScriptedResponse& response) {
        // Stays busy until the send lambda clears it, so pipelined requests wait. NeverAnswer
        // never clears it, which leaves the connection silent.
        _busy = true;
        if (response.mode == ScriptedResponse::Mode::NeverAnswer) {
            return;
        }
        // Keep-alive unless the client sent Connection: close. An HTTP/1.0 client must ask for
        // keep-alive explicitly.
        const bool keepAlive = request.header("Connection").toLower() != "close" &&
                               (request.version != "HTTP/1.0" ||
                                request.header("Connection").toLower() == "keep-alive");
        const bool headRequest = request.method == "HEAD";
        const bool held = response.mode == ScriptedResponse::Mode::Held;
        // A held or delayed answer returns to the event loop before sending, so later requests are
        // only buffered. The send lambda calls _process itself afterwards to pick them up.
        const bool delayed = held || response.delay.count() > 0;
        // Captures the response by value, because the lambda may run later from a timer or from
        // releaseHeld.
        auto send = [this, response, keepAlive, headRequest, delayed] {
            // Checked only when the lambda runs, so CloseConnection still honours the delay and
            // the held mode.
            if (response.mode == ScriptedResponse::Mode::CloseConnection) {
                _socket->disconnectFromHost();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                             reasonPhrase(response.status) + "\r\n";
            // 204, 304 and 1xx statuses get neither a body nor an added Content-Length.
            const bool bodyless =
                response.status == 204 || response.status == 304 || response.status < 200;
            HttpHeaders headers = response.headers;
            // Headers are added only when the script did not set them, so a scripted value is sent
            // as given even if it does not match the body.
            if (!bodyless && !hasHeaderNamed(headers, "Content-Length")) {
                headers.emplaceBack("Content-Length", QByteArray::number(response.body.size()));
            }
            if (!hasHeaderNamed(headers, "Connection")) {
                headers.emplaceBack("Connection", keepAlive ? "keep-alive" : "close");
            }
            for (const auto& [name, value] : headers) {
                out += name + ": " + value + "\r\n";
            }
            out += "\r\n";
            // HEAD gets the Content-Length its body would have had, but not the bytes.
            if (!bodyless && !headRequest) {
                out += response.body;
            }
            _socket->write(out);
            // After a close, _busy stays set, so nothing more is parsed from this connection.
            if (!keepAlive) {
                _socket->disconnectFromHost();
                return;
            }
            _busy = false;
            // A synchronous send needs no call here, because the _process loop that called _answer
            // is still running.
            if (delayed) {
                _process(); // requests that arrived while this one waited
            }
        };
        if (held) {
            // The QPointer lets releaseHeld skip connections deleted since the answer was held.
            // The timer uses this connection as its context, so it does not fire if the connection
            // dies first.
            _server->_held.append({QPointer<QObject>(this), [this, response, send] {
                                       QTimer::singleShot(response.delay, this, send);
                                   }});
        } else if (delayed) {
            QTimer::singleShot(response.delay, this, send);
        } else {
            send();
        }
    }

    LoopbackHttpServer* _server;
    QTcpSocket* _socket;
    int _index;
    QByteArray _buffer;
    bool _busy = false;
};

// --- LoopbackHttpServer -----------------------------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent), _server(new QTcpServer(this)) {
    _fallback.status = 404;
    // Port 0 lets the system choose a free port, which port() reads back.
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("LoopbackHttpServer: cannot listen on 127.0.0.1: " +
                                 _server->errorString().toStdString());
    }
    connect(_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::_accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const {
    return _server->serverPort();
}

QUrl LoopbackHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const {
    // Plain string concatenation, so pathAndQuery needs a leading '/', e.g. "/items?x=1".
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void LoopbackHttpServer::on(const QByteArray& method, const QByteArray& path,
                            ScriptedResponse response) {
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void LoopbackHttpServer::on(const QByteArray& method, const QByteArray& path, Responder responder) {
    // insert replaces any earlier responder for the same method and path.
    _standing.insert(routeKey(method, path), std::move(responder));
}

void LoopbackHttpServer::enqueue(const QByteArray& method, const QByteArray& path,
                                 ScriptedResponse response) {
    // Appends, so several queued answers for one route are used in first-in, first-out order.
    _queued[routeKey(method, path)].append(std::move(response));
}

void LoopbackHttpServer::setFallback(ScriptedResponse response) {
    _fallback = std::move(response);
}

QList<RecordedRequest> LoopbackHttpServer::requests(const QByteArray& method,
                                                    const QByteArray& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : _requests) {
        // Compares the path without its query, as routing does. The method is compared exactly,
        // case included.
        if (request.method == method && request.path() == path) {
            matching.append(request);
        }
    }
    return matching;
}

RecordedRequest LoopbackHttpServer::lastRequest() const {
    Q_ASSERT(!_requests.isEmpty());
    // The assertion only stops debug builds. Otherwise an empty list returns a default request.
    return _requests.isEmpty() ? RecordedRequest{} : _requests.constLast();
}

bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
    // Counts every recorded request, including those recorded before the call. Call clearRequests
    // first to wait only for new ones.
    return QTest::qWaitFor([&] { return _requests.size() >= count; },
                           static_cast<int>(timeout.count()));
}

void LoopbackHttpServer::releaseHeld() {
    // The list is swapped out first, so answers held while these run wait for the next call.
    const auto held = std::exchange(_held, {});
    for (const auto& [connection, answer] : held) {
        // An answer whose connection has been deleted since it was held is dropped.
        if (connection) {
            answer();
        }
    }
}

void LoopbackHttpServer::closeAllConnections() {
    for (const QPointer<QObject>& connection : std::as_const(_connections)) {
        if (connection) {
            // _accept adds only LoopbackHttpConnection objects to this list, so the cast matches.
            // Deleted entries are skipped.
            static_cast<LoopbackHttpConnection*>(connection.data())->close();
        }
    }
}

// Example: two answers queued on a route that also has a standing responder serve the first two
// requests, then the standing one takes over. An emptied queue falls through to the next source.
ScriptedResponse LoopbackHttpServer::_responseFor(const RecordedRequest& request) {
    const QByteArray key = routeKey(request.method, request.path());
    auto queued = _queued.find(key);
    if (queued != _queued.end() && !queued->isEmpty()) {
        return queued->takeFirst();
    }
    const auto standing = _standing.constFind(key);
    if (standing != _standing.cend()) {
        return (*standing)(request);
    }
    return _fallback;
}

void LoopbackHttpServer::_record(const RecordedRequest& request) {
    _requests.append(request);
    Q_EMIT requestReceived(request);
}

void LoopbackHttpServer::_accept() {
    // Takes every pending socket, since one newConnection signal can stand for several.
    // Connections are numbered from 1.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        _connections.append(new LoopbackHttpConnection(this, socket, ++_connectionCount));
    }
}
