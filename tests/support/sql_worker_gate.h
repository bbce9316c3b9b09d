#pragma once

#include <memory>

#include <QSemaphore>

#include "platform/sql/sql_database.h"
#include "platform/sql/sql_worker.h"

// Holds the lane of one database file until opened, as a long write to that file would: every
// statement of that file posted meanwhile waits behind it, in order; the other file's run on.
// Opens when it goes, at the latest. The database must be open.
class SqlWorkerGate final {
public:
    explicit SqlWorkerGate(const SqlDatabase& database) : _state(std::make_shared<State>()) {
        _held = SqlWorker::postIfRunning(database.lane(), [state = _state] {
            state->holding.release();
            state->gate.acquire();
        });
        if (_held) {
            _state->holding.acquire(); // the lane is held from here on
        }
    }
    ~SqlWorkerGate() { open(); }
    SqlWorkerGate(const SqlWorkerGate&) = delete;
    SqlWorkerGate& operator=(const SqlWorkerGate&) = delete;

    // False when the lane was not running (the database was closed).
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
