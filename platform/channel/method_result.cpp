/*
 * Every copy of a MethodResult shares one State that holds the sink, a description for warnings
 * and an atomic answered flag. The first answer to set the flag reaches the sink; later ones are
 * logged and dropped. If the last copy goes away unanswered, the State destructor sends an error
 * with unansweredCode.
 */
#include "platform/channel/method_result.h"

#include "platform/channel/channel_value.h"

#include <QDebug>

#include <atomic>
#include <utility>

struct MethodResult::State {
    std::function<void(MethodReply)> sink;
    QString description;
    std::atomic<bool> answered{false};

    ~State() {
        if (!answered.exchange(true)) {
            qWarning().noquote() << "Method call released without an answer:" << description;
            sink(MethodReply::error(unansweredCode,
                                    QStringLiteral("The call was released without an answer"), {}));
        }
    }
};

MethodResult::MethodResult(std::function<void(MethodReply)> sink, QString description)
    : _state(std::make_shared<State>()) {
    _state->sink = std::move(sink);
    _state->description = std::move(description);
}

// A value the channel cannot carry still answers the call, as an error with invalidAnswerCode, so
// the caller is not left waiting.
void MethodResult::success(const QVariant& value) const {
    try {
        _answer(MethodReply::success(copyChannelValue(value)));
    } catch (const ChannelValueError& e) {
        qWarning().noquote() << "Method call answered with a value the channel cannot carry:"
                             << _state->description << e.what();
        _answer(MethodReply::error(invalidAnswerCode, QString::fromUtf8(e.what()), {}));
    }
}

// Details the channel cannot carry are dropped, while the code and message are kept.
void MethodResult::error(const QString& code, const QString& message,
                         const QVariant& details) const {
    try {
        _answer(MethodReply::error(code, message, copyChannelValue(details)));
    } catch (const ChannelValueError& e) {
        qWarning().noquote() << "Method call error carries details the channel cannot carry:"
                             << _state->description << e.what();
        _answer(MethodReply::error(code, message, {}));
    }
}

void MethodResult::notImplemented() const {
    _answer(MethodReply::notImplemented());
}

bool MethodResult::isAnswered() const {
    return _state->answered.load();
}

void MethodResult::_answer(MethodReply reply) const {
    // exchange tests and sets the flag in one step, so two threads answering at once cannot both
    // reach the sink.
    if (_state->answered.exchange(true)) {
        qWarning().noquote() << "Method call answered twice; the later answer is ignored:"
                             << _state->description;
        return;
    }
    _state->sink(std::move(reply));
}
