/*
 * Tests the kitchen service's active-orders fetch against a loopback HTTP server that returns
 * scripted answers. Each test gets a fresh server and a provider container built from the offline
 * test overrides, with its own database file in a temporary directory and a test user already
 * signed in. The tests check four things: entries that are not objects are dropped, a failed
 * request falls back to the last stored answer, and an answer without success or data replaces
 * that copy with an empty list. They also check that a failure with nothing stored throws and logs
 * once, that the provider fetches again on a branch change or invalidation, and that automatic
 * printing prints a new pending order from the backend.
 */
#include "core/printer/kot_auto_print_service.h"
#include "core/printer/printer_service.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/kds/providers/kds_provider.h"
#include "features/kds/services/kds_service.h"
#include "printer/printer_test_support.h"
#include "support/loopback_http_server.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

const QByteArray activeOrdersPath = "/api/kds/active-orders";

// Always sends HTTP 200; whether the answer counts as a success is decided by the body alone.
ScriptedResponse answer(const QByteArray& json) {
    return ScriptedResponse::json(200, json);
}

// Collects each order's id in list order; an order without an id yields 0.
QList<qint64> idsOf(const QList<QJsonObject>& orders) {
    QList<qint64> ids;
    for (const QJsonObject& order : orders) {
        ids.append(order.value("id").toInteger());
    }
    return ids;
}

} // namespace

// The kitchen orders source over a loopback backend and the real connected-mode store.
class TestKdsService : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _dir;
    // Numbers the database files (kds1.db, kds2.db, …) so no test sees orders stored by an earlier
    // one.
    int _files = 0;
    std::unique_ptr<LoopbackHttpServer> _server;
    std::unique_ptr<ProviderContainer> _container;

    std::shared_ptr<KDSService> kds() { return _container->read(kdsServiceProvider); }
    // Runs the fetch to completion before returning and reduces the orders to their ids.
    QList<qint64> activeIds() { return idsOf(runTask(kds()->getActiveOrders())); }

