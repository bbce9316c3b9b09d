// The overrides of the application's container: local facades over a real local database,
// the data providers that read them, and the sync machinery switched off.
#include "local_db/local_db_fixture.h"
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QTemporaryDir>

#include "core/network/api_client.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/inventory_provider.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/admin/providers/reports_provider.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/offline_desktop/data/offline_desktop_insight_services.h"
#include "features/offline_desktop/data/offline_desktop_services.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_order_queue_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/sql/sql_exception.h"

namespace {

// The application's overrides over a local database and a connected-mode store of their own,
// with the operator signed in at branch 1.
struct App {
    // Declared before the container so that the initialiser lambda can already read local.holder
    // and storeDir: members are built in declaration order.
    LocalDbFixture local;
    // Holds the connected-mode store file, so each App gets a store of its own that is removed
    // with the directory.
    QTemporaryDir storeDir;
    ProviderContainer container;

    App()
        : container([this] {
            // The offline desktop overrides come first, then the database binding, then the test
            // overrides. twentyFiveOverridesInOrder checks the first block on its own.
            auto overrides = offlineDesktopProviderOverrides();
            // Binds the database provider to the fixture's holder, so every local facade reads and
            // writes the same database that the tests insert rows into.
            overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(local.holder));
            // The store file is placed inside storeDir. Each override is moved into the list one
            // at a time, after the offline desktop ones.
            for (auto& o : offlineTestOverrides(storeDir.filePath("vandrell_offline.db"))) {
                overrides.push_back(std::move(o));
            }
            return overrides;
        }()) {
        // Set only after the container exists, because each set targets this container. The branch
        // set here is the one that branchChangeReloadsTheProvidersThatWatchIt later replaces.
        authStateProvider.set(container, offlineDesktopSeedUser());
        isAuthenticatedProvider.set(container, true);
        currentBranchProvider.set(container, offlineDesktopDefaultBranch());
    }
    // Runs before the members are destroyed, so the container is disposed while local and storeDir
    // still exist.
    ~App() { container.dispose(); }

    // The cast yields null when the order service is not the local facade, which lets
    // QVERIFY(app.orders()) serve as a type check.
    std::shared_ptr<OfflineDesktopOrderService> orders() {
        return std::dynamic_pointer_cast<OfflineDesktopOrderService>(
            container.read(orderServiceProvider));
    }
};

// Counts the recomputations of a future provider while it is listened to.
struct Recomputations {
    // Raised on each value the listener announces after the last reset, loading states included.
    int count = 0;
    // Reflects only the latest announcement: true when it was not a loading state.
    bool settled = false;
};

// The listener captures seen by reference, so the Recomputations must stay alive for as long as
// context keeps the listener registered.
template <typename P>
void watch(ProviderContainer& container, const P& provider, QObject* context,
           Recomputations& seen) {
    // Every announcement counts: a reload whose query finishes before it is awaited announces
    // its new value without a loading state in between.
    container.listen(provider, context, [&seen](const auto& value) {
        // A reload announces its new value even when no loading state comes first, so the count
        // also catches reloads that finish at once.
        ++seen.count;
        // A loading announcement clears settled, and the next data or error announcement sets it
        // again.
        seen.settled = !value.isLoading();
    });
}

} // namespace

