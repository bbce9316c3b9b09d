#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include "features/admin/models/inventory_models.h"
#include "features/manager/providers/managed_catalogue_service.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The inventory data service of the connected point of sale. Lists are read through the
// resource cache, so the last good answer stands in without a network. A write the backend
// refuses throws with its message or the operation's own text; a write that fails for lack of
// a network is queued and applied to the cached lists at once, and the caller sees a success;
// any other failure reaches the caller. A change to an ingredient that exists only as a queued
// create is folded into that create. This edition's local facade
// (OfflineDesktopInventoryService) overrides every operation but the alerts. UI thread.
class InventoryService : public ManagedCatalogueService {
public:
    InventoryService(Ref ref, std::shared_ptr<ApiClient> client);
    ~InventoryService() override;

    virtual QCoro::Task<QList<Ingredient>> getIngredients();
    virtual QCoro::Task<QList<LowStockAlert>> getLowStockAlerts();
    // `fields` is the request body, sent unchanged.
    virtual QCoro::Task<void> createIngredient(QJsonObject fields);
    virtual QCoro::Task<void> updateIngredient(qint64 id, QJsonObject fields);
    virtual QCoro::Task<void> deleteIngredient(qint64 id);
    // Adds `quantity` to the stock; sets the cost per unit only when one is given.
    virtual QCoro::Task<void> restockIngredient(qint64 ingredientId, std::optional<double> unitCost,
                                                double quantity);

    // The ingredients of a list payload: none gives none; a value that is not a list throws;
    // elements that are not objects are skipped; a bad element throws JsonParseError.
    static QList<Ingredient> _ingredientsFromPayload(const QJsonValue& payload);
    static QList<LowStockAlert> _alertsFromPayload(const QJsonValue& payload);
    // The list of a list answer: "data" when it is a list, else the list under "data"."data"
    // (absent: empty). Throws `failureMessage` unless "success" is true, and JsonParseError for
    // a missing "data" or an inner value that is not a list.
    static QJsonValue _listPayload(const QJsonValue& body, const QString& failureMessage);
    // The cached row that stands for an ingredient created offline (without its queue UUID).
    static QJsonObject _offlineIngredientRow(const QJsonObject& fields, qint64 id);
    // A cached row after an offline restock: the stock read leniently plus the quantity, and
    // the cost when one is given.
    static QJsonObject _restockedRow(QJsonObject row, std::optional<double> unitCost,
                                     double quantity);

private:
    // True when the ingredient was a queued create whose stock now carries the restock.
    QCoro::Task<bool> _foldRestockIntoQueuedCreate(qint64 id, std::optional<double> unitCost,
                                                   double quantity);
};

std::shared_ptr<InventoryService> makeInventoryService(Ref ref);
QCoro::Task<QList<Ingredient>> loadIngredients(Ref ref);
QCoro::Task<QList<LowStockAlert>> loadLowStockAlerts(Ref ref);

// A new client makes a new service.
inline const ServiceProvider<InventoryService> inventoryServiceProvider{
    "inventoryServiceProvider", [](Ref ref) { return makeInventoryService(ref); }};

// The ingredients of the current branch; read again when the branch changes.
inline const FutureProvider<QList<Ingredient>> ingredientsProvider{
    "ingredientsProvider", [](Ref ref) { return loadIngredients(ref); }};

// The backend's low-stock alerts of the current branch. Nothing in this edition watches it.
inline const FutureProvider<QList<LowStockAlert>> lowStockAlertsProvider{
    "lowStockAlertsProvider", [](Ref ref) { return loadLowStockAlerts(ref); }};
