#pragma once

#include <memory>
#include <vector>

#include <QNetworkProxy>
#include <QString>

#include "core/local_db/offline_desktop_database.h"
#include "core/network/api_client.h"
#include "core/storage/offline_order_store.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/models/user.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "platform/providers/provider_container.h"

// Overrides for tests of the connected-mode offline services: the store over `databasePath`
// (rows of the signed-in user) and, when `backend` is given, the backend client pointed at it.
inline std::vector<Override> offlineTestOverrides(const QString& databasePath,
                                                  const QUrl& backend = QUrl()) {
    std::vector<Override> overrides{offlineOrderStoreProvider.overrideWith(
        [databasePath](Ref ref) { return makeOfflineOrderStore(ref, databasePath); })};
    if (backend.isValid()) {
        overrides.push_back(ApiClient::provider.overrideWith([backend](Ref) {
            ApiClientOptions options;
            options.endpoint = backend.toString();
            options.frontendOrigin = QStringLiteral("https://front.example.test");
            options.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
            return std::make_shared<ApiClient>(options);
        }));
    }
    return overrides;
}

inline User offlineTestUser(int id = 1, int tenantId = 1) {
    User user;
    user.id = id;
    user.name = QStringLiteral("Test Operator");
    user.branchId = 1;
    user.tenantId = tenantId;
    return user;
}

// The edition's providers over `database`, with the connected-mode store at `storePath`, signed
// in as the seeded operator of the default branch, as the program is once it has started.
inline std::unique_ptr<ProviderContainer>
signedInDesktopContainer(std::shared_ptr<OfflineDesktopDatabase> database,
                         const QString& storePath) {
    auto overrides = offlineDesktopProviderOverrides();
    overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(std::move(database)));
    for (auto& o : offlineTestOverrides(storePath)) {
        overrides.push_back(std::move(o));
    }
    auto container = std::make_unique<ProviderContainer>(overrides);
    authStateProvider.set(*container, offlineDesktopSeedUser());
    isAuthenticatedProvider.set(*container, true);
    currentBranchProvider.set(*container, offlineDesktopDefaultBranch());
    return container;
}