private Q_SLOTS:
    void init() {
        _server = std::make_unique<LoopbackHttpServer>();
        _container = std::make_unique<ProviderContainer>(offlineTestOverrides(
            _dir.filePath(QStringLiteral("kds%1.db").arg(++_files)), _server->baseUrl()));
        authStateProvider.set(*_container, offlineTestUser());
    }
    void cleanup() {
        // The store is closed through the container while it still exists; the server is dropped
        // last, after everything that sends to it.
        runTask(_container->read(offlineOrderStoreProvider)->close());
        _container.reset();
        _server.reset();
    }

    void answersAndFallsBackToTheCachedCopy() {
        // The bare 7 in data is not an object, so only 5 and 6 come back.
        _server->enqueue("GET", activeOrdersPath,
                         answer(R"({"success":true,"data":[{"id":5,"status":"Pending"},7,
                                   {"id":6,"status":"Preparing"}]})"));
        // Once the single queued answer is used, every further request gets a 500.
        _server->setFallback(ScriptedResponse::json(500, R"({"message":"down"})"));
        QCOMPARE(activeIds(), (QList<qint64>{5, 6}));
        QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
        // The backend fails: the last answer serves.
        QCOMPARE(activeIds(), (QList<qint64>{5, 6}));
        // Both calls reached the server, so the second result came from the stored copy after a
        // real failure.
        QCOMPARE(_server->requestCount(), 2);
    }

    void answerWithoutSuccessEmptiesTheCopy_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("success false") << QByteArray(R"({"success":false,"data":[{"id":1}]})");
        QTest::newRow("no success") << QByteArray(R"({"data":[{"id":1}]})");
        QTest::newRow("success without data") << QByteArray(R"({"success":true})");
    }
    void answerWithoutSuccessEmptiesTheCopy() {
        QFETCH(QByteArray, body);
        _server->enqueue("GET", activeOrdersPath, answer(R"({"success":true,"data":[{"id":1}]})"));
        _server->enqueue("GET", activeOrdersPath, answer(body));
        // The third call loses its connection; getting an empty list shows that the empty answer
        // replaced the stored {1}.
        _server->setFallback(ScriptedResponse::closeConnection());
        QCOMPARE(activeIds(), QList<qint64>{1});
        QCOMPARE(activeIds(), QList<qint64>{});
        QCOMPARE(activeIds(), QList<qint64>{}); // from the cache
    }

    void failsWithNothingCached() {
        _server->setFallback(ScriptedResponse::json(503, R"({"message":"down"})"));
        LogCapture log;
        // A new database file means there is no stored copy to fall back on.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(kds()->getActiveOrders()));
        QCOMPARE(log.matching("KDS getActiveOrders Error: ").size(), 1);
    }

    void providerRebuildsForANewBranch() {
        // Unlike enqueue, this answer serves every matching request.
        _server->on("GET", activeOrdersPath, answer(R"({"success":true,"data":[{"id":3}]})"));
        QCOMPARE(idsOf(runTask(activeKDSOrdersProvider.future(*_container))), QList<qint64>{3});
        // The listener ends with this function: a reload that lands during cleanup must not
        // count into a finished frame.
        QObject listener;
        int changes = 0;
        _container->listen(activeKDSOrdersProvider, &listener, [&changes](auto) { ++changes; });
        Branch branch;
        branch.id = 1;
        branch.name = QStringLiteral("Offline Branch");
        // Changing the branch rebuilds the provider, which makes the second request and notifies
        // the listener.
        currentBranchProvider.set(*_container, branch);
        QTRY_COMPARE(_server->requestCount(), 2);
        QTRY_VERIFY(changes > 0);
        // Invalidating forces a third fetch with the same branch.
        _container->invalidate(activeKDSOrdersProvider);
        QTRY_COMPARE(_server->requestCount(), 3);
    }

    // A placed order that cannot be printed directly makes a check over the backend's orders.
    void checkOverTheBackendPrintsNewPendingOrders() {
        PrinterRig printer;
        printer.start();
        connectSystemPrinter(printer);
        printer.service->setAutoPrintKOT(true);
        std::shared_ptr<PrinterService> printerService = printer.service;
        // A separate container is built so the printer service can be overridden; it still takes
        // the next database file number.
        auto overrides = offlineTestOverrides(
            _dir.filePath(QStringLiteral("kds%1.db").arg(++_files)), _server->baseUrl());
        overrides.push_back(
            printerServiceProvider.overrideWith([printerService](Ref) { return printerService; }));
        ProviderContainer container(overrides);
        authStateProvider.set(container, offlineTestUser());
        const QByteArray ordersBody = R"({"success":true,"data":[
            {"id":8,"status":"Pending","items":[{"menu_item":{"id":1,"name":"Tea"},"quantity":2}]}]})";
        // The first fetch sees no orders and later fetches see order 8, so order 8 appears as new
        // between checks.
        _server->enqueue("GET", activeOrdersPath, answer(R"({"success":true,"data":[]})"));
        _server->on("GET", activeOrdersPath, answer(ordersBody));
        auto autoPrint = container.read(kotAutoPrintServiceProvider);

        runTask(autoPrint->printPlacedOrderIfEnabled(QJsonObject{{"id", 1}}));
        QTRY_VERIFY(autoPrint->isInitialized());
        // With no placed order to print directly, the service checks the backend; the one ticket
        // is for order 8, with the item name in capitals.
        runTask(autoPrint->printPlacedOrderIfEnabled(std::nullopt));
        QTRY_COMPARE(printer.plugin.printed.size(), 1);
        QVERIFY(printer.plugin.printed.first().contains("Order: #8 "));
        QVERIFY(printer.plugin.printed.first().contains("TEA"));
        // The local container's store is closed before it goes out of scope, as cleanup does for
        // the shared one.
        runTask(container.read(offlineOrderStoreProvider)->close());
    }
};

VANDRELL_TEST_MAIN(TestKdsService)
#include "tst_kds_service.moc"
