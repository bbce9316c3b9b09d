// The administration data layer: the inventory service and the read-only administration data
// services against a loopback backend and a real store, and the records they parse.
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/billing_provider.h"
#include "features/admin/providers/branches_provider.h"
#include "features/admin/providers/discounts_provider.h"
#include "features/admin/providers/inventory_provider.h"
#include "features/admin/providers/qr_codes_provider.h"
#include "features/admin/providers/reservations_provider.h"
#include "features/admin/providers/staff_provider.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QApplication>

#include <functional>

using namespace std::chrono_literals;

namespace {
// Runs the task and returns the text of any std::exception it throws, or "no error" when it
// finishes, so tests can compare failure messages as strings.
QString errorOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

// Same as errorOf for tasks with a result; the result is discarded.
template <typename T> QString readError(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

using Parse = std::function<void(const QJsonObject&)>;
// Maps record names to calls of each record's fromJson that discard the result. A row whose name
// is not a key gets an empty std::function, which throws std::bad_function_call, not
// JsonParseError.
const QMap<QString, Parse>& parsers() {
    static const QMap<QString, Parse> map{
        {"Ingredient", [](const QJsonObject& j) { Ingredient::fromJson(j); }},
        {"LowStockAlert", [](const QJsonObject& j) { LowStockAlert::fromJson(j); }},
        {"Discount", [](const QJsonObject& j) { Discount::fromJson(j); }},
        {"OfferCampaign", [](const QJsonObject& j) { OfferCampaign::fromJson(j); }},
        {"StaffMember", [](const QJsonObject& j) { StaffMember::fromJson(j); }},
        {"StaffRole", [](const QJsonObject& j) { StaffRole::fromJson(j); }},
        {"Reservation", [](const QJsonObject& j) { Reservation::fromJson(j); }},
        {"ReservationStats", [](const QJsonObject& j) { ReservationStats::fromJson(j); }},
        {"QRCode", [](const QJsonObject& j) { QRCode::fromJson(j); }},
        {"WaiterCall", [](const QJsonObject& j) { WaiterCall::fromJson(j); }},
        {"WaiterCallStats", [](const QJsonObject& j) { WaiterCallStats::fromJson(j); }},
        {"SubscriptionPlan", [](const QJsonObject& j) { SubscriptionPlan::fromJson(j); }},
        {"UsageData", [](const QJsonObject& j) { UsageData::fromJson(j); }},
    };
    return map;
}
} // namespace

// QtTest runs init() before each test function and cleanup() after it. Every test therefore sees a
// new database file, a signed-in user and a loopback server with nothing scripted.
class AdminDataServicesTest : public QObject {
    Q_OBJECT

    ServiceFixture f;

    std::shared_ptr<InventoryService> inventory() {
        return f.container->read(inventoryServiceProvider);
    }
    // Restarts against closedPortUrl() with a new database file and signs in again. The monitor
    // stays at its wifi default, so only the backend changes.
    void goOffline() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
    }
    // Reads the cached rows for a key as objects, so tests can check how offline writes rewrote
    // them.
    QList<QJsonObject> cachedRows(const QString& key, bool branchScoped = true) {
        return runTask(f.cache()->getCachedMapList(key, branchScoped));
    }

private Q_SLOTS:
    void init() {
        f.start();
        f.signIn();
    }
    void cleanup() { f.stop(); }

    // ---- records ----

