#pragma once

#include <memory>

#include <QSemaphore>
#include <QThreadPool>

#include "platform/threads/background_pool.h"

// Holds every thread of the background pool until opened, so that work handed to the pool
// meanwhile (a large order's preparation) waits there: what a test does in between lies between
// a write's first read and its write. Opens when it goes, at the latest.
class BackgroundPoolGate final {
public:
    BackgroundPoolGate() : _state(std::make_shared<State>()) {
        QThreadPool* pool = backgroundPool();
        _threads = pool->maxThreadCount();
        for (int i = 0; i < _threads; ++i) {
            pool->start([state = _state] {
                state->holding.release();
                state->gate.acquire();
            });
        }
        _state->holding.acquire(_threads); // every thread is held from here on
    }
    ~BackgroundPoolGate() { open(); }
    BackgroundPoolGate(const BackgroundPoolGate&) = delete;
    BackgroundPoolGate& operator=(const BackgroundPoolGate&) = delete;

    void open() {
        if (!_opened) {
            _opened = true;
            _state->gate.release(_threads);
        }
    }

private:
    struct State {
        QSemaphore holding;
        QSemaphore gate;
    };
    std::shared_ptr<State> _state;
    int _threads = 0;
    bool _opened = false;
};
