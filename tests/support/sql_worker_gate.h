#pragma once

#include <memory>

#include <QSemaphore>

#include "platform/sql/sql_worker.h"

// Holds the SQL worker until opened, as a long write would: every statement of both databases
// posted meanwhile waits behind it, in order. Opens when it goes, at the latest. The worker must
// be running (a database is open).
class SqlWorkerGate final {
public:
    SqlWorkerGate() : _state(std::make_shared<State>()) {
        _held = SqlWorker::postIfRunning([state = _state] {
            state->holding.release();
            state->gate.acquire();
        });
        if (_held) {
            _state->holding.acquire(); // the worker is held from here on
        }
    }
    ~SqlWorkerGate() { open(); }
    SqlWorkerGate(const SqlWorkerGate&) = delete;
    SqlWorkerGate& operator=(const SqlWorkerGate&) = delete;

    // False when no worker was running to hold.
    bool held() const { return _held; }
    void open() {
        if (_held && !_opened) {
            _opened = true;
            _state->gate.release();
        }
    }

private:
    struct State {
        QSemaphore holding;
        QSemaphore gate;
    };
    std::shared_ptr<State> _state;
    bool _held = false;
    bool _opened = false;
};
