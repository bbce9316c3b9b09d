#pragma once

// The orders screens over the edition's real local services and a SQLite file, with the
// backend client pointed at a loopback server (bill splits, split payments and transfers go
// there) and the seeded operator signed in.

#include <memory>

#include <QAbstractButton>
#include <QJsonArray>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/network/api_client.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "local_db/local_db_fixture.h"
#include "platform/widgets/snack_bar.h"
#include "support/loopback_http_server.h"
#include "support/offline_test_setup.h"
#include "support/page_window.h"
#include "support/task_runner.h"

struct OrdersFixture {
    std::unique_ptr<LocalDbFixture> local = std::make_unique<LocalDbFixture>();
    QTemporaryDir storeDir;
    LoopbackHttpServer server;
    std::shared_ptr<QUrl> backend = std::make_shared<QUrl>(server.baseUrl());
    std::unique_ptr<ProviderContainer> container;

    // Tax 5 %, tables T1 to T3 and a reserved T4, a small menu; `extra` overrides the edition's
    // providers (a printer service the test connects).
    explicit OrdersFixture(std::vector<Override> extra = {}) {
        local->addGst();
        for (const char* number : {"T1", "T2", "T3"}) {
            runTask(local->repository.createTable(
                QJsonObject{{"table_number", number}, {"capacity", 4}}));
        }
        runTask(local->repository.createTable(
            QJsonObject{{"table_number", "T4"}, {"capacity", 2}, {"status", "Reserved"}}));
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(local->holder));
        for (auto& o : offlineTestOverrides(storeDir.filePath("vandrell_offline.db"))) {
            overrides.push_back(std::move(o));
        }
        std::shared_ptr<QUrl> endpoint = backend;
        overrides.push_back(ApiClient::provider.overrideWith([endpoint](Ref) {
            ApiClientOptions options;
            options.endpoint = endpoint->toString();
            options.frontendOrigin = QStringLiteral("https://front.example.test");
            options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
            return std::make_shared<ApiClient>(options);
        }));
        for (auto& o : extra) {
            overrides.push_back(std::move(o));
        }
        container = std::make_unique<ProviderContainer>(overrides);
        authStateProvider.set(*container, offlineDesktopSeedUser());
        isAuthenticatedProvider.set(*container, true);
        currentBranchProvider.set(*container, offlineDesktopDefaultBranch());
    }
    ~OrdersFixture() {
        container->dispose();
        container.reset();
        local.reset();
    }

    RestaurantTable table(const QString& number) { return local->table(number); }

    // An order placed at `table` (none: takeaway): two thalis at 200 and a lassi at 60 with an
    // add-on, so 460 + 5 % = 483.
    OrderData place(std::optional<QString> table = QStringLiteral("T1")) {
        MenuItem lassi = testMenuItem(2, QStringLiteral("Lassi"), 50);
        return runTask(local->repository.createOrderFromCart(
            {testLine(1, QStringLiteral("Thali"), 2, 200),
             testLine(lassi, 1, 60, {CartAddon{9, QStringLiteral("Honey"), 10, 1}})},
            table ? QStringLiteral("Dine-in") : QStringLiteral("Takeaway"), table));
    }
    OrderData stored(qint64 id) { return *runTask(local->repository.getOrderDetail(id)); }
};
