#include "features/admin/providers/inventory_provider.h"

#include <stdexcept>

#include "core/network/api_client.h"
#include "features/admin/providers/branch_provider.h"

namespace {

[[noreturn]] void notInThisBuild() {
    throw std::logic_error("The connected inventory service is not part of this build.");
}

} // namespace

InventoryService::InventoryService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

InventoryService::~InventoryService() = default;

QCoro::Task<QList<Ingredient>> InventoryService::getIngredients() {
    notInThisBuild();
    co_return {};
}

QCoro::Task<void> InventoryService::createIngredient(QJsonObject) {
    notInThisBuild();
    co_return;
}

QCoro::Task<void> InventoryService::updateIngredient(qint64, QJsonObject) {
    notInThisBuild();
    co_return;
}

QCoro::Task<void> InventoryService::deleteIngredient(qint64) {
    notInThisBuild();
    co_return;
}

QCoro::Task<void> InventoryService::restockIngredient(qint64, std::optional<double>, double) {
    notInThisBuild();
    co_return;
}

QCoro::Task<QList<Ingredient>> InventoryService::getLowStockAlerts() {
    notInThisBuild();
    co_return {};
}

std::shared_ptr<InventoryService> makeInventoryService(Ref ref) {
    return std::make_shared<InventoryService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Ingredient>> loadIngredients(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<InventoryService> service = ref.watch(inventoryServiceProvider);
    auto loading = service->getIngredients();
    co_return co_await loading;
}
