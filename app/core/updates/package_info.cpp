/*
 * Builds the package information from build-time constants, but only after a zero-length
 * single-shot timer fires, so every caller resumes on a later event-loop turn.
 */
#include "core/updates/package_info.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include "core/config/app_flavor_config.h"
#include "core/config/build_config.h"

QCoro::Task<PackageInfo> PackageInfo::fromPlatform() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    co_return PackageInfo{AppFlavorConfig::appTitle(), QString::fromUtf8(BuildConfig::appVersion),
                          QString::fromUtf8(BuildConfig::buildNumber)};
}
