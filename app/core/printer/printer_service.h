#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/network/download_cache_provider.h"
#include "core/printer/desktop_printer.h"
#include "core/printer/printer_models.h"
#include "features/orders/models/order_data.h"
#include "platform/providers/provider_container.h"

class MethodMessenger;
class Preferences;
class PrinterClock;
class DownloadCache;

// Preference keys of the printer settings.
namespace PrinterPreferenceKeys {
inline const QString printerWidth = QStringLiteral("printer_width");
inline const QString autoPrintKot = QStringLiteral("auto_print_kot");
inline const QString restaurantName = QStringLiteral("printer_restaurant_name");
inline const QString restaurantLogoPath = QStringLiteral("printer_restaurant_logo_path");
inline const QString lastPrinterType = QStringLiteral("last_printer_type");
inline const QString lastPrinterName = QStringLiteral("last_printer_name");
inline const QString lastPrinterAddress = QStringLiteral("last_printer_address");
inline const QString lastPrinterVendorId = QStringLiteral("last_printer_vendor_id");
inline const QString lastPrinterProductId = QStringLiteral("last_printer_product_id");
} // namespace PrinterPreferenceKeys

// True when the native printer name, trimmed and lower-cased, equals the device's trimmed
// lower-cased name or address.
bool matchesDesktopPrinter(const PrinterDevice& device, const QString& nativeName);

// Gives the bytes behind a web address of a logo (through a download cache), or none. It may
// capture, but must not itself be a coroutine: let it call one that takes its values by copy.
using RemoteLogoReader = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;

// Reads a web logo through `cache`: downloaded on first use (at most
// PrinterService::maxLogoBytes, else it throws), then served from the cache; none when the
// cache still has no copy.
QCoro::Task<std::optional<QByteArray>>
readLogoThroughDownloadCache(std::shared_ptr<DownloadCache> cache, QString url);

// What a printer service is built with; tests replace the channel, preferences and clock.
struct PrinterServiceOptions {
    MethodMessenger* messenger = nullptr;  // the default messenger when null
    Preferences* preferences = nullptr;    // Preferences::instance() when null
    std::shared_ptr<PrinterClock> clock{}; // QTimer-based when null
    RemoteLogoReader readRemoteLogo{};     // empty: web logos print no logo
};

