#pragma once

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/network/api_client.h"
#include "core/network/connectivity.h"
#include "core/storage/offline_order_store.h"
#include "platform/providers/provider_container.h"

// The state of the offline sync, shown by the sync-status display.
struct OfflineSyncActivity {
    bool isSyncing = false;
    std::optional<QDateTime> lastSuccessfulSyncAt;
    std::optional<QString> lastError;

    // The flag always; the other two only when given (an inner none clears the field).
    OfflineSyncActivity
    copyWith(bool syncing, std::optional<std::optional<QString>> error = std::nullopt,
             std::optional<std::optional<QDateTime>> lastSuccess = std::nullopt) const;
    bool operator==(const OfflineSyncActivity&) const = default;
};

extern const StateProvider<OfflineSyncActivity> offlineSyncActivityProvider;

// Grows by 1 after every sync run that synced something (and with the order service's
// follow-up); order details read again when it changes.
extern const StateProvider<int> offlineOrderSyncTickProvider;

// The data providers a run that synced something refreshes, in this order. They belong to
// other parts of the program and are refreshed by name (ProviderContainer::invalidateNamed).
inline constexpr std::array<const char*, 32> offlineSyncRefreshedProviders{
    "branchesProvider",
    "staffListProvider",
    "staffRolesProvider",
    "ingredientsProvider",
    "lowStockAlertsProvider",
    "reservationsProvider",
    "reservationStatsProvider",
    "discountsProvider",
    "campaignsProvider",
    "pricingZonesProvider",
    "qrCodesProvider",
    "waiterCallsProvider",
    "waiterCallStatsProvider",
    "usageProvider",
    "plansProvider",
    "reportSummaryProvider",
    "categoryPerformanceProvider",
    "staffPerformanceProvider",
    "peakHoursProvider",
    "paymentMethodsReportProvider",
    "analyticsSummaryProvider",
    "salesTrendProvider",
    "categoriesProvider",
    "allMenuItemsProvider",
    "tablesProvider",
    "pricingQuoteProvider",
    "managedCategoriesProvider",
    "managedMenuItemsProvider",
    "variationTypesProvider",
    "managedTablesProvider",
    "managedTaxesProvider",
    "activeKDSOrdersProvider",
};

// Sends what the connected point of sale queued while the backend could not be reached: the
// queued orders, then the queued mutations, one request at a time in queue order. Sent rows
// are deleted, refused ones "blocked", others "failed" for the next run. Temporary ids of
// entities created offline are replaced by the backend's ids in the writes still queued.
//
// Once the backend has accepted a queued order, its payment and status follow-ups are queued
// as mutations on the backend's id (in the same transaction that deletes the order), so a
// failed follow-up is retried on its own and the order is never posted twice.
//
// Use from the UI thread; owned by a shared pointer (a run keeps its service alive).
class OfflineOrderSyncService : public std::enable_shared_from_this<OfflineOrderSyncService> {
public:
    explicit OfflineOrderSyncService(Ref ref) : _ref(ref) {}
    virtual ~OfflineOrderSyncService() = default;
    OfflineOrderSyncService(const OfflineOrderSyncService&) = delete;
    OfflineOrderSyncService& operator=(const OfflineOrderSyncService&) = delete;

    // Runs one sync and finishes when it has ended. A start while a run is in flight returns
    // at once and makes the running one go again when it ends. Without a network (connectivity
    // offline) or a signed-in user it only marks the activity as not syncing. An error outside
    // the per-row handling (a database error reading the queues) reaches the caller after the
    // closing steps.
    virtual QCoro::Task<void> syncPendingOrders();

    // offline: not syncing any more; online: starts a run without waiting; unknown: nothing.
    void handleConnectivityChanged(AppConnectivityStatus status);
    // Called when the provider is disposed: a run in flight stops after its current row.
    void stop();

    bool isInFlight() const { return _inFlight; }

    // Message texts.
    static const QString orderSyncFailedMessage;         // "Order sync failed."
    static const QString mutationSyncFailedMessage;      // "Sync failed."
    static const QString unexpectedErrorMessage;         // "Unexpected sync error. ..."
    static const QString ordersSessionExpiredMessage;    // "... to sync queued orders."
    static const QString mutationsSessionExpiredMessage; // "... to sync queued changes."
    static const QString unsupportedMethodMessage;       // "Unsupported offline mutation method: "
    static const QString unreadableOrderMessage;
    static const QString unreadableMutationMessage;

    // The answer-reading and id-replacing rules of the replay.
    static std::optional<qint64> _extractOrderId(const QJsonValue& body);
    static std::optional<qint64> _extractIdValue(const QJsonValue& value);
    static QList<qint64> _extractEntityIds(const QJsonValue& body);
    static QString _replaceOfflineEntityIdInPath(const QString& path, qint64 temporaryId,
                                                 qint64 serverId);
    // The value with the temporary id replaced, and whether anything changed.
    static std::pair<bool, QJsonValue> _replaceOfflineEntityId(const QJsonValue& value,
                                                               qint64 temporaryId, qint64 serverId);
    static std::optional<QJsonObject>
    _sanitizeQueuedMutationPayload(const std::optional<QJsonObject>& payload);
    // Reads the attached files; throws std::runtime_error when an existing one cannot be read.
    static MultipartForm _buildMultipartFormData(const QJsonObject& payload);

protected:
    Ref _ref;

private:
    struct RunState {
        bool synced = false;
        std::optional<QString> lastError;
    };
    using OrderEntries = QList<OfflineQueueEntry<OfflineQueuedOrder>>;
    using MutationEntries = QList<OfflineQueueEntry<OfflineQueuedMutation>>;

    bool _mayStart();
    QCoro::Task<void> _run();
    QCoro::Task<bool> _syncOrders(std::shared_ptr<OfflineOrderStore> store, OrderEntries orders,
                                  RunState& run);
    QCoro::Task<void> _sendOrder(std::shared_ptr<OfflineOrderStore> store, OfflineQueuedOrder order,
                                 RunState& run, bool& queuedFollowUps);
    QCoro::Task<void> _syncMutations(std::shared_ptr<OfflineOrderStore> store,
                                     MutationEntries mutations, RunState& run);
    QCoro::Task<void> _sendMutation(std::shared_ptr<OfflineOrderStore> store,
                                    OfflineQueuedMutation mutation, RunState& run,
                                    MutationEntries& remaining);
    QCoro::Task<void> _remapQueuedMutationReferences(std::shared_ptr<OfflineOrderStore> store,
                                                     qint64 serverId, qint64 temporaryId,
                                                     MutationEntries& remaining);
    void _closeRun(const RunState& run);
    void _updateActivity(bool syncing, std::optional<std::optional<QString>> error = std::nullopt,
                         std::optional<std::optional<QDateTime>> lastSuccess = std::nullopt);

    bool _inFlight = false;
    bool _runAgain = false;
    bool _stopped = false;
};

// This edition's sync service: there is nothing to replay, so a start completes at once
// without reading or changing anything.
class OfflineDesktopNoSyncOrderService final : public OfflineOrderSyncService {
public:
    using OfflineOrderSyncService::OfflineOrderSyncService;
    QCoro::Task<void> syncPendingOrders() override;
};

// Creates the service, hands it the current connectivity and every change after that, and
// stops it when disposed.
std::shared_ptr<OfflineOrderSyncService> makeOfflineOrderSyncService(Ref ref);

extern const Provider<std::shared_ptr<OfflineOrderSyncService>> offlineOrderSyncServiceProvider;
