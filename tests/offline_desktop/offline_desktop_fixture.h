#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTest>

#include "core/network/connectivity.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_theme_mode_provider.h"
#include "features/offline_desktop/views/offline_desktop_app.h"
#include "platform/providers/provider_container.h"

// A connectivity monitor that answers at once with what the test sets, and announces changes
// when told to.
class FixedConnectivityMonitor final : public ConnectivityMonitor {
public:
    explicit FixedConnectivityMonitor(QList<ConnectionKind> kinds) : _kinds(std::move(kinds)) {}
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override { co_return _kinds; }
    void change(QList<ConnectionKind> kinds) {
        _kinds = std::move(kinds);
        Q_EMIT connectivityChanged(_kinds);
    }

private:
    QList<ConnectionKind> _kinds;
};

// The application's overrides, with the network monitor replaced by a fixed one.
inline std::vector<Override>
offlineDesktopTestOverrides(const std::shared_ptr<FixedConnectivityMonitor>& monitor) {
    std::vector<Override> overrides = offlineDesktopProviderOverrides();
    overrides.push_back(connectivityMonitorProvider.overrideWithValue(
        std::shared_ptr<ConnectivityMonitor>(monitor)));
    return overrides;
}

// Folder in the build tree where the screenshot tests leave their PNG files.
inline QString screenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}
