/*
 * Checks OfflineOrderStore, a SQLite file that holds queued order creates, queued mutations, a
 * branch resource cache, table cart drafts and local order snapshots. init gives each test a new
 * file path inside folders that do not yet exist. makeStore builds stores whose user callback
 * returns the given user id and 1, and a store opens the file lazily on its first call. Peek opens
 * a second connection to read or tamper with rows directly. Tests close their stores so the file
 * can be reopened or inspected.
 */
#include "core/storage/offline_order_store.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_exception.h"
#include "support/offline_test_setup.h"
#include "support/sql_worker_gate.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using Store = std::shared_ptr<OfflineOrderStore>;
using Drafts = QMap<qint64, QString>;

// Payloads differ only by n, so each row can be told apart and compared whole.
QJsonObject payload(int n) {
    return QJsonObject{{"n", n}};
}

// A second connection to the same file, for looking at rows the store keeps to itself.
class Peek {
public:
    // Only the path is set, so the connection opens with the other options at their defaults. The
    // destructor closes it again.
    explicit Peek(const QString& path) {
        SqlOpenOptions options;
        options.path = path;
        _db = runTask(SqlDatabase::open(options));
    }
    ~Peek() { runTask(_db->close()); }
    SqlRows rows(const QString& sql, const QVariantList& args = {}) {
        return runTask(_db->rawQuery(sql, args));
    }
    SqlRow row(const QString& sql, const QVariantList& args = {}) {
        // Returns the first row, or an empty row when the query matches nothing.
        return rows(sql, args).value(0);
    }
    void execute(const QString& sql) { runTask(_db->execute(sql)); }

private:
    std::shared_ptr<SqlDatabase> _db;
};

// Collects each order's localUuid in list order, so a comparison checks both which rows came back
// and their order.
QStringList statusesOf(const QList<OfflineQueuedOrder>& orders) {
    QStringList out;
    for (const auto& order : orders) {
        out << order.localUuid;
    }
    return out;
}

QStringList uuidsOf(const QList<OfflineQueuedMutation>& mutations) {
    QStringList out;
    for (const auto& mutation : mutations) {
        out << mutation.localUuid;
    }
    return out;
}

} // namespace

class TestOfflineOrderStore : public QObject {
    Q_OBJECT

private:
    // The temporary directory lives as long as the test object. Every test's file sits inside it
    // and is removed with it.
    QTemporaryDir _dir;
    // The counter makes each test's path distinct, so no test sees another's file.
    int _files = 0;
    QString _path;

    Store makeStore(qint64 userId = 1) {
        // The callback captures userId by value. Two stores on one file can therefore act as
        // different users, as pendingReadsFilterByStatusAndCountEverything does with user 2.
        return std::make_shared<OfflineOrderStore>(_path, [userId] {
            return OfflineStoreUser{userId, 1};
        });
    }

private Q_SLOTS:
    void init() {
        _path = _dir.filePath(QStringLiteral("db%1/nested/vandrell_offline.db").arg(++_files));
    }

    void defaultFileLivesInTheDatabasesFolder() {
        QVERIFY(OfflineOrderStore::defaultPath().endsWith(
            QStringLiteral("/databases/vandrell_offline.db")));
    }

