// Shared by the start-up measurement's two programs: tells, on standard output, the instant at
// which a window finished the first frame that shows what it is waited for, then ends the program.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>

namespace first_frame {

// CLOCK_MONOTONIC, shared by every process of the machine.
inline long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Watches the frames of `window`: the first one that starts while `ready` holds is the one
// measured; its end is told as "frame <ns>".
class Watch final : public QObject {
public:
    Watch(QWidget* window, std::function<bool()> ready)
        : _window(window), _ready(std::move(ready)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const bool frame =
            event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
        if (frame && !_seen && (target == _window || target == _window->windowHandle()) &&
            _ready()) {
            _seen = true;
            // The frame is drawn and flushed by the time this event has been handled.
            QTimer::singleShot(0, this, [] {
                std::printf("frame %lld\n", monotonicNs());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* _window;
    std::function<bool()> _ready;
    bool _seen = false;
};

} // namespace first_frame
