/*
 * Tests how a cart gets its price quote. Rows of subtotals and tax JSON check the offline tax
 * formulas, and an offline chain is checked that tries cached taxes before fetching the active
 * ones. quoteCart is checked on its choice between the backend's quote and an offline one, by
 * connectivity and a time limit. FakeBackend stands in for the backend: it counts calls, records
 * the table id, and can delay or throw, so each test can see which path ran. The last test wires
 * the fake into a ProviderContainer and follows pricingQuoteProvider as the cart, selected table
 * and connectivity change.
 */
#include "core/utils/money.h"
#include "features/pos/models/tax_calculation.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

// Parses a JSON array into its objects. Invalid or non-array text gives an empty list, because
// QJsonDocument::fromJson then returns a null document whose array() is empty. Elements that are
// not objects become empty objects.
QList<QJsonObject> taxes(const QByteArray& jsonArray) {
    QList<QJsonObject> list;
    for (const QJsonValue& v : QJsonDocument::fromJson(jsonArray).array()) {
        list.append(v.toObject());
    }
    return list;
}

// Stands in for the order service, the tax service and the resource cache.
class FakeBackend final : public PricingQuoteBackend {
public:
    std::optional<PricingQuote> quote;
    // At zero the call neither sleeps nor suspends, so its answer is ready as soon as it is
    // awaited.
    std::chrono::milliseconds quoteDelay{0};
    bool quoteThrows = false;
    QList<QJsonObject> activeTaxes;
    std::chrono::milliseconds taxDelay{0};
    bool taxesThrow = false;
    QList<QJsonObject> cachedTaxes;
    int quoteCalls = 0;
    int taxCalls = 0;
    int cacheCalls = 0;
    int finished = 0; // quote and tax calls that have run to their end
    // Holds the table id of the latest quotePricing call, so tests can check which table reached
    // the backend.
    std::optional<qint64> lastTableId;

    // The call is counted and its table recorded before any delay, so quoteCalls includes calls
    // the caller gave up on. finished is raised after the delay but before the throw, so a failing
    // call still counts as ended.
    QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem>,
                                                          std::optional<qint64> tableId) override {
        ++quoteCalls;
        lastTableId = tableId;
        if (quoteDelay.count() > 0) {
            co_await QCoro::sleepFor(quoteDelay);
        }
        ++finished;
        if (quoteThrows) {
            throw std::runtime_error("quote failed");
        }
        co_return quote;
    }
    // Works like quotePricing: it counts first, may sleep, bumps finished, then throws or returns
    // activeTaxes.
    QCoro::Task<QList<QJsonObject>> getActiveTaxes() override {
        ++taxCalls;
        if (taxDelay.count() > 0) {
            co_await QCoro::sleepFor(taxDelay);
        }
        ++finished;
        if (taxesThrow) {
            throw std::runtime_error("taxes failed");
        }
        co_return activeTaxes;
    }
    // Answers at once, with no delay or failure option, unlike the two calls above.
    QCoro::Task<QList<QJsonObject>> getCachedActiveTaxes() override {
        ++cacheCalls;
        co_return cachedTaxes;
    }
};

// One line whose base and unit price are equal, so the subtotal is unitPrice times quantity;
// cartOf(100, 2) gives 200.
QList<CartItem> cartOf(double unitPrice, int quantity) {
    CartItem line;
    line.lineId = QStringLiteral("1_base_no-addon");
    line.menuItem.id = 1;
    line.menuItem.name = QStringLiteral("Thali");
    line.unitPrice = unitPrice;
    line.basePrice = unitPrice;
    line.quantity = quantity;
    return {line};
}

// Figures chosen to differ from any offline result, so a comparison tells the paths apart: 200
// plus 36 tax makes 236, against 210 offline.
const PricingQuote kBackendQuote{200, 0, 36, 236};
const QByteArray kFivePercent = R"([{"rate":5}])";
// 5% of the 200 subtotal of cartOf(100, 2) is 10, giving 210.
const PricingQuote kOfflineFivePercent{200, 0, 10, 210};

// Starts online. The provider test makes connectivityStatusProvider watch it, then sets it offline
// to switch paths.
inline const StateProvider<AppConnectivityStatus> testStatusProvider{
    "testStatusProvider", [](Ref) { return AppConnectivityStatus::online; }};

} // namespace

