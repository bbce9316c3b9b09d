// The "Inventory" and "Pricing Zones" pages: their logic without widgets, the operator's roads
// through the real shell, the edition's local services and a SQLite file, and screenshots of
// both pages and their dialogs, light and dark (tests/screenshots/).
#include "local_db/local_db_fixture.h"
#include "pos_views/pos_views_fixture.h"
#include "support/offline_test_setup.h"
#include "support/screen_driver.h"
#include "support/task_runner.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/network/api_exception.h"
#include "core/printer/receipt_layouts.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/entrance_animation.h"
#include "core/widgets/form_dialog.h"
#include "features/admin/controllers/inventory_controller.h"
#include "features/admin/controllers/pricing_zones_controller.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/inventory_provider.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/escpos/escpos_generator.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"

namespace {

// Builds an Ingredient with only the fields the tests vary. Cost defaults to none, so the
// ingredient adds nothing to the inventory value. The unit defaults to "pcs", the same unit the
// form sends when none is picked.
Ingredient ingredient(qint64 id, const QString& name, double stock, double threshold,
                      std::optional<double> cost = std::nullopt,
                      const QString& unit = QStringLiteral("pcs")) {
    Ingredient i;
    i.id = id;
    i.name = name;
    i.stockQuantity = stock;
    i.lowStockThreshold = threshold;
    i.costPerUnit = cost;
    i.unit = unit;
    return i;
}

// An inventory service whose writes the backend refuses, and whose list can fail.
class RefusingInventoryService final : public InventoryService {
public:
    using InventoryService::InventoryService;
    // Starts true, so the page's first read fails. The test clears it before Retry, and the second
    // read then returns one ingredient: Rice, id 1, stock 3 under a threshold of 5.
    bool listFails = true;
    QCoro::Task<QList<Ingredient>> getIngredients() override {
        if (listFails) {
            throw std::runtime_error("disk gone");
        }
        co_return QList<Ingredient>{ingredient(1, QStringLiteral("Rice"), 3, 5)};
    }
    QCoro::Task<void> createIngredient(QJsonObject) override {
        throw ApiException(QStringLiteral("Server error. Please try again later."), 500);
        // Never reached, but it makes the function a coroutine. The exception above is then stored
        // in the task and rises where the page awaits it, not at the call.
        co_return;
    }
    QCoro::Task<void> deleteIngredient(qint64) override {
        // A plain runtime_error whose text must not reach the operator. The test expects the
        // generic sentence in its place.
        throw std::runtime_error("Failed to delete ingredient");
        co_return;
    }
};

} // namespace

// Drives the offline desktop shell over a fresh LocalDbFixture per test. init() makes the fixture,
// each test builds its own container and shell with startShell(), and cleanup() takes down the
// shell, then the container, then the fixture, and resets the theme.
class TestAdminPages : public QObject, public ScreenDriver {
    Q_OBJECT

    std::unique_ptr<LocalDbFixture> _local;
    // A temporary folder for the offline store's database file. It lives as long as the test
    // object, so every test uses the same folder and file name.
    QTemporaryDir _storeDir;
    // Rebuilt by each startShell() with that test's overrides. stopShell() disposes of it only
    // after the shell built from it is gone.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<OfflineDesktopShell> _shell;

    QWidget* screenRoot() const override { return _shell.get(); }
    ProviderContainer& c() { return *_container; }

    // Picks "edit" or "delete" in a card's menu.
    void menu(const QString& button, const QString& action) {
        // Cards appear after an asynchronous read, so QTRY waits for the menu button first. The
        // failure message names the button.
        QTRY_VERIFY2(find<QToolButton>(button), qPrintable(button));
        QMenu* m = find<QToolButton>(button)->menu();
        QVERIFY(m);
        // The action is found by its object name, "edit" or "delete". trigger() runs its handler
        // as picking it would, without opening the menu.
        m->findChild<QAction*>(action)->trigger();
    }
    // Gives an empty string when the stat card or its statValue label is missing, so a QCOMPARE
    // fails on the value instead of on a null pointer.
    QString statValue(const QString& stat) const {
        const QWidget* card = find(stat);
        const QLabel* value =
            card ? card->findChild<QLabel*>(QStringLiteral("statValue")) : nullptr;
        return value ? value->text() : QString();
    }
    // Like statValue(): the text of a named label inside a named card, or empty when either is
    // missing.
    QString cardText(const QString& card, const QString& label) const {
        const QWidget* w = find(card);
        const QLabel* l = w ? w->findChild<QLabel*>(label) : nullptr;
        return l ? l->text() : QString();
    }
    // The message of the snack bar shown now, or empty when there is none. Tests dismiss each one,
    // so the next QTRY_COMPARE waits for a new message.
    QString snack() const {
        const auto& current = SnackBarHost::of(_shell.get())->current();
        return current ? current->message : QString();
    }
    // Ids are read from the database because card and button names end in them, as in
    // ingredientCard_3.
    qint64 ingredientId(const QString& name) {
        return _local->scalar(QStringLiteral("SELECT id FROM ingredients WHERE name = ?"), {name})
            .toLongLong();
    }
    qint64 zoneId(const QString& name) {
        return _local->scalar(QStringLiteral("SELECT id FROM pricing_zones WHERE name = ?"), {name})
            .toLongLong();
    }
    // Switches the page through the shell's index provider instead of the side bar. The short wait
    // lets the page start building; QTRY in the caller waits for its widgets.
    void openPage(ShellPage page) {
        offlineDesktopShellIndexProvider.set(c(), page);
        QTest::qWait(20);
    }
    // Overrides are added in order: the edition's own, the fixture's database, the offline store
    // in the temporary folder, then the test's extras. The user, the authenticated flag and the
    // branch are set on the container before the shell is built, so the shell opens signed in.
    void startShell(std::vector<Override> extra = {}, QSize size = QSize(1280, 800)) {
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(_local->holder));
        for (auto& o : offlineTestOverrides(_storeDir.filePath("vandrell_offline.db"))) {
            overrides.push_back(std::move(o));
        }
        for (auto& o : extra) {
            overrides.push_back(std::move(o));
        }
        _container = std::make_unique<ProviderContainer>(overrides);
        authStateProvider.set(c(), offlineDesktopSeedUser());
        isAuthenticatedProvider.set(c(), true);
        currentBranchProvider.set(c(), offlineDesktopDefaultBranch());
        _shell = std::make_unique<OfflineDesktopShell>(c());
        _shell->resize(size);
        _shell->show();
        // Clicks, focus and screenshots only mean something once the shell is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(_shell.get()));
    }
    // The shell goes before the container is disposed, because the shell was built on it. A second
    // call does nothing more, as both pointers are reset.
    void stopShell() {
        _shell.reset();
        if (_container) {
            _container->dispose();
            _container.reset();
        }
    }
    // Entrance delays stop growing at 400 ms (see entranceDelaysAreCapped), which leaves the rest
    // of the 800 ms wait for the last card's animation before the picture is taken.
    bool screenshot(const QString& name) {
        QTest::qWait(800); // the cards' entrance has ended
        return savePosScreenshot(*_shell, name);
    }

