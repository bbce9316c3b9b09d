// The print queue of PrinterService: FIFO jobs, the drain and the send.
#include "core/printer/printer_service.h"

#include "core/printer/printer_clock.h"
#include "core/printer/printer_exception.h"

namespace {

// A job whose bytes could not be built: retrying cannot help, so the drain drops it.
class PrintJobBuildError final : public std::runtime_error {
public:
    explicit PrintJobBuildError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

} // namespace

QCoro::Task<> PrinterService::_queuePrintJob(QString label, JobBuilder build) {
    // Holding a shared pointer keeps the service alive across the awaits below; shared_from_this
    // requires the service to be owned by a std::shared_ptr.
    const auto self = shared_from_this();
    // The job is queued before any check, so it is kept even when the printer is offline or busy;
    // the branches below only choose which status message to show.
    _printQueue.push_back(QueuedPrintJob{label, std::move(build)});
    const int pending = int(_printQueue.size());
    if (!state().isConnected) {
        _update({.pendingPrintJobs = pending,
                 .lastPrintError = QStringLiteral("Printer offline. ") + label +
                                   QStringLiteral(" queued for retry.")});
    } else if (!state().readiness.takesJobs()) {
        _update({.pendingPrintJobs = pending,
                 .lastPrintError =
                     QStringLiteral("Printer ") + printerReadinessPhrase(state().readiness) +
                     QStringLiteral(". ") + label + QStringLiteral(" queued for retry.")});
    } else {
        _update({.pendingPrintJobs = pending});
    }
    // If a drain is already running this returns at once, and the running loop still reaches the
    // new job because it rechecks the queue after each job.
    co_await _drainQueuedPrintJobs();
}

QCoro::Task<> PrinterService::retryQueuedPrints() {
    const auto self = shared_from_this();
    co_await _drainQueuedPrintJobs();
}

QCoro::Task<> PrinterService::_drainQueuedPrintJobs() {
    // The flag is set before the first suspension, so a second caller arriving while a drain is
    // suspended leaves at this guard.
    if (_isDrainingQueue || !_canPrint() || _printQueue.empty() || _disposed) {
        co_return;
    }
    const auto self = shared_from_this();
    _isDrainingQueue = true;
    _update({.isProcessingPrintQueue = true});

    while (_canPrint() && !_printQueue.empty() && !_disposed) {
        // Only the drain removes jobs and only one drain runs, so the head stays this job.
        const QueuedPrintJob job = _printQueue.front();
        std::exception_ptr error;
        bool dropped = false;
        try {
            co_await _enqueuePrint(job);
        } catch (const PrintJobBuildError&) {
            error = std::current_exception();
            dropped = true;
        } catch (...) {
            error = std::current_exception();
        }
        const QString failure = error ? QStringLiteral("Failed to print ") + job.label +
                                            QStringLiteral(": ") + printerErrorText(error)
                                      : QString();
        // Worked through: with queue [A, B, C], A prints and is popped; B fails to build and is
        // popped with its error shown; C fails to send, stays at the head with pending 1, and the
        // loop stops.
        if (!error || dropped) {
            _printQueue.pop_front();
        }
        const int pending = int(_printQueue.size());
        if (!error) {
            _update({.pendingPrintJobs = pending,
                     .lastSuccessfulPrintAt = QDateTime::currentDateTime(),
                     .clearLastPrintError = true});
        } else if (dropped) {
            _update({.pendingPrintJobs = pending, .lastPrintError = failure});
        } else {
            _update({.pendingPrintJobs = pending, .lastPrintError = failure});
            // Stopping here leaves the failed job first, so the next drain retries it before any
            // later job, keeping FIFO order.
            break;
        }
    }

    _isDrainingQueue = false;
    _update({.pendingPrintJobs = int(_printQueue.size()), .isProcessingPrintQueue = false});
}

QCoro::Task<> PrinterService::_enqueuePrint(QueuedPrintJob job) {
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QByteArray bytes;
        std::exception_ptr buildError;
        try {
            // Build failures are kept apart from send failures: only these are wrapped as
            // PrintJobBuildError, which the drain drops instead of keeping for retry.
            bytes = co_await job.build();
        } catch (...) {
            buildError = std::current_exception();
        }
        if (buildError) {
            throw PrintJobBuildError(printerErrorText(buildError));
        }
        co_await _sendBytes(bytes);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Every failure is logged here and then rethrown, so the drain still sees the wrapped
        // type.
        printerLog(QStringLiteral("Print queue error: ") + printerErrorText(error));
        std::rethrow_exception(error);
    }
}

QCoro::Task<> PrinterService::_sendBytes(QByteArray bytes) {
    const auto self = shared_from_this();
    // A job must never complete as if printed while nothing could print it.
    if (!state().isConnected) {
        throw PrinterException(QStringLiteral("Printer offline"));
    }
    // The connection status is refreshed right before sending; both checks are needed because the
    // refresh itself can clear the connection or the device.
    co_await _refreshDesktopConnectionStatus();
    if (!state().isConnected || !state().connectedDevice) {
        throw PrinterException(QStringLiteral("Desktop printer is no longer available"));
    }
    // Not sent to a printer that would refuse it or not answer: the job waits in the queue.
    if (!state().readiness.takesJobs()) {
        throw PrinterException(QStringLiteral("Printer ") +
                               printerReadinessPhrase(state().readiness));
    }
    auto sending = _clock->withinLimit(_desktopPrinter.printBytes(bytes), sendTimeLimit);
    const std::optional<bool> answer = co_await sending;
    if (answer.value_or(false)) {
        co_return;
    }
    if (!_disposed) {
        // An empty answer or false is treated as a failed send: disconnecting and refreshing make
        // the state show the printer offline, and the thrown PrinterException is not a build
        // error, so the drain keeps the job queued.
        co_await _desktopPrinter.disconnect();
        co_await _refreshDesktopConnectionStatus();
    }
    throw PrinterException(QStringLiteral("Failed to send bytes to desktop printer"));
}