    void newFileGetsTheSchemaAndReopensUnchanged() {
        Store store = makeStore();
        runTask(store->countPendingMutations()); // first use opens and creates
        runTask(store->close());
        {
            Peek peek(_path);
            // The schema version written to a new file is 4.
            QCOMPARE(peek.row("PRAGMA user_version").value("user_version").toInt(), 4);
            QStringList objects;
            // Rows are read in rowid order, which follows creation order. Each index is therefore
            // listed right after the table it serves.
            for (const SqlRow& row :
                 peek.rows("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid")) {
                objects << row.value("type").toString() + ':' + row.value("name").toString();
            }
            QCOMPARE(objects, (QStringList{"table:offline_order_queue",
                                           "index:idx_offline_order_queue_user_branch",
                                           "table:offline_mutation_queue",
                                           "index:idx_offline_mutation_queue_user_branch",
                                           "table:offline_branch_resource_cache",
                                           "table:offline_table_cart_drafts",
                                           "table:offline_local_orders"}));
            // Columns, in order, with their NOT NULL flags.
            const QList<std::pair<QString, QString>> expected = {
                {"offline_order_queue", "id:0 local_uuid:1 user_id:1 tenant_id:1 branch_id:1 "
                                        "payload_json:1 status:1 attempt_count:1 last_error:0 "
                                        "created_at:1 updated_at:1"},
                {"offline_mutation_queue",
                 "id:0 local_uuid:1 user_id:1 tenant_id:1 branch_id:1 http_method:1 "
                 "request_path:1 resource_key:1 payload_json:0 status:1 attempt_count:1 "
                 "last_error:0 created_at:1 updated_at:1"},
                {"offline_branch_resource_cache", "id:0 user_id:1 tenant_id:1 branch_id:1 "
                                                  "resource_key:1 payload_json:1 updated_at:1"},
                {"offline_table_cart_drafts",
                 "id:0 user_id:1 tenant_id:1 branch_id:1 table_id:1 payload_json:1 updated_at:1"},
                {"offline_local_orders", "id:0 local_order_id:1 local_uuid:1 user_id:1 tenant_id:1 "
                                         "branch_id:1 order_json:1 updated_at:1"},
            };
            for (const auto& [table, columns] : expected) {
                QStringList actual;
                for (const SqlRow& column : peek.rows("PRAGMA table_info(" + table + ")")) {
                    actual << column.value("name").toString() + ':' +
                                  column.value("notnull").toString();
                }
                QCOMPARE(actual.join(' '), columns);
            }
        }
        // A second store on the same file opens it without error and finds an empty mutation
        // queue.
        Store again = makeStore();
        QCOMPARE(runTask(again->countPendingMutations()), 0);
        runTask(again->close());
    }

