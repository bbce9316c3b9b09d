// The root view's bootstrap and the session state it restores: theme mode, seeded operator,
// branch profile.
#include "offline_desktop_fixture.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include "core/local_db/offline_desktop_database.h"
#include "core/printer/printer_service.h"
#include "core/storage/table_cart_draft_store.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "features/pos/providers/table_cart_drafts_provider.h"
#include "platform/preferences/preferences.h"

namespace {

// The preference keys as QString so the tests can pass them to Preferences. themeKey, nameKey and
// logoKey are the entries the tests below set and check.
const QString themeKey = QString::fromLatin1(offlineDesktopThemeModeKey);
const QString nameKey = QString::fromLatin1(offlineDesktopBranchNameKey);
const QString slugKey = QString::fromLatin1(offlineDesktopBranchSlugKey);
const QString logoKey = QString::fromLatin1(offlineDesktopBranchLogoPathKey);

// One start of the program: a fresh container and root view over the same preferences.
struct Start {
    // Answers Wi-Fi at once, so a connectivity check during the bootstrap never waits. It is
    // declared before container, so it is already built when the container's initialiser hands it
    // to offlineDesktopTestOverrides.
    std::shared_ptr<FixedConnectivityMonitor> monitor =
        std::make_shared<FixedConnectivityMonitor>(QList<ConnectionKind>{ConnectionKind::wifi});
    // Declared before app, so in the implicit teardown the app goes first. The destructor resets
    // app explicitly anyway, before it closes the database.
    ProviderContainer container;
    std::unique_ptr<OfflineDesktopApp> app;

    // The immediately invoked lambda builds the override list inside the member initialiser,
    // because the container takes its overrides at construction. Extra overrides go after the
    // fixture's ones; for example, the draft test adds one for tableCartDraftStoreProvider.
    explicit Start(std::vector<Override> extra = {})
        : container([&] {
            auto overrides = offlineDesktopTestOverrides(monitor);
            for (auto& o : extra) {
                overrides.push_back(std::move(o));
            }
            return overrides;
        }()) {
        // Built in the body, once the container is complete, since the app is given the container
        // itself.
        app = std::make_unique<OfflineDesktopApp>(container);
    }
    ~Start() {
        // The POS page reads the database as well; closing it here frees the file for the next
        // start instead of leaving that to whichever read ends last.
        const auto database = container.read(offlineDesktopDatabaseProvider);
        // The view is dropped before the close runs, so nothing in the app uses the database while
        // it closes.
        app.reset();
        runTask(database->close());
    }
    // True once the bootstrap has ended either way, ready or holding an error message. Tests poll
    // it with QTRY_VERIFY because the bootstrap finishes asynchronously.
    bool settled() const { return app->isReady() || app->error().has_value(); }
};

} // namespace

