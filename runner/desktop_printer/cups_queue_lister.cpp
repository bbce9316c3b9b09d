/*
 * Talks IPP to the CUPS scheduler through libcups, loaded at run time through QLibrary and
 * resolved once into a table of function pointers by cups(). Each lister call builds a request
 * with newRequest() and askFor(), and hands it to exchange(). exchange() opens a private
 * connection whose waiting is cut short by keepWaiting() at the deadline or on cancel. It returns
 * a Reply that owns and frees the response. When the library is missing, every call answers
 * without contacting the scheduler.
 */
#include "runner/desktop_printer/cups_queue_lister.h"

#include <cups/cups.h>

#include <QDebug>
#include <QLibrary>

#include <array>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request looks at its deadline and cancel flag, in seconds.
constexpr double waitSlice = 0.1;

// The calls of the CUPS client library this program makes. The library is opened on the first
// request, not when the program starts: it brings a dozen libraries of its own (TLS, Kerberos,
// service discovery) that would otherwise be loaded before the window can show.
struct CupsCalls {
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&cupsUser) user = nullptr;
    decltype(&httpConnect2) connect = nullptr;
    decltype(&httpSetTimeout) setTimeout = nullptr;
    decltype(&httpClose) close = nullptr;
    decltype(&httpAssembleURI) assembleUri = nullptr;
    decltype(&ippNewRequest) newRequest = nullptr;
    decltype(&ippAddString) addString = nullptr;
    decltype(&ippAddStrings) addStrings = nullptr;
    decltype(&cupsDoRequest) doRequest = nullptr;
    decltype(&ippGetStatusCode) statusCode = nullptr;
    decltype(&ippFindAttribute) find = nullptr;
    decltype(&ippFindNextAttribute) findNext = nullptr;
    decltype(&ippGetString) getString = nullptr;
    decltype(&ippGetInteger) getInteger = nullptr;
    decltype(&ippGetBoolean) getBoolean = nullptr;
    decltype(&ippDelete) deleteMessage = nullptr;

    // cups() returns either a table with every pointer resolved or an all-null one, so one pointer
    // tells which.
    bool loaded() const { return deleteMessage != nullptr; }
};

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& into) {
    // QLibrary::resolve loads the library itself if needed and gives null for an unknown symbol.
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

const CupsCalls& cups() {
    // A function-local static runs this loader once, thread-safely, on first use; a failed load is
    // not retried for the life of the process.
    static const CupsCalls calls = [] {
        // Asks for major version 2, so the loader looks for libcups.so.2.
        QLibrary library(QStringLiteral("cups"), 2);
        CupsCalls c;
        const bool complete = library.load() && resolve(library, "cupsServer", c.server) &&
                              resolve(library, "ippPort", c.port) &&
                              resolve(library, "cupsEncryption", c.encryption) &&
                              resolve(library, "cupsUser", c.user) &&
                              resolve(library, "httpConnect2", c.connect) &&
                              resolve(library, "httpSetTimeout", c.setTimeout) &&
                              resolve(library, "httpClose", c.close) &&
                              resolve(library, "httpAssembleURI", c.assembleUri) &&
                              resolve(library, "ippNewRequest", c.newRequest) &&
                              resolve(library, "ippAddString", c.addString) &&
                              resolve(library, "ippAddStrings", c.addStrings) &&
                              resolve(library, "cupsDoRequest", c.doRequest) &&
                              resolve(library, "ippGetStatusCode", c.statusCode) &&
                              resolve(library, "ippFindAttribute", c.find) &&
                              resolve(library, "ippFindNextAttribute", c.findNext) &&
                              resolve(library, "ippGetString", c.getString) &&
                              resolve(library, "ippGetInteger", c.getInteger) &&
                              resolve(library, "ippGetBoolean", c.getBoolean) &&
                              resolve(library, "ippDelete", c.deleteMessage);
        if (!complete) {
            qWarning().noquote() << "[Printer] The CUPS client library could not be loaded:"
                                 << library.errorString();
            // Returns the all-null table rather than the partly filled one, so loaded() stays
            // false.
            return CupsCalls{};
        }
        return c; // the library stays loaded for the life of the process
    }();
    return calls;
}

// The scheduler's answer to one request; owns the response.
class Reply final {
public:
    // answered means a response came back; unreachable means no connection or no response before
    // the deadline; notAnswering means the deadline or a cancel stopped the wait.
    enum class Reach { answered, unreachable, notAnswering };

    // Takes ownership of response, which may be null; the destructor frees it with ippDelete.
    Reply(Reach reach, ipp_t* response) : _reach(reach), _response(response) {}
    ~Reply() {
        if (_response) {
            cups().deleteMessage(_response);
        }
    }
    // Copying would free the same response twice; exchange() returns by prvalue, so no copy or
    // move is needed.
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    Reach reach() const { return _reach; }
    // The response, when the scheduler answered with success.
    ipp_t* succeeded() const {
        // Any status below IPP_STATUS_REDIRECTION_OTHER_SITE, the successful-ok family, counts as
        // success; error statuses give null even though a response exists.
        return _response && cups().statusCode(_response) < IPP_STATUS_REDIRECTION_OTHER_SITE
                   ? _response
                   : nullptr;
    }

private:
    Reach _reach;
    ipp_t* _response;
};

// State shared between exchange() and keepWaiting() through the callback's data pointer; it lives
// on exchange()'s stack, which outlasts the connection.
struct Waiting {
    Clock::time_point deadline;
    const CancelFlag* cancel = nullptr;
    bool gaveUp = false;
};

// Called by the client library each time a read or write has waited one slice.
int keepWaiting(http_t*, void* data) {
    auto* waiting = static_cast<Waiting*>(data);
    // An empty CancelFlag never cancels.
    const bool cancelled = *waiting->cancel && (*waiting->cancel)->load();
    if (cancelled || Clock::now() >= waiting->deadline) {
        waiting->gaveUp = true;
        // Returning 0 tells libcups to abandon the read or write; 1 keeps waiting another slice.
        return 0;
    }
    return 1;
}

// A new request of `operation`, asked as the user running the program.
ipp_t* newRequest(ipp_op_t operation) {
    const CupsCalls& c = cups();
    ipp_t* request = c.newRequest(operation);
    // Attributes are added to the operation group, which the scheduler reads for the request's
    // user and options.
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                c.user());
    return request;
}