private Q_SLOTS:
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    void init() { _local = std::make_unique<LocalDbFixture>(); }
    // The theme is reset because screenshot and width tests switch to dark, and it would otherwise
    // carry into the next test.
    void cleanup() {
        stopShell();
        _local.reset();
        applyPosTheme(ThemeMode::light);
    }

    // ---- logic ----

    void stockFigures() {
        // An empty list gives zero counts and a value of ₹0.
        const InventoryStats none = inventoryStats({});
        QCOMPARE(none.totalItems, 0);
        QCOMPARE(none.lowStock, 0);
        QCOMPARE(inventoryValueText(none.inventoryValue), QStringLiteral("₹0"));
        // Low stock counts stock at or under the threshold, so Rice (0/0) and Dal (5/5) count,
        // while Oil (12.5/2) and Salt (7/2.5) do not. The value sums stock × cost where a cost is
        // set: 0 × 40 + 12.5 × 1000.1 = 12501.25, shown without decimals as ₹12501.
        const InventoryStats stats =
            inventoryStats({ingredient(1, "Rice", 0, 0, 40), ingredient(2, "Dal", 5, 5),
                            ingredient(3, "Oil", 12.5, 2, 1000.1), ingredient(4, "Salt", 7, 2.5)});
        QCOMPARE(stats.totalItems, 4);
        QCOMPARE(stats.lowStock, 2); // at the threshold counts, 0 and 0 included
        QCOMPARE(inventoryValueText(stats.inventoryValue), QStringLiteral("₹12501"));
        // A total that is not finite is shown as "Out of range" instead of a figure.
        QCOMPARE(inventoryValueText(std::numeric_limits<double>::infinity()),
                 QStringLiteral("Out of range"));
        // The stock line gives one decimal place and the unit, and adds LOW STOCK at or under the
        // threshold: 5 against 5 counts.
        QCOMPARE(ingredientStockLine(ingredient(2, "Dal", 5, 5, std::nullopt, "kg")),
                 QStringLiteral("5.0 kg · LOW STOCK"));
        QCOMPARE(ingredientStockLine(ingredient(3, "Oil", 12.5, 2, std::nullopt, "l")),
                 QStringLiteral("12.5 l"));
    }

    // Each row gives the form's five texts and what payload() must return: a JSON body,
    // FormIgnored, or a FormRefused message. Name and SKU are trimmed, empty stock and threshold
    // become 0 and 5, and an empty cost or SKU is left out of the body.
    void ingredientForms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("expected"); // the body, "ignored" or the refusal
        // A name of spaces only is ignored, not refused: nothing is sent and no message is shown.
        QTest::newRow("blank name") << "   "
                                    << "1"
                                    << "5"
                                    << ""
                                    << ""
                                    << "ignored";
        QTest::newRow("defaults")
            << " Rice "
            << ""
            << ""
            << ""
            << "  "
            << R"({"name":"Rice","unit":"pcs","stock_quantity":0,"low_stock_threshold":5})";
        // Numbers go into the body as JSON numbers (2.5, 1, 90), not as text, and the SKU loses
        // its surrounding spaces.
        QTest::newRow("all given")
            << "Oil"
            << "2.5"
            << "1"
            << "90"
            << " OIL-1 "
            << R"({"name":"Oil","unit":"pcs","stock_quantity":2.5,"low_stock_threshold":1,)"
               R"("cost_per_unit":90,"sku":"OIL-1"})";
        // A comma is not taken as a decimal point: "2,5" is refused as not a number.
        QTest::newRow("stock not a number") << "Oil"
                                            << "2,5"
                                            << "1"
                                            << ""
                                            << ""
                                            << "Stock Qty must be a number.";
        // Infinite and NaN inputs get the not-a-number sentence, not the range sentence.
        QTest::newRow("threshold not finite") << "Oil"
                                              << "1"
                                              << "inf"
                                              << ""
                                              << ""
                                              << "Low Threshold must be a number.";
        QTest::newRow("cost not a number") << "Oil"
                                           << "1"
                                           << "1"
                                           << "abc"
                                           << ""
                                           << "Cost per Unit must be a number.";
        QTest::newRow("cost nan") << "Oil"
                                  << "1"
                                  << "1"
                                  << "nan"
                                  << ""
                                  << "Cost per Unit must be a number.";
        // The bounds are inclusive: stock and threshold up to 10,00,000 and cost up to
        // 1,00,00,000, written in the grouping the refusals use.
        QTest::newRow("stock at the top") << "Oil"
                                          << "1000000"
                                          << "1000000"
                                          << "10000000"
                                          << ""
                                          << R"({"name":"Oil","unit":"pcs",)"
                                             R"("stock_quantity":1000000,)"
                                             R"("low_stock_threshold":1000000,)"
                                             R"("cost_per_unit":10000000})";
        // 1e308 is a finite number, so it passes the number check and is refused by the range
        // check instead.
        QTest::newRow("stock 1e308") << "Oil"
                                     << "1e308"
                                     << "1"
                                     << ""
                                     << ""
                                     << "Stock Qty must be from 0 to 10,00,000.";
        QTest::newRow("stock negative") << "Oil"
                                        << "-1"
                                        << "1"
                                        << ""
                                        << ""
                                        << "Stock Qty must be from 0 to 10,00,000.";
        // Half a unit past 1000000 is already refused; the bound is not rounded.
        QTest::newRow("threshold just over") << "Oil"
                                             << "1"
                                             << "1000000.5"
                                             << ""
                                             << ""
                                             << "Low Threshold must be from 0 to 10,00,000.";
        QTest::newRow("cost negative") << "Oil"
                                       << "1"
                                       << "1"
                                       << "-40"
                                       << ""
                                       << "Cost per Unit must be from 0 to 1,00,00,000.";
        QTest::newRow("cost 1e300") << "Oil"
                                    << "1"
                                    << "1"
                                    << "1e300"
                                    << ""
                                    << "Cost per Unit must be from 0 to 1,00,00,000.";
    }
    // The shape of `expected` picks the check: "ignored", a JSON object starting with '{', or else
    // a refusal text. std::get throws when the payload holds another alternative, which fails the
    // row.
    void ingredientForms() {
        QFETCH(QString, name);
        QFETCH(QString, stock);
        QFETCH(QString, threshold);
        QFETCH(QString, cost);
        QFETCH(QString, sku);
        QFETCH(QString, expected);
        IngredientForm form;
        form.name = name;
        form.stock = stock;
        form.threshold = threshold;
        form.cost = cost;
        form.sku = sku;
        const auto payload = form.payload();
        if (expected == QLatin1String("ignored")) {
            QVERIFY(std::holds_alternative<FormIgnored>(payload));
        } else if (expected.startsWith(u'{')) {
            // JSON objects compare by keys and values, so key order in the expected text does not
            // matter, but a missing or extra key fails.
            QCOMPARE(std::get<QJsonObject>(payload),
                     QJsonDocument::fromJson(expected.toUtf8()).object());
        } else {
            QCOMPARE(std::get<FormRefused>(payload).message, expected);
        }
    }

    // forEdit writes stored numbers with one decimal, so 12 shows as 12.0, and an absent cost
    // stays empty. The payload sends the stock as a double, leaves cost out, and keeps the
    // ingredient's own unit.
    void anEditFillsTheFormInDecimalForm() {
        const IngredientForm form =
            IngredientForm::forEdit(ingredient(7, "Flour", 12, 5, std::nullopt, "sack"));
        QCOMPARE(form.stock, QStringLiteral("12.0"));
        QCOMPARE(form.threshold, QStringLiteral("5.0"));
        QCOMPARE(form.cost, QString());
        QCOMPARE(form.unit, QStringLiteral("sack")); // kept unless another unit is picked
        const QJsonObject body = std::get<QJsonObject>(form.payload());
        QVERIFY(body.value("stock_quantity").isDouble());
        QVERIFY(!body.contains("cost_per_unit"));
        QCOMPARE(body.value("unit").toString(), QStringLiteral("sack"));
    }

    // RestockForm gets the typed quantity, the typed cost and a current stock of 10 in every row.
    // `expected` is "quantity/cost" with "none" for no cost, "ignored", or a refusal sentence.
    void restockForms_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("expected"); // "q/cost", "ignored" or the refusal
        // Empty, zero and negative quantities are ignored, not refused: there is nothing to add.
        QTest::newRow("empty") << ""
                               << ""
                               << "ignored";
        QTest::newRow("zero") << "0"
                              << ""
                              << "ignored";
        QTest::newRow("negative") << "-3"
                                  << ""
                                  << "ignored";
        QTest::newRow("text") << "ten"
                              << ""
                              << "Quantity to Add must be a number.";
        QTest::newRow("no cost") << "10"
                                 << " "
                                 << "10/none";
        QTest::newRow("cost") << "2.5"
                              << "41.5"
                              << "2.5/41.5";
        QTest::newRow("bad cost") << "2"
                                  << "4O"
                                  << "Unit Cost must be a number.";
        // However far past the room a stock of 10 leaves, the refusal names that room.
        const QString room = QStringLiteral(
            "Quantity to Add must be at most 9,99,990, as the stock cannot go past 10,00,000.");
        // The room is 1000000 − 10 = 999990, so 999995 is 5 too many and is refused with that room
        // named.
        QTest::newRow("quantity past the room") << "999995"
                                                << "" << room;
        // Every quantity past the room, even 1e999 or an 11-digit number, gets the same room
        // sentence and never the not-a-number one.
        QTest::newRow("quantity over") << "1e7"
                                       << "" << room;
        QTest::newRow("quantity 1e308") << "1e308"
                                        << "" << room;
        QTest::newRow("quantity 11 digits") << "99999999999"
                                            << "" << room;
        QTest::newRow("quantity 1e999") << "1e999"
                                        << "" << room;
        // A quantity of exactly the room is accepted: the bound is inclusive.
        QTest::newRow("quantity to the room") << "999990"
                                              << ""
                                              << "999990/none";
        // A huge negative is ignored like any quantity at or below zero; it never reaches the
        // range check.
        QTest::newRow("huge negative") << "-1e300"
                                       << ""
                                       << "ignored";
        QTest::newRow("cost negative") << "2"
                                       << "-1"
                                       << "Unit Cost must be from 0 to 1,00,00,000.";
    }
    void restockForms() {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, expected);
        // 10 is the current stock from which the room is counted.
        const auto restock = RestockForm{quantity, cost, 10}.restock();
        if (expected == QLatin1String("ignored")) {
            QVERIFY(std::holds_alternative<FormIgnored>(restock));
        } else if (const auto* r = std::get_if<RestockForm::Restock>(&restock)) {
            QCOMPARE(QString::number(r->quantity) + u'/' +
                         (r->unitCost ? QString::number(*r->unitCost) : QStringLiteral("none")),
                     expected);
        } else {
            QCOMPARE(std::get<FormRefused>(restock).message, expected);
        }
    }

    // zoneForms always sets the name to " Patio ", trimmed to Patio in every body. The description
    // is trimmed and left out when blank.
    void zoneForms_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("adjustment");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        // With type "none", a typed adjustment is dropped and the value sent is 0.
        QTest::newRow("standard ignores a hidden number")
            << "none"
            << "15"
            << " "
            << R"({"name":"Patio","default_adjustment_type":"none",)"
               R"("default_adjustment_value":0})";
        QTest::newRow("percentage") << "percentage"
                                    << "12.5"
                                    << " Shade "
                                    << R"({"name":"Patio","default_adjustment_type":"percentage",)"
                                       R"("default_adjustment_value":12.5,"description":"Shade"})";
        // For fixed_amount, an empty adjustment counts as 0.
        QTest::newRow("fixed, empty is 0")
            << "fixed_amount"
            << ""
            << ""
            << R"({"name":"Patio","default_adjustment_type":"fixed_amount",)"
               R"("default_adjustment_value":0})";
        QTest::newRow("not a number") << "fixed_amount"
                                      << "ten"
                                      << ""
                                      << "Adjustment must be a number.";
        // Percentages run from -100 to 1000 inclusive; 1e308 and -100.5 fall outside.
        QTest::newRow("percentage 1e308") << "percentage"
                                          << "1e308"
                                          << ""
                                          << "Adjustment must be from -100 to 1,000.";
        QTest::newRow("percentage below -100") << "percentage"
                                               << "-100.5"
                                               << ""
                                               << "Adjustment must be from -100 to 1,000.";
        QTest::newRow("percentage at the edges")
            << "percentage"
            << "1000"
            << ""
            << R"({"name":"Patio","default_adjustment_type":"percentage",)"
               R"("default_adjustment_value":1000})";
        // Fixed amounts run from -1,00,00,000 to 1,00,00,000, so one rupee below the bottom is
        // refused.
        QTest::newRow("fixed beyond") << "fixed_amount"
                                      << "-10000001"
                                      << ""
                                      << "Adjustment must be from -1,00,00,000 to 1,00,00,000.";
    }
    void zoneForms() {
        QFETCH(QString, type);
        QFETCH(QString, adjustment);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        ZoneForm form;
        form.name = QStringLiteral(" Patio ");
        form.type = type;
        form.adjustment = adjustment;
        form.description = description;
        const auto payload = form.payload();
        if (expected.startsWith(u'{')) {
            const QJsonObject body = std::get<QJsonObject>(payload);
            QCOMPARE(body, QJsonDocument::fromJson(expected.toUtf8()).object());
            if (type == QLatin1String("none")) {
                // Beyond an equal value, the stored value must not be a double: "none" sends an
                // integer 0.
                QVERIFY(body.value("default_adjustment_value").toVariant().typeId() !=
                        QMetaType::Double); // the integer 0
            }
        } else {
            QCOMPARE(std::get<ZoneForm::Refused>(payload).message, expected);
        }
        // A default ZoneForm, with an empty name, is ignored.
        QVERIFY(std::holds_alternative<ZoneForm::Ignored>(ZoneForm{}.payload()));
        PricingZone zone;
        zone.id = 3;
        zone.name = QStringLiteral("Roof");
        zone.defaultAdjustmentType = QStringLiteral("percentage");
        zone.defaultAdjustmentValue = 10;
        // Like the ingredient form, forEdit shows a stored 10 as 10.0.
        QCOMPARE(ZoneForm::forEdit(zone).adjustment, QStringLiteral("10.0"));
        QCOMPARE(zoneAdjustmentLabel("fixed_amount"), QStringLiteral("Adjustment (₹)"));
    }

    // Delays step 50 ms per card (3 gives 150) and stop at 400 ms from the eighth card on, so a
    // long list does not wait in proportion to its length.
    void entranceDelaysAreCapped() {
        QCOMPARE(staggeredEntranceDelayMs(0), 0);
        QCOMPARE(staggeredEntranceDelayMs(3), 150);
        QCOMPARE(staggeredEntranceDelayMs(8), 400);
        QCOMPARE(staggeredEntranceDelayMs(500), 400);
    }

    // ---- the inventory road ----

    void addRestockEditAndDeleteAnIngredient() {
        // Starts on an empty database: the empty view and three zero stats come first.
        startShell();
        openPage(ShellPage::inventory);
        QTRY_VERIFY(find(QStringLiteral("inventoryEmpty")));
        QCOMPARE(statValue("statTotalItems"), QStringLiteral("0"));
        QCOMPARE(statValue("statLowStock"), QStringLiteral("0"));
        QCOMPARE(statValue("statInventoryValue"), QStringLiteral("₹0"));

        // A new ingredient below its threshold counts as low on stock.
        click("addIngredientButton");
        QTRY_VERIFY(find("ingredientDialog"));
        // The threshold field starts at 5, the same default the form sends when it is left empty.
        QCOMPARE(find<QLineEdit>("ingredientThresholdField")->text(), QStringLiteral("5"));
        type("ingredientNameField", "Paneer");
        find<QComboBox>("ingredientUnitField")->setCurrentIndex(1);
        // setCurrentIndex does not emit activated(), so the test emits it to stand for the
        // operator's pick of the second unit.
        emit find<QComboBox>("ingredientUnitField")->activated(1); // "kg"
        // "2x" is not a number: the refusal comes as a snack, the dialog keeps its values, and no
        // row is written.
        type("ingredientStockField", "2x");
        click("formSaveButton");
        QTRY_COMPARE(snack(), QStringLiteral("Stock Qty must be a number."));
        SnackBarHost::of(_shell.get())->dismissCurrent();
        QVERIFY(find("ingredientDialog")); // stays open with its values, nothing saved
        QCOMPARE(_local->scalar("SELECT COUNT(*) FROM ingredients").toInt(), 0);
        type("ingredientStockField", "2");
        type("ingredientCostField", "300");
        // Stock 2 under a threshold of 5 at cost 300 gives a low-stock count of 1 and a value of 2
        // × 300 = ₹600.
        click("formSaveButton");
        QTRY_VERIFY(!find("ingredientDialog"));
        const qint64 paneer = ingredientId("Paneer");
        const QString card = QStringLiteral("ingredientCard_%1").arg(paneer);
        QTRY_VERIFY(find(card));
        QCOMPARE(statValue("statLowStock"), QStringLiteral("1"));
        QCOMPARE(statValue("statInventoryValue"), QStringLiteral("₹600"));
        QCOMPARE(cardText(card, "ingredientStock"), QStringLiteral("2.0 kg · LOW STOCK"));
        // The card also carries a lowStock property, besides the LOW STOCK text.
        QVERIFY(find(card)->property("lowStock").toBool());

        // Restocking above the threshold takes it off the count.
        click(QStringLiteral("restockButton_%1").arg(paneer));
        QTRY_VERIFY(find("restockDialog"));
        QCOMPARE(text("restockCurrent"), QStringLiteral("Current: 2.0 kg"));
        // A quantity of zero is ignored, so after the click the dialog stays open with no snack.
        type("restockQuantityField", "0");
        click("formSaveButton"); // nothing to add: nothing happens
        QTest::qWait(50);
        QVERIFY(find("restockDialog"));
        // With 2.0 shown, the room is 1000000 − 2 = 999998, the number named in the refusal below.
        type("restockQuantityField", "1e308"); // the bound is what the shown stock leaves
        click("formSaveButton");
        QTRY_COMPARE(snack(), QStringLiteral("Quantity to Add must be at most 9,99,998, as the "
                                             "stock cannot go past 10,00,000."));
        SnackBarHost::of(_shell.get())->dismissCurrent();
        QVERIFY(find("restockDialog"));
        // Adding 10 makes 12, above the threshold of 5, so the low-stock count falls to 0 and the
        // value becomes 12 × 300 = ₹3600 at the stored cost.
        type("restockQuantityField", "10");
        click("formSaveButton");
        QTRY_VERIFY(!find("restockDialog"));
        QTRY_COMPARE(statValue("statLowStock"), QStringLiteral("0"));
        QCOMPARE(cardText(card, "ingredientStock"), QStringLiteral("12.0 kg"));
        QCOMPARE(statValue("statInventoryValue"), QStringLiteral("₹3600")); // the cost stays

        // An edit shows the numbers in decimal form; emptying the cost clears it.
        menu(QStringLiteral("ingredientMenu_%1").arg(paneer), "edit");
        QTRY_VERIFY(find("ingredientDialog"));
        QCOMPARE(find<QLineEdit>("ingredientStockField")->text(), QStringLiteral("12.0"));
        QCOMPARE(find<QComboBox>("ingredientUnitField")->currentText(), QStringLiteral("kg"));
        // The rename keeps the card's id, and the emptied cost field clears the stored cost, so
        // the value falls to ₹0.
        type("ingredientNameField", "Malai Paneer");
        type("ingredientCostField", "");
        click("formSaveButton");
        QTRY_VERIFY(!find("ingredientDialog"));
        QTRY_COMPARE(cardText(card, "ingredientName"), QStringLiteral("Malai Paneer"));
        QCOMPARE(statValue("statInventoryValue"), QStringLiteral("₹0"));

        // A deletion asks first.
        menu(QStringLiteral("ingredientMenu_%1").arg(paneer), "delete");
        QTRY_VERIFY(find("deleteIngredientDialog"));
        QCOMPARE(find<QLabel>("confirmText")->text(), QStringLiteral("Remove \"Malai Paneer\"?"));
        // Cancel first shows that the card survives; the second delete then leaves the empty view
        // and a count of 0.
        click("confirmCancelButton");
        QTRY_VERIFY(!find("deleteIngredientDialog"));
        QVERIFY(find(card));
        menu(QStringLiteral("ingredientMenu_%1").arg(paneer), "delete");
        click("confirmDeleteButton");
        QTRY_VERIFY(find("inventoryEmpty"));
        QCOMPARE(statValue("statTotalItems"), QStringLiteral("0"));
    }

    // Long names in the ingredient's dialogs are cut with "…" where they stand, the words
    // around them kept whole: the deletion's closing quote and question mark, the restock's
    // "Restock". One name is a single word longer than the dialog, the other many words.
    void longNamesAreCutInsideTheirDialogs_data() { addWidthThemeRows('-', {850, 1280}); }
    // Each row is a width and a theme; at 850 wide the shell is 640 high, otherwise 800. The
    // ingredients are written through the repository before the shell starts, so the page's first
    // read lists them.
    void longNamesAreCutInsideTheirDialogs() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        const QSize size(width, width == 850 ? 640 : 800);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        applyPosTheme(mode);
        const QStringList names{
            QStringLiteral("KashmiriMirchPowderExtraHotPremiumGradeValleyHarvestBulkPack"),
            QStringLiteral("Cold Pressed Extra Virgin Olive Oil from the Hills of Andalucia for "
                           "Salads Dressings and Light Cooking in the Kitchen of the Restaurant")};
        for (const QString& name : names) {
            runTask(_local->repository.createIngredient(QJsonObject{{"name", name}}));
        }
        startShell({}, size);
        openPage(ShellPage::inventory);
        // Each line of `label` fits its width, and the label lies whole inside `dialog`.
        const auto fitsInside = [this](const ElidedLabel* label, const QString& dialog) {
            for (const QString& line : label->text().split(u'\n')) {
                if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width()) {
                    return false;
                }
            }
            const QRect placed(label->mapTo(find(dialog), QPoint(0, 0)), label->size());
            return find(dialog)->rect().contains(placed) &&
                   label->height() >= label->heightForWidth(label->width());
        };
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            const qint64 id = ingredientId(name);
            menu(QStringLiteral("ingredientMenu_%1").arg(id), "delete");
            QTRY_VERIFY(find("deleteIngredientDialog"));
            auto* text = find<ElidedLabel>("confirmText");
            QCOMPARE(text->fullText(), QStringLiteral("Remove \"%1\"?").arg(name));
            // Whole over its lines, or cut with "…": the closing quote and mark always show.
            const QString shown = text->text();
            // With line breaks and spaces removed, a text wrapped over several lines matches the
            // full text however each break was made.
            const auto withoutBreaks = [](QString t) { return t.remove(u'\n').remove(u' '); };
            QVERIFY2(shown.startsWith(QStringLiteral("Remove")) &&
                         shown.endsWith(QStringLiteral("\"?")) &&
                         (shown.contains(u'…') ||
                          withoutBreaks(shown) == withoutBreaks(text->fullText())),
                     qPrintable(shown));
            QVERIFY2(fitsInside(text, "deleteIngredientDialog"), qPrintable(text->text()));
            // Screenshot names carry the name's index and the width-and-theme tag, so each row
            // gets its own files.
            QVERIFY(screenshot(QStringLiteral("inventory-delete-long-%1-%2").arg(i).arg(tag)));
            click("confirmCancelButton");
            QTRY_VERIFY(!find("deleteIngredientDialog"));

            click(QStringLiteral("restockButton_%1").arg(id));
            QTRY_VERIFY(find("restockDialog"));
            auto* title = find<ElidedLabel>("formDialogTitle");
            // The restock dialog's title is "Restock " plus the name, checked here before its
            // shown text.
            QCOMPARE(title->fullText(), QStringLiteral("Restock ") + name);
            // More of the name than "Restock…" shows: its first letters at least.
            QVERIFY2(title->text().startsWith(QStringLiteral("Restock ") + name.left(8)) &&
                         title->text().endsWith(u'…'),
                     qPrintable(title->text()));
            QVERIFY2(fitsInside(title, "restockDialog"), qPrintable(title->text()));
            QVERIFY(screenshot(QStringLiteral("inventory-restock-long-%1-%2").arg(i).arg(tag)));
            click("formCancelButton");
            QTRY_VERIFY(!find("restockDialog"));
        }
    }

    // Figures kept from before they were bounded: elided inside their card with every action in
    // reach, a total too large to hold never shown as ₹0, and a restock past the bound refused.
    void storedFiguresBeyondTheBoundsShowSafely_data() { screenshots_data(); }
    // Rows are inserted straight into the table, past the forms' bounds: Saffron at 1e308 and Rice
    // at exactly 1000000, both at cost 90 and threshold 5.
    void storedFiguresBeyondTheBoundsShowSafely() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        applyPosTheme(mode);
        for (const auto& [name, stock] :
             QList<std::pair<QString, double>>{{"Saffron", 1e308}, {"Rice", 1'000'000}}) {
            _local->insert(QStringLiteral("ingredients"), {{"name", name},
                                                           {"unit", "kg"},
                                                           {"stock_quantity", stock},
                                                           {"low_stock_threshold", 5},
                                                           {"cost_per_unit", 90},
                                                           {"created_at", "2024-03-05T10:00:00Z"}});
        }
        startShell({}, size);
        openPage(ShellPage::inventory);
        const qint64 saffron = ingredientId("Saffron");
        const QString card = QStringLiteral("ingredientCard_%1").arg(saffron);
        QTRY_VERIFY(find(card));
        // 1e308 × 90 overflows a double to infinity, so the total shows "Out of range", not ₹0.
        QCOMPARE(statValue("statInventoryValue"), QStringLiteral("Out of range"));
        // Each of Saffron's two controls, mapped into the card, must lie inside the card's own
        // rectangle, so a very long figure cannot push them out of reach.
        const QRect inside = find(card)->rect();
        for (const QString& control : {QStringLiteral("restockButton_%1").arg(saffron),
                                       QStringLiteral("ingredientMenu_%1").arg(saffron)}) {
            QWidget* button = find(control);
            QVERIFY2(button, qPrintable(control));
            QVERIFY2(inside.contains(QRect(button->mapTo(find(card), QPoint()), button->size())),
                     qPrintable(control));
        }
        QVERIFY(find(card)->width() <= _shell->width());
        QVERIFY(
            screenshot("inventory-out-of-bounds-" + QString::fromLatin1(QTest::currentDataTag())));

        // Rice is at the bound: one more is refused with the field's sentence, nothing stored.
        const qint64 rice = ingredientId("Rice");
        click(QStringLiteral("restockButton_%1").arg(rice));
        QTRY_VERIFY(find("restockDialog"));
        type("restockQuantityField", "1");
        click("formSaveButton");
        QTRY_COMPARE(snack(), QStringLiteral("Quantity to Add must be at most 0, as the stock "
                                             "cannot go past 10,00,000."));
        SnackBarHost::of(_shell.get())->dismissCurrent();
        QVERIFY(find("restockDialog"));
        QCOMPARE(_local->scalar("SELECT stock_quantity FROM ingredients WHERE id = ?", {rice}),
                 QVariant(1'000'000.0));
        click("formCancelButton");
        QTRY_VERIFY(!find("restockDialog"));

        // Edit opens on the stored figure, and Delete takes the ingredient away.
        menu(QStringLiteral("ingredientMenu_%1").arg(saffron), "edit");
        QTRY_VERIFY(find("ingredientDialog"));
        click("formCancelButton");
        QTRY_VERIFY(!find("ingredientDialog"));
        menu(QStringLiteral("ingredientMenu_%1").arg(saffron), "delete");
        click("confirmDeleteButton");
        QTRY_VERIFY(!find(card));
        // With Saffron gone only Rice is left: 1000000 × 90 = 90000000, shown as ₹90000000 with no
        // grouping.
        QTRY_COMPARE(statValue("statInventoryValue"), QStringLiteral("₹90000000"));
    }

    void failuresAreShownAndTheDialogStaysOpen() {
        // The override's factory stores each service it makes through `slot`, so the test can
        // change listFails on the instance the page uses.
        std::shared_ptr<RefusingInventoryService> refusing;
        auto* slot = &refusing;
        startShell({inventoryServiceProvider.overrideWith([slot](Ref ref) {
            *slot = std::make_shared<RefusingInventoryService>(ref, nullptr);
            return std::shared_ptr<InventoryService>(*slot);
        })});
        openPage(ShellPage::inventory);
        // The first read throws, so the page shows its error view with this text.
        QTRY_COMPARE(text("inventoryError"), QStringLiteral("Failed to load inventory"));
        refusing->listFails = false;
        click("retryButton");
        QTRY_VERIFY(find("ingredientCard_1"));

        click("addIngredientButton");
        type("ingredientNameField", "Ghee");
        click("formSaveButton");
        // The ApiException's own text is shown unchanged, in the plain tone. The dialog keeps the
        // typed name and an enabled Save, so the operator can try again.
        QTRY_COMPARE(snack(), QStringLiteral("Server error. Please try again later."));
        QCOMPARE(SnackBarHost::of(_shell.get())->current()->tone, SnackBarTone::plain);
        QVERIFY(find("ingredientDialog"));
        QCOMPARE(find<QLineEdit>("ingredientNameField")->text(), QStringLiteral("Ghee"));
        QVERIFY(find<QPushButton>("formSaveButton")->isEnabled());
        SnackBarHost::of(_shell.get())->dismissCurrent();
        click("formCancelButton");
        QTRY_VERIFY(!find("ingredientDialog"));

        // The service's own texts are no message for the operator.
        menu("ingredientMenu_1", "delete");
        click("confirmDeleteButton");
        // The runtime_error's text gives way to the generic sentence.
        QTRY_COMPARE(snack(), QStringLiteral("An unexpected error occurred."));
    }

    // A failed re-read replaces the list with the error view and its Retry. F5 reads again
    // while the page is shown, wherever the focus stands.
    void aFailedReReadShowsTheErrorView_data() {
        // Each row names a page, its table, its card name pattern, its error view and that view's
        // text, so one test covers both pages.
        QTest::addColumn<ShellPage>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("inventory") << ShellPage::inventory << "ingredients"
                                   << "ingredientCard_%1"
                                   << "inventoryError"
                                   << "Failed to load inventory";
        QTest::newRow("pricing zones") << ShellPage::pricingZones << "pricing_zones"
                                       << "zoneCard_%1"
                                       << "zonesError"
                                       << "Failed to load";
    }
    void aFailedReReadShowsTheErrorView() {
        QFETCH(ShellPage, page);
        QFETCH(QString, table);
        QFETCH(QString, card);
        QFETCH(QString, error);
        QFETCH(QString, message);
        // One ingredient and one zone are made, so whichever page is tested has a card. MAX(id)
        // then finds the newest row of that row's table.
        runTask(_local->repository.createIngredient(QJsonObject{{"name", "Rice"}}));
        runTask(_local->repository.createPricingZone(QJsonObject{{"name", "Garden"}}));
        const qint64 id =
            _local->scalar(QStringLiteral("SELECT MAX(id) FROM %1").arg(table)).toLongLong();
        startShell();
        // The page is opened through its side-bar item, whose object name ends in the page's enum
        // value.
        QTest::mouseClick(find(QStringLiteral("sidebarItem_%1").arg(int(page))), Qt::LeftButton);
        QTRY_VERIFY(find(card.arg(id)));
        const auto pressF5 = [this] {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : _shell.get(), Qt::Key_F5);
        };

        // A second click on its row leaves the focus in the side bar.
        QTest::mouseClick(find(QStringLiteral("sidebarItem_%1").arg(int(page))), Qt::LeftButton);
        QVERIFY(find("navigationScroll")->isAncestorOf(QApplication::focusWidget()) ||
                find("navigationScroll") == QApplication::focusWidget());
        // Renaming the table away makes the next read fail in the database. F5 is then sent from
        // the focus left in the side bar, which must still reach the page.
        runTask(_local->db()->execute(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table)));
        // The key goes to the focused widget, or to the shell when nothing has focus.
        pressF5();
        QTRY_COMPARE(text(error), message);
        QVERIFY(!find(card.arg(id)));

        // Renaming the table back and pressing Retry brings the card back and removes the error
        // view.
        runTask(_local->db()->execute(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table)));
        click("retryButton");
        QTRY_VERIFY(find(card.arg(id)));
        QVERIFY(!find(error));
    }

    // ---- the pricing road ----

    void aZoneRaisesTheMenuPricesOfItsTables() {
        // One table, G1, and one item, Thali at 250. A +10% zone should price it at 275, at +20%
        // 300, and without the zone 250 again.
        runTask(_local->repository.createTable(QJsonObject{{"table_number", "G1"}}));
        runTask(_local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories":[{"name":"Mains","items":[{"name":"Thali","price":250}]}]})")));
        startShell();
        openPage(ShellPage::pricingZones);
        QTRY_VERIFY(find("zonesEmpty"));

        click("addZoneButton");
        QTRY_VERIFY(find("zoneDialog"));
        QVERIFY(!find("zoneAdjustmentField")); // "Standard" has no adjustment
        type("zoneNameField", "Garden");
        click("zoneTypeChip_percentage");
        QTRY_VERIFY(find("zoneAdjustmentField"));
        type("zoneAdjustmentField", "10");
        click("formSaveButton");
        QTRY_VERIFY(!find("zoneDialog"));
        const qint64 garden = zoneId("Garden");
        const QString card = QStringLiteral("zoneCard_%1").arg(garden);
        QTRY_VERIFY(find(card));
        // The card's badge shows the percentage with its sign.
        QCOMPARE(find(card)->findChild<Pill*>("zoneBadge")->text(), QStringLiteral("+10%"));

        // The table joins the zone through the table service, as table management does.
        const qint64 g1 =
            _local->scalar("SELECT id FROM restaurant_tables WHERE table_number = 'G1'")
                .toLongLong();
        runTask(c().read(managedTablesServiceProvider)
                    ->updateTable(
                        g1, QJsonObject{{"table_number", "G1"}, {"pricing_zone_id", garden}}));
        // Both table providers are invalidated, so table management and the table POS read the
        // table again with its zone.
        c().invalidate(managedTablesProvider);
        c().invalidate(tablesProvider);

        // Table POS: the table serves a new order; the POS menu is 10 % dearer.
        openPage(ShellPage::tablePos);
        QTRY_VERIFY(find(QStringLiteral("tableCard_%1").arg(g1)));
        QTest::mouseClick(find(QStringLiteral("tableCard_%1").arg(g1)), Qt::LeftButton);
        click("inspectorOrderButton");
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        const qint64 thali =
            _local->scalar("SELECT id FROM menu_items WHERE name = 'Thali'").toLongLong();
        const QString menuCard = QStringLiteral("menuItemCard_%1").arg(thali);
        // 250 plus 10% is 275.00.
        QTRY_COMPARE(cardText(menuCard, "menuItemPrice"), QStringLiteral("₹275.00"));

        // Changing the zone reprices the selected table's menu at once.
        openPage(ShellPage::pricingZones);
        menu(QStringLiteral("zoneMenu_%1").arg(garden), "edit");
        QTRY_VERIFY(find("zoneDialog"));
        QCOMPARE(find<QLineEdit>("zoneAdjustmentField")->text(), QStringLiteral("10.0"));
        type("zoneAdjustmentField", "20");
        click("formSaveButton");
        QTRY_VERIFY(!find("zoneDialog"));
        // The selected table's zone follows the edit without the table being chosen again.
        QTRY_COMPARE(c().read(selectedTableProvider)->pricingZone->defaultAdjustmentValue, 20.0);
        openPage(ShellPage::pos);
        // 250 plus 20% is 300.00.
        QTRY_COMPARE(cardText(menuCard, "menuItemPrice"), QStringLiteral("₹300.00"));

        // Deleting the zone takes the table back to the menu's own prices.
        openPage(ShellPage::pricingZones);
        menu(QStringLiteral("zoneMenu_%1").arg(garden), "delete");
        QTRY_VERIFY(find("deleteZoneDialog"));
        // The confirmation quotes the zone's name.
        QCOMPARE(find<QLabel>("confirmText")->text(), QStringLiteral("Remove \"Garden\"?"));
        click("confirmDeleteButton");
        QTRY_VERIFY(find("zonesEmpty"));
        openPage(ShellPage::pos);
        QTRY_COMPARE(cardText(menuCard, "menuItemPrice"), QStringLiteral("₹250.00"));
    }

    // The cart's zone line tells what the table's zone does to the cart against the menu's own
    // prices: when the table is chosen, after the zone is edited, and not at all once it is gone.
    void theCartZoneLineTellsTheZonesShare() {
        // Rooftop is +25% on table R1, with Thali at 100. The cart's zone line gives the zone's
        // share as a rate and in rupees against the menu's prices.
        runTask(_local->repository.createPricingZone(
            QJsonObject{{"name", "Rooftop"},
                        {"default_adjustment_type", "percentage"},
                        {"default_adjustment_value", 25}}));
        const qint64 rooftop = zoneId("Rooftop");
        runTask(_local->repository.createTable(
            QJsonObject{{"table_number", "R1"}, {"pricing_zone_id", rooftop}}));
        runTask(_local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories":[{"name":"Mains","items":[{"name":"Thali","price":100}]}]})")));
        const qint64 r1 =
            _local->scalar("SELECT id FROM restaurant_tables WHERE table_number = 'R1'")
                .toLongLong();
        const QString menuCard = QStringLiteral("menuItemCard_%1")
                                     .arg(_local->scalar("SELECT id FROM menu_items").toLongLong());
        const auto zoneLine = [this]() -> QString {
            return find("zonePricingRow") ? text("zonePricingValue") : QStringLiteral("none");
        };
        startShell();

        // Three thalis at the menu's price, then the rooftop table: 300 becomes 375.
        openPage(ShellPage::pos);
        // Three clicks put three thalis in the cart before a table is chosen, at the menu's 100
        // each.
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(find(menuCard));
            QTest::mouseClick(find(menuCard), Qt::LeftButton);
        }
        openPage(ShellPage::tablePos);
        QTRY_VERIFY(find(QStringLiteral("tableCard_%1").arg(r1)));
        QTest::mouseClick(find(QStringLiteral("tableCard_%1").arg(r1)), Qt::LeftButton);
        click("inspectorOrderButton");
        QTRY_COMPARE(c().read(offlineDesktopShellIndexProvider), ShellPage::pos);
        // 300 × 25% = 75, so the line reads +25.0% with +₹75.00.
        QTRY_COMPARE(zoneLine(), QStringLiteral("+25.0%  (+₹75.00)"));

        // +25 % becomes a fixed -50: 150 against the menu's 300, not against the 375 before.
        openPage(ShellPage::pricingZones);
        menu(QStringLiteral("zoneMenu_%1").arg(rooftop), "edit");
        click("zoneTypeChip_fixed_amount");
        type("zoneAdjustmentField", "-50");
        click("formSaveButton");
        QTRY_VERIFY(!find("zoneDialog"));
        openPage(ShellPage::pos);
        // A fixed -50 makes each thali 100 − 50 = 50.
        QTRY_COMPARE(cardText(menuCard, "menuItemPrice"), QStringLiteral("₹50.00"));
        // The cart is 3 × 50 = 150 against the menu's 300, that is 150 less, or -50.0% of 300.
        QTRY_COMPARE(zoneLine(), QStringLiteral("-50.0%  (-₹150.00)"));

        // Without its zone the table prices the menu as it stands: no zone line.
        openPage(ShellPage::pricingZones);
        menu(QStringLiteral("zoneMenu_%1").arg(rooftop), "delete");
        click("confirmDeleteButton");
        QTRY_VERIFY(find("zonesEmpty"));
        openPage(ShellPage::pos);
        QTRY_COMPARE(cardText(menuCard, "menuItemPrice"), QStringLiteral("₹100.00"));
        // Without the zone, the three thalis are back at 300.
        QTRY_COMPARE(cartValue(c().read(cartProvider)->state()), 300.0);
        // The short wait lets any late update land before the check that no zone line has come
        // back.
        QTest::qWait(50);
        QCOMPARE(zoneLine(), QStringLiteral("none"));
    }

    // The 15 typed under percentage stays in the field when the type switches to fixed, whose
    // label names rupees, and it is still there after "none" has hidden the field and percentage
    // shows it again.
    void theZoneDialogKeepsTheTypedNumberAcrossTypes() {
        startShell();
        openPage(ShellPage::pricingZones);
        click("addZoneButton");
        QTRY_VERIFY(find("zoneDialog"));
        click("zoneTypeChip_percentage");
        type("zoneAdjustmentField", "15");
        click("zoneTypeChip_fixed_amount");
        QTRY_VERIFY(find("zoneAdjustmentField"));
        QCOMPARE(find<QLineEdit>("zoneAdjustmentField")->text(), QStringLiteral("15"));
        QCOMPARE(
            find<QLineEdit>("zoneAdjustmentField")->parentWidget()->findChild<QLabel*>()->text(),
            QStringLiteral("Adjustment (₹)"));
        click("zoneTypeChip_none");
        QTRY_VERIFY(!find("zoneAdjustmentField"));
        click("zoneTypeChip_none"); // choosing the chosen chip keeps it
        QVERIFY(find<ChoiceChip>("zoneTypeChip_none")->isChecked());
        click("zoneTypeChip_percentage");
        QTRY_COMPARE(find<QLineEdit>("zoneAdjustmentField")->text(), QStringLiteral("15"));
        click("formSaveButton"); // a blank name does nothing
        QTest::qWait(50);
        QVERIFY(find("zoneDialog"));
        // The blank name left nothing stored.
        QCOMPARE(_local->scalar("SELECT COUNT(*) FROM pricing_zones").toInt(), 0);
    }

    // Choosing a type that shows the Adjustment field grows the dialog: the field is in sight
    // without scrolling; Enter in a field saves, as the save button does.
    void theZoneDialogGrowsForItsFieldAndEnterSaves() {
        startShell({}, QSize(1280, 800));
        openPage(ShellPage::pricingZones);
        click("addZoneButton");
        QTRY_VERIFY(find("zoneDialog"));
        QWidget* dialog = find("zoneDialog");
        const int heightBefore = dialog->height();
        click("zoneTypeChip_percentage");
        QTRY_VERIFY(find("zoneAdjustmentField"));
        // The field is laid out, then the dialog grows, each on a later turn of the event loop;
        // until then its scroll range is the old one.
        QTRY_VERIFY(dialog->height() > heightBefore);
        // A scroll maximum of 0 means the content fits the grown dialog without scrolling.
        QTRY_COMPARE(dialog->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
        QLineEdit* adjustment = find<QLineEdit>("zoneAdjustmentField");
        const QRect shown(adjustment->mapTo(dialog, QPoint(0, 0)), adjustment->size());
        QVERIFY2(dialog->rect().contains(shown), "the field lies outside the dialog");
        QVERIFY(!adjustment->visibleRegion().isEmpty());

        type("zoneNameField", "Rooftop");
        type("zoneAdjustmentField", "12.5");
        // Return in the adjustment field saves the zone with 12.5 as its value.
        QTest::keyClick(adjustment, Qt::Key_Return);
        QTRY_VERIFY(!find("zoneDialog"));
        QCOMPARE(_local->scalar("SELECT default_adjustment_value FROM pricing_zones").toDouble(),
                 12.5);
    }

    void aZoneBillMultipliesOut() {
        // ₹99.99 at +25 %: 124.9875 is sold at 124.99, and three of them cost 374.97.
        runTask(_local->repository.createPricingZone(
            QJsonObject{{"name", "Rooftop"},
                        {"default_adjustment_type", "percentage"},
                        {"default_adjustment_value", 25}}));
        runTask(_local->repository.createTable(
            QJsonObject{{"table_number", "R1"}, {"pricing_zone_id", zoneId("Rooftop")}}));
        runTask(_local->repository.importMenuItemsFromJson(QStringLiteral(
            R"({"categories":[{"name":"Mains","items":[{"name":"Pasta","price":99.99}]}]})")));
        // The loop keeps the last table returned; R1 is the only one.
        RestaurantTable table;
        for (const RestaurantTable& t : runTask(_local->repository.getTables())) {
            table = t;
        }
        // Reading the menu for the table applies its zone, so the price is already 124.99.
        const MenuItem pasta = runTask(_local->repository.getMenuItems(table)).first();
        QCOMPARE(pasta.price, 124.99);
        // The order line uses the zone price for a quantity of 3.
        const OrderData order = runTask(_local->repository.createOrderFromCart(
            {testLine(pasta, 3, pasta.price)}, QStringLiteral("Dine-in"), QStringLiteral("R1")));
        const OrderItemData line = order.items.first();
        QCOMPARE(QString::number(line.price, 'f', 2), QStringLiteral("124.99"));
        QCOMPARE(QString::number(line.lineSubtotal, 'f', 2), QStringLiteral("374.97"));
        // The 80 mm bill prints both the unit price and the line subtotal.
        const QByteArray bill = buildBill(EscPosGenerator(EscPosPaperSize::mm80), {}, order);
        QVERIFY(bill.contains("124.99"));
        QVERIFY(bill.contains("374.97"));
    }

    // ---- screenshots ----

    void screenshots_data() {
        // Wide 1280×800 and narrow 800×640, each in light and dark.
        // storedFiguresBeyondTheBoundsShowSafely uses these rows too.
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-light") << ThemeMode::light << QSize(1280, 800);
        QTest::newRow("wide-dark") << ThemeMode::dark << QSize(1280, 800);
        QTest::newRow("narrow-light") << ThemeMode::light << QSize(800, 640);
        QTest::newRow("narrow-dark") << ThemeMode::dark << QSize(800, 640);
    }
    void screenshots() {
        QFETCH(ThemeMode, mode);
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        applyPosTheme(mode);
        // The ingredients cover a normal stock, a low one (1.5 under 3), a long name with no cost,
        // and 0 at a threshold of 0, which counts as low.
        for (const QJsonObject& i :
             {QJsonObject{{"name", "Basmati Rice"},
                          {"unit", "kg"},
                          {"stock_quantity", 25},
                          {"low_stock_threshold", 10},
                          {"cost_per_unit", 95}},
              QJsonObject{{"name", "Paneer"},
                          {"unit", "kg"},
                          {"stock_quantity", 1.5},
                          {"low_stock_threshold", 3},
                          {"cost_per_unit", 320}},
              QJsonObject{{"name", "Cooking Oil (Sunflower, refined, 15 l tins)"},
                          {"unit", "l"},
                          {"stock_quantity", 30},
                          {"low_stock_threshold", 5}},
              QJsonObject{{"name", "Eggs"},
                          {"unit", "dozen"},
                          {"stock_quantity", 0},
                          {"low_stock_threshold", 0},
                          {"cost_per_unit", 84}}}) {
            runTask(_local->repository.createIngredient(i));
        }
        // The zones cover a percentage, a fixed amount with a long description, "none" with no
        // value, and a negative fixed amount.
        for (const QJsonObject& z :
             {QJsonObject{{"name", "Garden"},
                          {"description", "Open-air seating by the lawn"},
                          {"default_adjustment_type", "percentage"},
                          {"default_adjustment_value", 10}},
              QJsonObject{{"name", "Rooftop Lounge"},
                          {"description", "Evening service with live music on weekends and a "
                                          "view over the old town; service charge applies."},
                          {"default_adjustment_type", "fixed_amount"},
                          {"default_adjustment_value", 50}},
              QJsonObject{{"name", "Main Hall"}, {"default_adjustment_type", "none"}},
              QJsonObject{{"name", "Staff Canteen"},
                          {"default_adjustment_type", "fixed_amount"},
                          {"default_adjustment_value", -1000}}}) {
            runTask(_local->repository.createPricingZone(z));
        }
        startShell({}, size);
        openPage(ShellPage::inventory);
        QTRY_VERIFY(find(QStringLiteral("ingredientCard_%1").arg(ingredientId("Paneer"))));
        QVERIFY(screenshot("inventory-" + tag));
        click("addIngredientButton");
        QTRY_VERIFY(find("ingredientDialog"));
        type("ingredientNameField", "Tomatoes");
        QVERIFY(screenshot("inventory-dialog-" + tag));
        click("formCancelButton");
        // A long name: the title is cut with "…" inside the dialog, never clipped.
        const QString oil = QStringLiteral("Cooking Oil (Sunflower, refined, 15 l tins)");
        click(QStringLiteral("restockButton_%1").arg(ingredientId(oil)));
        QTRY_VERIFY(find("restockDialog"));
        QVERIFY(screenshot("inventory-restock-" + tag));
        auto* title = find<ElidedLabel>("formDialogTitle");
        QCOMPARE(title->fullText(), QStringLiteral("Restock ") + oil);
        QVERIFY2(title->text().endsWith(u'…'), qPrintable(title->text()));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <=
                title->contentsRect().width());
        QVERIFY(
            find("restockDialog")
                ->rect()
                .contains(QRect(title->mapTo(find("restockDialog"), QPoint(0, 0)), title->size())));
        click("formCancelButton");
        QTRY_VERIFY(!find("restockDialog"));

        openPage(ShellPage::pricingZones);
        QTRY_VERIFY(find(QStringLiteral("zoneCard_%1").arg(zoneId("Garden"))));
        QVERIFY(screenshot("zones-" + tag));
        // A negative fixed amount is shown with the minus sign and grouping: -1000 shows as
        // −₹1,000.
        QCOMPARE(find(QStringLiteral("zoneCard_%1").arg(zoneId("Staff Canteen")))
                     ->findChild<Pill*>(QStringLiteral("zoneBadge"))
                     ->text(),
                 QStringLiteral("\u2212₹1,000"));
        menu(QStringLiteral("zoneMenu_%1").arg(zoneId("Rooftop Lounge")), "edit");
        QTRY_VERIFY(find("zoneDialog"));
        QVERIFY(screenshot("zones-dialog-" + tag));
        click("formCancelButton");
        menu(QStringLiteral("zoneMenu_%1").arg(zoneId("Garden")), "delete");
        QTRY_VERIFY(find("deleteZoneDialog"));
        QVERIFY(screenshot("zones-delete-" + tag));
    }
};

VANDRELL_TEST_MAIN(TestAdminPages)
#include "tst_admin_pages.moc"
