// The catalogue data services (taxes, categories, tables, menu items) against a loopback
// backend and a real store: list answers, queued writes with optimistic rows, and the folding
// of changes into queued creates.
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "services/service_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>

using namespace std::chrono_literals;

namespace {
// Runs the task to completion and turns any std::exception it throws into that exception's
// message, so a test can compare error text in a single QCOMPARE. A task that finishes returns the
// fixed text "no error", which none of the expected messages equals.
QString errorOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

// The tests below depend on these values and on the order of the variations. "Half" has no id yet
// and is available; "Full" carries id 9, is unavailable and has sort value 4. The item price 240
// is what is sent when variations are not in use.
ManagedMenuItemDraft draft() {
    ManagedMenuItemDraft d;
    d.name = QStringLiteral("Paneer Tikka");
    d.slug = QStringLiteral("paneer-tikka");
    d.categoryId = 5;
    d.categoryName = QStringLiteral("Starters");
    d.price = 240;
    d.description = QStringLiteral("Grilled");
    d.prepTimeMinutes = 15;
    d.variations = {MenuItemVariation{std::nullopt, QStringLiteral("Half"), 140, true, 3},
                    MenuItemVariation{9, QStringLiteral("Full"), 240, false, 4}};
    return d;
}

// Collects only the text parts of a multipart request, keyed by part name. Parts that carry a file
// name, such as the picture, are left out, so comparing this map's size with the part count shows
// whether a file was sent. If two parts share a name, the later body replaces the earlier one.
QMap<QString, QString> fieldsOf(const RecordedRequest& request) {
    QMap<QString, QString> fields;
    for (const MultipartPart& part : request.multipartParts()) {
        if (part.fileName.isEmpty()) {
            fields.insert(QString::fromUtf8(part.name), QString::fromUtf8(part.body));
        }
    }
    return fields;
}
} // namespace

class CatalogueDataServicesTest : public QObject {
    Q_OBJECT

    ServiceFixture f;

    template <typename S, typename P> std::shared_ptr<S> service(const P& provider) {
        return f.container->read(provider);
    }
    std::shared_ptr<ManagedTaxesService> taxes() {
        return service<ManagedTaxesService>(managedTaxesServiceProvider);
    }
    std::shared_ptr<ManagedCategoriesService> categories() {
        return service<ManagedCategoriesService>(managedCategoriesServiceProvider);
    }
    std::shared_ptr<ManagedTablesService> tables() {
        return service<ManagedTablesService>(managedTablesServiceProvider);
    }
    std::shared_ptr<ManagedMenuItemsService> menuItems() {
        return service<ManagedMenuItemsService>(managedMenuItemsServiceProvider);
    }
    // Restarts the fixture against a port nothing listens on and signs in again, so writes cannot
    // reach a backend and take the offline path. The sign-in is needed because queueing requires a
    // session, as queueingNeedsASession shows.
    void goOffline() {
        f.stop();
        f.start(closedPortUrl());
        f.signIn();
    }
    // branchScoped chooses between the copy kept for the branch and the copy kept outside any
    // branch. Taxes and variation types are read with false, while categories, tables and menu
    // items use the default.
    QList<QJsonObject> cachedRows(const QString& key, bool branchScoped = true) {
        return runTask(f.cache()->getCachedMapList(key, branchScoped));
    }

private Q_SLOTS:
    // Each test function gets its own started, signed-in fixture, which cleanup stops again.
    void init() {
        f.start();
        f.signIn();
    }
    void cleanup() { f.stop(); }

