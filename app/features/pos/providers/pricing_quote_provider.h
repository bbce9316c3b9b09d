#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include "core/network/connectivity.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/pricing_quote.h"
#include "platform/providers/provider_container.h"

// What the cart's quote needs from the order service, the tax service and the resource cache.
class PricingQuoteBackend {
public:
    virtual ~PricingQuoteBackend() = default;
    // The backend's quote of the lines for the table, or none (the order service's
    // quotePricing).
    virtual QCoro::Task<std::optional<PricingQuote>>
    quotePricing(QList<CartItem> items, std::optional<qint64> tableId) = 0;
    // The active taxes from the tax service; refreshes their cached copy. May throw.
    virtual QCoro::Task<QList<QJsonObject>> getActiveTaxes() = 0;
    // The cached "active_taxes" list (not scoped by branch); empty when none is cached.
    virtual QCoro::Task<QList<QJsonObject>> getCachedActiveTaxes() = 0;
};

// Knows no backend: no quote and no taxes, so quotes are the subtotal alone.
class NoPricingQuoteBackend final : public PricingQuoteBackend {
public:
    QCoro::Task<std::optional<PricingQuote>> quotePricing(QList<CartItem> items,
                                                          std::optional<qint64> tableId) override;
    QCoro::Task<QList<QJsonObject>> getActiveTaxes() override;
    QCoro::Task<QList<QJsonObject>> getCachedActiveTaxes() override;
};

// The order service's quote, the tax service's active taxes and their cached copy, read from
// the container at each call.
std::shared_ptr<PricingQuoteBackend> makeServicePricingQuoteBackend(Ref ref);

// The quote's sources.
extern const ServiceProvider<PricingQuoteBackend> pricingQuoteBackendProvider;

// How long the backend quote and the tax fetch may each take.
inline constexpr std::chrono::milliseconds kPricingQuoteTimeLimit{4000};

// The quote from tax maps (read by taxRuleFromQuoteMap): the subtotal as given, no discount,
// the taxes rounded, the total never below 0; the subtotal alone naming the first tax whose rate
// is out of range.
PricingQuote buildOfflinePricingQuoteFromTaxes(const QList<QJsonObject>& taxes, double subtotal);

// The quote without the backend: from the cached active taxes, else from the tax service,
// else the subtotal alone (a failing tax service counts as no taxes).
QCoro::Task<PricingQuote> buildOfflinePricingQuote(QList<CartItem> items,
                                                   std::shared_ptr<PricingQuoteBackend> backend);

// The cart's quote: 0 for an empty cart; online, the backend's quote when it answers within
// `timeLimit` and the parallel tax fetch does not fail; otherwise the offline quote.
QCoro::Task<PricingQuote> quoteCart(QList<CartItem> items, std::optional<qint64> tableId,
                                    AppConnectivityStatus status,
                                    std::shared_ptr<PricingQuoteBackend> backend,
                                    std::chrono::milliseconds timeLimit = kPricingQuoteTimeLimit);

QCoro::Task<PricingQuote> computePricingQuote(Ref ref);

// The cart panel's quote; follows the cart, the selected table and the connectivity status.
extern const FutureProvider<PricingQuote> pricingQuoteProvider;
