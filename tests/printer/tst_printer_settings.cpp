// The printer settings screen's behaviour without a window: its scans and timer, device taps,
// the texts it shows, and saving the receipt branding with real files in the logo folder.
#include "printer/printer_test_support.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "core/printer/printer_settings_controller.h"
#include "features/admin/providers/branch_provider.h"
#include "features/offline_desktop/data/offline_local_files.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"

Q_DECLARE_METATYPE(PrinterConnectionType)
Q_DECLARE_METATYPE(PrinterDevice)

namespace {

// Builds a PrinterDevice from a name, an optional address and a connection type that defaults to
// usb; the two middle fields stay unset in every device these tests make.
PrinterDevice device(const QString& name, std::optional<QString> address,
                     PrinterConnectionType type = PrinterConnectionType::usb) {
    return PrinterDevice{name, std::move(address), std::nullopt, std::nullopt, type};
}

// The real folder where saved branding logos are copied, not a temporary one, so cleanup() has to
// wipe it after each test.
QString logoFolder() {
    return offline_local::_offlineReceiptLogoDirectory();
}

// Lists only plain files, sorted by name, so a test can compare the whole folder with a one-name
// list; subfolders are ignored.
QStringList logoFiles() {
    return QDir(logoFolder()).entryList(QDir::Files, QDir::Name);
}

// A small PNG at `path`.
QString writeImage(const QString& path, QColor color = Qt::red) {
    // QImage::save picks the format from the suffix, so a path ending in .jpg gets a JPEG although
    // the helper is called for PNGs.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    // Creates the parent folders first, so an image can be written into the logo folder before
    // anything else has made it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Returns the path only when the save worked, so the takePick checks below also confirm the
    // image exists.
    return image.save(path) ? path : QString();
}

QString branchLogoPreference() {
    return Preferences::instance()
        .getString(QString::fromLatin1(offlineDesktopBranchLogoPathKey))
        .value_or(QStringLiteral("<none>"));
}

} // namespace

// Each test builds its own rig and container through make(); cleanup() tears them down and wipes
// the shared logo folder and logo preference, so no test sees another's files.
class TestPrinterSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<PrinterRig> _rig;
    // Built last in make(), after the rig has started, because its printer service override hands
    // out the rig's service.
    std::unique_ptr<ProviderContainer> _container;
    // Holds picked images outside the logo folder, so a test can check that saving copies the pick
    // and leaves the original where it was.
    QTemporaryDir _files;

    // Valid only after make(); before that the pointer is empty.
    ProviderContainer& c() { return *_container; }

    // With `brokenPrinter`, reading the printer service fails.
    void make(bool brokenPrinter = false) {
        // A fresh rig per test, so plug-in records, printer state and the test clock start over.
        _rig = std::make_unique<PrinterRig>();
        _rig->start();
        std::shared_ptr<PrinterService> printer = _rig->service;
        // Overrides only the printer service provider; every read of it runs the lambda, so with
        // brokenPrinter each read throws instead of returning the rig's service.
        _container = std::make_unique<ProviderContainer>(
            std::vector<Override>{printerServiceProvider.overrideWith(
                [printer, brokenPrinter](Ref) -> std::shared_ptr<PrinterService> {
                    if (brokenPrinter) {
                        // saveOfflineBranding passes this text into its failure message, which
                        // failedSaveKeepsTheOldLogo checks word for word.
                        throw std::runtime_error("printer unavailable");
                    }
                    return printer;
                })});
        // Clears what starting the rig recorded, so the call counts checked below see only calls
        // the test itself caused.
        _rig->plugin.clearRecord();
    }