    // Each row pairs an answer body with how many rows the extractor should pull from it under the
    // name "tables". The cases are a page nested under that name, a list under it, a page in
    // "data" whose non-object entry 5 is dropped, an empty data object giving zero, and data that
    // is a bare list.
    void listAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::newRow("nested page")
            << QByteArray(R"({"success":true,"data":{"tables":{"data":[{"id":1}]}}})") << 1;
        QTest::newRow("nested list")
            << QByteArray(R"({"success":true,"data":{"tables":[{"id":1},{"id":2}]}})") << 2;
        QTest::newRow("data page, non-object skipped")
            << QByteArray(R"({"success":true,"data":{"data":[{"id":1},5]}})") << 1;
        QTest::newRow("empty object") << QByteArray(R"({"success":true,"data":{}})") << 0;
        QTest::newRow("plain list") << QByteArray(R"({"success":true,"data":[{"id":1}]})") << 1;
    }
    // Calls the static extractor directly, with no request made, so only the rules about answer
    // shape are checked.
    void listAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        QCOMPARE(
            ManagedCatalogueService::_extractListPayload(jsonObject(body), QStringLiteral("tables"))
                .size(),
            rows);
    }

    // With nothing cached, a refused list raises CatalogueRequestError carrying the server's
    // message with its surrounding spaces trimmed, so "  Closed  " becomes "Closed".
    void refusedListWithoutCache() {
        f.answer("GET", "/tables", R"({"success":false,"message":"  Closed  "})");
        try {
            runTask(tables()->getTables());
            QFAIL("tables listed");
        } catch (const CatalogueRequestError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Closed"));
        }
        // With a cached copy the refusal falls back to it.
        f.putCached(OfflineResourceKeys::tables, jsonArray(R"([{"id":4}])"));
        QCOMPARE(runTask(tables()->getTables()).size(), 1);
    }

    // The taxes list is stored only in the copy outside any branch, while categories are stored in
    // the branch's copy. The categories request asks for per_page=-1.
    void listsAreCachedInTheirScope() {
        f.answer("GET", "/taxes", R"({"success":true,"data":{"taxes":[{"id":1,"name":"GST"}]}})");
        f.answer("GET", "/categories", R"({"success":true,"data":[{"id":2,"name":"Soups"}]})");
        QCOMPARE(runTask(taxes()->getTaxes()).size(), 1);
        QCOMPARE(runTask(categories()->getCategories()).size(), 1);
        QVERIFY(f.cached(OfflineResourceKeys::taxes, false));
        QVERIFY(!f.cached(OfflineResourceKeys::taxes, true));
        QVERIFY(f.cached(OfflineResourceKeys::categories, true));
        QCOMPARE(f.requests("GET", "/categories").first().query().queryItemValue("per_page"),
                 QStringLiteral("-1"));
    }

    // Offline, a created tax is queued for branch 0 with a negative temporary id in its payload.
    // An optimistic row is written to both the taxes list and the active taxes list, filled with
    // defaults (rate 0, percentage, active, not inclusive, null description) and tagged with the
    // mutation's local uuid.
    void aTaxCreatedOfflineIsFoldedUntilSynced() {
        goOffline();
        runTask(taxes()->createTax(jsonObject(R"({"name":"GST"})")));
        const OfflineQueuedMutation queued = f.mutations().first();
        QCOMPARE(queued.branchId, 0);
        const qint64 tempId = queued.payload->value(QStringLiteral("_offline_temp_id")).toInteger();
        QVERIFY(tempId < 0);
        const QJsonObject expectedRow{{"id", tempId},
                                      {"name", "GST"},
                                      {"rate", 0},
                                      {"type", "percentage"},
                                      {"is_active", true},
                                      {"is_inclusive", false},
                                      {"description", QJsonValue()},
                                      {"_offline_local_uuid", queued.localUuid}};
        QCOMPARE(cachedRows(OfflineResourceKeys::taxes, false), QList<QJsonObject>{expectedRow});
        QCOMPARE(cachedRows(OfflineResourceKeys::activeTaxes, false),
                 QList<QJsonObject>{expectedRow});

        // An update before the sync rewrites the queued create, sending nothing.
        runTask(taxes()->updateTax(tempId, jsonObject(R"({"name":"CGST","rate":9})")));
        // The update is merged into the queued POST's payload, which keeps the temporary id. The
        // cached row becomes the update body plus id and uuid only, so the defaults written at
        // create time are no longer in it.
        QCOMPARE(f.mutations().size(), 1);
        QCOMPARE(*f.mutations().first().payload,
                 jsonObject(R"({"name":"CGST","rate":9,"_offline_temp_id":)" +
                            QByteArray::number(tempId) + "}"));
        QCOMPARE(f.mutations().first().method, QStringLiteral("POST"));
        const QJsonObject folded{{"id", tempId},
                                 {"name", "CGST"},
                                 {"rate", 9},
                                 {"_offline_local_uuid", queued.localUuid}};
        QCOMPARE(cachedRows(OfflineResourceKeys::activeTaxes, false), QList<QJsonObject>{folded});

        // Deleting by the temporary id removes the queued create itself and the row from both
        // lists, so nothing is left to send.
        runTask(taxes()->deleteTax(tempId));
        QVERIFY(f.mutations().isEmpty());
        QVERIFY(cachedRows(OfflineResourceKeys::taxes, false).isEmpty());
        QVERIFY(cachedRows(OfflineResourceKeys::activeTaxes, false).isEmpty());
    }

    // A negative id is handled locally only when a queued create carries it. Here only a cached
    // row has -5, so the delete goes to the backend as DELETE /categories/-5.
    void aNegativeIdWithoutQueuedCreateIsSent() {
        f.putCached(OfflineResourceKeys::categories, jsonArray(R"([{"id":-5,"name":"Old"}])"));
        f.answer("DELETE", "/categories/-5", R"({"success":true})");
        runTask(categories()->deleteCategory(-5));
        QCOMPARE(f.requests("DELETE", "/categories/-5").size(), 1);
    }

    // Three online cases. An update sends its body as JSON. A refusal with a blank message falls
    // back to the generic "Failed to create category.". A 422 status throws TransportFailure.
    void writesOnline() {
        f.answer("PUT", "/categories/3", R"({"success":true})");
        f.answer("POST", "/categories", R"({"success":false,"message":" "})");
        f.answer("DELETE", "/categories/3", R"({"message":"gone"})", 422);
        runTask(categories()->updateCategory(3, jsonObject(R"({"name":"Soups"})")));
        QCOMPARE(f.requests("PUT", "/categories/3").first().json().object(),
                 jsonObject(R"({"name":"Soups"})"));
        QCOMPARE(errorOf(categories()->createCategory(jsonObject(R"({"name":"A"})"))),
                 QStringLiteral("Failed to create category."));
        // An error status is neither queued nor cached.
        f.putCached(OfflineResourceKeys::categories, jsonArray(R"([{"id":3,"name":"Soups"}])"));
        QVERIFY_THROWS_EXCEPTION(TransportFailure, runTask(categories()->deleteCategory(3)));
        QVERIFY(f.mutations().isEmpty());
        QCOMPARE(cachedRows(OfflineResourceKeys::categories).size(), 1);
    }

    // The fixture is restarted with 300 ms and a fallback that never answers, so the update times
    // out. Unlike an error status, a timeout queues the PUT and merges the body into the cached
    // row, keeping fields the body did not name: the slug stays "soups".
    void aWriteThatTimesOutIsQueued() {
        f.stop();
        f.start(QUrl(), 300ms);
        f.signIn();
        f.server->setFallback(ScriptedResponse::neverAnswer());
        f.putCached(OfflineResourceKeys::categories,
                    jsonArray(R"([{"id":3,"name":"Soups","slug":"soups"}])"));
        runTask(categories()->updateCategory(3, jsonObject(R"({"name":"Broths"})")));
        QCOMPARE(f.mutations().first().method, QStringLiteral("PUT"));
        QCOMPARE(f.mutations().first().requestPath, QStringLiteral("/categories/3"));
        QCOMPARE(cachedRows(OfflineResourceKeys::categories),
                 QList<QJsonObject>{jsonObject(R"({"id":3,"name":"Broths","slug":"soups"})")});
    }

    void queueingNeedsASession() {
        goOffline();
        // With the session cleared, an offline create cannot be queued and fails instead of being
        // saved.
        authStateProvider.set(*f.container, std::nullopt);
        QCOMPARE(errorOf(categories()->createCategory(jsonObject(R"({"name":"A"})"))),
                 QStringLiteral("You need an active signed-in session to save offline changes."));
    }

    // Offline table creation. A table created without extras gets defaults: capacity 4, status
    // Available, square shape, no zone, at position 0,0 and 80 by 80 in size.
    void tablesCreatedOffline() {
        goOffline();
        f.putCached(
            OfflineResourceKeys::pricingZones,
            jsonArray(R"([{"id":2,"name":"Patio","is_active":true,)"
                      R"("default_adjustment_type":"percentage","default_adjustment_value":10}])"));
        // Loading the zones provider first is what lets a create with pricing_zone_id 2 attach a
        // snapshot taken from the cached zone.
        runTask(pricingZonesProvider.future(*f.container)); // the zones the snapshot comes from

        runTask(tables()->createTable(jsonObject(R"({"table_number":"T9"})")));
        runTask(tables()->createTable(jsonObject(R"({"table_number":"T10","pricing_zone_id":2})")));
        // New rows are put at the front of the cached list, so T10, created second, is rows[0] and
        // T9 is rows[1].
        const QList<QJsonObject> rows = cachedRows(OfflineResourceKeys::tables);
        QCOMPARE(rows.size(), 2);
        QJsonObject plain = rows[1];
        QVERIFY(plain.take(QStringLiteral("id")).toInteger() < 0);
        QVERIFY(!plain.take(QStringLiteral("_offline_local_uuid")).toString().isEmpty());
        QCOMPARE(
            plain,
            jsonObject(R"({"table_number":"T9","capacity":4,"status":"Available","shape":"square",)"
                       R"("zone":null,"pricing_zone_id":null,"position_x":0,"position_y":0,)"
                       R"("width":80,"height":80})"));
        // The snapshot keeps the zone's id, active flag and default adjustment, but not its name.
        QCOMPARE(rows[0].value(QStringLiteral("pricing_zone")),
                 QJsonValue(jsonObject(
                     R"({"id":2,"is_active":true,"default_adjustment_type":"percentage",)"
                     R"("default_adjustment_value":10})")));
    }

    // A pricing_zone_id given as text fails with JsonParseError while the body is read, before any
    // request is made.
    void aTableUpdateWithATextZoneIdFailsBeforeSending() {
        QVERIFY_THROWS_EXCEPTION(JsonParseError, runTask(tables()->updateTable(
                                                     3, jsonObject(R"({"pricing_zone_id":"2"})"))));
        QCOMPARE(f.server->requestCount(), 0);
    }

    // Saving a draft that has an id sends POST /menu-items/5 as multipart form data with _method
    // set to PUT. With variations in use, the item price is the first variation's 140. A
    // variation's id is sent only when it has one, availability is sent as "1" or "0", and
    // sort_order is the position in the list, so "Full" with sort value 4 is sent as 1.
    void menuItemForms() {
        f.answer("POST", "/menu-items/5", R"({"success":true})");
        f.answer("POST", "/menu-items", R"({"success":true})");
        ManagedMenuItemDraft edit = draft();
        edit.id = 5;
        edit.hasVariations = true;
        edit.variationTypeId = 2;
        QFile picture(f.dir.filePath(QStringLiteral("tikka.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("PNGDATA");
        picture.close();
        // The spaces around the path are trimmed before the file is read, and the image part
        // carries only the file's base name.
        edit.imageFilePath = QStringLiteral(" ") + picture.fileName() + QStringLiteral(" ");
        runTask(menuItems()->saveMenuItem(edit));
        const RecordedRequest sent = f.requests("POST", "/menu-items/5").first();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        const QMap<QString, QString> fields = fieldsOf(sent);
        QCOMPARE(fields.value("_method"), QStringLiteral("PUT"));
        QCOMPARE(fields.value("is_available"), QStringLiteral("1"));
        QCOMPARE(fields.value("price"), QStringLiteral("140")); // the first variation's
        QCOMPARE(fields.value("variation_type_id"), QStringLiteral("2"));
        QCOMPARE(fields.value("variations[1][id]"), QStringLiteral("9"));
        QVERIFY(!fields.contains("variations[0][id]"));
        QCOMPARE(fields.value("variations[1][is_available]"), QStringLiteral("0"));
        QCOMPARE(fields.value("variations[1][sort_order]"), QStringLiteral("1"));
        QVERIFY(!fields.contains("_offline_transport"));
        const QList<MultipartPart> parts = sent.multipartParts();
        const auto image = std::find_if(parts.cbegin(), parts.cend(),
                                        [](const MultipartPart& p) { return p.name == "image"; });
        QVERIFY(image != parts.cend());
        QCOMPARE(image->fileName, QByteArray("tikka.png"));
        QCOMPARE(image->body, QByteArray("PNGDATA"));

        // A new item without variations sends none of them, whatever the list holds.
        ManagedMenuItemDraft fresh = draft();
        // A path made of spaces counts as no picture for the online request.
        fresh.imageFilePath = QStringLiteral("   ");
        runTask(menuItems()->saveMenuItem(fresh));
        const RecordedRequest created = f.requests("POST", "/menu-items").first();
        const QMap<QString, QString> createdFields = fieldsOf(created);
        QVERIFY(!createdFields.contains("_method"));
        QVERIFY(!createdFields.contains("variation_type_id"));
        QVERIFY(!createdFields.contains("variations[0][name]"));
        QVERIFY(!createdFields.contains("_offline_temp_id"));
        QCOMPARE(createdFields.value("price"), QStringLiteral("240"));
        QCOMPARE(created.multipartParts().size(), createdFields.size()); // no file part
        // The payload queued for offline use, built from the same draft, still records the blank
        // path unchanged under _offline_file_paths.
        QCOMPARE(ManagedMenuItemsService::_buildQueuedMenuItemPayload(fresh, false, -3)
                     .value(QStringLiteral("_offline_file_paths")),
                 QJsonValue(jsonObject(R"({"image":"   "})")));
    }

    // Reading the missing picture fails with an error that names the file, and no request is sent.
    void anUnreadablePictureFailsBeforeSending() {
        ManagedMenuItemDraft d = draft();
        d.imageFilePath = f.dir.filePath(QStringLiteral("missing.png"));
        QVERIFY(errorOf(menuItems()->saveMenuItem(d)).contains(QStringLiteral("missing.png")));
        QCOMPARE(f.server->requestCount(), 0);
    }

    // Offline, a new item is queued with a negative temporary id and the multipart transport
    // marker. Its optimistic row goes in front of the cached row for id 5. The row's sort_order is
    // the list position, so "Full" becomes 1 rather than 4.
    void menuItemsOffline() {
        goOffline();
        f.putCached(OfflineResourceKeys::menuItems(0),
                    jsonArray(R"([{"id":5,"name":"Old","price":1,"spicy":true}])"));
        ManagedMenuItemDraft fresh = draft();
        runTask(menuItems()->saveMenuItem(fresh));
        const OfflineQueuedMutation queued = f.mutations().first();
        const qint64 tempId = queued.payload->value(QStringLiteral("_offline_temp_id")).toInteger();
        QVERIFY(tempId < 0);
        QCOMPARE(queued.payload->value(QStringLiteral("_offline_transport")).toString(),
                 QStringLiteral("multipart_form_data"));
        QList<QJsonObject> rows = cachedRows(OfflineResourceKeys::menuItems(0));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first(), fresh.toOptimisticMap(tempId, queued.localUuid));
        QCOMPARE(
            rows.first().value("variations").toArray().at(1).toObject().value("sort_order").toInt(),
            1);

        // Saved again before the sync: the queued create is rewritten, nothing is sent.
        fresh.id = tempId;
        fresh.name = QStringLiteral("Paneer Tikka Plate");
        runTask(menuItems()->saveMenuItem(fresh));
        // The single queued create keeps its POST path and gains no _method, so a later sync still
        // creates rather than updates.
        QCOMPARE(f.mutations().size(), 1);
        QCOMPARE(f.mutations().first().requestPath, QStringLiteral("/menu-items"));
        QVERIFY(!f.mutations().first().payload->contains(QStringLiteral("_method")));
        QCOMPARE(f.mutations().first().payload->value(QStringLiteral("name")).toString(),
                 QStringLiteral("Paneer Tikka Plate"));

        // An edit replaces the cached row whole.
        ManagedMenuItemDraft edit = draft();
        edit.id = 5;
        runTask(menuItems()->saveMenuItem(edit));
        // Editing backend id 5 adds its own mutation after the create, at /menu-items/5 with
        // _method PUT inside the payload.
        QCOMPARE(f.mutations().last().requestPath, QStringLiteral("/menu-items/5"));
        QCOMPARE(f.mutations().last().payload->value(QStringLiteral("_method")).toString(),
                 QStringLiteral("PUT"));
        rows = cachedRows(OfflineResourceKeys::menuItems(0));
        QCOMPARE(rows.last(), edit.toOptimisticMap(5));
        QVERIFY(!rows.last().contains(QStringLiteral("spicy")));

        // Variation types are cached outside any branch, and their creation is queued for branch
        // 0, like taxes.
        runTask(menuItems()->createVariationType(QStringLiteral("Size")));
        const QList<QJsonObject> types = cachedRows(OfflineResourceKeys::variationTypes, false);
        QCOMPARE(types.first().value(QStringLiteral("name")).toString(), QStringLiteral("Size"));
        QCOMPARE(f.mutations().last().branchId, 0);
    }

    // Import fails at once with UnsupportedOperationError, and no request is made.
    void importIsNotOfferedHere() {
        try {
            runTask(menuItems()->importMenuItemsFromJson(QStringLiteral("[]")));
            QFAIL("imported");
        } catch (const UnsupportedOperationError& error) {
            QCOMPARE(
                QString::fromUtf8(error.what()),
                QStringLiteral("Menu JSON import is available in the offline desktop build only."));
        }
        QCOMPARE(f.server->requestCount(), 0);
    }
};

VANDRELL_TEST_MAIN(CatalogueDataServicesTest)
#include "tst_catalogue_data_services.moc"
