/*
 * Keeps one slot per (branch, table) key and writes that key's newest row through the draft store,
 * with at most one detached write per key at a time. save stores the row, counts it as queued and
 * calls _pump. _pump starts _write only when the slot is idle. _write marks the count it took as
 * landed, then pumps again for rows handed over meanwhile. A failed write is logged, signals
 * failing once per run of failures and is retried after a second. landed waits on attemptEnded
 * until the slot's landed count reaches the count queued at the call, and stop marks every slot
 * landed.
 */
#include "features/pos/providers/saved_cart_writer.h"

#include <stdexcept>

#include <QDebug>
#include <QTimer>

#include "core/local_db/local_failure_text.h"
#include "core/utils/detached_task.h"
#include "platform/sql/accepted_writes.h"
#include "platform/threads/next_emission.h"

namespace {

// Delay before a failed key is pumped again; rows handed over meanwhile wait for the same retry.
constexpr auto kRetryAfter = std::chrono::seconds(1);

} // namespace

// Shared by pointer, so a running _write and the retry timer keep the slot they read from _slots.
struct SavedCartWriter::Slot {
    std::optional<TableDraftText> row; // the newest row handed over
    quint64 queued = 0;                // rows handed over
    quint64 landed = 0;                // the last of them in the file
    quint64 failures = 0;              // attempts that failed
    // Empty until a write fails and cleared by a success; it decides whether failing is emitted
    // and whether the "saved after a retry" line is logged.
    QString lastFailure;
    // True for the length of one _write, so _pump starts no second write of the key.
    bool writing = false;
    // True from a failure until its timer fires; it keeps _pump from starting a write for each new
    // row.
    bool retryPlanned = false;
    std::unique_ptr<AcceptedWrites::Hold> hold; // while queued > landed
};

SavedCartWriter::SavedCartWriter(std::shared_ptr<TableCartDraftStore> store)
    : _store(std::move(store)) {}

SavedCartWriter::~SavedCartWriter() = default;

// The lookup inserts an empty pointer for an unknown key, which is then filled.
SavedCartWriter::Slot& SavedCartWriter::_slot(const Key& key) {
    std::shared_ptr<Slot>& slot = _slots[key];
    if (!slot) {
        slot = std::make_shared<Slot>();
    }
    return *slot;
}

void SavedCartWriter::save(qint64 branchId, qint64 tableId, std::optional<TableDraftText> row) {
    if (_stopped) {
        return;
    }
    const Key key{branchId, tableId};
    Slot& slot = _slot(key);
    // Replaces any row not yet written, but queued still counts every hand-over: three saves
    // before a write make queued 3, and one write of the last row lands all three.
    slot.row = std::move(row);
    ++slot.queued;
    // Taken once per run of unwritten rows and released when landed catches up with queued, or by
    // stop.
    if (!slot.hold) {
        slot.hold = std::make_unique<AcceptedWrites::Hold>();
    }
    _pump(key);
}

bool SavedCartWriter::isPending() const {
    for (const std::shared_ptr<Slot>& slot : _slots) {
        if (slot->queued > slot->landed) {
            return true;
        }
    }
    return false;
}

// Marking every slot landed lets pending landed() waits finish on the attemptEnded emitted below.
void SavedCartWriter::stop() {
    _stopped = true;
    for (const std::shared_ptr<Slot>& slot : std::as_const(_slots)) {
        slot->hold.reset();
        slot->landed = slot->queued;
    }
    Q_EMIT attemptEnded();
}

// shared_from_this keeps the writer alive for the detached task, so the writer must be owned by a
// shared_ptr.
void SavedCartWriter::_pump(const Key& key) {
    const std::shared_ptr<Slot> slot = _slots.value(key);
    if (_stopped || !slot || slot->writing || slot->retryPlanned || slot->queued == slot->landed) {
        return;
    }
    runDetached(_write(shared_from_this(), key), "Save Table Cart");
}

