#pragma once

#include <QTemporaryDir>
#include <QtTest>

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

// Like QTEST_MAIN, with a fresh TestEnvironment around the application.
#define VANDRELL_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        TestEnvironment environment;                                                               \
        QApplication app(argc, argv);                                                              \
        QApplication::setOrganizationName(QStringLiteral("Vandrell"));                             \
        QApplication::setApplicationName(QStringLiteral("vandrell_mobile"));                       \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