template <std::size_t N> void askFor(ipp_t* request, const std::array<const char*, N>& attributes) {
    // int(N) values from the array are copied into one keyword attribute.
    cups().addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(N),
                      nullptr, attributes.data());
}

// Sends `request` (taken over) on a connection of its own and waits for the answer at most
// `limit`. Blocking; any thread.
Reply exchange(ipp_t* request, PrintQueueLister::Duration limit, const CancelFlag& cancel) {
    const CupsCalls& c = cups();
    Waiting waiting{Clock::now() + limit, &cancel};
    // Blocking connect to the configured server and port; limit's count goes in as the connect
    // timeout, which httpConnect2 reads as milliseconds.
    http_t* http = c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1,
                             int(limit.count()), nullptr);
    if (!http) {
        // cupsDoRequest would have freed the request, so it must be freed here on this path.
        c.deleteMessage(request);
        // A connect that failed only after the deadline is taken as a scheduler that does not
        // answer rather than one that is absent.
        return {Clock::now() >= waiting.deadline ? Reply::Reach::notAnswering
                                                 : Reply::Reach::unreachable,
                nullptr};
    }
    // Lets keepWaiting() check the deadline and cancel flag every 0.1 s of blocked I/O.
    c.setTimeout(http, waitSlice, keepWaiting, &waiting);
    // cupsDoRequest takes over and frees the request whatever happens.
    ipp_t* response = c.doRequest(http, request, "/");
    c.close(http);
    // Whatever arrived after the wait was abandoned is discarded, so a cut-short exchange never
    // passes as answered.
    if (waiting.gaveUp) {
        if (response) {
            c.deleteMessage(response);
        }
        return {Reply::Reach::notAnswering, nullptr};
    }
    return {response ? Reply::Reach::answered : Reply::Reach::unreachable, response};
}

