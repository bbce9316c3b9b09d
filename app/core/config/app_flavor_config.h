#pragma once

#include <QString>

// The texts by which the application names itself; constants of the build.
class AppFlavorConfig final {
public:
    static bool isOfflineDesktop() { return true; }
    static QString appTitle() {
        return isOfflineDesktop() ? QStringLiteral("Vandrell Offline Desktop")
                                  : QStringLiteral("Vandrell POS");
    }
    static QString editionLabel() { return QStringLiteral("Offline Desktop Edition"); }
};
