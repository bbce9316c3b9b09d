#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/build_slowdown.h"

// Gives a test program a fresh, private HOME and XDG folders, so that no test touches a real
// profile. Must exist before the application object is created.
class TestEnvironment final {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const { return _dir.path(); }
    QString home() const;

private:
    QTemporaryDir _dir;
};

// The repository's tests folder: $VANDRELL_TEST_SOURCE_DIR (ctest sets it), else the nearest
// tests folder above the test program, so a test started by hand from its build folder finds it.
QString testSourceDir();

// Delivers the events still posted, as the program's own end does: channel calls still on their
// way (a printer status poll) are answered, and the tasks awaiting them finish and let go of
// what they hold instead of outliving the program as leaks.
void answerCallsOnTheirWay();

// Like QTEST_MAIN, with a fresh TestEnvironment around the application.
#define VANDRELL_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        TestEnvironment environment;                                                               \
        QApplication app(argc, argv);                                                              \
        QApplication::setOrganizationName(QStringLiteral("Vandrell"));                             \
        QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));                       \
        TestObject tc;                                                                             \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        answerCallsOnTheirWay();                                                                   \
        return failed;                                                                             \
    }
