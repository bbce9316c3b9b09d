#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the application knows about its own package: build-time constants of the project.
struct PackageInfo {
    QString appName;
    QString version;     // "1.0.0"
    QString buildNumber; // "5"

    // Answers asynchronously, as a platform lookup would (on the next event-loop turn).
    static QCoro::Task<PackageInfo> fromPlatform();
};
