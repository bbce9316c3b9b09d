#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QString>

#include "platform/providers/provider_container.h"

// A table's draft as it is to be stored: makes its JSON text when the store writes the row, on the
// thread that writes the drafts' file, so that a large cart is never turned into text on the
// window's thread. It reads only what it holds (copies), so any thread may call it.
using TableDraftText = std::function<QString()>;
// By table id: the draft to store, or none where the table's draft goes.
using TableDraftRows = QMap<qint64, std::optional<TableDraftText>>;
// Takes a stored draft's text where the store reads it (see readTableDrafts).
using TableDraftReader = std::function<void(qint64 tableId, const QString& text)>;

// Where the per-table cart drafts are kept: one JSON text per table, filed by branch.
// The connected-mode store (OfflineOrderStore) implements it over its drafts table; the
// in-memory store below serves tests.
class TableCartDraftStore {
public:
    virtual ~TableCartDraftStore() = default;

    // Makes the stored drafts of the branch equal to `drafts` (table id -> JSON text), all or
    // nothing; a table missing from the map loses its draft. Saves run in the order in which
    // they were called, so overlapping saves leave the last one stored.
    virtual QCoro::Task<> saveTableDrafts(qint64 branchId, QMap<qint64, QString> drafts) = 0;
    // Stores the drafts of the tables in `rows` alone, all or nothing: each table's draft becomes
    // its text, or goes for none; the branch's other drafts stay. Runs in turn with the saves.
    virtual QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) = 0;
    // The branch's stored drafts, table id -> JSON text.
    virtual QCoro::Task<QMap<qint64, QString>> getTableDrafts(qint64 branchId) = 0;
    // Hands each of the branch's stored drafts to `read`, on the thread that reads the drafts'
    // file, so that a large cart is not turned back into lines on the window's thread; `read`
    // uses only what it captured. Here, what getTableDrafts gives, on the caller's thread.
    virtual QCoro::Task<> readTableDrafts(qint64 branchId, TableDraftReader read);
};

// Keeps drafts for the life of the object.
class InMemoryTableCartDraftStore : public TableCartDraftStore {
public:
    QCoro::Task<> saveTableDrafts(qint64 branchId, QMap<qint64, QString> drafts) override;
    QCoro::Task<> saveTableDraftRows(qint64 branchId, TableDraftRows rows) override;
    QCoro::Task<QMap<qint64, QString>> getTableDrafts(qint64 branchId) override;

private:
    QMap<qint64, QMap<qint64, QString>> _drafts;
};

// The connected-mode store of `ref`'s container.
std::shared_ptr<TableCartDraftStore> makeTableCartDraftStore(Ref ref);

// The store the drafts go through: the connected-mode store "vandrell_offline.db".
extern const ServiceProvider<TableCartDraftStore> tableCartDraftStoreProvider;