// The one owner of the receipt printer: its state (watched through printerServiceProvider),
// its settings in the preferences, the connection through the desktop printer channel with its
// start-up retries, 3-second status poll and 10-second silent reconnect, the print queue and
// the receipts. Main thread only.
//
// It never waits on the printer: every status question has a time limit, after which the
// printer counts as not answering, and a poll tick while the last status check still runs is
// skipped. Jobs are sent only while the printer takes them; they wait in the queue while it
// does not answer or refuses jobs, and print once it does again.
//
// Owned through a shared pointer (create()); a running operation keeps the service alive until
// it ends. dispose() stops every timer and ends every wait, so all work winds down.
//
// Errors the service raises itself are PrinterException; their text form (printerErrorText) is
// "Exception: " followed by the message.
class PrinterService final : public Notifier<PrinterState>,
                             public std::enable_shared_from_this<PrinterService> {
public:
    using Options = PrinterServiceOptions;

    static constexpr std::chrono::milliseconds connectionPollInterval{3000};
    static constexpr std::chrono::milliseconds reconnectInterval{10000};
    // Start-up and silent reconnect retries wait this times the retry number.
    static constexpr std::chrono::milliseconds retryStep{2000};
    static constexpr std::chrono::milliseconds sendTimeLimit{8000};
    // How long a status question to the plug-in may go unanswered before the printer counts as
    // not answering. Longer than the plug-in's own limits on the print system, so that it is the
    // plug-in that normally tells.
    static constexpr std::chrono::milliseconds statusTimeLimit{6000};
    // Largest logo file read from disk or the network.
    static constexpr qint64 maxLogoBytes = 16 * 1024 * 1024;

    // Loads the settings, starts the start-up auto-connect (3 retries) and both timers; never
    // waits for anything.
    static std::shared_ptr<PrinterService> create(Options options = {});
    ~PrinterService() override;

    // Connects to `device` and saves it as the last printer; throws PrinterException.
    QCoro::Task<> connect(PrinterDevice device);
    // Disconnects and forgets the saved printer.
    QCoro::Task<> disconnect();
    // Connects to the saved printer with `retries` + 1 attempts 2, 4, 6... seconds apart;
    // nothing saved: done. Throws the last attempt's error.
    QCoro::Task<> autoConnect(int retries);
    // The printers of the selected type; an empty list on failure.
    QCoro::Task<QList<PrinterDevice>> getDevices();
    QCoro::Task<> triggerReconnect();

    // Settings. They throw PrinterException when the preferences cannot be written.
    void setSelectedType(PrinterConnectionType type);
    void setPrinterWidth(PrinterWidth width);
    void setAutoPrintKOT(bool value);
    void setRestaurantBranding(const QString& restaurantName,
                               const std::optional<QString>& restaurantLogoPath = std::nullopt,
                               bool clearLogo = false);

    // Drains the print queue while connected; never fails.
    QCoro::Task<> retryQueuedPrints();

    // Print operations: each queues one labelled job whose bytes are built when it runs, and
    // completes when the drain it started returns (not when the paper is printed); they never
    // fail, so screens may start them without waiting. The outcome is carried by the state
    // (pendingPrintJobs, lastPrintError, lastSuccessfulPrintAt).
    QCoro::Task<> printTestReceipt(std::optional<QString> restaurantName);
    // Label "KOT #" and the order's display id.
    QCoro::Task<> printKOT(OrderData order);
    // Label "KOT #" and the map's "id"; the ticket is laid out from the placed order's JSON
    // ("id", "table_number", "order_type", "created_at", "items") when the job runs.
    QCoro::Task<> printKOTFromMap(QJsonObject order);
    // Label "Bill #" and the display id; `restaurantName` is the current branch's name.
    QCoro::Task<> printBill(OrderData order, std::optional<QString> restaurantName);
    // One guest's share; `splitIndex` counts from 1. Label "Split bill #", the display id,
    // " - " and the split's label.
    QCoro::Task<> printSplitBill(OrderData order, BillSplitData split, int splitIndex,
                                 int totalSplits);

    // Application lifecycle: a resume refreshes the connection status.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // Stops the timers and every wait; called when the provider container is disposed.
    void dispose();

private:
    // Builds a job's ESC/POS bytes when the job runs.
    using JobBuilder = std::function<QCoro::Task<QByteArray>()>;
    struct QueuedPrintJob {
        QString label;
        JobBuilder build;
    };

    explicit PrinterService(Options options);
    void _start();
    void _update(const PrinterStateChange& change);
    void _markDisconnected();
    // Connected, and the printer takes jobs now.
    bool _canPrint() const;
    // Records what the print system said; a printer that takes jobs again drains the queue.
    void _setReadiness(const PrinterReadiness& readiness);
    QCoro::Task<> _refreshReadiness();
    void _store(bool written);
    // Writes the value unless it is stored already.
    void _storeText(const QString& key, const QString& value);
    void _storeNumber(const QString& key, qint64 value);

    void _loadPreferences();
    void _startDesktopConnectionPolling();
    void _startAutoReconnectLoop();
    void _clearConnectionSettings();
    QCoro::Task<> _refreshDesktopConnectionStatus(
        std::optional<QList<PrinterDevice>> availableDevices = std::nullopt);
    QCoro::Task<> _attemptSilentReconnect();
    // Fire-and-forget starters: they catch and log everything.
    QCoro::Task<> _startupAutoConnect();
    QCoro::Task<> _detachedRefresh();
    QCoro::Task<> _detachedSilentReconnect();
    QCoro::Task<> _detachedDrain();
    QCoro::Task<> _preloadLogo(QString path);

    QCoro::Task<> _queuePrintJob(QString label, JobBuilder build);
    QCoro::Task<> _drainQueuedPrintJobs();
    QCoro::Task<> _enqueuePrint(QueuedPrintJob job);
    QCoro::Task<> _sendBytes(QByteArray bytes);
    // The receipt header (logo, name, subtitle) for `paper`; never fails.
    QCoro::Task<QByteArray> _buildReceiptHeader(EscPosPaperSize paper,
                                                std::optional<QString> restaurantName,
                                                QString subtitle);
    // The printable logo for the current paper width, from the one-entry cache or built on a
    // background thread; none when there is no usable logo.
    QCoro::Task<std::optional<QImage>> _loadReceiptLogoImage(std::optional<QString> path);
    QCoro::Task<std::optional<QByteArray>> _readReceiptLogoBytes(QString path);
    void _clearReceiptLogoCache();

    QCoro::Task<QByteArray> _buildTestReceipt(std::optional<QString> restaurantName);
    QCoro::Task<QByteArray> _buildKOTFromMap(QJsonObject order);
    QCoro::Task<QByteArray> _buildKOT(OrderData order);
    QCoro::Task<QByteArray> _buildBill(OrderData order, std::optional<QString> restaurantName);
    QCoro::Task<QByteArray> _buildSplitBill(OrderData order, BillSplitData split, int splitIndex,
                                            int totalSplits);

    DesktopPrinter _desktopPrinter;
    Preferences& _preferences;
    std::shared_ptr<PrinterClock> _clock;
    RemoteLogoReader _readRemoteLogo;

    std::deque<QueuedPrintJob> _printQueue;
    bool _isDrainingQueue = false;
    bool _isSilentReconnecting = false;
    bool _isPollingStatus = false;
    bool _disposed = false;
    int _connectionPollTimer = 0;
    int _reconnectTimer = 0;

    std::optional<QString> _logoCacheKey;
    std::optional<QImage> _logoCacheImage;
};

// The application's printer service, created on first read and disposed with the container.
extern const NotifierProvider<PrinterService> printerServiceProvider;
