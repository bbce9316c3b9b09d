// The overrides of the application's container: the sync machinery is switched off.
#include "support/offline_test_setup.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QTemporaryDir>

#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/pos/providers/offline_order_queue_provider.h"

namespace {

// A store in a temporary folder holding one queued order and one queued change of branch 1.
struct QueuedRows {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vandrell_offline.db"));

    std::vector<Override> with(std::vector<Override> overrides) const {
        for (auto& o : offlineTestOverrides(path)) {
            overrides.push_back(std::move(o));
        }
        return overrides;
    }
    static void signIn(ProviderContainer& container) {
        authStateProvider.set(container, offlineDesktopSeedUser());
        currentBranchProvider.set(container, offlineDesktopDefaultBranch());
    }
    void fill() const {
        ProviderContainer container(with({}));
        signIn(container);
        auto store = container.read(offlineOrderStoreProvider);
        runTask(store->enqueueCreateOrder(1, QStringLiteral("uuid-1"),
                                          QJsonObject{{QStringLiteral("items"), QJsonArray()}}));
        runTask(store->enqueueMutation(1, QStringLiteral("uuid-2"), QStringLiteral("post"),
                                       QStringLiteral("/categories"),
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Tea")}},
                                       QStringLiteral("categories")));
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(container)), 2);
    }
};

} // namespace

class TestProviderOverrides : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void overridesInOrder() {
        const std::vector<Override> overrides = offlineDesktopProviderOverrides();
        const std::vector<const void*> expected = {
            &offlinePendingOrderCountProvider,
            &offlinePendingSyncItemCountProvider,
            &offlineOrderSyncServiceProvider,
        };
        QCOMPARE(overrides.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(overrides[i].target, expected[i]);
        }
    }

    void countersReadZeroAndNothingIsReplayed() {
        QueuedRows rows;
        rows.fill();
        ProviderContainer container(rows.with(offlineDesktopProviderOverrides()));
        QueuedRows::signIn(container);
        QCOMPARE(runTask(offlinePendingOrderCountProvider.future(container)), 0);
        QCOMPARE(runTask(offlinePendingSyncItemCountProvider.future(container)), 0);

        auto service = container.read(offlineOrderSyncServiceProvider);
        QVERIFY(std::dynamic_pointer_cast<OfflineDesktopNoSyncOrderService>(service));
        QVERIFY(!service->isInFlight());
        runTask(service->syncPendingOrders());
        QCOMPARE(container.read(offlineSyncActivityProvider), OfflineSyncActivity());
        // The queued rows are still there, untouched.
        auto store = container.read(offlineOrderStoreProvider);
        QCOMPARE(runTask(store->getPendingOrders()).size(), 1);
        QCOMPARE(runTask(store->getPendingMutations()).size(), 1);
    }
};

VANDRELL_TEST_MAIN(TestProviderOverrides)
#include "tst_provider_overrides.moc"
