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
        // No taxes read: the last quote's rules go on to the lines that follow (the first dish
        // of the next order), priced by them until their own quote arrives.
        PricingQuote nothing = PricingQuote::fallback(0);
        nothing.taxRules = _lastRules;
        co_return nothing;
    }
    const QList<QJsonObject> taxes = co_await _repository->getActiveTaxes();
    if (const auto tax = OfflineDesktopLocalRepository::taxOutOfRange(taxes)) {
        _lastRules.reset();
        co_return PricingQuote::withTaxOutOfRange(subtotal, tax->name);
    }
    // The rules the stored order is priced by (cartTaxTotals), kept with the quote.
    const PricingQuote quote =
        PricingQuote::ofLines(items, OfflineDesktopLocalRepository::taxRulesFromRows(taxes));
    _lastRules = quote.taxRules;
    co_return quote;
}

const ServiceProvider<OfflineDesktopPricingService> offlineDesktopPricingServiceProvider{
    "offlineDesktopPricingServiceProvider", [](Ref ref) {
        return std::make_shared<OfflineDesktopPricingService>(
            ref.watch(offlineDesktopLocalRepositoryProvider));
    }};