// The first value of the named attribute of any value tag, or an empty string when it is absent or
// has no string value.
QString text(ipp_t* response, const char* name) {
    const CupsCalls& c = cups();
    ipp_attribute_t* attribute = c.find(response, name, IPP_TAG_ZERO);
    const char* value = attribute ? c.getString(attribute, 0, nullptr) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

std::optional<QStringList> CupsQueueLister::queueNames(Duration limit,
                                                       const CancelFlag& cancel) const {
    const CupsCalls& c = cups();
    if (!c.loaded()) {
        // Without the library the answer is an empty list, not nullopt, so callers go on to other
        // sources.
        return QStringList();
    }
    ipp_t* request = newRequest(IPP_OP_CUPS_GET_PRINTERS);
    askFor(request, std::array<const char*, 1>{"printer-name"});
    const Reply reply = exchange(request, limit, cancel);
    if (reply.reach() == Reply::Reach::notAnswering) {
        // nullopt tells the caller the scheduler is stuck; an unreachable scheduler or an error
        // status yields an empty list below.
        return std::nullopt;
    }
    QStringList names;
    if (ipp_t* response = reply.succeeded()) {
        // CUPS-Get-Printers returns one printer-name per printer group, so findNext walks them in
        // order.
        for (ipp_attribute_t* name = c.find(response, "printer-name", IPP_TAG_NAME); name;
             name = c.findNext(response, "printer-name", IPP_TAG_NAME)) {
            if (const char* value = c.getString(name, 0, nullptr)) {
                names.append(QString::fromUtf8(value));
            }
        }
    }
    return names;
}

std::optional<QString> CupsQueueLister::defaultQueueName(Duration limit,
                                                         const CancelFlag& cancel) const {
    // Every failure, and a scheduler with no default queue, collapses to nullopt.
    if (!cups().loaded()) {
        return std::nullopt;
    }
    ipp_t* request = newRequest(IPP_OP_CUPS_GET_DEFAULT);
    askFor(request, std::array<const char*, 1>{"printer-name"});
    const Reply reply = exchange(request, limit, cancel);
    ipp_t* response = reply.succeeded();
    const QString name = response ? text(response, "printer-name") : QString();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QueueLookup CupsQueueLister::queue(const QString& name, Duration limit,
                                   const CancelFlag& cancel) const {
    const CupsCalls& c = cups();
    QueueLookup lookup;
    if (!c.loaded() || name.isEmpty()) {
        // The lookup comes back as constructed, without contacting the scheduler.
        return lookup;
    }
    std::array<char, 1024> uri{};
    const QByteArray resource = "/printers/" + name.toUtf8();
    if (c.assembleUri(HTTP_URI_CODING_ALL, uri.data(), int(uri.size()), "ipp", nullptr, "localhost",
                      c.port(), resource.constData()) < HTTP_URI_STATUS_OK) {
        return lookup;
    }
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.data());
    askFor(request,
           std::array<const char*, 4>{"printer-name", "printer-state", "printer-state-message",
                                      "printer-is-accepting-jobs"});
    const Reply reply = exchange(request, limit, cancel);
    if (reply.reach() == Reply::Reach::notAnswering) {
        lookup.outcome = QueueLookup::Outcome::notAnswering;
        return lookup;
    }
    ipp_t* response = reply.succeeded();
    if (!response) {
        return lookup; // unknown to the scheduler, or no scheduler at all
    }
    lookup.outcome = QueueLookup::Outcome::found;
    lookup.queue.name = text(response, "printer-name");
    // Falls back to the asked name when the response carries no printer-name.
    if (lookup.queue.name.isEmpty()) {
        lookup.queue.name = name;
    }
    if (ipp_attribute_t* state = c.find(response, "printer-state", IPP_TAG_ENUM)) {
        // Only the stopped state is recorded; idle and processing both leave it false.
        lookup.queue.stopped = c.getInteger(state, 0) == IPP_PSTATE_STOPPED;
    }
    if (ipp_attribute_t* accepting =
            c.find(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        lookup.queue.acceptingJobs = c.getBoolean(accepting, 0) != 0;
    }
    // Absent state message gives an empty string.
    lookup.queue.message = text(response, "printer-state-message").trimmed();
    return lookup;
}
