/*
 * Supplies the default readTableDrafts, the provider that resolves drafts to the connected-mode
 * store, and an in-memory store that keeps a map of drafts per branch and removes that map
 * whenever it becomes empty.
 */
#include "core/storage/table_cart_draft_store.h"

#include "core/storage/offline_order_store.h"

// Waits for the whole map first, then calls read once per table in ascending table id order.
QCoro::Task<> TableCartDraftStore::readTableDrafts(qint64 branchId, TableDraftReader read) {
    const QMap<qint64, QString> drafts = co_await getTableDrafts(branchId);
    for (auto it = drafts.cbegin(); it != drafts.cend(); ++it) {
        read(it.key(), it.value());
    }
}

std::shared_ptr<TableCartDraftStore> makeTableCartDraftStore(Ref ref) {
    return ref.watch(offlineOrderStoreProvider);
}

QCoro::Task<> InMemoryTableCartDraftStore::saveTableDrafts(qint64 branchId,
                                                           QMap<qint64, QString> drafts) {
    if (drafts.isEmpty()) {
        _drafts.remove(branchId);
    } else {
        _drafts.insert(branchId, std::move(drafts));
    }
    co_return;
}

QCoro::Task<> InMemoryTableCartDraftStore::saveTableDraftRows(qint64 branchId,
                                                              TableDraftRows rows) {
    // operator[] adds an empty map for a new branch; the check below removes it again, so a batch
    // made only of removals leaves no entry behind.
    QMap<qint64, QString>& drafts = _drafts[branchId];
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (*it) {
            drafts.insert(it.key(), (**it)());
        } else {
            drafts.remove(it.key());
        }
    }
    if (drafts.isEmpty()) {
        _drafts.remove(branchId);
    }
    co_return;
}

QCoro::Task<QMap<qint64, QString>> InMemoryTableCartDraftStore::getTableDrafts(qint64 branchId) {
    co_return _drafts.value(branchId);
}

const ServiceProvider<TableCartDraftStore> tableCartDraftStoreProvider{
    "tableCartDraftStoreProvider", [](Ref ref) { return makeTableCartDraftStore(ref); }};
