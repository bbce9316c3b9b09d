#pragma once

#include "platform/channel/method_call.h"

#include <functional>
#include <memory>

// The answer slot of one method call. A handler answers it exactly once, with success(),
// error() or notImplemented(), at once or later (for example after a background job).
//
// MethodResult is a cheap handle: copies share one slot, so a handler may keep a copy in a
// callback. A second answer is ignored with a warning. When the last copy is destroyed without
// an answer, the caller receives the error "unanswered" instead of waiting forever.
// An answer whose value cannot cross the channel (see copyChannelValue) becomes the error
// "invalid_answer".
//
// Thread-safe: any thread may answer or drop the last copy.
class MethodResult final {
public:
    // `sink` receives the one reply, on the thread that answers (or drops the last copy).
    explicit MethodResult(std::function<void(MethodReply)> sink, QString description = {});

    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message = {},
               const QVariant& details = {}) const;
    void notImplemented() const;

    bool isAnswered() const;

    static inline const QString unansweredCode = QStringLiteral("unanswered");
    static inline const QString invalidAnswerCode = QStringLiteral("invalid_answer");

private:
    struct State;
    void _answer(MethodReply reply) const;

    std::shared_ptr<State> _state;
};
