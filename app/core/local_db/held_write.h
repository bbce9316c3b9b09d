#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/local_db/local_failure_text.h"
#include "platform/sql/accepted_writes.h"

// "Could not <action>: <why>".
inline QString heldWriteFailure(const QString& action, const QString& why) {
    return QStringLiteral("Could not %1: %2").arg(action, why);
}

// A write the operator confirmed, held among the AcceptedWrites until it ends. A failure is
// reported there as "Could not <action>: <why>", so that it is told even when the window that
// asked for it is closed; the failure still reaches the caller. `action` names the write as an
// operator would ("save the payment"). UI thread.
template <typename T> QCoro::Task<T> heldWrite(QString action, QCoro::Task<T> write) {
    const AcceptedWrites::Hold hold;
    try {
        co_return co_await std::move(write);
    } catch (const std::exception& e) {
        hold.fail(heldWriteFailure(action, localFailureText(e)));
        throw;
    }
}

// As above, for a write that answers a refusal instead of throwing it: `refusal` gives the
// operator's words for an answer that stored nothing.
template <typename T>
QCoro::Task<T> heldWrite(QString action, QCoro::Task<T> write,
                         std::function<std::optional<QString>(const T&)> refusal) {
    const AcceptedWrites::Hold hold;
    try {
        T answer = co_await std::move(write);
        if (const std::optional<QString> why = refusal(answer)) {
            hold.fail(heldWriteFailure(action, *why));
        }
        co_return answer;
    } catch (const std::exception& e) {
        hold.fail(heldWriteFailure(action, localFailureText(e)));
        throw;
    }
}
