#include "features/offline_desktop/data/offline_desktop_pricing_service.h"

#include "core/utils/money.h"

OfflineDesktopPricingService::OfflineDesktopPricingService(
    std::shared_ptr<OfflineDesktopLocalRepository> repository)
    : _repository(std::move(repository)) {}

double OfflineDesktopPricingService::_roundCurrency(double value) {
    return roundMoney(value);
}

QCoro::Task<PricingQuote> OfflineDesktopPricingService::quote(QList<CartItem> items) {
    const double subtotal = cartValue(items);
    if (!(subtotal > 0)) {
        co_return PricingQuote::fallback(0);
    }
    const QList<QJsonObject> taxes = co_await _repository->getActiveTaxes();
    if (const auto tax = OfflineDesktopLocalRepository::taxOutOfRange(taxes)) {
        co_return PricingQuote::withTaxOutOfRange(subtotal, tax->name);
    }
    // The rules the stored order is priced by (cartTaxTotals), kept with the quote.
    co_return PricingQuote::ofLines(items, OfflineDesktopLocalRepository::taxRulesFromRows(taxes));
}

const ServiceProvider<OfflineDesktopPricingService> offlineDesktopPricingServiceProvider{
    "offlineDesktopPricingServiceProvider", [](Ref ref) {
        return std::make_shared<OfflineDesktopPricingService>(
            ref.watch(offlineDesktopLocalRepositoryProvider));
    }};
