// The printer settings screen with real widgets over a real printer service and a scripted
// printer plug-in: scanning, the connection and queue cards, device taps, the branding dialog,
// and screenshots of the page light and dark, wide and narrow.
#include "pos_views/pos_views_fixture.h"
#include "printer/printer_test_support.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/printer/printer_devices_model.h"
#include "core/printer/printer_settings_controller.h"
#include "core/printer/views/offline_branding_dialog.h"
#include "core/printer/views/printer_device_list.h"
#include "core/printer/views/printer_settings_view.h"
#include "core/printer/views/receipt_logo_preview.h"
#include "core/utils/detached_task.h"
#include "core/widgets/screen_ui.h"
#include "features/admin/providers/branch_provider.h"
#include "features/offline_desktop/data/offline_local_files.h"
#include "features/offline_desktop/providers/offline_desktop_session.h"
#include "platform/files/file_picker.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/toggle_switch.h"

// Needed so PrinterConnectionType can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PrinterConnectionType)

namespace {

// Answers every pick with `answer`.
class ScriptedPicker final : public FilePicker {
public:
    // Stays empty unless a test sets it, which the dialog treats as a cancelled pick; it is
    // returned unchanged on every call.
    std::optional<QString> answer;
    // Counts the picks, so a test can tell a cancelled pick apart from a pick that never happened.
    int calls = 0;
    QCoro::Task<std::optional<QString>> pickImage() override {
        ++calls;
        std::optional<QString> chosen = answer; // co_return of a member would move it
        co_return chosen;
    }
};

// The real folder where saved logos go; cleanup() wipes it, or a file standing in its place, after
// every test.
QString logoFolder() {
    return offline_local::_offlineReceiptLogoDirectory();
}

QStringList logoFiles() {
    return QDir(logoFolder()).entryList(QDir::Files, QDir::Name);
}

// The color is always given here; the suffix of the path decides the file format.
QString writeImage(const QString& path, QColor color) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path) ? path : QString();
}

// The second printer has no "uri", so its address tile shows its name, "Bar".
const QVariantList twoPrinters{QVariantMap{{"name", "Kitchen"}, {"uri", "ipp://kitchen"}},
                               QVariantMap{{"name", "Bar"}}};

} // namespace

// Each test starts the rig, builds the view in a window, then checks widgets by object name;
// cleanup() destroys them in reverse order and wipes the logo folder and preference.
class TestPrinterSettingsView : public QObject {
    Q_OBJECT

    std::unique_ptr<PrinterRig> _rig;
    // Kept by its own type so a test can set answer and read calls, while the container hands the
    // same object out as the FilePicker.
    std::shared_ptr<ScriptedPicker> _picker;
    std::unique_ptr<ProviderContainer> _container;
    // Owns the view through Qt parenting; resetting it destroys the view, its controller and its
    // scan timer.
    std::unique_ptr<QWidget> _window;
    // Not owned here; the window deletes it, and cleanup() only forgets the pointer.
    PrinterSettingsView* _view = nullptr;
    QTemporaryDir _files;

