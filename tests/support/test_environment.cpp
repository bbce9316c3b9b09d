/*
 * Builds private home, data, config, cache and runtime folders under a temporary directory and
 * points HOME and the XDG variables at them. It also finds the tests source folder and drains
 * posted events at a program's end.
 */
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TestEnvironment::TestEnvironment() {
    const QString base = _dir.path();
    // mkpath also creates missing parents.
    for (const char* name : {"home", "data", "config", "cache", "runtime"}) {
        QDir(base).mkpath(QString::fromLatin1(name));
    }
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    // XDG_RUNTIME_DIR is restricted to its owner (0700), as the XDG rules ask and Qt's
    // QStandardPaths checks before using it.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    // A platform chosen by the caller is kept; otherwise offscreen lets the tests run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::home() const {
    return _dir.path() + QStringLiteral("/home");
}

QString testSourceDir() {
    const QString fromEnvironment = qEnvironmentVariable("VANDRELL_TEST_SOURCE_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    // Walks up from the program's folder looking for this header; qFatal ends the program once
    // cdUp fails at the filesystem root.
    for (QDir dir(QCoreApplication::applicationDirPath());;) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("tests/support/test_environment.h")))) {
            return dir.filePath(QStringLiteral("tests"));
        }
        if (!dir.cdUp()) {
            qFatal("Set VANDRELL_TEST_SOURCE_DIR to the repository's tests folder.");
        }
    }
}

// Ten passes bound the draining: a short chain of posts is followed, while events that keep
// posting more cannot hang the exit.
void answerCallsOnTheirWay() {
    // An answer resumes a task that may post again (its call's answer, then the next call).
    for (int pass = 0; pass < 10; ++pass) {
        QCoreApplication::sendPostedEvents();
    }
}
