#pragma once

#include "platform/channel/method_result.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

// Carries method calls between the application and the program's plug-ins, keyed by channel
// name. Lives on the main thread and is used from it only (answers may be given from any
// thread, see MethodResult); calls and answers are always delivered through the event loop.
//
// The program owns one default messenger (defaultMessenger()); tests may create their own and
// either pass it to MethodChannel or install it with setDefaultMessenger().
class MethodMessenger final : public QObject {
    Q_OBJECT
public:
    // Receives each call on the main thread and must answer `result` exactly once, now or later.
    // Take the arguments by value when the handler is a coroutine.
    using Handler = std::function<void(MethodCall call, MethodResult result)>;

    explicit MethodMessenger(QObject* parent = nullptr);
    ~MethodMessenger() override;
    MethodMessenger(const MethodMessenger&) = delete;
    MethodMessenger& operator=(const MethodMessenger&) = delete;

    // The messenger installed with setDefaultMessenger(), else one created on first use as a
    // child of the application object. Requires a QCoreApplication.
    static MethodMessenger* defaultMessenger();
    // Installs `messenger` as the default (not owned); nullptr goes back to the built-in one.
    static void setDefaultMessenger(MethodMessenger* messenger);

    // Replaces the channel's handler; an empty handler removes it. Calls already delivered keep
    // the handler that received them.
    void setMethodCallHandler(const QString& channel, Handler handler);
    bool hasMethodCallHandler(const QString& channel) const;

    // Posts `call` to the channel's handler. `onReply` is called exactly once on the main thread,
    // never from inside send(), also when there is no handler (NotImplemented), when the
    // handler drops the call, or when this messenger is destroyed first ("unanswered").
    void send(const QString& channel, MethodCall call, std::function<void(MethodReply)> onReply);

private:
    void _dispatch(const QString& channel, MethodCall call, MethodResult result);

    QHash<QString, std::shared_ptr<const Handler>> _handlers;
};
