// The status calls of DesktopPrinterPlugin: isConnected, getConnectedPrinterName and
// getPrinterState, answered from one check of the selection at a time.
#include "runner/desktop_printer/desktop_printer_plugin.h"

#include "runner/desktop_printer/device_uri.h"

namespace {

// Name given to a Bluetooth link whose device reports an empty name.
const QString unnamedBluetoothPrinter = QStringLiteral("Bluetooth Printer");

} // namespace

// A Bluetooth link answers at once as present and ready, with no background work, and an empty
// selection answers as absent. A queue or direct device otherwise goes through a background check.
void DesktopPrinterPlugin::_askSelection(SelectionQuestion question, const MethodResult& result) {
    if (_btChannel && _btDevice) {
        SelectionStatus link;
        link.present = true;
        link.name = _btDevice->name.isEmpty() ? unnamedBluetoothPrinter : _btDevice->name;
        link.state = DesktopPrinterChannel::stateReady;
        _answerSelection(question, result, link);
        return;
    }
    if (_currentPrinterName.isEmpty() && _currentPrinterURI.isEmpty()) {
        _answerSelection(question, result, SelectionStatus{});
        return;
    }
    // A name or state question may reuse the last finished check instead of starting one. That
    // check must belong to the current selection, have ended within checkSharing, have already
    // answered isConnected, and not yet have answered this question. So at 0 s isConnected starts
    // a check, a name question at 0.3 s reuses it, and a second name question at 0.5 s starts a
    // new check.
    if (!_checkRunning && question != SelectionQuestion::isConnected && _lastCheck &&
        _lastCheck->generation == _selectionGeneration &&
        Clock::now() - _lastCheck->endedAt < _system.checkSharing &&
        _lastCheck->answered.contains(SelectionQuestion::isConnected) &&
        !_lastCheck->answered.contains(question)) {
        _lastCheck->answered.append(question);
        _answerSelection(question, result, _lastCheck->status);
        return;
    }
    // The waiter records the selection it asks about; if a check is already running, _startCheck
    // returns and _checkEnded picks the waiter up.
    _checkWaiters.append(SelectionWaiter{question, result, _selectionGeneration});
    _startCheck();
}

// isConnected gets a bool. Name and state get null when the printer is absent. State gets a map
// with the state and, only when the print system gave one, its message.
void DesktopPrinterPlugin::_answerSelection(SelectionQuestion question, const MethodResult& result,
                                            const SelectionStatus& status) {
    switch (question) {
    case SelectionQuestion::isConnected:
        result.success(status.present);
        return;
    case SelectionQuestion::name:
        result.success(status.present ? QVariant(status.name) : QVariant());
        return;
    case SelectionQuestion::state:
        if (!status.present) {
            result.success(QVariant());
            return;
        }
        QVariantMap answer{{DesktopPrinterChannel::keyState, status.state}};
        if (!status.message.isEmpty()) {
            answer.insert(DesktopPrinterChannel::keyMessage, status.message);
        }
        result.success(answer);
        return;
    }
}

void DesktopPrinterPlugin::_startCheck() {
    if (_checkRunning) {
        return; // the running check starts the next one when it ends
    }
    // After shutdown no check starts, and everything already queued is answered as absent.
    if (_closed) {
        for (const SelectionWaiter& waiter : std::exchange(_checkWaiters, {})) {
            _answerSelection(waiter.question, waiter.result, SelectionStatus{});
        }
        return;
    }
    _checkRunning = true;
    // The selection is copied so the background job never reads members that the main thread may
    // change meanwhile.
    const quint64 generation = _selectionGeneration;
    const QString queue = _currentPrinterName;
    const QString uri = _currentPrinterURI;
    // The pools are drained before this object goes, so `this` outlives the job.
    _workPool.start([this, generation, queue, uri] {
        // An empty queue name means a direct device URI is selected.
        const SelectionStatus status = queue.isEmpty() ? _checkDevice(uri) : _checkQueue(queue);
        QMetaObject::invokeMethod(
            this, [this, generation, status] { _checkEnded(generation, status); },
            Qt::QueuedConnection);
    });
}

// Only a check of the current selection changes anything. If the printer is gone, the selection is
// dropped; "not answering" keeps present true, so the selection survives an unresponsive print
// system. Each such check resets _lastCheck with an empty answered list.
void DesktopPrinterPlugin::_checkEnded(quint64 generation, const SelectionStatus& status) {
    _checkRunning = false;
    // Another call may have chosen meanwhile; then only the answers are decided here.
    if (generation == _selectionGeneration) {
        if (!status.present) {
            _currentPrinterName.clear();
            _currentPrinterURI.clear();
        } else if (!_currentPrinterName.isEmpty()) {
            // A queue takes the name the system reports; a direct device keeps its URI.
            _currentPrinterName = status.name;
        }
        _lastCheck = FinishedCheck{generation, Clock::now(), status, {}};
    }
    QList<SelectionWaiter> later;
    // Waiters for this check get its status. Those recorded under a newer selection are asked
    // again; because _checkRunning is already false, that can start the next check.
    for (SelectionWaiter& waiter : std::exchange(_checkWaiters, {})) {
        if (waiter.generation == generation) {
            // When the selection changed meanwhile, _lastCheck is not this check, so nothing is
            // recorded as shared.
            if (_lastCheck && _lastCheck->generation == generation) {
                _lastCheck->answered.append(waiter.question);
            }
            _answerSelection(waiter.question, waiter.result, status);
        } else {
            later.append(std::move(waiter));
        }
    }
    // Asked after the selection changed: about the new one.
    for (const SelectionWaiter& waiter : later) {
        _askSelection(waiter.question, waiter.result);
    }
}

// A missing queue gives an absent status. A print system that does not answer still counts as
// present, under the requested name. Not accepting jobs takes precedence over stopped when
// choosing the state.
DesktopPrinterPlugin::SelectionStatus
DesktopPrinterPlugin::_checkQueue(const QString& queue) const {
    const QueueLookup lookup = _system.queues->queue(queue, _system.queryTimeLimit, _listingCancel);
    SelectionStatus status;
    switch (lookup.outcome) {
    case QueueLookup::Outcome::missing:
        return status;
    case QueueLookup::Outcome::notAnswering:
        status.present = true;
        status.name = queue;
        status.state = DesktopPrinterChannel::stateNotAnswering;
        return status;
    case QueueLookup::Outcome::found:
        break;
    }
    status.present = true;
    status.name = lookup.queue.name;
    status.message = lookup.queue.message;
    if (!lookup.queue.acceptingJobs) {
        status.state = DesktopPrinterChannel::stateRejecting;
    } else if (lookup.queue.stopped) {
        status.state = DesktopPrinterChannel::stateStopped;
    } else {
        status.state = DesktopPrinterChannel::stateReady;
    }
    return status;
}

// If the device listing timed out, the device counts as present and not answering, named from its
// URI. Otherwise it is present only when a listed device has exactly this URI.
DesktopPrinterPlugin::SelectionStatus DesktopPrinterPlugin::_checkDevice(const QString& uri) const {
    SelectionStatus status;
    const std::optional<QList<DirectUsbDevice>> devices = _directUSBPrinters();
    if (!devices) {
        status.present = true;
        status.name = displayName(uri).value_or(uri);
        status.state = DesktopPrinterChannel::stateNotAnswering;
        return status;
    }
    for (const DirectUsbDevice& device : *devices) {
        if (device.uri == uri) {
            status.present = true;
            status.name = device.name;
            status.state = DesktopPrinterChannel::stateReady;
            return status;
        }
    }
    return status;
}
