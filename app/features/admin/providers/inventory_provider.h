#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include "features/admin/models/ingredient.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// The inventory data service of the connected point of sale. This edition replaces the
// operations it reaches with local ones (OfflineDesktopInventoryService); the connected-mode
// bodies are not part of this build yet and fail with a plain error.
class InventoryService : public std::enable_shared_from_this<InventoryService> {
public:
    InventoryService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~InventoryService();
    InventoryService(const InventoryService&) = delete;
    InventoryService& operator=(const InventoryService&) = delete;

    virtual QCoro::Task<QList<Ingredient>> getIngredients();
    virtual QCoro::Task<void> createIngredient(QJsonObject fields);
    virtual QCoro::Task<void> updateIngredient(qint64 id, QJsonObject fields);
    virtual QCoro::Task<void> deleteIngredient(qint64 id);
    // Adds `quantity` to the stock; the cost per unit only when given.
    virtual QCoro::Task<void> restockIngredient(qint64 ingredientId, std::optional<double> unitCost,
                                                double quantity);
    virtual QCoro::Task<QList<Ingredient>> getLowStockAlerts();

protected:
    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

std::shared_ptr<InventoryService> makeInventoryService(Ref ref);
QCoro::Task<QList<Ingredient>> loadIngredients(Ref ref);

// A new client makes a new service.
inline const ServiceProvider<InventoryService> inventoryServiceProvider{
    "inventoryServiceProvider", [](Ref ref) { return makeInventoryService(ref); }};

// The ingredients of the current branch; read again when the branch changes.
inline const FutureProvider<QList<Ingredient>> ingredientsProvider{
    "ingredientsProvider", [](Ref ref) { return loadIngredients(ref); }};