QCoro::Task<> SavedCartWriter::_write(std::shared_ptr<SavedCartWriter> self, Key key) {
    const std::shared_ptr<Slot> slot = self->_slots.value(key);
    slot->writing = true;
    // Taken before the await: rows saved while the store writes raise queued above this count, so
    // the pump after a success writes the newer row.
    const quint64 writing = slot->queued;
    TableDraftRows rows;
    rows.insert(key.second, slot->row);
    std::optional<QString> failure;
    try {
        auto saving = self->_store->saveTableDraftRows(key.first, std::move(rows));
        co_await std::move(saving);
    } catch (const std::exception& e) {
        failure = localFailureText(e);
    }
    slot->writing = false;
    // After stop, the slot is already marked landed, so nothing is updated or signalled.
    if (self->_stopped) {
        co_return;
    }
    if (!failure) {
        if (slot->failures > 0 && !slot->lastFailure.isEmpty()) {
            qDebug().noquote() << "[Saved cart] table" << key.second << "saved after a retry";
        }
        slot->lastFailure.clear();
        // With one write per key at a time, landed only moves forward.
        slot->landed = std::max(slot->landed, writing);
        if (slot->landed == slot->queued) {
            slot->hold.reset();
        }
        Q_EMIT self->attemptEnded();
        self->_pump(key);
        co_return;
    }
    // A run starts when lastFailure is empty, so failing is emitted once even while retries keep
    // failing.
    const bool firstOfRun = slot->lastFailure.isEmpty();
    ++slot->failures;
    slot->lastFailure = *failure;
    qDebug().noquote() << "Persist Table Drafts Error: table" << key.second << *failure;
    Q_EMIT self->attemptEnded();
    if (firstOfRun) {
        Q_EMIT self->failing(*failure);
    }
    // Tried again from the newest row then; a newer row handed over meanwhile waits for it too,
    // so a held file is not asked once for every tap.
    slot->retryPlanned = true;
    const std::weak_ptr<SavedCartWriter> weak = self;
    // The timer is parented to the writer and holds only a weak pointer, so a writer that is gone
    // is not touched.
    QTimer::singleShot(kRetryAfter, self.get(), [weak, key] {
        if (const std::shared_ptr<SavedCartWriter> writer = weak.lock()) {
            if (const std::shared_ptr<Slot> again = writer->_slots.value(key)) {
                again->retryPlanned = false;
            }
            writer->_pump(key);
        }
    });
}

// Only rows queued by the time of the call are waited for; if they have already landed, the wait
// returns at once.
QCoro::Task<> SavedCartWriter::landed(qint64 branchId, qint64 tableId, bool failFast) {
    const Key key{branchId, tableId};
    const std::shared_ptr<Slot> slot = _slots.value(key);
    if (!slot) {
        co_return; // nothing was handed over
    }
    const auto self = shared_from_this();
    const quint64 wanted = slot->queued;
    const quint64 failuresBefore = slot->failures;
    while (slot->landed < wanted) {
        // Attempts of other tables may end twice before this wait resumes.
        co_await nextEmission(this, &SavedCartWriter::attemptEnded);
        // Any failure of this slot counted after the call ends the wait while its rows are short:
        // with failuresBefore 2, a failed retry makes failures 3 and throws with that failure's
        // text.
        if (failFast && slot->failures != failuresBefore && slot->landed < wanted) {
            throw std::runtime_error(
                (failedMessage + QStringLiteral(": ") + slot->lastFailure).toStdString());
        }
    }
}

// Removes every " Please try again." and one final period, so "Disk full. Please try again."
// becomes "Disk full" inside the message.
QString savedCartFailingMessage(const QString& why) {
    // Nothing is for the operator to try again: the writer does.
    QString reason = why;
    reason.remove(QStringLiteral(" Please try again."));
    if (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return QStringLiteral("The table's cart is not saved yet: %1. It stays, and is saved as soon "
                          "as it can be.")
        .arg(reason);
}

// Each container gets one writer; the dispose callback stops it through a weak pointer, so the
// callback does not keep the writer alive.
const Provider<std::shared_ptr<SavedCartWriter>> savedCartWriterProvider{
    "savedCartWriterProvider", [](Ref ref) {
        auto writer = std::make_shared<SavedCartWriter>(ref.read(tableCartDraftStoreProvider));
        const std::weak_ptr<SavedCartWriter> weak = writer;
        ref.onDispose([weak] {
            if (const std::shared_ptr<SavedCartWriter> kept = weak.lock()) {
                kept->stop();
            }
        });
        return writer;
    }};
