#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

#include "core/storage/table_cart_draft_store.h"
#include "platform/providers/provider_container.h"

// Writes each table's saved cart to the drafts' file: always the newest row handed over for the
// table, one write of a table at a time, so a row that is already older is never written. A
// write that fails (the file is held by another program, the disk is full) is tried again every
// second until it lands or a newer row of the table takes its place: a saved cart is never left
// unsaved. While a table's row has not landed, the program's close waits for it (an accepted
// write). UI thread only.
class SavedCartWriter final : public QObject, public std::enable_shared_from_this<SavedCartWriter> {
    Q_OBJECT
public:
    explicit SavedCartWriter(std::shared_ptr<TableCartDraftStore> store);
    ~SavedCartWriter() override;

    // Hands over the table's row (its text, or none where the table's saved cart goes).
    void save(qint64 branchId, qint64 tableId, std::optional<TableDraftText> row);
    // Completes once the row handed over last for the table, or a newer one, is in the file.
    // With `failFast`, the first attempt that fails from now on ends the wait with its failure
    // instead (the row is still written again).
    QCoro::Task<> landed(qint64 branchId, qint64 tableId, bool failFast = false);
    // Whether any table's row waits to be written.
    bool isPending() const;
    // Drops what waits and writes nothing more (the container that owns it is going).
    void stop();

    static inline const QString failedMessage = QStringLiteral("Could not save the table's cart");

Q_SIGNALS:
    // An attempt to write a table's row ended, landed or not.
    void attemptEnded();
    // A table's row could not be written and will be tried again; `why` in the operator's words.
    // Told once for each run of failures.
    void failing(const QString& why);

private:
    using Key = QPair<qint64, qint64>; // branch, table
    struct Slot;

    Slot& _slot(const Key& key);
    void _pump(const Key& key);
    static QCoro::Task<> _write(std::shared_ptr<SavedCartWriter> self, Key key);

    std::shared_ptr<TableCartDraftStore> _store;
    QHash<Key, std::shared_ptr<Slot>> _slots;
    bool _stopped = false;
};

extern const Provider<std::shared_ptr<SavedCartWriter>> savedCartWriterProvider;

// "The table's cart is not saved yet: <why>. It stays, and is saved as soon as it can be."
QString savedCartFailingMessage(const QString& why);
