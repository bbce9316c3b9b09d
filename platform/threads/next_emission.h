#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

namespace next_emission_detail {

// Passes a signal on to the one wait that owns it.
class Relay final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

} // namespace next_emission_detail

// Completes at the next emission of `signal` by `sender`, for a signal that may be emitted again
// before the waiting coroutine resumes. qCoro(sender, signal) resumes through a queued call that
// points into its awaiter: a second emission queued meanwhile calls into an awaiter already gone.
// Here each wait has a relay of its own, deleted with every call still queued for it as the wait
// ends. UI thread (or the sender's thread) only.
template <typename Sender, typename Signal>
QCoro::Task<> nextEmission(Sender* sender, Signal signal) {
    next_emission_detail::Relay relay;
    QObject::connect(sender, signal, &relay, &next_emission_detail::Relay::fired);
    co_await qCoro(&relay, &next_emission_detail::Relay::fired);
}
