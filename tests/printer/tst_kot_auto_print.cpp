/*
 * Tests KOTAutoPrintService, which prints tickets for orders placed on this terminal and, on a
 * check, for new or grown pending orders it fetches from KDSService. ScriptedKds answers that
 * fetch with orders the test sets, and can hold it until Release fires or make it throw.
 * AutoPrintRig puts it and a PrinterRig's printer service into a ProviderContainer and reads the
 * auto-print service from there. tickets() turns printed bytes back into short text. The key and
 * diff helpers are tested directly, then placed orders, checks, overlapping checks, failures and
 * disposal.
 */
#include "core/printer/kot_auto_print_service.h"
#include "features/kds/services/kds_service.h"
#include "printer_test_support.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QJsonArray>

namespace {

class Release final : public QObject {
    Q_OBJECT
public:
    void fire() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// Kitchen orders as the test sets them; optionally held until released, or failing. (The
// real service over a loopback backend is tested in tests/kds and once below.)
class ScriptedKds final : public KDSService {
public:
    using KDSService::KDSService;
    // Copied only after any hold ends, so orders changed while a fetch is held are what that fetch
    // returns.
    QList<QJsonObject> orders;
    // Checked after the hold; the thrown text is what the service logs for the failed pass.
    bool fail = false;
    bool hold = false;
    // Counts fetches started, including held and failing ones.
    int calls = 0;
    Release release;

    QCoro::Task<QList<QJsonObject>> getActiveOrders() override {
        ++calls;
        if (hold) {
            // Waits for the next emission only: a fire() sent before the fetch reaches this point
            // does not release it.
            co_await qCoro(&release, &Release::released);
        }
        if (fail) {
            throw std::runtime_error("backend unreachable");
        }
        QList<QJsonObject> copy = orders;
        co_return copy;
    }
};

// The id goes in both menu_item_id and menu_item.id; addons is left out when empty, so the line
// has no such key.
QJsonObject item(int menuItemId, const char* name, int quantity, QJsonArray addons = {}) {
    QJsonObject line{{"menu_item_id", menuItemId},
                     {"menu_item", QJsonObject{{"id", menuItemId}, {"name", name}}},
                     {"quantity", quantity}};
    if (!addons.isEmpty()) {
        line.insert("addons", addons);
    }
    return line;
}

// Defaults to "Pending", the status a check acts on.
QJsonObject kitchenOrder(int id, const char* updatedAt, QJsonArray items,
                         const char* status = "Pending") {
    return QJsonObject{{"id", id},
                       {"updated_at", updatedAt},
                       {"status", status},
                       {"table_number", "T1"},
                       {"items", items}};
}

// Printed tickets as text: one entry per ticket, its item rows "Q x NAME" joined by "; ".
QStringList tickets(const FakePrinterPlugin& plugin) {
    QStringList out;
    // Captures the quantity before " x " and the upper-case name after it, letting through runs of
    // escape-led codes in between and ending at the next escape byte; tickets print names in upper
    // case, so "Tea" reads back as "TEA".
    const QRegularExpression row(
        QStringLiteral("(\\d+) x\\s+(?:\\x1b\\S\\S|\\x1d!.)*([A-Z][A-Z ]+?)\\s*\\x1b"));
    for (const QByteArray& bytes : plugin.printed) {
        const QString text = QString::fromLatin1(bytes);
        QStringList lines;
        auto it = row.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            lines.append(m.captured(1) + QStringLiteral(" x ") + m.captured(2));
        }
        // The number after "Order: #" leads each entry, giving e.g. "12: 2 x TEA; 1 x DOSA".
        const auto order = QRegularExpression(QStringLiteral("Order: #(\\S+)")).match(text);
        out.append(order.captured(1) + QStringLiteral(": ") + lines.join(QStringLiteral("; ")));
    }
    return out;
}

struct AutoPrintRig {
    PrinterRig printer;
    std::shared_ptr<ScriptedKds> kds;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<KOTAutoPrintService> service;

