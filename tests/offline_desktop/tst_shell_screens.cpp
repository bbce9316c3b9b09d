// Renders the shell, light and dark, wide and narrow, to PNG files in the build tree
// (tests/screenshots/) so that a person can look at what the operator sees.
#include "offline_desktop_fixture.h"
#include "support/test_environment.h"
#include "support/width_theme_rows.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>

#include "features/admin/providers/branch_provider.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"

class TestShellScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void render_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<ShellPage>("page");
        QTest::addColumn<bool>("drawerOpen");
        QTest::newRow("wide-light")
            << QSize(1280, 800) << ThemeMode::light << ShellPage::pos << false;
        QTest::newRow("wide-dark")
            << QSize(1280, 800) << ThemeMode::dark << ShellPage::pos << false;
        QTest::newRow("narrow-light")
            << QSize(800, 600) << ThemeMode::light << ShellPage::pos << false;
        QTest::newRow("narrow-dark")
            << QSize(800, 600) << ThemeMode::dark << ShellPage::pos << false;
        QTest::newRow("narrow-light-drawer")
            << QSize(800, 600) << ThemeMode::light << ShellPage::orders << true;
        QTest::newRow("narrow-dark-drawer")
            << QSize(800, 600) << ThemeMode::dark << ShellPage::orders << true;
        QTest::newRow("phone-light-drawer")
            << QSize(400, 700) << ThemeMode::light << ShellPage::pos << true;
        QTest::newRow("wide-light-updates")
            << QSize(1280, 800) << ThemeMode::light << ShellPage::updates << false;
        QTest::newRow("wide-dark-updates")
            << QSize(1280, 800) << ThemeMode::dark << ShellPage::updates << false;
        QTest::newRow("wide-light-printer")
            << QSize(1280, 800) << ThemeMode::light << ShellPage::printer << false;
        QTest::newRow("narrow-dark-printer")
            << QSize(800, 700) << ThemeMode::dark << ShellPage::printer << false;
    }
    void render() {
        QFETCH(QSize, size);
        QFETCH(ThemeMode, mode);
        QFETCH(ShellPage, page);
        QFETCH(bool, drawerOpen);
        auto monitor =
            std::make_shared<FixedConnectivityMonitor>(QList<ConnectionKind>{ConnectionKind::none});
        ProviderContainer container(offlineDesktopTestOverrides(monitor));
        offlineDesktopThemeModeProvider.set(container, mode);
        offlineDesktopShellIndexProvider.set(container, page);
        OfflineDesktopApp app(container);
        app.resize(size);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QTRY_VERIFY(app.shell() != nullptr);
        if (drawerOpen) {
            app.shell()->openDrawer();
        }
        QTest::qWait(50);
        const QImage image = app.grab().toImage();
        QCOMPARE(image.size(), size * app.devicePixelRatioF());
        const QString file =
            screenshotFolder() + QStringLiteral("/shell-%1.png").arg(QTest::currentDataTag());
        QVERIFY(image.save(file));
        // The theme reached the window: the page background is the theme's (at the bottom of
        // the middle, clear of the POS page's cart panel).
        if (!drawerOpen)
            QCOMPARE(image.pixelColor(size.width() / 2, size.height() - 4).name(),
                     AppTheme::backgroundColor().name());
    }

    // The Printer page of a branch with a long name: the name gives way in the app bar.
    void renderLongBranchName_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        for (int width : {850, 1280}) {
            QTest::addRow("%d-light", width) << width << ThemeMode::light;
            QTest::addRow("%d-dark", width) << width << ThemeMode::dark;
        }
    }
    void renderLongBranchName() {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        auto monitor =
            std::make_shared<FixedConnectivityMonitor>(QList<ConnectionKind>{ConnectionKind::none});
        ProviderContainer container(offlineDesktopTestOverrides(monitor));
        offlineDesktopThemeModeProvider.set(container, mode);
        offlineDesktopShellIndexProvider.set(container, ShellPage::printer);
        OfflineDesktopApp app(container);
        app.resize(width, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QTRY_VERIFY(app.shell() != nullptr);
        Branch branch = offlineDesktopDefaultBranch();
        branch.name = QStringLiteral("The Grand Vandrell Riverside Kitchen And Banquet Hall");
        currentBranchProvider.set(container, branch);
        QTest::qWait(50);
        QVERIFY(app.grab().save(
            screenshotFolder() +
            QStringLiteral("/shell-printer-long-branch-%1.png").arg(QTest::currentDataTag())));
    }

    // The start-up states: the spinner while the database opens, and the error page.
    void renderStartup_data() { addThemeRows(); }
    void renderStartup() {
        QFETCH(ThemeMode, mode);
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/databases";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/vandrell_offline_desktop.db");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x')); // not an SQLite file
        file.close();

        auto monitor =
            std::make_shared<FixedConnectivityMonitor>(QList<ConnectionKind>{ConnectionKind::wifi});
        ProviderContainer container(offlineDesktopTestOverrides(monitor));
        offlineDesktopThemeModeProvider.set(container, mode);
        OfflineDesktopApp app(container);
        app.resize(1280, 800);
        app.show();
        // The database answers through the event loop: until then the spinner shows.
        // A worker that has already answered when the open is awaited resumes it at once, so
        // the spinner may be gone already; its picture is taken only while it shows.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(!app.isReady());
        if (!app.error()) {
            QVERIFY(app.grab().save(screenshotFolder() + "/startup-loading-" + tag + ".png"));
        }
        QTRY_VERIFY(app.error());
        QTest::qWait(50);
        QVERIFY(app.grab().save(screenshotFolder() + "/startup-error-" + tag + ".png"));
        QVERIFY(QFile::remove(file.fileName()));
    }
};

VANDRELL_TEST_MAIN(TestShellScreens)
#include "tst_shell_screens.moc"