// Every test builds one or more Start objects over the process-wide Preferences and AppTheme. Both
// outlive a Start, which is why init resets them.
class TestBootstrap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row: it removes every stored key, failing if
    // any removal fails, and puts the global theme back to system so no test sees the previous
    // one's state.
    void init() {
        auto& preferences = Preferences::instance();
        for (const auto& key : preferences.keys()) {
            QVERIFY(preferences.remove(key));
        }
        AppTheme::setThemeMode(ThemeMode::system);
    }

    // With nothing stored, the bootstrap seeds a signed-in operator and a branch, and opens the
    // shell on the POS page.
    void firstStartWithEmptyPreferences() {
        Start start;
        QTRY_VERIFY(start.settled());
        QVERIFY2(!start.app->error(), qPrintable(start.app->error().value_or(QString())));
        QVERIFY(start.app->shell());
        QCOMPARE(start.app->windowTitle(), QStringLiteral("Vandrell Offline Desktop"));
        // No theme key is stored, so the mode falls back to system.
        QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::system);
        QCOMPARE(start.container.read(offlineDesktopShellIndexProvider), ShellPage::pos);
        QVERIFY(start.container.read(isAuthenticatedProvider));
        const auto user = start.container.read(authStateProvider);
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("Offline Operator"));
        QCOMPARE(user->roles, QStringList{QStringLiteral("super_admin")});
        QCOMPARE(user->permissions.size(), 11);
        // The seeded operator carries the super_admin role, and isAdminUser accepts it.
        QVERIFY(isAdminUser(user));
        const auto branch = start.container.read(currentBranchProvider);
        QVERIFY(branch);
        QCOMPARE(branch->id, 1);
        QCOMPARE(branch->name, QStringLiteral("Offline Branch"));
        QCOMPARE(branch->slug, QStringLiteral("offline-branch"));
        // The seeded branch has no logo path and is active.
        QVERIFY(!branch->logoPath);
        QVERIFY(branch->isActive);
        // The receipts carry the branch's name from the first start on.
        QCOMPARE(Preferences::instance().getString(PrinterPreferenceKeys::restaurantName),
                 QStringLiteral("Offline Branch"));
        QCOMPARE(start.container.read(printerServiceProvider)->state().restaurantName,
                 QStringLiteral("Offline Branch"));
        // The theme mode is not written merely by starting.
        QVERIFY(!Preferences::instance().contains(themeKey));
    }

    // A failed step shows the error page; "Retry" shows the spinner and repeats every step.
    void unopenableDatabaseShowsTheErrorPageUntilRetried() {
        // Puts a 4096-byte file of 'x' where the database file is opened under the app data
        // location. Opening it then fails with SQLite's "not a database" message.
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/databases";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/vandrell_offline_desktop.db");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x')); // not an SQLite file
        file.close();
        // Stored before starting, to show that the theme step runs before the database step and
        // its result survives the failure.
        QVERIFY(Preferences::instance().setString(themeKey, QStringLiteral("dark")));

        Start start;
        QTRY_VERIFY(start.settled());
        QVERIFY(!start.app->isReady());
        const QString error = start.app->error().value_or(QString());
        QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
        // Looks up a bootstrap page by object name among the app's children.
        const auto page = [&start](const char* name) {
            return start.app->findChild<QWidget*>(QString::fromLatin1(name));
        };
        QVERIFY(page("bootstrapErrorPage")->isVisibleTo(start.app.get()));
        QCOMPARE(start.app->findChild<QLabel*>("bootstrapErrorTitle")->text(),
                 QStringLiteral("Offline desktop failed to start."));
        QCOMPARE(start.app->findChild<QLabel*>("bootstrapErrorText")->text(), error);
        // What ran before the failure stays; the seed never ran.
        QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::dark);
        // Without a database the seed step never ran, so nobody is signed in and no shell exists.
        QVERIFY(!start.container.read(isAuthenticatedProvider));
        QVERIFY(!start.app->shell());

        // With the bad file gone, the retry creates a fresh database at the same path, as the last
        // check shows.
        QVERIFY(QFile::remove(file.fileName()));
        QTest::mouseClick(start.app->findChild<QPushButton*>("retryButton"), Qt::LeftButton);
        // The click clears the error and shows the loading page at once, before the repeated steps
        // settle.
        QVERIFY(!start.app->error());
        QVERIFY(page("bootstrapLoadingPage")->isVisibleTo(start.app.get()));
        QVERIFY(!page("bootstrapErrorPage")->isVisibleTo(start.app.get()));
        QTRY_VERIFY(start.settled());
        QVERIFY2(start.app->isReady(), qPrintable(start.app->error().value_or(QString())));
        QVERIFY(start.app->shell()->isVisibleTo(start.app.get()));
        QVERIFY(start.container.read(isAuthenticatedProvider));
        QVERIFY(start.container.read(offlineDesktopDatabaseProvider)->isOpen());
        QVERIFY(QFile::exists(file.fileName()));
    }

    // The program may close while the database is still opening.
    void endingDuringTheBootstrapLeavesNothingBehind() {
        // Kept on the heap so it can be destroyed while the bootstrap is still running.
        auto start = std::make_unique<Start>();
        // On a busy machine the opening can finish while the window's thread applies the theme,
        // and the start settles before it returns: that start did not test this; start again.
        for (int tries = 1; start->settled() && tries < 50; ++tries) {
            // At most 49 fresh starts are tried. If every one settles at once, the QVERIFY below
            // fails rather than testing nothing.
            start.reset();
            start = std::make_unique<Start>();
        }
        QVERIFY(!start->settled());
        // The Start destructor closes the database and drops the app while the opening is still
        // pending.
        start.reset();
        QTest::qWait(200); // the opening finishes with nobody left to tell
        // A new start over the same file must still become ready, so the abandoned opening left
        // nothing that blocks it.
        Start next;
        QTRY_VERIFY(next.app->isReady());
    }

    // A draft row that cannot be read costs that table its draft, not the start.
    void seedLoadsTheDraftsAndSkipsUnreadableRows() {
        // Two drafts are stored: table 5 with one valid line of quantity 2, and table 6 with text
        // that is not JSON.
        auto store = std::make_shared<InMemoryTableCartDraftStore>();
        const QString good = QStringLiteral(
            R"([{"line_id":"l1","menu_item":{"id":7,"name":"Masala Chai","price":20,)"
            R"("category_id":1},"unit_price":20,"base_price":20,"quantity":2}])");
        runTask(store->saveTableDrafts(1, {{5, good}, {6, QStringLiteral("not json")}}));
        // This Start alone reads its drafts from the in-memory store.
        Start start({tableCartDraftStoreProvider.overrideWithValue(store)});
        QTRY_VERIFY(start.settled());
        QVERIFY2(start.app->isReady(), qPrintable(start.app->error().value_or(QString())));
        const TableCartDrafts drafts = start.container.read(tableCartDraftsProvider);
        // Only table 5 survives. Table 6's row is skipped, and the bootstrap still reaches ready.
        QCOMPARE(drafts.keys(), QList<qint64>{5});
        QCOMPARE(drafts[5].lines.first().quantity, 2);
    }

    // Only the exact lowercase words pick a mode; empty, capitalised or unknown text falls back to
    // system.
    void storedThemeText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << "light" << ThemeMode::light;
        QTest::newRow("dark") << "dark" << ThemeMode::dark;
        QTest::newRow("system") << "system" << ThemeMode::system;
        QTest::newRow("empty") << "" << ThemeMode::system;
        QTest::newRow("capitalised") << "Dark" << ThemeMode::system;
        QTest::newRow("other") << "sepia" << ThemeMode::system;
    }
    void storedThemeText() {
        QFETCH(QString, stored);
        QVERIFY(Preferences::instance().setString(themeKey, stored));
        Start start;
        // QTEST compares against the row's "mode" column. The stored mode must reach both the
        // container's provider and the global AppTheme.
        QTRY_VERIFY(start.app->isReady());
        QTEST(start.container.read(offlineDesktopThemeModeProvider), "mode");
        QTEST(AppTheme::themeMode(), "mode");
    }

    // Toggling goes system to dark, dark to light, light to dark. Each toggle and set also writes
    // the key, so the dark left by the last toggle is what the restart reads.
    void toggleCyclesAndSurvivesRestart() {
        {
            Start start;
            QTRY_VERIFY(start.app->isReady());
            runTask(toggleOfflineDesktopThemeMode(start.container)); // system -> dark
            QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::dark);
            QCOMPARE(AppTheme::themeMode(), ThemeMode::dark);
            QCOMPARE(Preferences::instance().getString(themeKey), QStringLiteral("dark"));
            runTask(toggleOfflineDesktopThemeMode(start.container)); // dark -> light
            QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::light);
            runTask(toggleOfflineDesktopThemeMode(start.container)); // light -> dark
            QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::dark);
            // Setting system explicitly stores the text "system", not an absent key.
            runTask(setOfflineDesktopThemeMode(start.container, ThemeMode::system));
            QCOMPARE(Preferences::instance().getString(themeKey), QStringLiteral("system"));
            runTask(toggleOfflineDesktopThemeMode(start.container)); // system -> dark, always
        }
        // The first Start was destroyed at the end of the block. This one reads the preferences it
        // left behind.
        Start restarted;
        QTRY_VERIFY(restarted.app->isReady());
        QCOMPARE(restarted.container.read(offlineDesktopThemeModeProvider), ThemeMode::dark);
    }

    // The store step throws std::runtime_error, yet the provider already holds light for the rest
    // of the session. The folder is removed at the end so later tests can write preferences again.
    void failedThemeStoreKeepsModeForTheSession() {
        Start start;
        QTRY_VERIFY(start.app->isReady());
        // A folder where the preferences file should be: every write fails.
        const QString file = Preferences::instance().filePath();
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(setOfflineDesktopThemeMode(
                                                         start.container, ThemeMode::light)));
        QCOMPARE(start.container.read(offlineDesktopThemeModeProvider), ThemeMode::light);
        QVERIFY(QDir(file).removeRecursively());
    }

    void branchProfileRules() {
        auto& preferences = Preferences::instance();
        // Only an absent key falls back: a stored empty name stays empty.
        QVERIFY(preferences.setString(nameKey, QString()));
        QVERIFY(preferences.setString(logoKey, QStringLiteral("/logos/a.png")));
        // Reads straight from preferences, without a container. The slug key is absent, so the
        // slug falls back to "offline-branch".
        Branch loaded = runTask(loadOfflineDesktopBranchProfile());
        QCOMPARE(loaded.name, QString());
        QCOMPARE(loaded.slug, QStringLiteral("offline-branch"));
        QCOMPARE(loaded.logoPath, QStringLiteral("/logos/a.png"));

        Start start;
        QTRY_VERIFY(start.app->isReady());
        QCOMPARE(start.container.read(currentBranchProvider)->name, QString());
        // The shell's branch pill shows the stored empty name rather than the fallback.
        QCOMPARE(start.app->shell()
                     ->findChild<QWidget*>(QStringLiteral("branchPill"))
                     ->findChild<QLabel*>(QStringLiteral("statusPillLabel"))
                     ->text(),
                 QString());

        // A logo path is stored trimmed.
        runTask(saveOfflineDesktopBranchProfile(start.container, QStringLiteral("Main St"),
                                                QStringLiteral("main-st"),
                                                QStringLiteral("  /logos/b.png ")));
        // Saving trims the logo path before storing it, so "  /logos/b.png " becomes
        // "/logos/b.png".
        QCOMPARE(preferences.getString(logoKey), QStringLiteral("/logos/b.png"));
        QCOMPARE(start.container.read(currentBranchProvider)->name, QStringLiteral("Main St"));
        // The save also updates the printer service: its state and its preference take the branch
        // name and logo path.
        const auto printer = start.container.read(printerServiceProvider);
        QCOMPARE(printer->state().restaurantName, QStringLiteral("Main St"));
        QVERIFY(printer->state().restaurantLogoPath);
        QVERIFY(preferences.contains(PrinterPreferenceKeys::restaurantLogoPath));

        // A blank path is no logo: the key goes and the branch carries none.
        runTask(saveOfflineDesktopBranchProfile(start.container, QStringLiteral("Main St"),
                                                QStringLiteral("main-st"), QStringLiteral("   ")));
        QVERIFY(!preferences.contains(logoKey));
        QVERIFY(!start.container.read(currentBranchProvider)->logoPath);
        QVERIFY(!printer->state().restaurantLogoPath);
        QVERIFY(!preferences.contains(PrinterPreferenceKeys::restaurantLogoPath));
        // A missing logo path acts like a blank one, and the key stays absent.
        runTask(saveOfflineDesktopBranchProfile(start.container, QStringLiteral("Main St"),
                                                QStringLiteral("main-st"), std::nullopt));
        QVERIFY(!preferences.contains(logoKey));

        // A fresh load sees what was saved; the id stays 1.
        loaded = runTask(loadOfflineDesktopBranchProfile());
        QCOMPARE(loaded.id, 1);
        QCOMPARE(loaded.name, QStringLiteral("Main St"));
        QCOMPARE(loaded.slug, QStringLiteral("main-st"));
        QVERIFY(!loaded.logoPath);
    }
};

VANDRELL_TEST_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