class TestPricingQuote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a subtotal, a tax list, and the tax and total that
    // buildOfflinePricingQuoteFromTaxes must produce. Inclusive 5% of 200 is 200 - 200/1.05 =
    // 9.5238, so 9.52, and the total stays 200.
    void taxFormulas_data() {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<QByteArray>("taxes");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::newRow("exclusive 5%") << 200.0 << kFivePercent << 10.0 << 210.0;
        QTest::newRow("inclusive 5%")
            << 200.0 << QByteArray(R"([{"rate":5,"is_inclusive":true}])") << 9.52 << 200.0;
        // The exclusive 10 plus the inclusive 9.52 makes 19.52; only the exclusive part raises the
        // total, to 210.
        QTest::newRow("both") << 200.0 << QByteArray(R"([{"rate":5},{"rate":5,"is_inclusive":1}])")
                              << 19.52 << 210.0;
        // A fixed inclusive 50 on a subtotal of 30 is capped at 30, while an exclusive fixed 50 is
        // added once in full: 30 + 50 = 80.
        QTest::newRow("inclusive fixed capped")
            << 30.0 << QByteArray(R"([{"rate":50,"type":"fixed","is_inclusive":true}])") << 30.0
            << 30.0;
        QTest::newRow("exclusive fixed once")
            << 30.0 << QByteArray(R"([{"rate":50,"type":"fixed"}])") << 50.0 << 80.0;
        // All five taxes count for nothing: one inactive, a zero rate, a negative rate, a rate
        // that is not a number, and an is_active of "no".
        QTest::newRow("inactive, zero and negative rates")
            << 200.0
            << QByteArray(R"([{"rate":5,"is_active":false},{"rate":0},{"rate":-5},)"
                          R"({"rate":"abc"},{"rate":5,"is_active":"no"}])")
            << 0.0 << 200.0;
        // A rate given as text still counts, and a null is_active is taken as active.
        QTest::newRow("active unless said otherwise")
            << 200.0 << QByteArray(R"([{"rate":"5","is_active":null}])") << 10.0 << 210.0;
        // With this row and the next, only the word "Fixed" makes a fixed tax; "PERCENTAGE" in
        // capitals still gives 5% of 200.
        QTest::newRow("type Fixed is fixed")
            << 200.0 << QByteArray(R"([{"rate":5,"type":"Fixed"}])") << 5.0 << 205.0;
        QTest::newRow("type in capitals is a percentage")
            << 200.0 << QByteArray(R"([{"rate":5,"type":"PERCENTAGE"}])") << 10.0 << 210.0;
        QTest::newRow("inclusive 18% on 118")
            << 118.0 << QByteArray(R"([{"rate":18,"is_inclusive":true}])") << 18.0 << 118.0;
        // The two rates act as one 18% rate: 118 - 118/1.18 = 18. Taken one at a time, 118 -
        // 118/1.09 = 9.74 each would make 19.48.
        QTest::newRow("inclusive 9% + 9% taken together")
            << 118.0
            << QByteArray(R"([{"rate":9,"is_inclusive":true},{"rate":9,"is_inclusive":true}])")
            << 18.0 << 118.0;
        // "fixed" and "flat" are both fixed amounts here, and together they are capped at the
        // subtotal of 30.
        QTest::newRow("inclusive fixed together capped")
            << 30.0
            << QByteArray(R"([{"rate":20,"type":"fixed","is_inclusive":true},)"
                          R"({"rate":20,"type":"flat","is_inclusive":true}])")
            << 30.0 << 30.0;
        // The cap applies to all inclusive tax together: 18 of percentage plus a fixed 500 yields
        // 118, the whole subtotal.
        QTest::newRow("inclusive fixed after inclusive percentages")
            << 118.0
            << QByteArray(R"([{"rate":18,"is_inclusive":true},)"
                          R"({"rate":500,"type":"fixed","is_inclusive":true}])")
            << 118.0 << 118.0;
        // An exclusive 5% of 200 is 10, and the inclusive fixed 10 adds tax but no total, giving
        // 20 and 210.
        QTest::newRow("exclusive plus inclusive fixed")
            << 200.0
            << QByteArray(R"([{"rate":5},)"
                          R"({"rate":10,"type":"fixed",)"
                          R"("is_inclusive":true}])")
            << 20.0 << 210.0;
        // A subtotal of 0 gives 0% of nothing, yet the exclusive fixed 15 is still charged.
        QTest::newRow("zero subtotal still adds exclusive fixed")
            << 0.0 << QByteArray(R"([{"rate":5},{"rate":15,"type":"fixed"}])") << 15.0 << 15.0;
        QTest::newRow("negative subtotal taxed as zero")
            << -50.0 << QByteArray(R"([{"rate":5},{"rate":5,"is_inclusive":true}])") << 0.0 << 0.0;
        // 50% of 0.25 is 0.125, which must round up to 0.13; the total is 0.25 + 0.13 = 0.38.
        QTest::newRow("half paisa rounds up")
            << 0.25 << QByteArray(R"([{"rate":50}])") << 0.13 << 0.38;
    }
    // Each row's subtotal, tax and total from taxFormulas_data are compared with what
    // buildOfflinePricingQuoteFromTaxes returns for that row's tax list.
    void taxFormulas() {
        QFETCH(double, subtotal);
        QFETCH(QByteArray, taxes);
        // QFETCH declares a local named taxes that hides the helper function, so the helper is
        // reached through the global qualifier.
        const PricingQuote quote = buildOfflinePricingQuoteFromTaxes(::taxes(taxes), subtotal);
        QCOMPARE(quote.subtotal, subtotal); // as given, not rounded or floored
        QCOMPARE(quote.discountTotal, 0.0);
        QTEST(quote.taxAmount, "tax");
        QTEST(quote.total, "total");
    }

    // A tax whose rate its form would refuse (kept from an older file) prices nothing and is
    // named, so that no tax or total of hundreds of digits is shown; inactive, or at 0 or less,
    // it counts for nothing as before, and a rate at its bound prices as usual.
    void aRateOutOfRangeIsNamed_data() {
        // A row's expected name is the tax that must be reported in taxOutOfRange; an empty name
        // means none is reported.
        QTest::addColumn<QByteArray>("taxes");
        QTest::addColumn<QString>("named");
        QTest::addColumn<double>("tax");
        // One rate out of range zeroes the whole tax, even the valid 5% GST beside it.
        QTest::newRow("percentage above 100")
            << QByteArray(R"([{"name":"GST","rate":5},{"name":"Old GST","rate":100.5}])")
            << "Old GST" << 0.0;
        QTest::newRow("fixed 1e308")
            << QByteArray(R"([{"name":"Fee","rate":1e308,"type":"fixed"}])") << "Fee" << 0.0;
        QTest::newRow("the first of two")
            << QByteArray(R"([{"name":"A","rate":1e308},{"name":"B","rate":1e308}])") << "A" << 0.0;
        // A rate of exactly 100 still prices: 100% of the 200 subtotal is 200.
        QTest::newRow("percentage of 100")
            << QByteArray(R"([{"name":"All","rate":100}])") << QString() << 200.0;
        QTest::newRow("inactive")
            << QByteArray(R"([{"name":"Old","rate":1e308,"is_active":false},{"rate":5}])")
            << QString() << 10.0;
        QTest::newRow("negative") << QByteArray(R"([{"name":"Neg","rate":-1e308}])") << QString()
                                  << 0.0;
    }
    void aRateOutOfRangeIsNamed() {
        QFETCH(QByteArray, taxes);
        QFETCH(QString, named);
        QFETCH(double, tax);
        const PricingQuote quote = buildOfflinePricingQuoteFromTaxes(::taxes(taxes), 200);
        // An empty QString from the data is turned into nullopt, so both outcomes compare as
        // optionals.
        QCOMPARE(quote.taxOutOfRange, named.isEmpty() ? std::nullopt : std::optional(named));
        QCOMPARE(quote.taxAmount, tax);
        QCOMPARE(quote.total, 200 + tax);
    }

    // A bill adds up: the tax is rounded once and the total is the subtotal plus that tax,
    // also when the unrounded parts end in half a paisa.
    void billAddsUp_data() {
        // 460.5 at 5% is 23.025, which rounds once to 23.03; the total is 460.50 + 23.03 = 483.53.
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<QList<double>>("rates"); // exclusive percentages
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::newRow("460.50 at 5%") << 460.5 << QList<double>{5} << 23.03 << 483.53;
        QTest::newRow("20.50 at 5%") << 20.5 << QList<double>{5} << 1.03 << 21.53;
        QTest::newRow("30.50 at 5%") << 30.5 << QList<double>{5} << 1.53 << 32.03;
        QTest::newRow("1.50 at 5%") << 1.5 << QList<double>{5} << 0.08 << 1.58;
        // Each 2.5% of 60.3 is 1.5075. Only the sum, 3.015, is rounded, to 3.02; rounding each
        // part first would give 1.51 + 1.51 = 3.02 here, but not in every row.
        QTest::newRow("60.30 at 2.5% + 2.5%") << 60.3 << QList<double>{2.5, 2.5} << 3.02 << 63.32;
        QTest::newRow("460.50 at 2.5% + 2.5%")
            << 460.5 << QList<double>{2.5, 2.5} << 23.03 << 483.53;
        QTest::newRow("40.50 at 5%") << 40.5 << QList<double>{5} << 2.02 << 42.52;
    }
    void billAddsUp() {
        QFETCH(double, subtotal);
        QFETCH(QList<double>, rates);
        QFETCH(double, tax);
        QFETCH(double, total);
        QList<TaxRule> rules;
        for (double rate : rates) {
            // The same rule form the offline chain builds from {"rate":5}, with the row's rate in
            // place of 5.
            rules.append(TaxRule{true, rate, true, false});
        }
        const TaxTotals totals = calculateTaxes(subtotal, rules);
        QCOMPARE(totals.taxAmount, tax);
        QCOMPARE(totals.total, total);
        // The total is the rounded subtotal plus the already rounded tax, so no stray half paisa
        // can enter the total.
        QCOMPARE(totals.total, roundMoney(roundMoney(subtotal) + totals.taxAmount));
        // This check always uses 5%, whatever the row's rates, and tests only that the JSON path
        // keeps the same sum.
        const PricingQuote quote =
            buildOfflinePricingQuoteFromTaxes(taxes(R"([{"rate":5}])"), subtotal);
        QCOMPARE(quote.total, roundMoney(roundMoney(quote.subtotal) + quote.taxAmount));
    }

    // Calls calculateTaxes directly with hand-built rules. The inclusive 9% + 9% on 118 gives 18.
    // The exclusive 10% applies to the full 118, not to the net 100, giving 11.8. The fourth rule
    // adds nothing, leaving a total of 118 + 11.8 = 129.8.
    void sharedTaxFunctionParts() {
        const QList<TaxRule> rules{TaxRule{true, 9, true, true}, TaxRule{true, 9, true, true},
                                   TaxRule{true, 10, true, false},
                                   TaxRule{false, 50, false, false}};
        const TaxTotals totals = calculateTaxes(118, rules);
        QCOMPARE(totals.inclusiveTax, 18.0);
        QCOMPARE(totals.exclusiveTax, 11.8);
        QCOMPARE(totals.taxAmount, 29.8);
        QCOMPARE(totals.total, 129.8);
    }

    // The cached 5% is used before the active 50%, and the active taxes are never fetched while
    // the cache has entries.
    void offlineQuoteChain() {
        auto backend = std::make_shared<FakeBackend>();
        backend->cachedTaxes = taxes(kFivePercent);
        backend->activeTaxes = taxes(R"([{"rate":50}])");
        const PricingQuote cached = runTask(buildOfflinePricingQuote(cartOf(100, 2), backend));
        QCOMPARE(cached, kOfflineFivePercent);
        QCOMPARE(backend->taxCalls, 0);
        // It keeps what it was priced by, so that other lines can be priced the same way.
        QCOMPARE(cached.taxRules, std::optional(QList<TaxRule>{TaxRule{true, 5, true, false}}));
        // The rules kept on the quote price other lines on their own: 300 at 5% gives 15 and 315.
        QCOMPARE(PricingQuote::ofLines(cartOf(100, 3), *cached.taxRules),
                 (PricingQuote{300, 0, 15, 315}));

        // With an empty cache the chain fetches the active taxes: 50% of 200 gives 100 tax and a
        // total of 300.
        backend->cachedTaxes.clear();
        QCOMPARE(runTask(buildOfflinePricingQuote(cartOf(100, 2), backend)),
                 (PricingQuote{200, 0, 100, 300}));
        QCOMPARE(backend->taxCalls, 1);

        // Taxes that could not be read are not known to be none: nothing to price others by.
        backend->taxesThrow = true;
        const PricingQuote unread = runTask(buildOfflinePricingQuote(cartOf(100, 2), backend));
        QCOMPARE(unread, PricingQuote::fallback(200));
        QVERIFY(!unread.taxRules);

        // An empty active list as well leaves nothing to price by, so the quote falls back to the
        // bare subtotal.
        backend->taxesThrow = false;
        backend->activeTaxes.clear();
        QCOMPARE(runTask(buildOfflinePricingQuote(cartOf(100.5, 1), backend)),
                 PricingQuote::fallback(100.5));
    }

    void zeroOrNegativeCartAsksNothing_data() {
        QTest::addColumn<double>("unitPrice");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -20.0;
    }
    // A subtotal of zero or less (3 × -20 = -60) gives fallback(0) without asking the cache or the
    // tax fetch.
    void zeroOrNegativeCartAsksNothing() {
        QFETCH(double, unitPrice);
        auto backend = std::make_shared<FakeBackend>();
        backend->cachedTaxes = taxes(kFivePercent);
        QCOMPARE(runTask(buildOfflinePricingQuote(cartOf(unitPrice, 3), backend)),
                 PricingQuote::fallback(0));
        QCOMPARE(backend->cacheCalls + backend->taxCalls, 0);
    }

    // quoteCart gets a 150 ms limit. A 40 ms quote arrives in time, while a 400 ms one is late and
    // loses to the offline quote. A failing tax fetch also rejects the backend quote, but a merely
    // slow fetch does not.
    void onlineDecision_data() {
        QTest::addColumn<bool>("hasQuote");
        QTest::addColumn<int>("quoteDelayMs");
        QTest::addColumn<bool>("quoteThrows");
        QTest::addColumn<int>("taxDelayMs");
        QTest::addColumn<bool>("taxesThrow");
        QTest::addColumn<bool>("backendUsed");
        QTest::newRow("quote in time") << true << 0 << false << 0 << false << true;
        QTest::newRow("quote slow but in time") << true << 40 << false << 0 << false << true;
        QTest::newRow("no quote") << false << 0 << false << 0 << false << false;
        QTest::newRow("quote late") << true << 400 << false << 0 << false << false;
        QTest::newRow("quote fails") << true << 0 << true << 0 << false << false;
        QTest::newRow("tax fetch fails") << true << 0 << false << 0 << true << false;
        QTest::newRow("tax fetch late is no failure") << true << 0 << false << 400 << false << true;
    }
    void onlineDecision() {
        QFETCH(bool, hasQuote);
        QFETCH(int, quoteDelayMs);
        QFETCH(bool, quoteThrows);
        QFETCH(int, taxDelayMs);
        QFETCH(bool, taxesThrow);
        QFETCH(bool, backendUsed);
        auto backend = std::make_shared<FakeBackend>();
        if (hasQuote) {
            backend->quote = kBackendQuote;
        }
        backend->quoteDelay = std::chrono::milliseconds(quoteDelayMs);
        backend->quoteThrows = quoteThrows;
        backend->taxDelay = std::chrono::milliseconds(taxDelayMs);
        backend->taxesThrow = taxesThrow;
        backend->cachedTaxes = taxes(kFivePercent);
        QElapsedTimer clock;
        clock.start();
        const PricingQuote quote =
            runTask(quoteCart(cartOf(100, 2), 5, AppConnectivityStatus::online, backend, 150ms));
        QCOMPARE(quote, backendUsed ? kBackendQuote : kOfflineFivePercent);
        // In every row the backend is asked exactly once, even when the offline quote wins.
        QCOMPARE(backend->quoteCalls, 1);
        QCOMPARE(backend->lastTableId, std::optional<qint64>(5));
        // 350 ms leaves margin over the 150 ms limit but stays under the 400 ms delays, so a path
        // that waited for a late call fails here.
        QVERIFY2(clock.elapsed() < 350, "the backend path waited beyond its limit");
        // Late calls run on after the quote gave up on them; let them end before the next case.
        QTRY_COMPARE(backend->finished, backend->quoteCalls + backend->taxCalls);
    }

    void offlineOrUnknownSkipsTheBackend_data() {
        QTest::addColumn<AppConnectivityStatus>("status");
        QTest::newRow("offline") << AppConnectivityStatus::offline;
        QTest::newRow("unknown") << AppConnectivityStatus::unknown;
    }
    // Offline and unknown connectivity both price from the cached taxes without asking for a
    // quote. An empty cart online asks nothing at all and gives fallback(0).
    void offlineOrUnknownSkipsTheBackend() {
        QFETCH(AppConnectivityStatus, status);
        auto backend = std::make_shared<FakeBackend>();
        backend->quote = kBackendQuote;
        backend->cachedTaxes = taxes(kFivePercent);
        QCOMPARE(runTask(quoteCart(cartOf(100, 2), std::nullopt, status, backend)),
                 kOfflineFivePercent);
        QCOMPARE(backend->quoteCalls, 0);
        QCOMPARE(runTask(quoteCart({}, std::nullopt, AppConnectivityStatus::online, backend)),
                 PricingQuote::fallback(0));
        QCOMPARE(backend->quoteCalls + backend->taxCalls, 0);
    }

    // At first the cart is empty, so the provider gives fallback(0) and the backend is never
    // called.
    void providerFollowsCartTableAndConnectivity() {
        auto backend = std::make_shared<FakeBackend>();
        backend->quote = kBackendQuote;
        backend->cachedTaxes = taxes(kFivePercent);
        ProviderContainer container(
            std::vector<Override>{pricingQuoteBackendProvider.overrideWithValue(backend),
                                  connectivityStatusProvider.overrideWith(
                                      [](Ref ref) { return ref.watch(testStatusProvider); })});

        QCOMPARE(runTask(pricingQuoteProvider.future(container)), PricingQuote::fallback(0));
        QCOMPARE(backend->quoteCalls, 0);

        MenuItem thali;
        thali.id = 1;
        thali.name = QStringLiteral("Thali");
        thali.price = 100;
        // Two thalis at 100 make the 200 cart, matching the offline 5% expectation used after the
        // switch below.
        auto cart = container.read(cartProvider);
        cart->addToCart(thali);
        cart->addToCart(thali);
        const PricingQuote backendQuote = runTask(pricingQuoteProvider.future(container));
        QCOMPARE(backendQuote, kBackendQuote);
        // With no table selected, the backend receives no table id.
        QVERIFY(!backend->lastTableId);
        // It names the lines it priced; the backend's figures price no others.
        QCOMPARE(backendQuote.pricedLines, std::optional(cart->state()));
        QVERIFY(!backendQuote.taxRules);
        // The backend's quote carries no tax rules, so it can price no other lines.
        QVERIFY(!backendQuote.forLines({}));

        // Table 7's id reaches the backend, while a table whose id is 0 is passed on as no table.
        selectedTableProvider.set(container, RestaurantTable::fromJson({{"id", 7}}));
        runTask(pricingQuoteProvider.future(container));
        QCOMPARE(backend->lastTableId, std::optional<qint64>(7));
        selectedTableProvider.set(container, RestaurantTable::fromJson({{"id", 0}}));
        runTask(pricingQuoteProvider.future(container));
        QVERIFY(!backend->lastTableId);

        // Switching the watched status to offline reruns the provider without a new backend call.
        // The offline quote names the cart's lines and keeps its tax rules.
        const int calls = backend->quoteCalls;
        testStatusProvider.set(container, AppConnectivityStatus::offline);
        const PricingQuote offline = runTask(pricingQuoteProvider.future(container));
        QCOMPARE(offline, kOfflineFivePercent);
        QCOMPARE(backend->quoteCalls, calls);
        QCOMPARE(offline.pricedLines, std::optional(cart->state()));
        QVERIFY(offline.taxRules);
    }
};

VANDRELL_TEST_MAIN(TestPricingQuote)
#include "tst_pricing_quote.moc"