    ProviderContainer& c() { return *_container; }
    // Looks through every descendant of the window by object name; a missing widget logs its name
    // and comes back null, so the failing check can be traced.
    template <typename T = QWidget> T* find(const QString& name) const {
        T* found = _window->findChild<T*>(name);
        if (!found) {
            qWarning() << "no widget" << name;
        }
        return found;
    }
    QString text(const QString& labelName) const { return find<QLabel>(labelName)->text(); }
    // isVisibleTo the window checks only the widget's own chain, so a widget counts as shown
    // whether or not the window itself is on screen.
    bool shown(const QString& name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(_window.get());
    }
    PrinterDeviceList* deviceList() const { return find<PrinterDeviceList>("deviceTiles"); }
    // Counts model rows, not painted tiles, so it works whatever the list's size.
    int tileCount() const { return deviceList()->model()->rowCount(); }
    QVariant tile(int row, int role = Qt::DisplayRole) const {
        return deviceList()->model()->index(row, 0).data(role);
    }
    // Clicks the middle of the row's visual rect on the list's viewport; the offset moves the
    // click from there, and settle() lets the asynchronous tap finish.
    void tapTile(int row, QPoint offset = {}) {
        PrinterDeviceList* list = deviceList();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + offset);
        settle();
    }
    // The visible snack bar comes first, then the queued ones in order, so a test sees every
    // message and not just the top one.
    QStringList snackTexts() const {
        QStringList texts;
        SnackBarHost* host = SnackBarHost::of(_view);
        if (host->current()) {
            texts << host->current()->message;
        }
        for (const SnackBarRequest& request : host->pending()) {
            texts << request.message;
        }
        return texts;
    }

    // Overrides both the printer service and the file picker, and sets the default offline branch,
    // so the branding card starts at "Offline Branch" without a logo.
    void startRig() {
        _rig = std::make_unique<PrinterRig>();
        _rig->start();
        _picker = std::make_shared<ScriptedPicker>();
        std::shared_ptr<PrinterService> printer = _rig->service;
        std::shared_ptr<FilePicker> picker = _picker;
        _container = std::make_unique<ProviderContainer>(std::vector<Override>{
            printerServiceProvider.overrideWith([printer](Ref) { return printer; }),
            filePickerProvider.overrideWith([picker](Ref) { return picker; })});
        currentBranchProvider.set(c(), offlineDesktopDefaultBranch());
    }

    // Builds the screen in a window of `size`; `beforeFirstFrame` runs before any event.
    void makeView(QSize size = QSize(1280, 800),
                  const std::function<void(PrinterSettingsView*)>& beforeFirstFrame = {}) {
        _window = std::make_unique<QWidget>();
        _window->setObjectName(QStringLiteral("testWindow"));
        _window->resize(size);
        // Zero margins let the view fill the window, so the size tests measure the view itself.
        auto* layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _view = new PrinterSettingsView(c(), _rig->clock, _window.get());
        layout->addWidget(_view);
        // The hook runs before show(), so a test can connect to controller signals before the
        // first scan begins.
        if (beforeFirstFrame) {
            beforeFirstFrame(_view);
        }
        _window->show();
        // Waits until the window is on screen, then settles, so the first scan has answered before
        // the test checks anything.
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        settle();
    }

    void make(QSize size = QSize(1280, 800)) {
        startRig();
        makeView(size);
    }

    // Connected to "Kitchen" of two printers, printing two held jobs, auto-print on, for the
    // branch "Spice Hut" with a logo.
    void startPrinting() {
        // The branch logo lives in the temporary folder, not in the logo folder that cleanup()
        // wipes.
        startRig();
        Branch branch = offlineDesktopDefaultBranch();
        branch.name = QStringLiteral("Spice Hut");
        branch.logoPath = writeImage(_files.filePath("logo.png"), QColor(0xF9, 0x73, 0x16));
        currentBranchProvider.set(c(), branch);
        _rig->plugin.printers = twoPrinters;
        connectSystemPrinter(*_rig);
        _rig->service->setAutoPrintKOT(true);
        // Hold keeps the two test receipts pending, so the queue card has jobs to show while
        // connected.
        _rig->plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        // runDetached starts each print without waiting for it to finish.
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
    }

    // Connected to a queue that refuses jobs ("Out of paper"), two jobs waiting.
    void startNotReady() {
        startRig();
        _rig->plugin.printers = twoPrinters;
        connectSystemPrinter(*_rig);
        // From now on the plug-in reports a queue that rejects jobs, with that message as the
        // reason.
        _rig->plugin.printerState = {
            {DesktopPrinterChannel::keyState, DesktopPrinterChannel::stateRejecting},
            {DesktopPrinterChannel::keyMessage, "Out of paper"}};
        // These prints are awaited to the end; the rejecting queue leaves both jobs waiting.
        runTask(_rig->service->printTestReceipt(std::nullopt));
        runTask(_rig->service->printTestReceipt(std::nullopt));
    }

    // Checks that the button exists and is enabled, naming it in the failure, then clicks and lets
    // the effects settle.
    void click(const QString& name) {
        auto* button = find<QAbstractButton>(name);
        QVERIFY(button);
        QVERIFY2(button->isEnabled(), qPrintable(name));
        button->click();
        settle();
    }

