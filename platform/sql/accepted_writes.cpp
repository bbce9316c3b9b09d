/*
 * Counts the writes in flight with a counter shared across threads. Each Hold raises it when made
 * and lowers it when destroyed, and every change is announced as a queued countChanged on the
 * single instance. finish runs a nested event loop until the count reaches zero or the limit
 * passes.
 */
#include "platform/sql/accepted_writes.h"

#include <atomic>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace {
// Shared by every Hold and read by count and finish; it is atomic so that changes made on
// different threads are not lost.
std::atomic<int> held{0};
} // namespace

AcceptedWrites::Hold::Hold() {
    ++held;
    _changed();
}

AcceptedWrites::Hold::~Hold() {
    --held;
    _changed();
}

void AcceptedWrites::Hold::fail(const QString& text) const {
    qDebug().noquote() << "[Writes] failed:" << text;
    Q_EMIT instance().failed(text);
}

AcceptedWrites& AcceptedWrites::instance() {
    // Made on the first call and never deleted, so it still exists for a Hold destroyed late in
    // shutdown.
    static AcceptedWrites* const writes = [] {
        auto* made = new AcceptedWrites;
        if (QCoreApplication::instance()) {
            // Moved to the application's thread so that the queued lambda in _changed runs there.
            made->moveToThread(QCoreApplication::instance()->thread());
        }
        return made;
    }();
    return *writes;
}

void AcceptedWrites::_changed() {
    // Queued, so a hold released and the next one taken in the same turn are both counted before
    // listeners see the count.
    QMetaObject::invokeMethod(
        &instance(), [] { Q_EMIT instance().countChanged(); }, Qt::QueuedConnection);
}

int AcceptedWrites::count() {
    return held;
}

bool AcceptedWrites::finish(std::chrono::milliseconds limit) {
    if (held == 0) {
        return true;
    }
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer poll;
    // A write ends on some turn of the loop; looking every few milliseconds is plenty for a wait
    // that happens once, as the program ends.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &deadline] {
        // Checked only on each 5 ms tick, so even a limit of 0 waits for the first tick.
        if (held == 0 || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start(5);
    // The nested loop also delivers queued work, which is how pending writes get to finish.
    loop.exec();
    if (held > 0) {
        qDebug() << "[Writes]" << held << "accepted writes not stored as the program ends";
    }
    return held == 0;
}
