#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>

#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/pricing_quote.h"
#include "platform/providers/provider_container.h"

// The cart's quote from the active taxes of the local database. Call from the UI thread, and
// keep the service until the quote ends.
class OfflineDesktopPricingService final {
public:
    explicit OfflineDesktopPricingService(
        std::shared_ptr<OfflineDesktopLocalRepository> repository);

    // Subtotal, tax and total of the lines (no discount), by the same rule as the stored order,
    // with the tax rules. Lines worth nothing read no taxes; their quote carries the rules of the
    // last quote priced (none after one with a tax out of range). A database error reaches the
    // caller.
    QCoro::Task<PricingQuote> quote(QList<CartItem> items);

    static double _roundCurrency(double value);

private:
    std::shared_ptr<OfflineDesktopLocalRepository> _repository;
    std::optional<QList<TaxRule>> _lastRules;
};

extern const ServiceProvider<OfflineDesktopPricingService> offlineDesktopPricingServiceProvider;