    void recordsRefuseValuesOfTheWrongKind_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        // Each row names a parser key and an object that must throw JsonParseError: an id given as
        // text or as a real, a missing required id, or a list, flag, name or count of the wrong
        // JSON type.
        QTest::newRow("ingredient id text") << "Ingredient" << QByteArray(R"({"id":"3"})");
        QTest::newRow("alert without id") << "LowStockAlert" << QByteArray(R"({})");
        QTest::newRow("alert ingredient id real")
            << "LowStockAlert" << QByteArray(R"({"id":1,"ingredient_id":1.5})");
        QTest::newRow("alert ingredient not an object")
            << "LowStockAlert" << QByteArray(R"({"id":1,"ingredient":"flour"})");
        QTest::newRow("alert ingredient without id")
            << "LowStockAlert" << QByteArray(R"({"id":1,"ingredient":{"name":"flour"}})");
        QTest::newRow("discount without id") << "Discount" << QByteArray(R"({"name":"Ten"})");
        QTest::newRow("discount usage count text")
            << "Discount" << QByteArray(R"({"id":1,"usage_count":"2"})");
        QTest::newRow("campaign item ids object")
            << "OfferCampaign" << QByteArray(R"({"id":1,"eligible_item_ids":{"a":1}})");
        QTest::newRow("campaign flag text")
            << "OfferCampaign" << QByteArray(R"({"id":1,"auto_apply":"yes"})");
        QTest::newRow("staff roles object")
            << "StaffMember" << QByteArray(R"({"id":1,"roles":{"name":"x"}})");
        QTest::newRow("staff role name number")
            << "StaffMember" << QByteArray(R"({"id":1,"roles":[{"name":5}]})");
        QTest::newRow("role permissions numbers")
            << "StaffRole" << QByteArray(R"({"permissions":[1]})");
        QTest::newRow("reservation without id")
            << "Reservation" << QByteArray(R"({"table_number":12})");
        QTest::newRow("reservation party size text")
            << "Reservation" << QByteArray(R"({"id":1,"party_size":"4"})");
        QTest::newRow("reservation stats text")
            << "ReservationStats" << QByteArray(R"({"total":"3"})");
        QTest::newRow("qr code flag number") << "QRCode" << QByteArray(R"({"id":1,"is_active":1})");
        QTest::newRow("waiter call id text") << "WaiterCall" << QByteArray(R"({"id":"1"})");
        QTest::newRow("waiter stats real")
            << "WaiterCallStats" << QByteArray(R"({"total_calls":1.5})");
        QTest::newRow("plan features numbers")
            << "SubscriptionPlan" << QByteArray(R"({"id":1,"features":[1]})");
        // UsageData needs "usage" to be an object whose values are objects, so a list fails and so
        // does a number under a key.
        QTest::newRow("usage list") << "UsageData" << QByteArray(R"({"usage":[]})");
        QTest::newRow("usage item number") << "UsageData" << QByteArray(R"({"usage":{"a":1}})");
    }
    void recordsRefuseValuesOfTheWrongKind() {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        // The row fails if nothing is thrown or if an exception of another type is thrown.
        QVERIFY_THROWS_EXCEPTION(JsonParseError, parsers().value(record)(jsonObject(json)));
    }

    void recordsAcceptAbsentAndNullKeys() {
        for (auto it = parsers().begin(); it != parsers().end(); ++it) {
            // The ids that must be there, and nothing else; every other key absent, then null.
            QJsonObject absent{{"id", 7}};
            // Neither this call nor the one with nulls may throw; any exception fails the test
            // function.
            it.value()(absent);
            QJsonObject nulls = absent;
            for (const char* key : {"name",         "sku",
                                    "unit",         "cost_per_unit",
                                    "ingredient",   "ingredient_id",
                                    "value",        "min_order_value",
                                    "combo_price",  "eligible_item_ids",
                                    "days_of_week", "roles",
                                    "role",         "permissions",
                                    "table_number", "total",
                                    "is_active",    "features",
                                    "usage",        "plan_name",
                                    "wait_time",    "average_response_time"}) {
                // The nulls go into a copy, so the first call saw only "id" and the second sees
                // each listed key present as null.
                nulls.insert(QLatin1String(key), QJsonValue::Null);
            }
            it.value()(nulls);
        }
    }

    // Pins the lenient conversions: numbers given as text are read as numbers, nulls give
    // defaults, and numbers in text fields become text.
    void recordsReadLenientKindsLeniently() {
        const LowStockAlert alert = LowStockAlert::fromJson(
            jsonObject(R"({"id":2,"ingredient_id":5,"ingredient":{"id":5,"name":"Flour"},)"
                       R"("current_stock":"1.5","threshold":null,"status":"open"})"));
        QCOMPARE(alert.ingredient->name, QStringLiteral("Flour"));
        QCOMPARE(alert.currentStock, 1.5);
        // A null threshold reads as 0.0, while the null min_order_value below reads as
        // std::nullopt, so these two fields treat null differently.
        QCOMPARE(alert.threshold, 0.0);

        const Discount discount = Discount::fromJson(
            jsonObject(R"({"id":1,"value":"12.5","min_order_value":null,"max_discount":"x"})"));
        QCOMPARE(discount.value, 12.5);
        QCOMPARE(discount.minOrderValue, std::nullopt);
        // Text that is no number, "x", gives a present value of 0, not std::nullopt.
        QCOMPARE(discount.maxDiscount, std::optional<double>(0));

        const OfferCampaign campaign = OfferCampaign::fromJson(
            jsonObject(R"({"id":1,"combo_price":null,"eligible_item_ids":["3","4"],)"
                       R"("days_of_week":[1,"Mon"],"priority":"2","buy_quantity":2.9})"));
        QCOMPARE(campaign.comboPrice, std::nullopt);
        QCOMPARE(campaign.eligibleItemIds, (QList<qint64>{3, 4}));
        // Mixed day entries are all kept as text, so the number 1 becomes "1".
        QCOMPARE(campaign.daysOfWeek, (QStringList{"1", "Mon"}));
        QCOMPARE(campaign.priority, 2);
        // The real 2.9 truncates to 2, and the absent usage_count gives 0.
        QCOMPARE(campaign.buyQuantity, std::optional<qint64>(2));
        QCOMPARE(campaign.usageCount, 0);

        const StaffMember member = StaffMember::fromJson(
            jsonObject(R"({"id":3,"roles":[{"name":"manager"},"waiter",{"id":9}]})"));
        // An object with a name gives that name, plain text is kept, and an object without a name
        // gives an empty string. With no "role" key, the first role, "manager", becomes the role.
        QCOMPARE(member.roles, (QStringList{"manager", "waiter", ""}));
        QCOMPARE(member.role, std::optional<QString>("manager"));
        // An explicit "role" wins over the roles list.
        QCOMPARE(StaffMember::fromJson(jsonObject(R"({"id":3,"role":"chef","roles":["x"]})")).role,
                 std::optional<QString>("chef"));

        // Numbers in text fields are turned to text: the table number 12 gives "12" and the wait
        // time 4.5 gives "4.5".
        QCOMPARE(Reservation::fromJson(jsonObject(R"({"id":1,"table_number":12})")).tableNumber,
                 std::optional<QString>("12"));
        QCOMPARE(WaiterCall::fromJson(jsonObject(R"({"id":1,"wait_time":4.5})")).waitTime,
                 std::optional<QString>("4.5"));
        QCOMPARE(SubscriptionPlan::fromJson(jsonObject(R"({"id":1,"price":"199"})")).price, 199.0);
        const UsageData usage = UsageData::fromJson(jsonObject(
            R"({"plan_name":"Pro","usage":{"orders":{"current":"3","limit":100,"label":"Orders"}}})"));
        // Usage entries are read per key, and the text "3" gives a current count of 3.
        QCOMPARE(usage.usage.value("orders").current, 3);
        QCOMPARE(usage.usage.value("orders").limit, 100);
    }

    // ---- inventory ----

    void ingredientListAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cached"); // the payload is cached as it came
        // The number 5 is skipped in the result but kept in the cache, giving 1 row and 2 cached
        // entries. A paged answer is unwrapped from data.data, and an object without data gives
        // nothing and an empty cached array.
        QTest::newRow("plain list, non-object skipped")
            << QByteArray(R"({"success":true,"data":[{"id":1,"name":"Rice"},5]})") << 1 << 2;
        QTest::newRow("paged") << QByteArray(
                                      R"({"success":true,"data":{"data":[{"id":1},{"id":2}]}})")
                               << 2 << 2;
        QTest::newRow("object without data")
            << QByteArray(R"({"success":true,"data":{}})") << 0 << 0;
    }
    void ingredientListAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QFETCH(int, cached);
        f.answer("GET", "/ingredients", body);
        QCOMPARE(runTask(inventory()->getIngredients()).size(), rows);
        // The list read sends per_page=-1.
        QCOMPARE(f.requests("GET", "/ingredients").first().query().queryItemValue("per_page"),
                 QStringLiteral("-1"));
        // This dereferences the optional, so a cache entry must exist even when no rows came back.
        QCOMPARE(f.cached(OfflineResourceKeys::ingredients)->toArray().size(), cached);
    }

    void aFailedReadServesTheCachedList() {
        f.putCached(OfflineResourceKeys::ingredients, jsonArray(R"([{"id":4,"name":"Oil"}])"));
        // An answer with success false serves the cached copy instead of failing.
        f.answer("GET", "/ingredients", R"({"success":false})");
        QCOMPARE(runTask(inventory()->getIngredients()).first().name, QStringLiteral("Oil"));
        // An answer that does not parse is not stored: the cached list still serves.
        f.answer("GET", "/ingredients", R"({"success":true,"data":[{"id":"x"}]})");
        QCOMPARE(runTask(inventory()->getIngredients()).first().name, QStringLiteral("Oil"));
        QCOMPARE(f.cached(OfflineResourceKeys::ingredients)->toArray().first()["id"].toInt(), 4);
        // Without a copy the failure reaches the caller.
        f.answer("GET", "/ingredients", R"({"success":false})");
        // Clearing the auth state leaves the cached list unreadable here, so the failure message
        // comes through to the caller.
        authStateProvider.set(*f.container, std::nullopt);
        QCOMPARE(readError(inventory()->getIngredients()),
                 QStringLiteral("Failed to load ingredients"));
    }

    void lowStockAlertsAreReadThroughTheCache() {
        f.answer("GET", "/inventory/low-stock-alerts",
                 R"({"success":true,"data":{"data":[{"id":1,"ingredient_id":4}]}})");
        // The first read goes through the provider and stores the paged alerts. The failing second
        // read, through the service, still returns that one alert.
        QCOMPARE(runTask(lowStockAlertsProvider.future(*f.container)).first().ingredientId,
                 std::optional<qint64>(4));
        f.answer("GET", "/inventory/low-stock-alerts", R"({"success":false})");
        QCOMPARE(runTask(inventory()->getLowStockAlerts()).size(), 1);
    }

    // Online writes send the body as given and turn refusals into errors. Success false with a
    // message throws that message, success false without one throws a fixed text, and a 422 status
    // throws TransportFailure.
    void writesOnline() {
        f.answer("POST", "/ingredients", R"({"success":true})");
        f.answer("POST", "/ingredients/3/restock", R"({"success":false})");
        f.answer("PUT", "/ingredients/3", R"({"success":false,"message":"Name taken"})");
        f.answer("DELETE", "/ingredients/3", R"({"message":"gone"})", 422);
        runTask(inventory()->createIngredient(jsonObject(R"({"name":"Rice","unit":"kg"})")));
        QCOMPARE(f.requests("POST", "/ingredients").first().json().object(),
                 jsonObject(R"({"name":"Rice","unit":"kg"})"));
        QCOMPARE(errorOf(inventory()->restockIngredient(3, 40.0, 2)),
                 QStringLiteral("Failed to restock"));
        // restockIngredient takes the id, then the unit cost, then the quantity, so 40.0 and 2 go
        // out as unit_cost 40 and quantity 2.
        QCOMPARE(f.requests("POST", "/ingredients/3/restock").first().json().object(),
                 jsonObject(R"({"quantity":2,"unit_cost":40})"));
        QCOMPARE(errorOf(inventory()->updateIngredient(3, jsonObject(R"({"name":"x"})"))),
                 QStringLiteral("Name taken"));
        QVERIFY_THROWS_EXCEPTION(TransportFailure, runTask(inventory()->deleteIngredient(3)));
        QVERIFY(f.mutations().isEmpty()); // refusals are never queued
    }

    void offlineWritesAreQueuedAndShownAtOnce() {
        goOffline();
        f.putCached(OfflineResourceKeys::ingredients,
                    jsonArray(R"([{"id":3,"name":"Oil","sku":"OIL","unit":"l",)"
                              R"("stock_quantity":"4","cost_per_unit":90}])"));
        f.putCached(OfflineResourceKeys::lowStockAlerts,
                    jsonArray(R"([{"id":1,"ingredient_id":3},{"id":2,"ingredient_id":8}])"));

        // A restock reads the cached stock leniently and keeps the cost when none is given.
        runTask(inventory()->restockIngredient(3, std::nullopt, 2.5));
        // The cached stock is the text "4", and adding 2.5 gives 6.5. With no cost given, the
        // payload holds only the quantity and cost_per_unit stays 90.
        QCOMPARE(f.mutations().last().requestPath, QStringLiteral("/ingredients/3/restock"));
        QCOMPARE(*f.mutations().last().payload, jsonObject(R"({"quantity":2.5})"));
        QJsonObject oil = cachedRows(OfflineResourceKeys::ingredients).first();
        QCOMPARE(oil.value("stock_quantity").toDouble(), 6.5);
        QCOMPARE(oil.value("cost_per_unit").toDouble(), 90.0);
        // The restock also drops the low-stock alert for ingredient 3 and keeps the one for 8.
        QCOMPARE(cachedRows(OfflineResourceKeys::lowStockAlerts),
                 QList<QJsonObject>{jsonObject(R"({"id":2,"ingredient_id":8})")});

        // An update without "sku" keeps the cached one.
        runTask(inventory()->updateIngredient(3, jsonObject(R"({"name":"Mustard Oil"})")));
        QCOMPARE(f.mutations().last().method, QStringLiteral("PUT"));
        oil = cachedRows(OfflineResourceKeys::ingredients).first();
        QCOMPARE(oil.value("name").toString(), QStringLiteral("Mustard Oil"));
        QCOMPARE(oil.value("sku").toString(), QStringLiteral("OIL"));

        // A delete removes the row from the cache at once, and each of the three writes stays its
        // own queued mutation.
        runTask(inventory()->deleteIngredient(3));
        QCOMPARE(f.mutations().last().method, QStringLiteral("DELETE"));
        QVERIFY(cachedRows(OfflineResourceKeys::ingredients).isEmpty());
        QCOMPARE(f.mutations().size(), 3);
    }

    void anIngredientCreatedOfflineTakesItsChangesIntoItsCreate() {
        goOffline();
        // The two creates give cached rows with negative, distinct temporary ids, newest first.
        // The Rice row gets stock 0 and a null cost because its body gave neither.
        runTask(inventory()->createIngredient(jsonObject(R"({"name":"Rice","unit":"kg"})")));
        runTask(inventory()->createIngredient(
            jsonObject(R"({"name":"Dal","stock_quantity":2,"cost_per_unit":80})")));
        QList<QJsonObject> rows = cachedRows(OfflineResourceKeys::ingredients);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("name").toString(), QStringLiteral("Dal")); // the newer first
        const qint64 dal = rows[0].value("id").toInteger();
        QVERIFY(dal < 0 && rows[1].value("id").toInteger() < 0 &&
                dal != rows[1].value("id").toInteger());
        QCOMPARE(rows[1].value("unit").toString(), QStringLiteral("kg"));
        QCOMPARE(rows[1].value("stock_quantity").toDouble(), 0.0);
        QVERIFY(rows[1].value("cost_per_unit").isNull());

        // A restock and an edit rewrite the queued create; no write names the temporary id.
        runTask(inventory()->restockIngredient(dal, 70.0, 3));
        runTask(inventory()->updateIngredient(
            dal, jsonObject(R"({"name":"Toor Dal","unit":"kg","stock_quantity":5})")));
        const QList<OfflineQueuedMutation> queued = f.mutations();
        // Only the two POST creates are queued, because the restock and the edit on Dal were
        // merged into its create.
        QCOMPARE(queued.size(), 2);
        for (const OfflineQueuedMutation& m : queued) {
            QCOMPARE(m.method, QStringLiteral("POST"));
            QCOMPARE(m.requestPath, QStringLiteral("/ingredients"));
        }
        // The edit's fields replace Dal's create body, so the cost 70 from the restock is gone,
        // the stock is 5, and the temporary id rides along under _offline_temp_id.
        QCOMPARE(*queued.last().payload,
                 jsonObject(R"({"name":"Toor Dal","unit":"kg","stock_quantity":5,)"
                            R"("_offline_temp_id":)" +
                            QByteArray::number(dal) + "}"));
        rows = cachedRows(OfflineResourceKeys::ingredients);
        QCOMPARE(rows[0].value("name").toString(), QStringLiteral("Toor Dal"));
        // The cached row carries the local uuid of its queued create, which links the two.
        QCOMPARE(rows[0].value("_offline_local_uuid").toString(), queued.last().localUuid);

        // Restocking folds the quantity and the cost into the create.
        runTask(inventory()->restockIngredient(dal, 75.0, 1));
        // A stock of 5 plus 1 gives 6, and the new cost of 75 replaces the old one.
        QCOMPARE(f.mutations().last().payload->value("stock_quantity").toDouble(), 6.0);
        QCOMPARE(f.mutations().last().payload->value("cost_per_unit").toDouble(), 75.0);

        // Deleting Dal drops both its queued create and its row, leaving only Rice's create and
        // row.
        runTask(inventory()->deleteIngredient(dal));
        QCOMPARE(f.mutations().size(), 1);
        QCOMPARE(cachedRows(OfflineResourceKeys::ingredients).size(), 1);
    }

    void anOfflineWriteNeedsASession() {
        goOffline();
        f.putCached(OfflineResourceKeys::ingredients, jsonArray(R"([{"id":3,"name":"Oil"}])"));
        authStateProvider.set(*f.container, std::nullopt);
        // An offline write fails with this message when there is no session, even though a cached
        // row exists.
        QCOMPARE(errorOf(inventory()->restockIngredient(3, std::nullopt, 1)),
                 QStringLiteral("You need an active signed-in session to save offline changes."));
    }

    // ---- administration data ----

    void listAnswersOfTheDataServices() {
        f.answer("GET", "/discounts", R"({"success":true,"data":{"data":[{"id":1},"x"]}})");
        f.answer("GET", "/offer-campaigns", R"({"success":true,"data":null})");
        f.answer("GET", "/qr-codes", R"({"success":true,"data":[{"id":4,"table_number":7}]})");
        f.answer("GET", "/waiter-calls", R"({"success":"true","data":[]})");
        f.answer("GET", "/branches", R"({"success":true,"data":[{"id":1,"name":"Main"}]})");
        // The discounts page holds a non-object entry, which is skipped for a count of 1.
        // Campaigns with null data give an empty list, and a numeric table number reads as "7".
        QCOMPARE(runTask(discountsProvider.future(*f.container)).size(), 1);
        QVERIFY(runTask(campaignsProvider.future(*f.container)).isEmpty());
        QCOMPARE(runTask(qrCodesProvider.future(*f.container)).first().tableNumber,
                 std::optional<QString>("7"));
        // A "success" given as the text "true" counts as failure, and with no earlier read there
        // is nothing cached to fall back to.
        QCOMPARE(readError(waiterCallsProvider.future(*f.container)),
                 QStringLiteral("Failed to load waiter calls"));
        QCOMPARE(runTask(branchesProvider.future(*f.container)).first().name,
                 QStringLiteral("Main"));
        // Discounts are cached under the branch scope, and branches are cached only outside it.
        QVERIFY(f.cached(OfflineResourceKeys::discounts));
        QVERIFY(f.cached(OfflineResourceKeys::branches, false));
        QVERIFY(!f.cached(OfflineResourceKeys::branches, true));
    }

    void staffAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        // The staff list comes from data.users, or from data.data when users is null, or is empty
        // when neither exists. The cache holds exactly the rows returned.
        QTest::newRow("users") << QByteArray(R"({"success":true,"data":{"users":[{"id":1}]}})")
                               << 1;
        QTest::newRow("users null, inner data")
            << QByteArray(R"({"success":true,"data":{"users":null,"data":[{"id":1},{"id":2}]}})")
            << 2;
        QTest::newRow("neither") << QByteArray(R"({"success":true,"data":{"total":0}})") << 0;
    }
    void staffAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        f.answer("GET", "/users", body);
        QCOMPARE(runTask(staffListProvider.future(*f.container)).size(), rows);
        QCOMPARE(f.cached(OfflineResourceKeys::staffList)->toArray().size(), rows);
    }

    void aRolesAnswerThatIsNoListFallsBackToTheCachedRoles() {
        f.answer("GET", "/roles", R"({"success":true,"data":[{"id":1,"name":"Manager"}]})");
        QCOMPARE(runTask(staffRolesProvider.future(*f.container)).size(), 1);
        // The first answer is a list and is cached outside the branch scope. This one is an
        // object, not a list, so the service returns the cached Manager role.
        f.answer("GET", "/roles", R"({"success":true,"data":{"id":2}})");
        QCOMPARE(runTask(f.container->read(staffServiceProvider)->getRoles()).first().name,
                 std::optional<QString>("Manager"));
        QVERIFY(f.cached(OfflineResourceKeys::staffRoles, false));
    }

    void reservationsAreCachedPerDay() {
        // The selected date-time carries a time of day, but only its day reaches the date query
        // and the cache key.
        selectedReservationDateProvider.set(*f.container,
                                            QDateTime(QDate(2024, 3, 9), QTime(21, 0)));
        f.answer("GET", "/reservations", R"({"success":true,"data":[{"id":1,"table_number":12}]})");
        QCOMPARE(runTask(reservationsProvider.future(*f.container)).first().tableNumber,
                 std::optional<QString>("12"));
        QCOMPARE(f.requests("GET", "/reservations").first().query().queryItemValue("date"),
                 QStringLiteral("2024-03-09"));
        QVERIFY(f.cached(OfflineResourceKeys::reservations("2024-03-09")));
        // One record without an id fails the day; the cached day still serves, a new day fails.
        f.answer("GET", "/reservations", R"({"success":true,"data":[{"id":2},{"party_size":2}]})");
        auto service = f.container->read(reservationsServiceProvider);
        // Both calls get the same failing answer, and only the cache differs between them.
        QCOMPARE(runTask(service->getReservations("2024-03-09")).first().id, 1);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, runTask(service->getReservations("2024-03-10")));
    }

    void singleObjectReads() {
        f.answer("GET", "/reservations/stats", R"({"success":true,"data":{"total":4,"seated":1}})");
        f.answer("GET", "/waiter-calls-stats", R"({"success":true})");
        // Stats are read from the object under data. A success answer with no data throws
        // JsonParseError rather than giving empty stats.
        QCOMPARE(runTask(reservationStatsProvider.future(*f.container)).total,
                 std::optional<qint64>(4));
        QVERIFY_THROWS_EXCEPTION(JsonParseError,
                                 runTask(waiterCallStatsProvider.future(*f.container)));
    }

    void billingAnswers() {
        auto billing = f.container->read(billingServiceProvider);
        // Plans are read either from a bare top-level array or from a "plans" key.
        f.answer("GET", "/plans", R"([{"id":1,"name":"Basic"}])");
        QCOMPARE(runTask(billing->getPlans()).size(), 1);
        f.answer("GET", "/plans", R"({"plans":[{"id":1},{"id":2}]})");
        QCOMPARE(runTask(billing->getPlans()).size(), 2);
        authStateProvider.set(*f.container, std::nullopt); // no cached copy to fall back to
        // When a "data" key is present but is not a list, the read fails even though "plans" holds
        // a list.
        f.answer("GET", "/plans", R"({"data":{"id":1},"plans":[{"id":1}]})");
        QCOMPARE(readError(billing->getPlans()), QStringLiteral("Failed to load plans"));
        // An error status gives the same fixed message.
        f.answer("GET", "/plans", R"({"message":"down"})", 500);
        QCOMPARE(readError(billing->getPlans()), QStringLiteral("Failed to load plans"));
        // A body with success and an empty usage but no plan_name is refused, while one with
        // plan_name and an empty usage is read.
        f.answer("GET", "/subscriptions/usage", R"({"success":true,"usage":{}})");
        QCOMPARE(readError(billing->getUsage()), QStringLiteral("Failed to load usage data"));
        f.answer("GET", "/subscriptions/usage", R"({"plan_name":"Pro","usage":{}})");
        QCOMPARE(runTask(billing->getUsage()).planName, std::optional<QString>("Pro"));
    }

    void theSyncRefreshesTheseProvidersByTheirNames() {
        const QStringList refreshed = [] {
            QStringList names;
            for (const char* name : offlineSyncRefreshedProviders) {
                names << QString::fromLatin1(name);
            }
            return names;
        }();
        // Each of these providers' name() must appear in offlineSyncRefreshedProviders, and
        // QVERIFY2 reports any name that is missing.
        for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
                 &ingredientsProvider, &lowStockAlertsProvider, &discountsProvider,
                 &campaignsProvider, &staffListProvider, &staffRolesProvider, &reservationsProvider,
                 &reservationStatsProvider, &qrCodesProvider, &waiterCallsProvider,
                 &waiterCallStatsProvider, &plansProvider, &usageProvider, &branchesProvider}) {
            QVERIFY2(refreshed.contains(QString::fromLatin1(p->name())), p->name());
        }
        f.answer("GET", "/branches", R"({"success":true,"data":[]})");
        runTask(branchesProvider.future(*f.container));
        // Invalidating by the name string makes the next read fetch again, so two GETs are
        // recorded.
        f.container->invalidateNamed("branchesProvider");
        runTask(branchesProvider.future(*f.container));
        QCOMPARE(f.requests("GET", "/branches").size(), 2);
    }
};

VANDRELL_TEST_MAIN(AdminDataServicesTest)
#include "tst_admin_data_services.moc"