private Q_SLOTS:
    // Every test starts in the light theme; the render tests switch themes and switch back at
    // their end.
    void initTestCase() { applyPosTheme(ThemeMode::light); }
    void cleanup() {
        _window.reset();
        _view = nullptr;
        _container.reset();
        _rig.reset();
        // brandingSaveFailure puts a file where the folder belongs, and removeRecursively works
        // only on folders, so the file goes first.
        QFile::remove(logoFolder()); // a file put in the folder's place
        QDir(logoFolder()).removeRecursively();
        QVERIFY(
            Preferences::instance().remove(QString::fromLatin1(offlineDesktopBranchLogoPathKey)));
    }

    // After the first frame one scan runs, then one every 3 seconds; each scan first empties
    // the list, so the empty state shows until the answer comes. The timer ends with the screen.
    void scansAtOnceThenEveryThreeSeconds() {
        startRig();
        _rig->plugin.printers = twoPrinters;
        // Recorded on each devicesChanged: the tiles in the model and the page of the stacked
        // list, where page 0 is the empty state and page 1 the tiles.
        QList<QPair<int, int>> seen; // (tiles, shown page of the list)
        makeView(QSize(1280, 800), [&](PrinterSettingsView* view) {
            connect(view->controller(), &PrinterSettingsController::devicesChanged, this, [&] {
                seen.append({tileCount(),
                             find<QStackedWidget>(QStringLiteral("deviceList"))->currentIndex()});
            });
        });
        // One scan shows the empty page with no tiles, then two tiles on the list page.
        const QList<QPair<int, int>> oneScan{{0, 0}, {2, 1}};
        QCOMPARE(seen, oneScan);
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 1);
        QCOMPARE(text("deviceHeaderLabel"), "AVAILABLE USB DEVICES");
        QCOMPARE(tile(0).toString(), "Kitchen");
        QCOMPARE(tile(0, PrinterDevicesModel::AddressRole).toString(), "ipp://kitchen");
        QCOMPARE(tile(1, PrinterDevicesModel::AddressRole).toString(), "Bar");

        _rig->clock->advance(std::chrono::milliseconds(2999));
        // At 2999 ms no new signal has arrived; the scan at 3000 ms repeats the same pair of
        // entries.
        QCOMPARE(seen.size(), 2);
        _rig->clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(seen, oneScan + oneScan);
        _rig->clock->advance(std::chrono::milliseconds(3000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 3);

        // The scan button scans at once.
        click(QStringLiteral("scanDevicesButton"));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 4);

        // Another page shown: no scans until the page is back.
        _view->hide();
        _rig->clock->advance(std::chrono::milliseconds(9000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 4);
        _view->show();
        // QTRY because showing the view again scans asynchronously.
        QTRY_COMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 5);

        // Destroying the window takes the view's timer with it, so later ticks scan nothing.
        _window.reset();
        _rig->clock->advance(std::chrono::milliseconds(9000));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getAvailablePrinters), 5);
    }

    // The system segment stands for usb; usb_direct checks neither segment but still has its own
    // texts.
    void typeSelector_data() {
        QTest::addColumn<PrinterConnectionType>("type");
        QTest::addColumn<bool>("bluetoothSelected");
        QTest::addColumn<bool>("systemSelected");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("hint");
        const QString usbHint = "Connect your USB printer and make sure it is installed.";
        QTest::newRow("bluetooth")
            << PrinterConnectionType::bluetooth << true << false << "AVAILABLE BLUETOOTH DEVICES"
            << "No bluetooth printers found"
            << "Make sure your printer is paired\nwith this computer.";
        QTest::newRow("system") << PrinterConnectionType::usb << false << true
                                << "AVAILABLE USB DEVICES"
                                << "No usb printers found" << usbHint;
        QTest::newRow("usb_direct: neither")
            << PrinterConnectionType::usb_direct << false << false << "AVAILABLE USB_DIRECT DEVICES"
            << "No usb_direct printers found" << usbHint;
    }
    void typeSelector() {
        QFETCH(PrinterConnectionType, type);
        QFETCH(bool, bluetoothSelected);
        QFETCH(bool, systemSelected);
        QFETCH(QString, header);
        QFETCH(QString, empty);
        QFETCH(QString, hint);
        make();
        // The type is set on the service directly, and the view follows the service's state.
        _rig->service->setSelectedType(type);
        settle();
        QCOMPARE(find<QPushButton>("typeBluetoothSegment")->isChecked(), bluetoothSelected);
        QCOMPARE(find<QPushButton>("typeSystemSegment")->isChecked(), systemSelected);
        QCOMPARE(text("deviceHeaderLabel"), header);
        // No printers are scripted, so every type shows its empty state.
        QVERIFY(shown("emptyDevicesState"));
        QCOMPARE(text("emptyDevicesTitle"), empty);
        QCOMPARE(text("emptyDevicesHint"), hint);
    }

    // A tap on a type selects it and scans, also when it was selected already.
    void typeTapsScan() {
        make();
        _rig->plugin.bluetoothDevices = {QVariantMap{{"name", "BT-58"}, {"address", "AA:BB"}}};
        // Each tap scans, even when bluetooth is already selected: the second tap makes the second
        // bluetooth scan.
        click(QStringLiteral("typeBluetoothSegment"));
        QCOMPARE(_rig->state().selectedType, PrinterConnectionType::bluetooth);
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getBluetoothDevices), 1);
        QCOMPARE(tileCount(), 1);
        click(QStringLiteral("typeBluetoothSegment"));
        QCOMPARE(_rig->plugin.count(DesktopPrinterChannel::getBluetoothDevices), 2);
        click(QStringLiteral("typeSystemSegment"));
        QCOMPARE(_rig->state().selectedType, PrinterConnectionType::usb);
        QVERIFY(find<QPushButton>("typeSystemSegment")->isChecked());
        // No system printers are scripted, so the usb list is empty.
        QVERIFY(shown("emptyDevicesState"));
    }

    void widthAndAutoPrint() {
        make();
        // 58 mm is the starting width.
        QVERIFY(find<QPushButton>("width58Segment")->isChecked());
        click(QStringLiteral("width80Segment"));
        QCOMPARE(_rig->state().printerWidth, PrinterWidth::mm80);
        QVERIFY(find<QPushButton>("width80Segment")->isChecked());
        QVERIFY(!find<QPushButton>("width58Segment")->isChecked());
        // The width is stored under the name "mm80" in the rig's preferences; auto-print is stored
        // as a bool.
        QCOMPARE(_rig->preferences.getString(PrinterPreferenceKeys::printerWidth), "mm80");
        QVERIFY(!find<ToggleSwitch>("autoPrintSwitch")->isChecked());
        click(QStringLiteral("autoPrintSwitch"));
        QVERIFY(_rig->state().autoPrintKOT);
        QVERIFY(find<ToggleSwitch>("autoPrintSwitch")->isChecked());
        QCOMPARE(_rig->preferences.getBool(PrinterPreferenceKeys::autoPrintKot), true);
    }

    // A setting that cannot be stored says so in a red snack bar, as other failures do.
    void unstoredSettingShowsInRed() {
        make();
        const QString file = _rig->preferences.filePath();
        // Turning the preferences file into a folder of the same name makes every save fail.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file)); // a folder where the file belongs
        click(QStringLiteral("width80Segment"));
        QCOMPARE(snackTexts(),
                 QStringList{"Failed to save printer settings: Exception: Could not save the "
                             "printer settings to " +
                             file});
        QCOMPARE(SnackBarHost::of(_view)->current()->tone, SnackBarTone::error);
        // The segment stays checked: the new width holds for the session despite the failure.
        QVERIFY(find<QPushButton>("width80Segment")->isChecked());
        // Dismissed first, so the next failure is the only message and the current one.
        SnackBarHost::of(_view)->dismissCurrent();
        click(QStringLiteral("autoPrintSwitch"));
        QCOMPARE(snackTexts().size(), 1);
        QCOMPARE(SnackBarHost::of(_view)->current()->tone, SnackBarTone::error);
    }

    // Disconnected: the "Reconnect Now" button, which reconnects the saved printer; then the
    // connected card, the test page and the last print.
    void disconnectedThenReconnected() {
        make();
        // The disconnected card offers "Reconnect Now" and hides the test page, the last print and
        // the queue card.
        QCOMPARE(text("printerStatusTitle"), "No Printer Connected");
        QCOMPARE(text("printerStatusLine"), "Select a system printer installed on this computer");
        QCOMPARE(find<Pill>("connectionChip")->text(), "Disconnected");
        QVERIFY(shown("reconnectNowButton"));
        QVERIFY(!shown("printTestPageButton"));
        QVERIFY(!shown("lastPrintLabel"));
        QVERIFY(!shown("queueCard"));

        // Stores "Kitchen" as the saved printer, which is what "Reconnect Now" tries to reach.
        _rig->saveSystemPrinter(QStringLiteral("Kitchen"));
        click(QStringLiteral("reconnectNowButton"));
        // QTRY because the reconnect completes asynchronously after the click.
        QTRY_VERIFY(_rig->state().isConnected);
        settle();
        QCOMPARE(text("printerStatusTitle"), "Printer Connected");
        QCOMPARE(text("printerStatusLine"), "Active: Kitchen");
        QCOMPARE(find<Pill>("connectionChip")->text(), "Connected");
        QCOMPARE(find("statusIconGlyph")->property("icon").toString(), "print");
        QVERIFY(!shown("reconnectNowButton"));
        QVERIFY(shown("printTestPageButton"));

        click(QStringLiteral("printTestPageButton"));
        // The printed test page carries the branch name in capitals.
        QTRY_COMPARE(_rig->plugin.printed.size(), 1);
        settle();
        QVERIFY(_rig->plugin.printed.first().contains("OFFLINE BRANCH"));
        QVERIFY(shown("lastPrintLabel"));
        // The label shows the last successful print in local time, to the minute, in the format
        // checked in the texts test.
        QCOMPARE(text("lastPrintLabel"),
                 "Last print: " + _rig->state().lastSuccessfulPrintAt->toLocalTime().toString(
                                      "yyyy-MM-dd HH:mm"));
    }

    // A silent reconnect in progress: the spinner, no "Reconnect Now".
    void reconnecting() {
        make();
        _rig->saveSystemPrinter(QStringLiteral("Kitchen"));
        _rig->plugin.acceptConnect = false;
        runDetached(_rig->service->triggerReconnect(), "test");
        settle(); // the first attempt failed; the second waits 2 s on the test clock
        // The first attempt has failed, so the service is reconnecting and waits for its next try.
        QVERIFY(_rig->state().isAutoReconnecting);
        QCOMPARE(text("printerStatusTitle"), "Reconnecting…");
        QCOMPARE(text("printerStatusLine"), "Searching for the last used printer…");
        QCOMPARE(find<Pill>("connectionChip")->text(), "Reconnecting");
        // Page 1 of the status icon is the spinner.
        QCOMPARE(find<QStackedWidget>("statusIcon")->currentIndex(), 1);
        QVERIFY(!shown("reconnectNowButton"));
        _rig->plugin.acceptConnect = true;
        // The second attempt comes at 2 s on the test clock and now succeeds.
        _rig->clock->advance(std::chrono::milliseconds(2000));
        QVERIFY(_rig->state().isConnected);
        QCOMPARE(text("printerStatusTitle"), "Printer Connected");
    }

    void queueWhileDisconnected() {
        make();
        // A print without a printer goes into the queue, which makes the queue card appear.
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
        settle();
        QVERIFY(shown("queueCard"));
        QCOMPARE(find<Pill>("queuedChip")->text(), "1 queued");
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
        settle();
        QCOMPARE(find<Pill>("queuedChip")->text(), "2 queued");
        QCOMPARE(text("queueLine"), "Jobs will print automatically after reconnect");
        auto* retry = find<QPushButton>("retryQueueButton");
        QCOMPARE(retry->text(), "Reconnect printer to flush queue");
        // With no printer the retry button is disabled and reads as a reconnect request.
        QVERIFY(!retry->isEnabled());
        QVERIFY(shown("queueErrorLabel"));
        // The error label shows the service's last print error word for word.
        QCOMPARE(text("queueErrorLabel"), *_rig->state().lastPrintError);
    }

    void queueWhileConnected() {
        make();
        connectSystemPrinter(*_rig);
        // Hold keeps the job queued while connected, so the retry button is enabled and the
        // printing chip and spinner show.
        _rig->plugin.printMode = FakePrinterPlugin::PrintMode::Hold;
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
        settle();
        auto* retry = find<QPushButton>("retryQueueButton");
        QCOMPARE(retry->text(), "Retry 1 queued job");
        QVERIFY(retry->isEnabled());
        QCOMPARE(text("queueLine"), "Queued jobs will print now");
        QVERIFY(shown("printingQueueChip"));
        QVERIFY(shown("retryQueueSpinner"));
        runDetached(_rig->service->printTestReceipt(std::nullopt), "test");
        settle();
        QCOMPARE(retry->text(), "Retry 2 queued jobs");
        // The printer goes: the same jobs wait for it.
        _rig->plugin.acceptConnect = false;
        // With connects refused the printer cannot come back; after 3 s on the test clock the
        // service reports it disconnected.
        _rig->plugin.unplug();
        _rig->clock->advance(std::chrono::milliseconds(3000));
        QVERIFY(!_rig->state().isConnected);
        QCOMPARE(retry->text(), "Reconnect printer to flush queue");
        QVERIFY(!retry->isEnabled());
    }

    void deviceTaps() {
        startRig();
        _rig->plugin.printers = twoPrinters;
        makeView();
        QCOMPARE(tileCount(), 2);
        // Counts model resets: connection marks must change rows in place, not rebuild the list.
        QSignalSpy resets(deviceList()->model(), &QAbstractItemModel::modelReset);

        _rig->plugin.acceptConnect = false;
        tapTile(0);
        QCOMPARE(snackTexts(),
                 QStringList{"Failed to connect: Exception: Failed to connect to desktop "
                             "printer: Kitchen"});
        // A failed connect uses the plain tone, unlike the red failures of saving.
        QCOMPARE(SnackBarHost::of(_view)->current()->tone, SnackBarTone::plain);
        SnackBarHost::of(_view)->dismissCurrent();

        _rig->plugin.acceptConnect = true;
        tapTile(0);
        QCOMPARE(snackTexts(), QStringList{"Connected to Kitchen"});
        QCOMPARE(SnackBarHost::of(_view)->current()->tone, SnackBarTone::plain);
        SnackBarHost::of(_view)->dismissCurrent();
        QVERIFY(_rig->state().isConnected);
        QVERIFY(tile(0, PrinterDevicesModel::ConnectedRole).toBool());
        QVERIFY(!tile(1, PrinterDevicesModel::ConnectedRole).toBool());
        QCOMPARE(resets.size(), 0); // the rows stay, only their marks changed

        // The gap under a tile is no part of it.
        const QRect first = deviceList()->visualRect(deviceList()->model()->index(0, 0));
        // The visual rect includes the gap at its bottom; say a row 60 high with a gap of 8, the
        // offset is 30 - 4 = 26, which puts the click among the rect's last 4 pixels, in the gap,
        // so the printer stays connected.
        tapTile(0, QPoint(0, first.height() / 2 - PrinterDeviceDelegate::gap / 2));
        QVERIFY(_rig->state().isConnected);

        // The connected printer again, from the keyboard: disconnected, nothing said.
        deviceList()->setFocus();
        deviceList()->setCurrentIndex(deviceList()->model()->index(0, 0));
        QTest::keyClick(deviceList(), Qt::Key_Return);
        settle();
        QVERIFY(!_rig->state().isConnected);
        QVERIFY(snackTexts().isEmpty());
        QVERIFY(!tile(0, PrinterDevicesModel::ConnectedRole).toBool());
        QCOMPARE(resets.size(), 0);
    }

    // ---- The branding dialog ----

    void brandingCardAndCancel() {
        make();
        // The default branch has no logo, so the card shows the first letter of its name.
        QCOMPARE(text("brandingRestaurantName"), "Offline Branch");
        auto* card = find<ReceiptLogoPreview>("brandingLogoPreview");
        QCOMPARE(card->letter(), "O");
        QCOMPARE(card->source(), "letter");

        click(QStringLiteral("brandingEditButton"));
        auto* dialog = find<OfflineBrandingDialog>("offlineBrandingDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Offline Receipt Branding");
        QCOMPARE(dialog->width(), OfflineBrandingDialog::dialogWidth);
        QCOMPARE(find<QLineEdit>("brandingNameField")->text(), "Offline Branch");
        QCOMPARE(find<QPushButton>("brandingChooseLogoButton")->text(), "Choose Logo");
        QVERIFY(!shown("brandingRemoveLogoButton"));

        // The answer is still empty, so the picker is called once and the button keeps "Choose
        // Logo".
        click(QStringLiteral("brandingChooseLogoButton")); // cancelled pick
        QCOMPARE(_picker->calls, 1);
        QCOMPARE(find<QPushButton>("brandingChooseLogoButton")->text(), "Choose Logo");

        _picker->answer = writeImage(_files.filePath("picked.png"), Qt::darkGreen);
        click(QStringLiteral("brandingChooseLogoButton"));
        // A taken pick switches the button to "Replace Logo" and shows Remove.
        QCOMPARE(find<QPushButton>("brandingChooseLogoButton")->text(), "Replace Logo");
        QVERIFY(shown("brandingRemoveLogoButton"));
        auto* preview = find<ReceiptLogoPreview>("brandingDialogLogo");
        QCOMPARE(preview->path(), *_picker->answer);
        // QTRY because the preview loads its image asynchronously.
        QTRY_VERIFY(preview->hasImage());

        // Cancel stores nothing: no copy in the logo folder and the branch unchanged.
        click(QStringLiteral("brandingCancelButton"));
        QTRY_VERIFY(!_window->findChild<OfflineBrandingDialog*>());
        QVERIFY(logoFiles().isEmpty());
        QVERIFY(!c().read(currentBranchProvider)->logoPath);
        QCOMPARE(c().read(currentBranchProvider)->name, "Offline Branch");
    }

    void brandingSaveAndRemove() {
        make();
        click(QStringLiteral("brandingEditButton"));
        find<QLineEdit>("brandingNameField")->setText(QStringLiteral("   "));
        // A blank name is ignored: the dialog stays open and no message appears.
        click(QStringLiteral("brandingSaveButton"));
        QVERIFY(_window->findChild<OfflineBrandingDialog*>()); // blank: stays, nothing said
        QVERIFY(snackTexts().isEmpty());

        find<QLineEdit>("brandingNameField")->setText(QStringLiteral("spice Hut "));
        // The preview's letter follows the typed name, upper-cased from its first non-blank
        // character.
        QCOMPARE(find<ReceiptLogoPreview>("brandingDialogLogo")->letter(), "S");
        _picker->answer = writeImage(_files.filePath("picked.png"), Qt::darkGreen);
        click(QStringLiteral("brandingChooseLogoButton"));
        click(QStringLiteral("brandingSaveButton"));
        QTRY_VERIFY(!_window->findChild<OfflineBrandingDialog*>());
        settle();
        QCOMPARE(logoFiles().size(), 1);
        const QString copy = logoFolder() + '/' + logoFiles().first();
        // The saved name is trimmed but keeps its case.
        QCOMPARE(text("brandingRestaurantName"), "spice Hut");
        auto* card = find<ReceiptLogoPreview>("brandingLogoPreview");
        // The card shows the copy in the logo folder, not the picked file.
        QCOMPARE(card->path(), copy);
        QCOMPARE(card->source(), "file");
        QTRY_VERIFY(card->hasImage());
        QCOMPARE(_rig->state().restaurantLogoPath, std::optional<QString>(copy));

        // Remove: the copy goes, and so do the preference and the printer's logo.
        click(QStringLiteral("brandingEditButton"));
        QCOMPARE(find<QPushButton>("brandingChooseLogoButton")->text(), "Replace Logo");
        // Remove switches the dialog preview back to the letter, while the button keeps "Replace
        // Logo" and Remove stays visible.
        click(QStringLiteral("brandingRemoveLogoButton"));
        QCOMPARE(find<ReceiptLogoPreview>("brandingDialogLogo")->source(), "letter");
        QCOMPARE(find<QPushButton>("brandingChooseLogoButton")->text(), "Replace Logo");
        QVERIFY(shown("brandingRemoveLogoButton"));
        click(QStringLiteral("brandingSaveButton"));
        QTRY_VERIFY(!_window->findChild<OfflineBrandingDialog*>());
        settle();
        // The save deletes the copy and clears the global preference and the printer's logo path;
        // the card falls back to the letter.
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!Preferences::instance().contains(
            QString::fromLatin1(offlineDesktopBranchLogoPathKey)));
        QVERIFY(!_rig->state().restaurantLogoPath);
        QCOMPARE(card->source(), "letter");
        QCOMPARE(card->letter(), "S");
    }

    // The logo cannot be stored: a red snack bar, and the dialog stays open for another try.
    void brandingSaveFailure() {
        make();
        // Creates the parent folder and then a file with the logo folder's name, so copying into
        // it fails.
        QDir().mkpath(QFileInfo(logoFolder()).absolutePath());
        QFile blocker(logoFolder()); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        click(QStringLiteral("brandingEditButton"));
        _picker->answer = writeImage(_files.filePath("picked.png"), Qt::darkGreen);
        click(QStringLiteral("brandingChooseLogoButton"));
        click(QStringLiteral("brandingSaveButton"));
        // The dialog stays open after the failure, with both buttons usable again and the save
        // button back to "Save".
        QVERIFY(_window->findChild<OfflineBrandingDialog*>());
        QCOMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith("Failed to save branding: "));
        QCOMPARE(SnackBarHost::of(_view)->current()->tone, SnackBarTone::error);
        QVERIFY(find<QPushButton>("brandingSaveButton")->isEnabled());
        QCOMPARE(find<QPushButton>("brandingSaveButton")->text(), "Save");
        QVERIFY(find<QPushButton>("brandingCancelButton")->isEnabled());
        // The failed save leaves the branch without a logo.
        QVERIFY(!c().read(currentBranchProvider)->logoPath);
    }

    void layoutFollowsWidth() {
        // At 1000 pixels wide the view uses the wide layout with a settings column of 380.
        make(QSize(1000, 700));
        QVERIFY(_view->isWideLayout());
        QVERIFY(find("wideLayout"));
        QCOMPARE(find("settingsColumn")->width(), 380);
        // At 800 pixels it switches to the narrow layout, which still shows the device list and
        // the branding card.
        _window->resize(800, 700);
        settle();
        QVERIFY(!_view->isWideLayout());
        QVERIFY(find("narrowLayout"));
        QVERIFY(shown("deviceList"));
        QVERIFY(shown("brandingCard"));
    }

    // At 860 the settings column is 38 % of the window, narrower than its controls need: it
    // widens instead of cutting them. Every control has its whole size hint, inside the column
    // and inside each frame around it, also when a short window makes the column scroll.
    void settingsColumnCutsNothing_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("state");
        // Four sizes times three states give twelve rows, tagged like "860x480-printing".
        for (QSize size : {QSize(860, 800), QSize(1000, 800), QSize(1600, 800), QSize(860, 480)}) {
            for (const char* state : {"printing", "notReady", "disconnected"}) {
                QTest::addRow("%dx%d-%s", size.width(), size.height(), state)
                    << size << QString::fromLatin1(state);
            }
        }
    }
    void settingsColumnCutsNothing() {
        QFETCH(QSize, size);
        QFETCH(QString, state);
        if (state == u"printing") {
            startPrinting();
        } else if (state == u"notReady") {
            startNotReady();
        } else {
            // The plain rig stands for the disconnected state.
            startRig();
        }
        makeView(size);
        auto* column = find<QScrollArea>(QStringLiteral("settingsColumn"));
        QVERIFY(column);
        // The column is at least 38 % of the window: at 860 that is int(326.8) = 326 pixels, and
        // it may be wider.
        QVERIFY(column->width() >= int(size.width() * 0.38));
        QWidget* viewport = column->viewport();
        // The content is no wider than the viewport, so nothing has to scroll sideways.
        QVERIFY(column->widget()->width() <= viewport->width());
        int checked = 0;
        for (QWidget* control : viewport->findChildren<QWidget*>()) {
            const bool isControl = qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QLabel*>(control) || qobject_cast<Pill*>(control);
            if (!isControl || !control->isVisibleTo(_window.get())) {
                continue;
            }
            auto* label = qobject_cast<QLabel*>(control);
            // Word-wrapped labels are held to their minimum size hint, since their plain size hint
            // asks for the whole text on one line.
            const QSize hint =
                label && label->wordWrap() ? control->minimumSizeHint() : control->sizeHint();
            const QString what = control->objectName() + " " +
                                 (label ? label->text() : control->metaObject()->className());
            QVERIFY2(control->width() >= hint.width() && control->height() >= hint.height(),
                     qPrintable(what));
            // Walks from the control's parent up to the viewport, then stops at the scroll area,
            // checking the control's horizontal extent inside each frame.
            for (QWidget* frame = control->parentWidget(); frame != viewport->parentWidget();
                 frame = frame->parentWidget()) {
                const QRect inFrame(control->mapTo(frame, QPoint(0, 0)), control->size());
                QVERIFY2(inFrame.left() >= 0 && inFrame.right() < frame->width(),
                         qPrintable(what + " in " + frame->objectName()));
            }
            ++checked;
        }
        // More than ten controls checked, so an empty search cannot pass.
        QVERIFY(checked > 10);
    }

    // ---- Screenshots ----

    void render_data() {
        // Three window shapes, each in both themes; the row tag becomes part of each screenshot's
        // name.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("wide-light") << QSize(1600, 800) << ThemeMode::light;
        QTest::newRow("wide-dark") << QSize(1600, 800) << ThemeMode::dark;
        QTest::newRow("860-light") << QSize(860, 800) << ThemeMode::light;
        QTest::newRow("860-dark") << QSize(860, 800) << ThemeMode::dark;
        QTest::newRow("narrow-light") << QSize(800, 1000) << ThemeMode::light;
        QTest::newRow("narrow-dark") << QSize(800, 1000) << ThemeMode::dark;
    }
    void render() {
        QFETCH(QSize, size);
        QFETCH(ThemeMode, mode);
        // The theme is applied before the view is built, so the widgets start in it.
        applyPosTheme(mode);
        startPrinting();
        makeView(size);
        // A short real wait lets painting and the logo image finish before the capture.
        QTest::qWait(50);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(savePosScreenshot(*_window, "printer-settings-" + tag));

        click(QStringLiteral("brandingEditButton"));
        auto* dialog = find<OfflineBrandingDialog>("offlineBrandingDialog");
        QVERIFY(dialog);
        // Framed over the dimmed page, as every dialog.
        BottomSheet* frame = BottomSheet::of(dialog);
        // The dialog sits centered in a bottom sheet that covers the whole window, over the dimmed
        // page.
        QVERIFY(frame && frame->options().centered);
        QCOMPARE(frame->geometry(), _window->rect());
        QTest::qWait(20);
        QVERIFY(savePosScreenshot(*_window, "printer-branding-dialog-" + tag));
        // Closes the dialog through closeWith(false), then restores the light theme for the next
        // row.
        dialog->closeWith(false);
        applyPosTheme(ThemeMode::light);
    }

    // A connected queue that refuses jobs: its own state and the system's words, and the jobs
    // waiting for it.
    void renderNotReady_data() { render_data(); }
    void renderNotReady() {
        QFETCH(QSize, size);
        QFETCH(ThemeMode, mode);
        applyPosTheme(mode);
        startNotReady();
        makeView(size);
        QTest::qWait(50);
        // The texts match the rejecting row of the texts test: the queue's state and the system's
        // message.
        QCOMPARE(find<QLabel>("printerStatusTitle")->text(),
                 QStringLiteral("Printer Not Accepting Jobs"));
        QCOMPARE(find<QLabel>("printerStatusLine")->text(),
                 QStringLiteral("Active: Kitchen — Out of paper"));
        QCOMPARE(find<QPushButton>("retryQueueButton")->text(),
                 QStringLiteral("Waiting for the printer"));
        // A printer that refuses jobs disables the retry button even though it is connected.
        QVERIFY(!find<QPushButton>("retryQueueButton")->isEnabled());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(savePosScreenshot(*_window, "printer-settings-not-ready-" + tag));
        applyPosTheme(ThemeMode::light);
    }

    // Disconnected with nothing found: the empty list.
    void renderEmpty() {
        // No printers are scripted and none is connected, so the page shows its empty list.
        startRig();
        makeView(QSize(1280, 800));
        QVERIFY(savePosScreenshot(*_window, "printer-settings-empty"));
    }
};

// The test class is declared in this .cpp, so the moc output included after this line is what
// supplies its meta-object.
VANDRELL_TEST_MAIN(TestPrinterSettingsView)
#include "tst_printer_settings_view.moc"
