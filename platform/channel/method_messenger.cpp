/*
 * Keeps a table of handlers per channel and moves each call through two queued hops: send() posts
 * the dispatch to this messenger, and the reply is posted back through the application object to
 * the caller's callback. Handlers are stored as shared pointers, so a dispatch keeps the handler
 * it found even if the channel's handler is replaced meanwhile. The default messenger comes from
 * two function-local pointers, and an installed one wins over the built-in one, which is created
 * lazily.
 */
#include "platform/channel/method_messenger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>

#include <exception>
#include <utility>

namespace {

// A QPointer, so an installed messenger that has been destroyed reads as null and defaultMessenger
// falls back to the built-in one.
QPointer<MethodMessenger>& installedDefault() {
    static QPointer<MethodMessenger> messenger;
    return messenger;
}

QPointer<MethodMessenger>& builtInDefault() {
    static QPointer<MethodMessenger> messenger;
    return messenger;
}

} // namespace

MethodMessenger::MethodMessenger(QObject* parent) : QObject(parent) {}

MethodMessenger::~MethodMessenger() = default;

MethodMessenger* MethodMessenger::defaultMessenger() {
    if (installedDefault()) {
        return installedDefault();
    }
    if (!builtInDefault()) {
        Q_ASSERT(QCoreApplication::instance());
        builtInDefault() = new MethodMessenger(QCoreApplication::instance());
    }
    return builtInDefault();
}

void MethodMessenger::setDefaultMessenger(MethodMessenger* messenger) {
    installedDefault() = messenger;
}

void MethodMessenger::setMethodCallHandler(const QString& channel, Handler handler) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (handler) {
        _handlers.insert(channel, std::make_shared<const Handler>(std::move(handler)));
    } else {
        _handlers.remove(channel);
    }
}

bool MethodMessenger::hasMethodCallHandler(const QString& channel) const {
    return _handlers.contains(channel);
}

void MethodMessenger::send(const QString& channel, MethodCall call,
                           std::function<void(MethodReply)> onReply) {
    Q_ASSERT(QThread::currentThread() == thread());
    // Answers travel through the application object rather than this messenger so that a
    // caller is answered even when the messenger is gone by then.
    auto deliver = [onReply = std::move(onReply)](MethodReply reply) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            return; // the program is ending; nobody is left to resume
        }
        QMetaObject::invokeMethod(
            app, [onReply, reply = std::move(reply)]() { onReply(reply); }, Qt::QueuedConnection);
    };
    MethodResult result(std::move(deliver),
                        QStringLiteral("%1 on channel %2").arg(call.method, channel));
    // Queued on this object: if the messenger is destroyed first, the lambda never runs and the
    // captured MethodResult is released, and when that was its last copy its State destructor
    // answers with the unanswered error.
    QMetaObject::invokeMethod(
        this,
        [this, channel, call = std::move(call), result]() mutable {
            _dispatch(channel, std::move(call), std::move(result));
        },
        Qt::QueuedConnection);
}

void MethodMessenger::_dispatch(const QString& channel, MethodCall call, MethodResult result) {
    // Copies the shared pointer out of the table before calling, so a handler that replaces or
    // removes its own channel keeps running.
    const std::shared_ptr<const Handler> handler = _handlers.value(channel);
    if (!handler) {
        result.notImplemented();
        return;
    }
    // An exception must not unwind through the event loop; the caller gets it as an error.
    try {
        (*handler)(std::move(call), result);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Method call handler threw on channel" << channel << e.what();
        // Only when the handler had not answered before throwing; otherwise this error would count
        // as a second answer and be dropped with a warning.
        if (!result.isAnswered()) {
            result.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
        }
    } catch (...) {
        qWarning().noquote() << "Method call handler threw on channel" << channel;
        if (!result.isAnswered()) {
            result.error(QStringLiteral("error"), QStringLiteral("Unknown exception"));
        }
    }
}