    // Rows left in syncing when the store closes read back as failed, with the interrupted
    // message. The order keeps the single attempt counted by markFailed. The mutation's count
    // stays 0, so the reset adds no attempt. The lowercase "post" reads back uppercase, and the
    // absent payload stays absent.
    void interruptedRowsReadFailedAfterReopening() {
        Store store = makeStore();
        runTask(store->enqueueCreateOrder(1, "o1", payload(1)));
        runTask(store->markFailed("o1", "first failure"));
        runTask(store->markSyncing("o1"));
        runTask(store->enqueueMutation(1, "m1", "post", "/taxes", std::nullopt, "taxes"));
        runTask(store->markMutationSyncing("m1"));
        runTask(store->close());

        Store reopened = makeStore();
        const QList<OfflineQueuedOrder> orders = runTask(reopened->getPendingOrders());
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].status, QStringLiteral("failed"));
        QCOMPARE(orders[0].lastError, OfflineOrderStore::syncInterruptedMessage);
        QCOMPARE(orders[0].attemptCount, 1);
        const QList<OfflineQueuedMutation> mutations = runTask(reopened->getPendingMutations());
        QCOMPARE(mutations.size(), 1);
        QCOMPARE(mutations[0].status, QStringLiteral("failed"));
        QCOMPARE(mutations[0].lastError,
                 QStringLiteral("Sync interrupted. Retrying automatically."));
        QCOMPARE(mutations[0].attemptCount, 0);
        QCOMPARE(mutations[0].method, QStringLiteral("POST"));
        QVERIFY(!mutations[0].payload);
        runTask(reopened->close());
    }

    void pendingReadsFilterByStatusAndCountEverything() {
        Store store = makeStore();
        Store otherUser = makeStore(2);
        runTask(store->enqueueCreateOrder(1, "a", payload(1)));
        runTask(store->enqueueCreateOrder(2, "b", payload(2))); // another branch
        runTask(store->enqueueCreateOrder(1, "c", payload(3)));
        runTask(store->enqueueCreateOrder(1, "d", payload(4)));
        runTask(store->enqueueCreateOrder(1, "e", payload(5)));
        runTask(otherUser->enqueueCreateOrder(1, "x", payload(6)));
        runTask(store->markFailed("a", "down"));
        runTask(store->markSyncing("c"));
        runTask(store->markBlocked("d", "refused"));

        // getPendingOrders returns this user's pending and failed rows across every branch. So b
        // from branch 2 appears, while syncing c, blocked d and the other user's x do not.
        QCOMPARE(statusesOf(runTask(store->getPendingOrders())), (QStringList{"a", "b", "e"}));
        // The branch count includes syncing and blocked rows but excludes other users' rows: 4
        // here, not 5.
        QCOMPARE(runTask(store->countPendingOrders(1)), 4); // a, c, d, e whatever their status
        QCOMPARE(runTask(store->countPendingOrders(2)), 1);
        QCOMPARE(runTask(store->countPendingOrders(3)), 0);

        runTask(store->enqueueMutation(1, "m1", "put", "/taxes/1", payload(1), "taxes"));
        runTask(store->enqueueMutation(0, "m2", "DELETE", "/taxes/2", std::nullopt, "taxes"));
        runTask(store->enqueueMutation(2, "m3", "patch", "/tables/3", payload(3), "tables"));
        runTask(store->markMutationBlocked("m2", "refused"));
        runTask(store->markMutationSyncing("m3"));
        QCOMPARE(uuidsOf(runTask(store->getPendingMutations())), (QStringList{"m1"}));
        // Active reads include the blocked m2 but not the syncing m3. The count that follows
        // includes all three rows.
        QCOMPARE(uuidsOf(runTask(store->getActiveMutations())), (QStringList{"m1", "m2"}));
        QCOMPARE(runTask(store->countPendingMutations()), 3);
        QCOMPARE(runTask(otherUser->countPendingMutations()), 0);

        const auto blocked = runTask(store->getQueuedMutationByUuid("m2"));
        QVERIFY(blocked);
        // Marking a mutation blocked counts one attempt and keeps the reason as lastError.
        QCOMPARE(blocked->attemptCount, 1);
        QCOMPARE(blocked->lastError, QStringLiteral("refused"));
        QCOMPARE(runTask(otherUser->getQueuedMutationByUuid("m3"))->branchId, 2); // any user
        QVERIFY(!runTask(store->getQueuedMutationByUuid("nope")));
        runTask(store->close());
        runTask(otherUser->close());
    }

    void duplicateLocalUuidsAreRefused() {
        Store store = makeStore();
        runTask(store->enqueueCreateOrder(1, "same", payload(1)));
        // The uuid must be unique even across branches. The refused insert throws SqlException and
        // leaves the first row unchanged.
        QVERIFY_THROWS_EXCEPTION(SqlException,
                                 runTask(store->enqueueCreateOrder(2, "same", payload(2))));
        runTask(store->enqueueMutation(1, "m", "POST", "/taxes", payload(1), "taxes"));
        QVERIFY_THROWS_EXCEPTION(
            SqlException, runTask(store->enqueueMutation(1, "m", "PUT", "/x", payload(2), "x")));
        const auto orders = runTask(store->getPendingOrders());
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].payload, payload(1));
        QCOMPARE(orders[0].branchId, 1);
        QCOMPARE(runTask(store->getQueuedMutationByUuid("m"))->requestPath,
                 QStringLiteral("/taxes"));
        runTask(store->close());
    }

    void queuedRowsChangeInPlace() {
        Store store = makeStore();
        runTask(store->enqueueMutation(1, "m", "POST", "/taxes/-5", payload(1), "taxes"));
        runTask(store->markMutationFailed("m", "down"));
        Peek peek(_path);
        const QString sql = "SELECT * FROM offline_mutation_queue WHERE local_uuid = 'm'";
        const SqlRow before = peek.row(sql);
        // The wait ensures the next update_at differs. The test compares the timestamps as text.
        QTest::qWait(5); // a later update time

        // With both fields nullopt, only updated_at changes; every other column stays equal.
        runTask(store->updateQueuedMutation("m", std::nullopt, std::nullopt));
        SqlRow after = peek.row(sql);
        QVERIFY(after.value("updated_at").toString() > before.value("updated_at").toString());
        after.remove("updated_at");
        SqlRow expected = before;
        expected.remove("updated_at");
        QCOMPARE(after, expected);

        // Changing the path leaves the payload alone, and replacing the payload leaves the failed
        // status alone.
        runTask(store->updateQueuedMutation("m", QStringLiteral("/taxes/42"), std::nullopt));
        QCOMPARE(peek.row(sql).value("request_path").toString(), QStringLiteral("/taxes/42"));
        QCOMPARE(peek.row(sql).value("payload_json").toString(), QStringLiteral(R"({"n":1})"));
        runTask(store->updateQueuedMutationPayload("m", payload(9)));
        QCOMPARE(peek.row(sql).value("payload_json").toString(), QStringLiteral(R"({"n":9})"));
        QCOMPARE(peek.row(sql).value("status").toString(), QStringLiteral("failed"));

        runTask(store->enqueueCreateOrder(1, "o", payload(1)));
        runTask(store->updateQueuedOrderPayload("o", payload(2)));
        QCOMPARE(runTask(store->getPendingOrders()).value(0).payload, payload(2));
        runTask(store->deleteQueuedOrder("o"));
        runTask(store->deleteQueuedMutation("m"));
        QCOMPARE(runTask(store->countPendingOrders(1)), 0);
        QCOMPARE(runTask(store->countPendingMutations()), 0);
        runTask(store->close());
    }

    // A single undecodable payload makes each strict read throw as a whole. '[1]' is valid JSON
    // but not an object, so it counts as undecodable.
    void undecodablePayloadsFailStrictReadsOnly() {
        Store store = makeStore();
        runTask(store->enqueueCreateOrder(1, "good", payload(1)));
        runTask(store->enqueueCreateOrder(1, "bad", payload(2)));
        runTask(store->enqueueMutation(1, "m", "POST", "/x", payload(1), "x"));
        {
            Peek peek(_path);
            peek.execute(
                "UPDATE offline_order_queue SET payload_json = '[1]' WHERE local_uuid = 'bad'");
            peek.execute("UPDATE offline_mutation_queue SET payload_json = 'nope'");
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(store->getPendingOrders()));
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(store->getActiveMutations()));
        // Entry reads return every row in enqueue order. Rows that decode carry a record; the
        // others carry a decodeError and no record.
        const auto orders = runTask(store->getPendingOrderEntries());
        QCOMPARE(orders.size(), 2);
        QVERIFY(orders[0].record);
        QCOMPARE(orders[1].localUuid, QStringLiteral("bad"));
        QVERIFY(!orders[1].record);
        QVERIFY(!orders[1].decodeError.isEmpty());
        const auto mutations = runTask(store->getActiveMutationEntries());
        QCOMPARE(mutations.size(), 1);
        QVERIFY(!mutations[0].record);
        runTask(store->close());
    }

    void localOrderSnapshots() {
        Store store = makeStore();
        // Snapshots are keyed by local order id. Rewriting 900000001 last makes it the newest, so
        // it lists first. The wait keeps its update time apart from the others.
        runTask(store->upsertLocalOrder(1, 900000001, "u1", R"({"id":900000001,"v":1})"));
        runTask(store->upsertLocalOrder(2, 900000002, "u2", R"({"id":900000002})"));
        QTest::qWait(2);
        runTask(store->upsertLocalOrder(1, 900000003, "u3", R"({"id":900000003})"));
        runTask(store->upsertLocalOrder(1, 900000001, "u1", R"({"id":900000001,"v":2})"));

        const auto branchOne = runTask(store->getLocalOrders(1));
        QCOMPARE(branchOne.size(), 2);
        QCOMPARE(branchOne[0].localOrderId, 900000001); // newest first
        QCOMPARE(branchOne[0].orderJson, QStringLiteral(R"({"id":900000001,"v":2})"));
        QCOMPARE(branchOne[1].localOrderId, 900000003);
        QCOMPARE(runTask(store->getLocalOrderById(900000002))->branchId, 2);

        // The same uuid under another id replaces the row too.
        runTask(store->upsertLocalOrder(1, 900000009, "u3", R"({"id":900000009})"));
        // Upserting uuid u3 under a new id removed the row for the old id 900000003.
        QVERIFY(!runTask(store->getLocalOrderById(900000003)));
        runTask(store->deleteLocalOrderByUuid("u1"));
        QVERIFY(!runTask(store->getLocalOrderById(900000001)));
        QCOMPARE(runTask(store->getLocalOrders(1)).size(), 1);
        runTask(store->close());
    }

    void draftsAreReplacedWholeOrNotAtAll() {
        Store store = makeStore();
        // A save replaces the whole set stored under its first argument. Table 3 disappears after
        // the second save, while the set under 2 stays untouched.
        runTask(store->saveTableDrafts(1, Drafts{{3, "[\"a\"]"}, {5, "[\"b\"]"}}));
        runTask(store->saveTableDrafts(2, Drafts{{9, "[]"}}));
        QCOMPARE(runTask(store->getTableDrafts(1)), (Drafts{{3, "[\"a\"]"}, {5, "[\"b\"]"}}));

        runTask(store->saveTableDrafts(1, Drafts{{5, "[\"c\"]"}, {7, "[\"d\"]"}}));
        QCOMPARE(runTask(store->getTableDrafts(1)), (Drafts{{5, "[\"c\"]"}, {7, "[\"d\"]"}}));

        {
            Peek peek(_path);
            // The trigger aborts only the insert of table 13, which comes after table 1 in the
            // map. The unchanged read afterwards shows the whole save rolled back, including the
            // removal of the earlier rows.
            peek.execute(
                "CREATE TRIGGER refuse_thirteen BEFORE INSERT ON offline_table_cart_drafts "
                "WHEN NEW.table_id = 13 BEGIN SELECT RAISE(ABORT, 'forced'); END");
        }
        QVERIFY_THROWS_EXCEPTION(SqlException,
                                 runTask(store->saveTableDrafts(1, Drafts{{1, "[]"}, {13, "[]"}})));
        QCOMPARE(runTask(store->getTableDrafts(1)), (Drafts{{5, "[\"c\"]"}, {7, "[\"d\"]"}}));

        // An empty map clears that set and nothing else.
        runTask(store->saveTableDrafts(1, Drafts{}));
        QVERIFY(runTask(store->getTableDrafts(1)).isEmpty());
        QCOMPARE(runTask(store->getTableDrafts(2)), (Drafts{{9, "[]"}}));
        runTask(store->close());
    }

    void overlappingDraftSavesKeepTheLastStarted() {
        Store store = makeStore();
        // Both saves are started before either is awaited. The one started later wins, even though
        // the first finishes its wait first.
        auto first = store->saveTableDrafts(1, Drafts{{1, "[1]"}, {2, "[2]"}});
        auto second = store->saveTableDrafts(1, Drafts{{3, "[3]"}});
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(runTask(store->getTableDrafts(1)), (Drafts{{3, "[3]"}}));
        runTask(store->close());
    }

    void cartDraftsOutliveTheProgram() {
        CartItem tea;
        tea.menuItem.id = 5;
        tea.menuItem.name = QStringLiteral("Masala Tea");
        tea.menuItem.price = 20;
        tea.lineId = buildLineId(5, {}, std::nullopt);
        tea.unitPrice = 20;
        tea.basePrice = 20;
        tea.quantity = 2;
        {
            // The drafts go through the providers into the file and are read back by a new
            // container on the same path. The store is closed in between, as a program restart
            // would close it.
            ProviderContainer running(offlineTestOverrides(_path));
            authStateProvider.set(running, offlineTestUser());
            runTask(persistTableDrafts(running, withTableDraft({}, 4, {tea}), {4}));
            runTask(running.read(offlineOrderStoreProvider)->close());
        }
        ProviderContainer restarted(offlineTestOverrides(_path));
        authStateProvider.set(restarted, offlineTestUser());
        runTask(loadPersistedTableDrafts(restarted));
        const TableCartDrafts loaded = restarted.read(tableCartDraftsProvider);
        QCOMPARE(loaded.keys(), QList<qint64>{4});
        QCOMPARE(loaded.value(4).lines.value(0).lineId, tea.lineId);
        QCOMPARE(loaded.value(4).lines.value(0).quantity, 2);
        QCOMPARE(loaded.value(4).lines.value(0).menuItem.name, QStringLiteral("Masala Tea"));
        runTask(restarted.read(offlineOrderStoreProvider)->close());
    }

    void firstUsesShareOneConnectionAndCloseReopens() {
        Store store = makeStore();
        // Two database() calls made before either resolves end with the same connection.
        auto a = store->database();
        auto b = store->database();
        auto first = runTask(std::move(a));
        auto second = runTask(std::move(b));
        QCOMPARE(first.get(), second.get());

        runTask(store->cacheBranchResource(1, "[1]", "tables"));
        runTask(store->close());
        // close shuts that connection. The next call reopens the file with a new connection, and
        // the cached resource is still there.
        QVERIFY(!first->isOpen());
        QCOMPARE(runTask(store->getCachedBranchResource(1, "tables"))->payloadJson,
                 QStringLiteral("[1]"));
        QVERIFY(runTask(store->database()) != first);
        runTask(store->close());
    }

    // A caller still waiting for the opening when another caller releases the store gets an
    // error instead of a crash.
    void releaseBeforeAWaiterResumesFailsThatWaiter() {
        Store store = makeStore();
        // The first coroutine releases the store as soon as its own opening completes, while the
        // second call is still waiting on that same opening.
        auto first = [](Store kept) -> QCoro::Task<void> {
            auto opening = kept->database();
            co_await opening;
            kept->release();
        }(store);
        auto second = store->database();
        runTask(std::move(first));
        QVERIFY_THROWS_EXCEPTION(SqlException, runTask(std::move(second)));
    }
};

VANDRELL_TEST_MAIN(TestOfflineOrderStore)
#include "tst_offline_order_store.moc"