class TestProviderOverrides : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Compares by address: each override's target must be the very provider object at the same
    // position in the expected list.
    void twentyFiveOverridesInOrder() {
        const std::vector<Override> overrides = offlineDesktopProviderOverrides();
        const std::vector<const void*> expected = {
            &managedCategoriesServiceProvider,
            &managedCategoriesProvider,
            &managedMenuItemsServiceProvider,
            &managedMenuItemsProvider,
            &variationTypesProvider,
            &inventoryServiceProvider,
            &ingredientsProvider,
            &tableServiceProvider,
            &tablesProvider,
            &managedTablesServiceProvider,
            &managedTablesProvider,
            &pricingZonesServiceProvider,
            &pricingZonesProvider,
            &menuServiceProvider,
            &categoriesProvider,
            &allMenuItemsProvider,
            &pricingQuoteProvider,
            &analyticsServiceProvider,
            &reportsServiceProvider,
            &orderServiceProvider,
            &managedTaxesServiceProvider,
            &managedTaxesProvider,
            &offlinePendingOrderCountProvider,
            &offlinePendingSyncItemCountProvider,
            &offlineOrderSyncServiceProvider,
        };
        // Checked first, so a list of the wrong length fails here before the loop indexes into it.
        QCOMPARE(overrides.size(), std::size_t(25));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The failure message is the index, so a mismatch names its position in the list.
            QVERIFY2(overrides[i].target == expected[i], qPrintable(QString::number(i)));
        }
    }

    // Reads each service through the overridden container. A non-null cast proves that the
    // container hands out the local facade rather than the network-backed service.
    void everyServiceIsItsLocalFacade() {
        App app;
        auto& c = app.container;
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopManagedCategoriesService>(
            c.read(managedCategoriesServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopManagedMenuItemsService>(
            c.read(managedMenuItemsServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopInventoryService>(
            c.read(inventoryServiceProvider)));
        QVERIFY(
            std::dynamic_pointer_cast<OfflineDesktopTableService>(c.read(tableServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopManagedTablesService>(
            c.read(managedTablesServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopPricingZonesService>(
            c.read(pricingZonesServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopMenuService>(c.read(menuServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopAnalyticsService>(
            c.read(analyticsServiceProvider)));
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopReportsService>(
            c.read(reportsServiceProvider)));
        // orders() applies the same cast to the order service.
        QVERIFY(app.orders());
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopTaxService>(
            c.read(managedTaxesServiceProvider)));
        // Sync is switched off: the sync service is the facade that does not replay anything.
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopNoSyncOrderService>(
            c.read(offlineOrderSyncServiceProvider)));
    }

    // Queues one order and one mutation straight into the store, then shows that the overridden
    // counters and the sync service ignore them.
    void countersReadZeroAndNothingIsReplayed() {
        App app;
        auto store = app.container.read(offlineOrderStoreProvider);
        runTask(store->enqueueCreateOrder(1, QStringLiteral("uuid-1"),
                                          QJsonObject{{QStringLiteral("items"), QJsonArray()}}));
        runTask(store->enqueueMutation(1, QStringLiteral("uuid-2"), QStringLiteral("post"),
                                       QStringLiteral("/categories"),
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Tea")}},
                                       QStringLiteral("categories")));
        // The store itself does hold the order, so the zeros that follow come from the overrides
        // and not from an empty queue.
        QCOMPARE(runTask(store->countPendingOrders(1)), 1);
        // Reads 0 although one order is queued.
        QCOMPARE(runTask(offlinePendingOrderCountProvider.future(app.container)), 0);
        // Reads 0 although one mutation is queued.
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(app.container)), 0);

        auto service = app.container.read(offlineOrderSyncServiceProvider);
        QVERIFY(!service->isInFlight());
        // A sync run is requested here. Its effect is checked below: the activity stays at its
        // default and both queued items remain in the store.
        runTask(service->syncPendingOrders());
        // Equal to a default-constructed activity, so running the sync flagged no activity.
        QCOMPARE(app.container.read(offlineSyncActivityProvider), OfflineSyncActivity());
        QCOMPARE(runTask(store->getPendingOrders()).size(), 1);
        QCOMPARE(runTask(store->getPendingMutations()).size(), 1);
    }

    // A branch change reads again what belongs to a branch, and only that.
    void branchChangeReloadsTheProvidersThatWatchIt() {
        App app;
        QObject context;
        // A std::map iterates in key order, which is why reloaded() returns names alphabetically
        // and the expected list below is sorted.
        std::map<QString, Recomputations> seen;
        auto& c = app.container;
        watch(c, managedCategoriesProvider, &context, seen["managedCategories"]);
        watch(c, managedMenuItemsProvider, &context, seen["managedMenuItems"]);
        watch(c, variationTypesProvider, &context, seen["variationTypes"]);
        watch(c, ingredientsProvider, &context, seen["ingredients"]);
        watch(c, tablesProvider, &context, seen["tables"]);
        watch(c, managedTablesProvider, &context, seen["managedTables"]);
        watch(c, pricingZonesProvider, &context, seen["pricingZones"]);
        watch(c, categoriesProvider, &context, seen["categories"]);
        watch(c, allMenuItemsProvider, &context, seen["allMenuItems"]);
        watch(c, managedTaxesProvider, &context, seen["managedTaxes"]);
        // True only when the latest announcement of every watched provider was not a loading
        // state.
        const auto allSettled = [&seen] {
            return std::all_of(seen.begin(), seen.end(),
                               [](const auto& entry) { return entry.second.settled; });
        };
        // The initial loads must finish before the counts are reset, or they would be mistaken for
        // reloads caused by the branch change.
        QTRY_VERIFY(allSettled());
        for (auto& [name, s] : seen) {
            s.count = 0;
        }

        // Ten providers are watched but eight are expected to reload. variationTypes and
        // managedTaxes must keep a count of zero after the branch changes.
        Branch branch = offlineDesktopDefaultBranch();
        branch.name = QStringLiteral("Harbour Road");
        // Only the name differs from the default branch, and that change alone is enough to
        // trigger the reloads.
        currentBranchProvider.set(c, branch);
        const auto reloaded = [&seen] {
            QStringList names;
            for (const auto& [name, s] : seen) {
                if (s.count > 0) {
                    names << name;
                }
            }
            return names;
        };
        // The reloads start from the event loop, so wait for them rather than for "settled",
        // which holds until they begin. Eight reloads share one database thread, which takes a
        // while under the sanitizers on a busy two-core machine.
        QTRY_COMPARE_WITH_TIMEOUT(
            reloaded(),
            (QStringList{"allMenuItems", "categories", "ingredients", "managedCategories",
                         "managedMenuItems", "managedTables", "pricingZones", "tables"}),
            30000);
        // After the reloads start, every provider must reach a non-loading value again.
        QTRY_VERIFY_WITH_TIMEOUT(allSettled(), 30000);
    }

    // A selected table without a real id asks for the menu without zone pricing.
    void menuItemsFollowTheSelectedTablesZone() {
        App app;
        // The fixture: one item with a base price of 100 in category 1, and zone 3 with a 10
        // percent adjustment.
        app.local.insert("categories", {{"id", 1}, {"name", "Drinks"}});
        app.local.insert(
            "menu_items",
            {{"id", 1}, {"name", "Lime Soda"}, {"base_price", 100}, {"category_id", 1}});
        app.local.insert("pricing_zones", {{"id", 3},
                                           {"name", "Rooftop"},
                                           {"default_adjustment_type", "percentage"},
                                           {"default_adjustment_value", 10}});
        // Selects a table in zone 3 with the given id, then reads the price of the first menu item
        // that the provider computes for it.
        const auto priceWith = [&app](qint64 tableId) {
            RestaurantTable table;
            table.id = tableId;
            table.tableNumber = QStringLiteral("R1");
            table.pricingZoneId = 3;
            selectedTableProvider.set(app.container, table);
            return runTask(allMenuItemsProvider.future(app.container)).first().price;
        };
        // A positive id counts as a real table, so zone pricing applies: 100 plus 10 percent gives
        // 110.
        QCOMPARE(priceWith(7), 110.0);
        // An id of 0 is not a real table, so the base price of 100 comes back unadjusted.
        QCOMPARE(priceWith(0), 100.0);
        // A negative id is treated the same way as 0.
        QCOMPARE(priceWith(-4), 100.0);
    }

    void quoteOfTheCart() {
        App app;
        // A single active 5 percent tax that is not inclusive, so it is added on top of the
        // subtotal.
        app.local.insert("taxes", {{"name", "GST"},
                                   {"rate", 5},
                                   {"type", "percentage"},
                                   {"is_inclusive", 0},
                                   {"is_active", 1}});
        auto cart = app.container.read(cartProvider);
        // Two adds of an item priced 200 give a subtotal of 400, tax of 400 × 5% = 20, and a total
        // of 420.
        cart->addToCart(testMenuItem(1, QStringLiteral("Thali"), 200));
        cart->addToCart(testMenuItem(1, QStringLiteral("Thali"), 200));
        const PricingQuote quote = runTask(pricingQuoteProvider.future(app.container));
        QCOMPARE(quote.subtotal, 400.0);
        QCOMPARE(quote.taxAmount, 20.0);
        QCOMPARE(quote.total, 420.0);

        // An empty cart is all zeros without a look at the taxes: a database that cannot be
        // read does not matter to it.
        cart->clearCart();
        // Deletes the file and closes the holder, then puts a folder at the same path so the
        // database cannot be opened again.
        QFile::remove(app.local.holder->filePath());
        runTask(app.local.holder->close());
        QVERIFY(QDir().mkpath(app.local.holder->filePath())); // a folder where the file was
        // The quote must still succeed with the zero fallback, which proves that an empty cart
        // never reaches the tax query.
        QCOMPARE(runTask(pricingQuoteProvider.future(app.container)), PricingQuote::fallback(0));
        // Removes the folder so the fixture finds the path free again.
        QVERIFY(QDir(app.local.holder->filePath()).removeRecursively());
    }

    void ordersGoToTheLocalDatabase() {
        App app;
        auto orders = app.orders();
        const QList<CartItem> lines{testLine(1, QStringLiteral("Dosa"), 2, 80)};
        // Table id 99 and table number T4 are passed in. The order is saved to the local database
        // rather than queued.
        const OrderPlacementResult placed =
            runTask(orders->placeOrder(lines, QStringLiteral("Dine-in"), 99, QStringLiteral("T4")));
        QVERIFY(placed.success);
        QVERIFY(!placed.queuedOffline);
        QCOMPARE(placed.message, QStringLiteral("Order saved locally."));
        // The new order's id must be positive. It is reused below for the detail lookups and the
        // updates.
        const qint64 id = placed.order->value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(placed.order->value(QStringLiteral("table_number")).toString(),
                 QStringLiteral("T4"));

        // A default query lists the single order just placed.
        const OrderListing listing = runTask(orders->fetchOrders(OrderListQuery{}));
        QCOMPARE(listing.total, 1);
        QCOMPARE(listing.orders.first().id, id);

        // No selected table and no existing order: no table number is handed on, so the
        // stored order keeps its own.
        QVERIFY(runTask(orders->updateOrder(std::nullopt, lines, id, std::nullopt)));
        QCOMPARE(runTask(orders->fetchOrderDetail(id))->tableNumber, QStringLiteral("T4"));
        // The number of the table the update names (the one selected when it was asked for)
        // wins over the existing order's.
        RestaurantTable selected;
        selected.id = 2;
        selected.tableNumber = QStringLiteral("T9");
        selectedTableProvider.set(app.container, selected);
        // The existing order is given T4 and a guest name, so the check below shows that the
        // selected table's number replaces the existing one while the other fields carry over.
        OrderData existing = *runTask(orders->fetchOrderDetail(id));
        existing.tableNumber = QStringLiteral("T4");
        existing.guestName = QStringLiteral("Asha");
        QVERIFY(runTask(orders->updateOrder(existing, lines, id, selected.id)));
        const OrderData rewritten = *runTask(orders->fetchOrderDetail(id));
        QCOMPARE(rewritten.tableNumber, QStringLiteral("T9"));
        QCOMPARE(rewritten.guestName, QStringLiteral("Asha"));
        // An update of an id that does not exist reports false rather than throwing.
        QVERIFY(!runTask(orders->updateOrder(existing, lines, id + 100, std::nullopt)));

        // Paying for an unknown order returns an object whose success is false; it does not throw.
        const QJsonObject missing = runTask(orders->completePayment(id + 100, "Cash"));
        QCOMPARE(missing.value("success").toBool(), false);
        QVERIFY(runTask(orders->updateOrderStatus(id, QStringLiteral("Served"))));
    }

    // A database that refuses the order is an error, not a failed result.
    void refusedPlacementRaisesTheDatabaseError() {
        App app;
        // The trigger aborts every insert into local_orders with this message. placeOrder must let
        // the resulting SqlException escape rather than return a failed result.
        app.local.rows(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON local_orders "
                                      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        auto orders = app.orders();
        const QList<CartItem> lines{testLine(1, QStringLiteral("Dosa"), 1, 80)};
        try {
            runTask(
                orders->placeOrder(lines, QStringLiteral("Takeaway"), std::nullopt, std::nullopt));
            // Reached only if placeOrder returned normally.
            QFAIL("placing should have failed");
        } catch (const SqlException& e) {
            // The database's own message must survive inside the exception text. The text is also
            // shown when the check fails.
            QVERIFY2(QString::fromUtf8(e.what()).contains("disk is full"), e.what());
        }
    }
};

VANDRELL_TEST_MAIN(TestProviderOverrides)
#include "tst_provider_overrides.moc"