private Q_SLOTS:
    // Runs after every test function and after every data row.
    void cleanup() {
        // The container, which holds the override lambda and what it built, goes before the rig.
        _container.reset();
        _rig.reset();
        // The logo folder is a real path shared by all tests, so files a test copied there would
        // otherwise show up in the next test's logoFiles().
        QDir(logoFolder()).removeRecursively();
        // The branch logo path lives in the global Preferences, not in the rig's own preferences,
        // so it has to be removed by hand.
        QVERIFY(
            Preferences::instance().remove(QString::fromLatin1(offlineDesktopBranchLogoPathKey)));
    }

    // Readiness travels as an int because only PrinterConnectionType and PrinterDevice are
    // declared as metatypes; connectionTexts casts it back.
    void connectionTexts_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<int>("readiness"); // PrinterReadiness::State
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("chip");
        using S = PrinterReadiness::State;
        // Being connected outranks reconnecting: both flags set still read as connected.
        QTest::newRow("connected wins")
            << true << true << int(S::ready) << QString() << "Printer Connected"
            << "Active: Kitchen"
            << "Connected";
        QTest::newRow("reconnecting")
            << false << true << int(S::ready) << QString() << "Reconnecting…"
            << "Searching for the last used printer…"
            << "Reconnecting";
        QTest::newRow("disconnected")
            << false << false << int(S::ready) << QString() << "No Printer Connected"
            << "Select a system printer installed on this computer"
            << "Disconnected";
        QTest::newRow("not answering")
            << true << false << int(S::notAnswering) << QString() << "Printer Not Answering"
            << "Active: Kitchen"
            << "Not Answering";
        // A readiness message is appended to the status line after " — ", for example "Active:
        // Kitchen — Cover open".
        QTest::newRow("stopped") << true << false << int(S::stopped) << "Cover open"
                                 << "Printer Stopped"
                                 << "Active: Kitchen — Cover open"
                                 << "Stopped";
        QTest::newRow("rejecting") << true << false << int(S::rejecting) << "Out of paper"
                                   << "Printer Not Accepting Jobs"
                                   << "Active: Kitchen — Out of paper"
                                   << "Not Accepting Jobs";
        // Readiness counts only while connected: a rejecting queue that is no longer connected
        // shows the plain disconnected texts.
        QTest::newRow("not ready but no longer connected")
            << false << false << int(S::rejecting) << "Out of paper"
            << "No Printer Connected"
            << "Select a system printer installed on this computer"
            << "Disconnected";
    }
    // The state always names the device "Kitchen", which is where the "Active: Kitchen" lines come
    // from.
    void connectionTexts() {
        QFETCH(bool, connected);
        QFETCH(bool, reconnecting);
        QFETCH(int, readiness);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QFETCH(QString, chip);
        PrinterState state;
        state.isConnected = connected;
        state.isAutoReconnecting = reconnecting;
        state.connectedDevice = device(QStringLiteral("Kitchen"), std::nullopt);
        state.readiness = {PrinterReadiness::State(readiness), message};
        QCOMPARE(PrinterSettingsText::statusTitle(state), title);
        QCOMPARE(PrinterSettingsText::statusLine(state), line);
        QCOMPARE(PrinterSettingsText::connectionChip(state), chip);
    }

    // The button text counts the jobs and uses the singular for one; it is enabled only while
    // connected to a printer that takes jobs.
    void queueTexts_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("takesJobs");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("line");
        QTest::newRow("one job") << true << true << 1 << "Retry 1 queued job" << true
                                 << "Queued jobs will print now";
        QTest::newRow("two jobs") << true << true << 2 << "Retry 2 queued jobs" << true
                                  << "Queued jobs will print now";
        // Disconnected comes first: the jobs wait for a reconnect even though readiness was left
        // able to take them.
        QTest::newRow("disconnected") << false << true << 2 << "Reconnect printer to flush queue"
                                      << false << "Jobs will print automatically after reconnect";
        QTest::newRow("not taking jobs")
            << true << false << 2 << "Waiting for the printer" << false
            << "Jobs will print automatically once the printer takes them";
    }
    void queueTexts() {
        QFETCH(bool, connected);
        QFETCH(bool, takesJobs);
        QFETCH(int, jobs);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(QString, line);
        PrinterState state;
        state.isConnected = connected;
        state.pendingPrintJobs = jobs;
        // Readiness keeps its default otherwise, and that default has to take jobs, as the "one
        // job" and "two jobs" rows expect an enabled button.
        if (!takesJobs) {
            state.readiness.state = PrinterReadiness::State::notAnswering;
        }
        QCOMPARE(PrinterSettingsText::queueButton(state), button);
        QCOMPARE(PrinterSettingsText::queueButtonEnabled(state), enabled);
        QCOMPARE(PrinterSettingsText::queueLine(state), line);
    }

    // The header puts the type's name in capitals and the empty title in lower case, for example
    // usb_direct gives "AVAILABLE USB_DIRECT DEVICES" and "No usb_direct printers found"; usb and
    // usb_direct share one hint.
    void typeTexts_data() {
        QTest::addColumn<PrinterConnectionType>("type");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("hint");
        const QString usbHint =
            QStringLiteral("Connect your USB printer and make sure it is installed.");
        QTest::newRow("bluetooth")
            << PrinterConnectionType::bluetooth << "AVAILABLE BLUETOOTH DEVICES"
            << "No bluetooth printers found"
            << "Make sure your printer is paired\nwith this computer.";
        QTest::newRow("usb") << PrinterConnectionType::usb << "AVAILABLE USB DEVICES"
                             << "No usb printers found" << usbHint;
        QTest::newRow("usb_direct")
            << PrinterConnectionType::usb_direct << "AVAILABLE USB_DIRECT DEVICES"
            << "No usb_direct printers found" << usbHint;
    }
    void typeTexts() {
        QFETCH(PrinterConnectionType, type);
        QFETCH(QString, header);
        QFETCH(QString, empty);
        QFETCH(QString, hint);
        QCOMPARE(PrinterSettingsText::deviceHeader(type), header);
        QCOMPARE(PrinterSettingsText::emptyDevicesTitle(type), empty);
        QCOMPARE(PrinterSettingsText::emptyDevicesHint(type), hint);
    }

    // The name comes from the branch when there is one, otherwise from the printer state,
    // otherwise "Restaurant"; logo paths are trimmed, and the branch's own logo wins over the
    // printer's only once it has one.
    void brandingTexts() {
        PrinterState state;
        QCOMPARE(PrinterSettingsText::restaurantName(std::nullopt, state), "Restaurant");
        state.restaurantName = QStringLiteral("Printer Name");
        state.restaurantLogoPath = QStringLiteral("  https://x.test/logo.png ");
        QCOMPARE(PrinterSettingsText::restaurantName(std::nullopt, state), "Printer Name");
        QCOMPARE(PrinterSettingsText::logoPath(std::nullopt, state), "https://x.test/logo.png");
        // The default offline branch brings its own name, which beats the printer's, but no logo,
        // so the printer's trimmed path still shows.
        Branch branch = offlineDesktopDefaultBranch();
        QCOMPARE(PrinterSettingsText::restaurantName(branch, state), "Offline Branch");
        QCOMPARE(PrinterSettingsText::logoPath(branch, state), "https://x.test/logo.png");
        branch.logoPath = QStringLiteral(" /logos/a.png ");
        QCOMPARE(PrinterSettingsText::logoPath(branch, state), "/logos/a.png");
        // The letter is the first non-blank character, upper-cased; a name of only spaces falls
        // back to "R".
        QCOMPARE(PrinterSettingsText::logoLetter(QStringLiteral("  spice hut")), "S");
        QCOMPARE(PrinterSettingsText::logoLetter(QStringLiteral("   ")), "R");
        // Seconds are dropped, not rounded: 09:05:59 shows as 09:05.
        QCOMPARE(PrinterSettingsText::lastPrintTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59))),
                 "2024-03-07 09:05");
    }

    // A tap matches the connected device by name or by address, and only while a printer is
    // connected.
    void connectedDeviceRule_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<PrinterDevice>("tapped");
        QTest::addColumn<bool>("isConnectedDevice");
        QTest::newRow("same name") << true << device("Kitchen", "other") << true;
        QTest::newRow("same address") << true << device("Renamed", "ipp://kitchen") << true;
        QTest::newRow("other printer") << true << device("Bar", "ipp://bar") << false;
        QTest::newRow("not connected now") << false << device("Kitchen", "ipp://kitchen") << false;
        // Two devices both without an address do not match through their missing addresses; only
        // the names count, and they differ here.
        QTest::newRow("both without address") << true << device("Bar", std::nullopt) << false;
    }
    // The connected device is always called "Kitchen"; it gets the kitchen address except in the
    // row where the tapped device has none.
    void connectedDeviceRule() {
        QFETCH(bool, connected);
        QFETCH(PrinterDevice, tapped);
        QFETCH(bool, isConnectedDevice);
        PrinterState state;
        state.isConnected = connected;
        const bool withoutAddress = !tapped.address.has_value();
        state.connectedDevice = device(
            "Kitchen", withoutAddress ? std::nullopt : std::optional<QString>("ipp://kitchen"));
        QCOMPARE(PrinterSettingsController::isConnectedDevice(state, tapped), isConnectedDevice);
    }

    // One scan at once, then one every 3 seconds while the screen is shown; each empties the list
    // first; a scan asked for while one runs does nothing; the timer ends with the controller.
    void scansAtOnceThenEveryThreeSeconds() {
        make();
        // The second printer has no "uri", and the controller then uses its name as its address.
        _rig->plugin.printers = {QVariantMap{{"name", "Kitchen"}, {"uri", "ipp://kitchen"}},
                                 QVariantMap{{"name", "Bar"}}};
        // The controller runs on the rig's test clock, so its 3-second timer fires only when the
        // test advances that clock.
        auto controller = std::make_unique<PrinterSettingsController>(c(), _rig->clock);
        QList<int> sizes;
        // Every scan sends devicesChanged twice, once after emptying the list and once with the
        // answer, so one scan appends 0 and then 2.
        connect(controller.get(), &PrinterSettingsController::devicesChanged, this,
                [&] { sizes.append(int(controller->devices().size())); });
        // Counted before start(), so the end can check that the controller's timer is gone and
        // nothing else was left running.
        const int timersBefore = _rig->clock->activeTimers();

        // start() begins the first scan at once, without waiting for the timer.
        controller->start();
        QVERIFY(controller->isScanningDevices());
        controller->scanDevices(); // ours is running: nothing
        // Lets the scan's asynchronous answer arrive; before this the list is still empty.
        settle();
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 1);
        QCOMPARE(sizes, (QList<int>{0, 2}));
        QCOMPARE(controller->devices().at(1).address, std::optional<QString>("Bar"));
        QVERIFY(!controller->isScanningDevices());

        // The timer counts from start(): 2999 ms later still one scan, at exactly 3000 ms the
        // second.
        _rig->clock->advance(std::chrono::milliseconds(2999));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 1);
        _rig->clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 2);
        QCOMPARE(sizes, (QList<int>{0, 2, 0, 2}));
        _rig->clock->advance(std::chrono::milliseconds(3000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 3);

        // Out of sight, no scans; back in sight, one at once and the ticks again.
        controller->pause();
        _rig->clock->advance(std::chrono::milliseconds(9000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 3);
        controller->resume();
        settle();
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 4);
        _rig->clock->advance(std::chrono::milliseconds(3000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 5);

        // Destroying the controller stops its timer, so the same clock moving on by two intervals
        // starts no more scans.
        controller.reset();
        QCOMPARE(_rig->clock->activeTimers(), timersBefore);
        _rig->clock->advance(std::chrono::milliseconds(6000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 5);
    }

    // A type tap lists that type's printers.
    void selectingATypeScansIt() {
        // The bluetooth list is scripted apart from the system printers, so a scan of the wrong
        // type would find nothing.
        make();
        _rig->plugin.bluetoothDevices = {QVariantMap{{"name", "BT-58"}, {"address", "AA:BB"}}};
        PrinterSettingsController controller(c(), _rig->clock);
        // selectType stores the type in the printer service's state and scans that type's devices.
        controller.selectType(PrinterConnectionType::bluetooth);
        settle();
        QCOMPARE(_rig->state().selectedType, PrinterConnectionType::bluetooth);
        QCOMPARE(controller.devices().size(), 1);
        QCOMPARE(controller.devices().first().type, PrinterConnectionType::bluetooth);
    }

    void deviceTaps() {
        make();
        PrinterSettingsController controller(c(), _rig->clock);
        const PrinterDevice kitchen = device("Kitchen", "ipp://kitchen");

        // With connects refused, the tap answers with a message in the plain tone, not the error
        // tone, and stays disconnected.
        _rig->plugin.acceptConnect = false;
        std::optional<ScreenMessage> message = runTask(controller.tapDevice(kitchen));
        QVERIFY(message);
        QCOMPARE(message->text,
                 "Failed to connect: Exception: Failed to connect to desktop printer: Kitchen");
        QCOMPARE(message->tone, MessageTone::plain);
        QVERIFY(!_rig->state().isConnected);

        _rig->plugin.acceptConnect = true;
        // The same tap, now accepted, connects and names the printer in its message.
        message = runTask(controller.tapDevice(kitchen));
        QVERIFY(message);
        QCOMPARE(message->text, "Connected to Kitchen");
        QVERIFY(_rig->state().isConnected);

        // The connected printer again: disconnects, says nothing.
        message = runTask(controller.tapDevice(device("Kitchen", "ipp://kitchen")));
        QVERIFY(!message);
        QVERIFY(!_rig->state().isConnected);
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::disconnect), 1);
    }

    // Settings that cannot be stored (a folder where the preferences file belongs) hold for
    // the session and say why, in red; so does a disconnect that cannot forget the printer.
    void unstoredSettingsSaySo() {
        // connectSystemPrinter leaves the rig connected to a printer named "Kitchen", which the
        // tap below disconnects.
        make();
        PrinterSettingsController controller(c(), _rig->clock);
        connectSystemPrinter(*_rig);
        // While the preferences file can be written, both setters return no message.
        QVERIFY(!controller.setPrinterWidth(PrinterWidth::mm80));
        QVERIFY(!controller.setAutoPrintKOT(true));

        // Turning the preferences file into a folder of the same name makes every later save fail.
        const QString file = _rig->preferences.filePath();
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        const ScreenMessage unstored{
            "Failed to save printer settings: Exception: Could not save the printer settings to " +
                file,
            MessageTone::error};
        // The failure message, in the error tone, names the file, but the new width still takes
        // effect in the service's state.
        QCOMPARE(controller.setPrinterWidth(PrinterWidth::mm58), std::optional(unstored));
        QCOMPARE(_rig->state().printerWidth, PrinterWidth::mm58);
        QCOMPARE(controller.setAutoPrintKOT(false), std::optional(unstored));
        QVERIFY(!_rig->state().autoPrintKOT);

        const std::optional<ScreenMessage> message =
            runTask(controller.tapDevice(device("Kitchen", "Kitchen")));
        const ScreenMessage undisconnected{
            "Failed to disconnect: Exception: Could not save the printer settings to " + file,
            MessageTone::error};
        // Storing the disconnect fails, yet the state reads disconnected for the session.
        QCOMPARE(message, std::optional(undisconnected));
        QVERIFY(!_rig->state().isConnected);
    }

    // ---- Saving the branding ----

    void blankNameDoesNothing() {
        // A name of only spaces counts as blank, even with a valid logo picked.
        make();
        OfflineBrandingForm form =
            OfflineBrandingForm::forBranch(std::nullopt, QStringLiteral("  "));
        QVERIFY(form.takePick(writeImage(_files.filePath("logo.png"))));
        // A blank save ends as ignored with no message: no logo is copied and no branch is stored.
        const BrandingSaveOutcome outcome = runTask(saveOfflineBranding(c(), form));
        QCOMPARE(outcome.status, BrandingSaveStatus::ignored);
        QVERIFY(outcome.message.isEmpty());
        QVERIFY(logoFiles().isEmpty());
        QVERIFY(!c().read(currentBranchProvider).has_value());
    }

    void newLogoReplacesTheOldOneAfterTheProfileIsSaved() {
        make();
        // The old logo sits in the logo folder itself, where a save may delete it.
        const QString old = writeImage(logoFolder() + "/old.png", Qt::blue);
        Branch branch = offlineDesktopDefaultBranch();
        branch.slug = QStringLiteral("spice-hut");
        branch.logoPath = old;
        currentBranchProvider.set(c(), branch);
        OfflineBrandingForm form = OfflineBrandingForm::forBranch(branch, branch.name);
        // A branch that already has a logo offers "Replace Logo".
        QCOMPARE(form.chooseButtonText(), "Replace Logo");
        QVERIFY(!form.takePick(QStringLiteral("   "))); // a blank pick changes nothing
        QVERIFY(!form.takePick(std::nullopt));
        // A real file is taken; the blank and empty picks before it were refused and left the form
        // as it was.
        QVERIFY(form.takePick(writeImage(_files.filePath("new.jpg"))));
        // Spaces around the name are trimmed when saving, giving "Spice Hut".
        form.name = QStringLiteral("  Spice Hut  ");

        const BrandingSaveOutcome outcome = runTask(saveOfflineBranding(c(), form));
        // The save copies the pick under a new name in the logo folder, keeps its .jpg suffix and
        // deletes old.png, so exactly one file is left.
        QCOMPARE(outcome.status, BrandingSaveStatus::saved);
        const QStringList files = logoFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first() != "old.png");
        QVERIFY(files.first().endsWith(".jpg"));
        const QString copy = logoFolder() + '/' + files.first();
        QVERIFY(QFile::exists(_files.filePath("new.jpg"))); // the picked file stays
        // The branch keeps its slug and gets the trimmed name and the copy's path; the same path
        // goes into the global preference and the printer state.
        const std::optional<Branch> saved = c().read(currentBranchProvider);
        QCOMPARE(saved->name, "Spice Hut");
        QCOMPARE(saved->slug, "spice-hut");
        QCOMPARE(saved->logoPath, std::optional<QString>(copy));
        QCOMPARE(branchLogoPreference(), copy);
        QCOMPARE(_rig->state().restaurantLogoPath, std::optional<QString>(copy));
        QCOMPARE(_rig->state().restaurantName, std::optional<QString>("Spice Hut"));
    }

    // The profile could not be saved: the old logo it still names must survive.
    void failedSaveKeepsTheOldLogo() {
        // With a broken printer service every save fails at the profile step.
        make(true);
        const QString old = writeImage(logoFolder() + "/old.png", Qt::blue);
        Branch branch = offlineDesktopDefaultBranch();
        branch.logoPath = old;
        OfflineBrandingForm form = OfflineBrandingForm::forBranch(branch, branch.name);
        QVERIFY(form.takePick(writeImage(_files.filePath("new.png"))));

        // The pick is not copied over the old logo, and the file the branch still names survives.
        BrandingSaveOutcome outcome = runTask(saveOfflineBranding(c(), form));
        QCOMPARE(outcome.status, BrandingSaveStatus::failed);
        QCOMPARE(outcome.message, "Failed to save branding: printer unavailable");
        QVERIFY(QFile::exists(old));

        // A removal waits for a successful save as well: the failed save deletes nothing.
        form.remove();
        outcome = runTask(saveOfflineBranding(c(), form));
        QCOMPARE(outcome.status, BrandingSaveStatus::failed);
        QVERIFY(QFile::exists(old));
    }

    void removeDeletesTheLogoAndClearsThePrinters() {
        make();
        const QString old = writeImage(logoFolder() + "/old.png", Qt::blue);
        Branch branch = offlineDesktopDefaultBranch();
        branch.logoPath = old;
        // Stores the profile in advance, so the printer state and the printer preferences hold the
        // old logo that the save must clear.
        runTask(saveOfflineDesktopBranchProfile(c(), branch.name, branch.slug, old));
        QCOMPARE(_rig->state().restaurantLogoPath, std::optional<QString>(old));
        QVERIFY(_rig->preferences.contains(PrinterPreferenceKeys::restaurantLogoPath));

        OfflineBrandingForm form = OfflineBrandingForm::forBranch(branch, branch.name);
        QVERIFY(form.takePick(writeImage(_files.filePath("new.png"))));
        // remove() also drops the new pick, so the save deletes the old logo instead of copying
        // anything; the form still offers "Replace Logo" and shows Remove.
        form.remove();
        QVERIFY(!form.pickedFile);
        QVERIFY(!form.previewPath());
        QCOMPARE(form.chooseButtonText(), "Replace Logo");
        QVERIFY(form.showsRemove());

        // One save clears the logo everywhere: the file, the global preference, the branch, the
        // printer state and the printer preference.
        const BrandingSaveOutcome outcome = runTask(saveOfflineBranding(c(), form));
        QCOMPARE(outcome.status, BrandingSaveStatus::saved);
        QVERIFY(!QFile::exists(old));
        QVERIFY(logoFiles().isEmpty());
        QCOMPARE(branchLogoPreference(), "<none>");
        QVERIFY(!c().read(currentBranchProvider)->logoPath);
        QVERIFY(!_rig->state().restaurantLogoPath);
        QVERIFY(!_rig->preferences.contains(PrinterPreferenceKeys::restaurantLogoPath));
    }

    // Picking the logo the branch already has, spelled differently, keeps the file.
    void pickingTheCurrentLogoKeepsIt() {
        make();
        const QString old = writeImage(logoFolder() + "/old.png", Qt::blue);
        Branch branch = offlineDesktopDefaultBranch();
        branch.logoPath = old;
        OfflineBrandingForm form = OfflineBrandingForm::forBranch(branch, branch.name);
        // The "/./" spelling resolves to the same file, so the save neither copies nor deletes,
        // and only old.png stays.
        QVERIFY(form.takePick(logoFolder() + "/./old.png"));
        const BrandingSaveOutcome outcome = runTask(saveOfflineBranding(c(), form));
        QCOMPARE(outcome.status, BrandingSaveStatus::saved);
        QVERIFY(QFile::exists(old));
        QCOMPARE(logoFiles(), QStringList{"old.png"});
    }

    // Without a branch the slug falls back to "offline-branch"; without a logo nothing is
    // stored and nothing deleted.
    void firstSaveWithoutBranch() {
        make();
        // Without a branch the form starts from the name given and has no logo, so it offers
        // "Choose Logo" and hides Remove.
        OfflineBrandingForm form =
            OfflineBrandingForm::forBranch(std::nullopt, QStringLiteral("Restaurant"));
        QCOMPARE(form.chooseButtonText(), "Choose Logo");
        QVERIFY(!form.showsRemove());
        form.name = QStringLiteral("Dosa Corner");
        // The first save creates the branch, with the fallback slug and the typed name.
        QCOMPARE(runTask(saveOfflineBranding(c(), form)).status, BrandingSaveStatus::saved);
        QCOMPARE(c().read(currentBranchProvider)->slug, "offline-branch");
        QCOMPARE(c().read(currentBranchProvider)->name, "Dosa Corner");
        QVERIFY(logoFiles().isEmpty());
    }
};

// The test class is declared in this .cpp, so the moc output included after this line is what
// supplies its meta-object.
VANDRELL_TEST_MAIN(TestPrinterSettings)
#include "tst_printer_settings.moc"