    // connected=false skips connecting; autoPrint sets the printer service's flag before the
    // auto-print service is read.
    explicit AutoPrintRig(bool connected = true, bool autoPrint = true) {
        printer.start();
        if (connected) {
            connectSystemPrinter(printer);
        }
        printer.service->setAutoPrintKOT(autoPrint);
        std::shared_ptr<PrinterService> printerService = printer.service;
        // The lambda for the KDS override captures this, so the rig must stay where it was built.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            printerServiceProvider.overrideWith([printerService](Ref) { return printerService; }),
            kdsServiceProvider.overrideWith([this](Ref ref) {
                kds = std::make_shared<ScriptedKds>(ref, nullptr);
                return std::shared_ptr<KDSService>(kds);
            })});
        // Reading the provider runs the override, so kds is set even in tests that never run a
        // check.
        container->read(kdsServiceProvider);
        service = container->read(kotAutoPrintServiceProvider);
    }
    void placed(std::optional<QJsonObject> order) {
        runTask(service->printPlacedOrderIfEnabled(std::move(order)));
        settle();
    }
    // A placed order without items asks for a check.
    void check() { placed(QJsonObject{{"id", 999}}); }
};

} // namespace

class TestKotAutoPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A line's key joins menu item id, variation id and add-ons with ":", each add-on as
    // "id:quantity", sorted as text and joined by ",". An add-on takes its id from id or
    // menu_item_id and its quantity from quantity or quantity_per_unit, else 1. So the first row's
    // add-ons give "9:1" and "3:2", sorted to "3:2,9:1".
    void itemKeys_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("key");
        QTest::newRow("add-ons sorted as text")
            << QJsonObject{{"menu_item_id", 5},
                           {"menu_item_variation_id", 2},
                           {"addons",
                            QJsonArray{QJsonObject{{"id", 9}, {"quantity", 1}},
                                       QJsonObject{{"menu_item_id", 3}, {"quantity_per_unit", 2}}}}}
            << "5:2:3:2,9:1";
        // Text order puts "10:1" before "9:1".
        QTest::newRow("10 before 9")
            << QJsonObject{{"menu_item_id", 1},
                           {"addons", QJsonArray{QJsonObject{{"id", 9}}, QJsonObject{{"id", 10}}}}}
            << "1::10:1,9:1";
        // Without menu_item_id the id comes from menu_item.id; a null variation leaves its part
        // empty.
        QTest::newRow("id from the menu item")
            << QJsonObject{{"menu_item", QJsonObject{{"id", 8}}},
                           {"menu_item_variation_id", QJsonValue()}}
            << "8::";
        QTest::newRow("nothing") << QJsonObject{} << "0::";
    }
    void itemKeys() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, key);
        QCOMPARE(KOTAutoPrintService::itemKey(line), key);
    }

    // An order key joins id and updated_at with ":"; a null id becomes 0 and a missing updated_at
    // leaves the second part empty.
    void orderKeys() {
        QCOMPARE(KOTAutoPrintService::orderKey(QJsonObject{{"id", 12}}), QStringLiteral("12:"));
        QCOMPARE(KOTAutoPrintService::orderKey(QJsonObject{{"id", QJsonValue()}}),
                 QStringLiteral("0:"));
        QCOMPARE(KOTAutoPrintService::orderKey(
                     QJsonObject{{"id", 3}, {"updated_at", "2024-03-05T10:00:00Z"}}),
                 QStringLiteral("3:2024-03-05T10:00:00Z"));
    }

    void diffPrintsOnlyGrowth() {
        const QJsonArray sauces{QJsonObject{{"id", 9}, {"quantity", 1}},
                                QJsonObject{{"id", 3}, {"quantity", 2}}};
        const QJsonArray saucesSwapped{sauces.at(1), sauces.at(0)};
        const QList<QJsonObject> previous{item(1, "Tea", 2), item(2, "Dosa", 3),
                                          item(4, "Vada", 1, sauces)};
        // Totals per key against previous: Tea 2 to 3 adds 1, Idli 0 to 2 adds 2, Dosa 3 to 1 adds
        // nothing, and Vada 1 to 2 adds 1, since swapped add-ons sort to the same key. Results
        // follow the order in which each key first appears in current.
        const QList<QJsonObject> current{item(1, "Tea", 1),
                                         item(5, "Idli", 1),
                                         item(1, "Tea", 2),
                                         item(2, "Dosa", 1),
                                         item(4, "Vada", 2, saucesSwapped),
                                         item(5, "Idli", 1)};
        const QList<QJsonObject> added = KOTAutoPrintService::computeItemDiff(previous, current);
        QCOMPARE(added.size(), 3);
        // Tea 2 -> 1 + 2: one more, as a copy of its first current line.
        QCOMPARE(added.at(0).value("menu_item_id").toInt(), 1);
        QCOMPARE(added.at(0).value("quantity").toInt(), 1);
        QCOMPARE(added.at(1).value("menu_item_id").toInt(), 5);
        QCOMPARE(added.at(1).value("quantity").toInt(), 2);
        QCOMPARE(added.at(2).value("menu_item_id").toInt(), 4);
        QCOMPARE(added.at(2).value("quantity").toInt(), 1);
        // A line without quantity counts one.
        QCOMPARE(KOTAutoPrintService::computeItemDiff({}, {QJsonObject{{"menu_item_id", 7}}})
                     .first()
                     .value("quantity")
                     .toInt(),
                 1);
    }

    void placedOrderPrintsOncePerKey() {
        AutoPrintRig rig;
        LogCapture log;
        // The 7 among the items is not an object and is left out of the ticket.
        const QJsonObject order{{"id", 12},
                                {"table_number", "T2"},
                                {"items", QJsonArray{item(1, "Tea", 2), 7, item(2, "Dosa", 1)}}};
        rig.placed(order);
        // Same id and no updated_at, so the same key: the repeat neither prints nor logs.
        rig.placed(order);
        QCOMPARE(tickets(rig.printer.plugin), QStringList{"12: 2 x TEA; 1 x DOSA"});
        QCOMPARE(log.matching("[KOTAutoPrint] "),
                 QStringList{"[KOTAutoPrint] Auto-printing placed order #12"});
        // A placed order with items prints from its own data and never fetches.
        QCOMPARE(rig.kds->calls, 0);
    }

    void nothingPrintsWhileDisabled_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("autoPrint");
        QTest::newRow("printer disconnected") << false << true;
        QTest::newRow("auto-print off") << true << false;
    }
    void nothingPrintsWhileDisabled() {
        QFETCH(bool, connected);
        QFETCH(bool, autoPrint);
        AutoPrintRig rig(connected, autoPrint);
        // While the printer or auto-print is off, neither a placed order nor a check may print,
        // queue a job or fetch.
        rig.placed(QJsonObject{{"id", 12}, {"items", QJsonArray{item(1, "Tea", 1)}}});
        rig.placed(QJsonObject{{"id", 13}});
        QCOMPARE(rig.printer.plugin.count(DesktopPrinterChannel::printBytes), 0);
        QCOMPARE(rig.printer.state().pendingPrintJobs, 0);
        QCOMPARE(rig.kds->calls, 0);
    }

    void firstCheckOnlyRecords() {
        AutoPrintRig rig;
        rig.kds->orders = {kitchenOrder(5, "t1", {item(1, "Tea", 2)}),
                           kitchenOrder(6, "t1", {item(2, "Dosa", 1)}, "Preparing")};
        rig.placed(QJsonObject{{"id", 12}, {"items", QJsonArray{item(1, "Tea", 1)}}});
        LogCapture log;
        // An empty items array asks for a check, as a missing one does.
        rig.placed(QJsonObject{{"id", 13}, {"items", QJsonArray{}}});
        QCOMPARE(rig.kds->calls, 1);
        QVERIFY(rig.service->isInitialized());
        // The placed order's key counts with the pending kitchen order.
        QCOMPARE(log.matching("[KOTAutoPrint] "),
                 QStringList{"[KOTAutoPrint] Initialized with 2 existing orders"});
        // Only the placed order printed; the first check records without printing.
        QCOMPARE(tickets(rig.printer.plugin), QStringList{"12: 1 x TEA"});
    }

    void laterChecksPrintNewOrdersAndAddedLines() {
        AutoPrintRig rig;
        rig.kds->orders = {kitchenOrder(5, "t1", {item(1, "Tea", 2)}),
                           kitchenOrder(6, "t1", {item(2, "Dosa", 3)}),
                           kitchenOrder(7, "t1", {item(3, "Vada", 1)})};
        // First check: orders 5, 6 and 7 are recorded without printing.
        rig.check();
        QVERIFY(rig.printer.plugin.printed.isEmpty());

        rig.kds->orders = {// went from two teas to three and gained an idli
                           kitchenOrder(5, "t2", {item(1, "Tea", 3), item(4, "Idli", 1)}),
                           // only shrank: nothing printed, but remembered
                           kitchenOrder(6, "t2", {item(2, "Dosa", 1)}),
                           // changed without a new updated_at: skipped
                           kitchenOrder(7, "t1", {item(3, "Vada", 5)}),
                           // never seen: printed whole
                           kitchenOrder(8, "t1", {item(1, "Tea", 1), item(3, "Vada", 2)}),
                           // not exactly "Pending"
                           kitchenOrder(9, "t1", {item(1, "Tea", 1)}, "pending"),
                           kitchenOrder(10, "t1", {item(1, "Tea", 1)}, "Preparing")};
        rig.check();
        // Order 5 prints only its growth, order 8 prints whole, in the order fetched.
        QCOMPARE(tickets(rig.printer.plugin),
                 (QStringList{"5: 1 x TEA; 1 x IDLI", "8: 1 x TEA; 2 x VADA"}));

        // Growth is measured from the shrunk order.
        rig.kds->orders = {kitchenOrder(6, "t3", {item(2, "Dosa", 2)})};
        rig.check();
        // Dosa went 3, then 1, then 2: measured from 1, one prints, where from 3 nothing would.
        QCOMPARE(tickets(rig.printer.plugin).last(), QStringLiteral("6: 1 x DOSA"));
    }

    void checkWithAutoPrintOffForgets() {
        AutoPrintRig rig;
        const QJsonObject placed{{"id", 12}, {"items", QJsonArray{item(1, "Tea", 1)}}};
        rig.kds->orders = {kitchenOrder(5, "t1", {item(1, "Tea", 2)})};
        rig.placed(placed);
        rig.check();
        QVERIFY(rig.service->isInitialized());

        // A pass that starts after auto-print went off clears the memory.
        rig.kds->hold = true;
        rig.check();
        rig.check(); // folded into one more pass
        rig.printer.service->setAutoPrintKOT(false);
        rig.kds->hold = false;
        rig.kds->release.fire();
        settle();
        // Two fetches in all: the folded pass ran with auto-print off and cleared the memory
        // without fetching.
        QCOMPARE(rig.kds->calls, 2);
        QVERIFY(!rig.service->isInitialized());

        // Back on: the placed order's key is forgotten too, and the next check records the
        // pending orders without printing them.
        rig.printer.service->setAutoPrintKOT(true);
        rig.placed(placed);
        QCOMPARE(tickets(rig.printer.plugin), (QStringList{"12: 1 x TEA", "12: 1 x TEA"}));
        rig.kds->orders.append(kitchenOrder(13, "t1", {item(2, "Dosa", 1)}));
        rig.check();
        QVERIFY(rig.service->isInitialized());
        // Order 13 is recorded with the rest, not printed: the first check after a reset only
        // records.
        QCOMPARE(rig.printer.plugin.printed.size(), 2);
    }

    void requestsDuringAPassFoldIntoOne() {
        AutoPrintRig rig;
        rig.kds->hold = true;
        rig.check();
        for (int i = 0; i < 3; ++i) {
            rig.check();
        }
        // The three later checks wait on the running pass instead of fetching.
        QCOMPARE(rig.kds->calls, 1);
        rig.kds->release.fire();
        settle();
        // They fold into one follow-up pass, itself held since hold stays true.
        QCOMPARE(rig.kds->calls, 2);
        rig.kds->release.fire();
        settle();
        // Nothing more runs: every request was made before that pass started.
        QCOMPARE(rig.kds->calls, 2);
    }

    void failedPassesAreLoggedAndStartOver() {
        AutoPrintRig rig;
        rig.kds->fail = true;
        LogCapture log;
        rig.check();
        QCOMPARE(log.matching("[KOTAutoPrint] "),
                 QStringList{"[KOTAutoPrint] Error checking orders: backend unreachable"});
        // A failed pass leaves the service uninitialised; the next good pass initialises it.
        QVERIFY(!rig.service->isInitialized());

        rig.kds->fail = false;
        rig.check();
        QVERIFY(rig.service->isInitialized());
        // An id that is no integer ends the pass; the orders after it wait for the next one.
        rig.kds->orders = {QJsonObject{{"id", "A1"}, {"status", "Pending"}},
                           kitchenOrder(4, "t1", {item(1, "Tea", 1)})};
        rig.check();
        QVERIFY(rig.printer.plugin.printed.isEmpty());
        QVERIFY(log.lines.last().startsWith("[KOTAutoPrint] Error checking orders: order \"id\""));
        rig.kds->orders.removeFirst();
        rig.check();
        // Order 4 prints whole, since the failed pass never recorded it.
        QCOMPARE(tickets(rig.printer.plugin), QStringList{"4: 1 x TEA"});
    }

    void disposeForgetsAndLogs() {
        AutoPrintRig rig;
        rig.check();
        QVERIFY(rig.service->isInitialized());
        LogCapture log;
        // Disposing the container stops the service's background poll and clears what it
        // remembered.
        rig.container->dispose();
        QCOMPARE(log.lines, QStringList{"[KOTAutoPrint] Background poll stopped"});
        QVERIFY(!rig.service->isInitialized());
    }
};

VANDRELL_TEST_MAIN(TestKotAutoPrint)
#include "tst_kot_auto_print.moc"
