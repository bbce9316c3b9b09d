/*
 * Turns a channel invocation into a coroutine. invokeOn checks the messenger, copies the arguments
 * into channel form and hands the call to MethodMessenger::send with a callback that fills a
 * shared ReplySlot. It then suspends on a ReplyAwaiter until that slot is completed. The reply's
 * kind decides between returning the value, throwing PlatformException and throwing
 * MissingPluginException.
 */
#include "platform/channel/method_channel.h"

#include "platform/channel/channel_value.h"

#include <QDebug>

#include <coroutine>
#include <optional>
#include <utility>

namespace {

// Where one call's reply lands; touched on the main thread only.
struct ReplySlot {
    std::optional<MethodReply> reply;
    std::coroutine_handle<> waiter;

    // If the reply arrives before the coroutine suspends, only reply is stored and await_ready
    // lets the coroutine go on without suspending. Otherwise the stored waiter is cleared before
    // it is resumed.
    void complete(MethodReply value) {
        reply = std::move(value);
        if (waiter) {
            std::exchange(waiter, nullptr).resume();
        }
    }
};

struct ReplyAwaiter {
    std::shared_ptr<ReplySlot> slot;

    bool await_ready() const noexcept { return slot->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
    MethodReply await_resume() { return std::move(*slot->reply); }
};

// The messenger arrives as a QPointer, so one destroyed before the task runs reads as null here
// instead of dangling.
QCoro::Task<QVariant> invokeOn(QPointer<MethodMessenger> messenger, QString channel, QString method,
                               QVariant arguments) {
    if (!messenger) {
        throw MissingPluginException(channel, method);
    }
    // copyChannelValue runs before anything is sent, so unsupported arguments throw
    // ChannelValueError from the task and no call reaches a handler.
    MethodCall call{method, copyChannelValue(arguments)};
    auto slot = std::make_shared<ReplySlot>();
    messenger->send(channel, std::move(call),
                    [slot](MethodReply reply) { slot->complete(std::move(reply)); });
    // A named awaiter: g++ 12 may destroy a braced temporary in a co_await expression twice.
    ReplyAwaiter awaiter{slot};
    MethodReply reply = co_await awaiter;
    switch (reply.kind) {
    case MethodReply::Kind::Success:
        co_return std::move(reply.value);
    case MethodReply::Kind::Error:
        throw PlatformException(std::move(reply.code), std::move(reply.message),
                                std::move(reply.details));
    case MethodReply::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(channel, method);
}

} // namespace

MethodChannel::MethodChannel(QString name, MethodMessenger* messenger)
    : _name(std::move(name)), _messenger(messenger), _usesDefault(messenger == nullptr) {}

MethodMessenger* MethodChannel::messenger() const {
    return _usesDefault ? MethodMessenger::defaultMessenger() : _messenger.data();
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(const QString& method,
                                                  const QVariant& arguments) const {
    return invokeOn(messenger(), _name, method, arguments);
}

void MethodChannel::setMethodCallHandler(MethodMessenger::Handler handler) const {
    MethodMessenger* target = messenger();
    if (!target) {
        qWarning().noquote() << "Method channel" << _name << "has no messenger any more";
        return;
    }
    target->setMethodCallHandler(_name, std::move(handler));
}
