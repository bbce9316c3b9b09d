// The pricing quote's sources in the running application: the order and tax services and the
// resource cache.
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/manager/providers/managed_taxes_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/pricing_quote_provider.h"

namespace {
// Adapts the order service, the tax service and the resource cache to the quote backend interface.
// Each call reads its service from `_ref` at the time of the call.
class ServicePricingQuoteBackend final : public PricingQuoteBackend {
public:
    explicit ServicePricingQuoteBackend(Ref ref) : _ref(ref) {}

    QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem> items,
                                                          std::optional<qint64> tableId) override {
        std::shared_ptr<OrderService> orders = _ref.read(orderServiceProvider);
        auto quoting = orders->quotePricing(std::move(items), tableId);
        co_return co_await quoting;
    }

    QCoro::Task<QList<QJsonObject>> getActiveTaxes() override {
        std::shared_ptr<ManagedTaxesService> taxes = _ref.read(managedTaxesServiceProvider);
        auto reading = taxes->getActiveTaxes();
        co_return co_await reading;
    }

    QCoro::Task<QList<QJsonObject>> getCachedActiveTaxes() override {
        std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        auto reading = cache->getCachedMapList(OfflineResourceKeys::activeTaxes, false);
        co_return co_await reading;
    }

private:
    Ref _ref;
};
} // namespace

// Returned as the interface type, so callers see only the backend methods.
std::shared_ptr<PricingQuoteBackend> makeServicePricingQuoteBackend(Ref ref) {
    return std::make_shared<ServicePricingQuoteBackend>(ref);
}
