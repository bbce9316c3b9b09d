/*
 * Runs the offline desktop shell over a fresh local database for widget tests. start makes a
 * LocalDbFixture, adds to the edition's overrides the fixture's database holder, the scripted
 * picker and the offline test overrides for a file in storeDir, seeds the user and branch, then
 * opens the shell; stop undoes this in reverse. The picker is shared with the container, so a test
 * can change its answers between clicks.
 */
#pragma once

// The catalogue pages inside the real shell, over the edition's local services and a SQLite
// file, with the file picker answered by the test.
#include "local_db/local_db_fixture.h"
#include "pos_views/pos_views_fixture.h"
#include "support/offline_test_setup.h"
#include "support/screen_driver.h"
#include "support/task_runner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/offline_desktop/providers/offline_desktop_provider_overrides.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "features/offline_desktop/providers/offline_desktop_shell_index_provider.h"
#include "features/offline_desktop/views/offline_desktop_shell.h"
#include "platform/files/file_picker.h"
#include "platform/widgets/snack_bar.h"

// Answers each pick with the next prepared answer (none: cancelled).
class ScriptedFilePicker final : public FilePicker {
public:
    // The path the next pickImage returns; left empty, the pick reads as cancelled.
    std::optional<QString> image;
    std::optional<QString> json;
    // When set, pickImage throws instead of answering, so a test can see how the page reports a
    // picker that cannot open.
    bool fail = false;
    QCoro::Task<std::optional<QString>> pickImage() override {
        if (fail) {
            throw std::runtime_error("no picker here");
        }
        std::optional<QString> chosen = image; // co_return of a member would move it
        co_return chosen;
    }
    // Answers from the event loop, as the file dialog does, so that a test sees the import start.
    QCoro::Task<std::optional<QString>> pickJsonFile() override {
        // Copied before the suspension, so the answer is the one set when the pick began, not a
        // later change.
        std::optional<QString> chosen = json;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return chosen;
    }
};

class CataloguePagesFixture : public ScreenDriver {
public:
    std::unique_ptr<LocalDbFixture> local;
    QTemporaryDir storeDir;
    // Made with the fixture, before start, so a test can prepare answers at any time; the override
    // holds this same object.
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<OfflineDesktopShell> shell;

    // Passing std::nullopt as the user leaves the container signed out, since
    // isAuthenticatedProvider is set from has_value().
    void start(QSize size = QSize(1280, 800), std::optional<User> user = offlineDesktopSeedUser()) {
        local = std::make_unique<LocalDbFixture>();
        auto overrides = offlineDesktopProviderOverrides();
        overrides.push_back(offlineDesktopDatabaseProvider.overrideWithValue(local->holder));
        overrides.push_back(
            filePickerProvider.overrideWithValue(std::shared_ptr<FilePicker>(picker)));
        for (auto& o : offlineTestOverrides(storeDir.filePath("vandrell_offline.db"))) {
            overrides.push_back(std::move(o));
        }
        container = std::make_unique<ProviderContainer>(overrides);
        authStateProvider.set(*container, user);
        isAuthenticatedProvider.set(*container, user.has_value());
        currentBranchProvider.set(*container, offlineDesktopDefaultBranch());
        openShell(size);
    }

    void openShell(QSize size) {
        shell = std::make_unique<OfflineDesktopShell>(*container);
        shell->resize(size);
        shell->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    }

    // Called after every test, also when start never ran: resetting empty pointers does nothing
    // and dispose is guarded. The shell goes first since it was built on the container, and the
    // database last, since the container's overrides hold its holder.
    void stop() {
        shell.reset();
        if (container) {
            container->dispose();
        }
        container.reset();
        local.reset();
    }

    QWidget* screenRoot() const override { return shell.get(); }

    void page(ShellPage shown) { offlineDesktopShellIndexProvider.set(*container, shown); }

    QWidget* dialog(const QString& name) const { return find<QWidget>(name); }

    // Picks the entry shown as `text`, as a click in the list does.
    void choose(const QString& name, const QString& text) {
        QTRY_VERIFY2(find<QComboBox>(name), qPrintable(name));
        QComboBox* combo = find<QComboBox>(name);
        QTRY_VERIFY2(combo->findText(text) >= 0, qPrintable(text)); // lists may still load
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal of a user's choice, so it is
        // emitted by hand for handlers that listen to it.
        Q_EMIT combo->activated(index);
    }
    // Empty when no snack is showing, so comparing with QString() checks that nothing was said.
    QString snack() const {
        const auto& current = SnackBarHost::of(shell.get())->current();
        return current ? current->message : QString();
    }
    void dismissSnack() { SnackBarHost::of(shell.get())->dismissCurrent(); }

    // The first column of the first row as an integer; tests use it for ids and for COUNT(*), such
    // as 0 after a delete.
    qint64 id(const QString& sql, const QVariantList& args = {}) {
        return local->scalar(sql, args).toLongLong();
    }
};
