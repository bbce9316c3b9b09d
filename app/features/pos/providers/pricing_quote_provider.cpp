/*
 * Prices the current cart for the selected table. `computePricingQuote` watches the cart, the
 * table, the connectivity status and the backend, then hands them to `quoteCart`. When online,
 * `quoteCart` asks the backend for a quote within a time limit. If the device is not online, or
 * the request times out, fails or gives no quote, a local quote is built from cached or freshly
 * fetched tax rules. The result records the cart lines it was priced from.
 */
#include "features/pos/providers/pricing_quote_provider.h"

#include <QDeadlineTimer>
#include <QDebug>

#include "core/utils/json_parse_error.h"
#include "core/utils/task_deadline.h"
#include "features/pos/models/tax_calculation.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/selected_table_provider.h"

// Gives no quote and no taxes, so `quoteCart` ends at the fallback quote on the cart subtotal.
QCoro::Task<std::optional<PricingQuote>>
NoPricingQuoteBackend::quotePricing(QList<CartItem>, std::optional<qint64>) {
    co_return std::nullopt;
}

QCoro::Task<QList<QJsonObject>> NoPricingQuoteBackend::getActiveTaxes() {
    co_return QList<QJsonObject>();
}

QCoro::Task<QList<QJsonObject>> NoPricingQuoteBackend::getCachedActiveTaxes() {
    co_return QList<QJsonObject>();
}

namespace {
// These frames own the backend, so a call that outlives the quote waiting for it (a late
// answer) still has its backend when it finishes.
QCoro::Task<QList<QJsonObject>> fetchActiveTaxes(std::shared_ptr<PricingQuoteBackend> backend) {
    co_return co_await backend->getActiveTaxes();
}
QCoro::Task<std::optional<PricingQuote>> fetchQuote(std::shared_ptr<PricingQuoteBackend> backend,
                                                    QList<CartItem> items,
                                                    std::optional<qint64> tableId) {
    co_return co_await backend->quotePricing(std::move(items), tableId);
}
} // namespace

// Rules are converted in order. The first rule whose rate is out of range stops the loop and
// yields an out-of-range quote named after that tax, or with an empty name if it has none.
PricingQuote buildOfflinePricingQuoteFromTaxes(const QList<QJsonObject>& taxes, double subtotal) {
    QList<TaxRule> rules;
    rules.reserve(taxes.size());
    for (const QJsonObject& tax : taxes) {
        rules.append(taxRuleFromQuoteMap(tax));
        if (rateOutOfRange(rules.last())) {
            return PricingQuote::withTaxOutOfRange(
                subtotal,
                json_read::looseText(tax.value(QLatin1String("name"))).value_or(QString()));
        }
    }
    return PricingQuote::taxed(subtotal, rules);
}

QCoro::Task<PricingQuote> buildOfflinePricingQuote(QList<CartItem> items,
                                                   std::shared_ptr<PricingQuoteBackend> backend) {
    const double subtotal = cartValue(items);
    // The negated test also catches NaN: a zero, negative or NaN subtotal gives `fallback(0)`
    // without reading any taxes.
    if (!(subtotal > 0)) {
        co_return PricingQuote::fallback(0);
    }
    // Cached taxes are tried first, and a live fetch is made only when the cache gives none. Only
    // `std::exception` is caught here; any other exception propagates.
    QList<QJsonObject> taxes;
    try {
        taxes = co_await backend->getCachedActiveTaxes();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Cached Taxes Error:" << e.what();
    }
    if (taxes.isEmpty()) {
        try {
            taxes = co_await backend->getActiveTaxes();
        } catch (const std::exception& e) {
            qDebug().noquote() << "Fetch Active Taxes Error:" << e.what();
        }
    }
    // With no taxes from either source, the quote is the untaxed fallback on the subtotal.
    if (taxes.isEmpty()) {
        co_return PricingQuote::fallback(subtotal);
    }
    co_return buildOfflinePricingQuoteFromTaxes(taxes, subtotal);
}

QCoro::Task<PricingQuote> quoteCart(QList<CartItem> items, std::optional<qint64> tableId,
                                    AppConnectivityStatus status,
                                    std::shared_ptr<PricingQuoteBackend> backend,
                                    std::chrono::milliseconds timeLimit) {
    // An empty cart is priced at 0 without calling the backend.
    if (items.isEmpty()) {
        co_return PricingQuote::fallback(0);
    }
    if (status == AppConnectivityStatus::online) {
        try {
            // The tax fetch only refreshes the cached taxes; it runs beside the quote.
            auto taxFetch = awaitWithDeadline(fetchActiveTaxes(backend), QDeadlineTimer(timeLimit));
            auto quoteRequest =
                awaitWithDeadline(fetchQuote(backend, items, tableId), QDeadlineTimer(timeLimit));
            // An empty outer optional means the deadline passed. An empty inner optional means the
            // backend had no quote.
            const std::optional<std::optional<PricingQuote>> quote =
                co_await std::move(quoteRequest);
            // The tax fetch is awaited only when the quote arrived in time.
            if (quote) {
                co_await std::move(taxFetch); // a late fetch counts as no taxes; a failure throws
                // A backend with no quote falls through to the local quote.
                if (*quote) {
                    co_return **quote;
                }
            }
        } catch (const std::exception& e) {
            qDebug().noquote() << "Pricing Quote Error:" << e.what();
        } catch (...) {
            qDebug().noquote() << "Pricing Quote Error: unknown failure";
        }
    }
    // Reached when the device is not online, or after a timeout, a missing quote or a caught
    // exception.
    co_return co_await buildOfflinePricingQuote(std::move(items), std::move(backend));
}

QCoro::Task<PricingQuote> computePricingQuote(Ref ref) {
    QList<CartItem> items = ref.watch(cartProvider)->state();
    const std::optional<RestaurantTable> table = ref.watch(selectedTableProvider);
    const AppConnectivityStatus status = ref.watch(connectivityStatusProvider);
    std::shared_ptr<PricingQuoteBackend> backend = ref.watch(pricingQuoteBackendProvider);
    std::optional<qint64> tableId;
    // A table whose id is 0 or below is sent as no table.
    if (table && table->id > 0) {
        tableId = table->id;
    }
    auto quoting = quoteCart(items, tableId, status, std::move(backend));
    PricingQuote quote = co_await std::move(quoting);
    // Records which cart lines this quote was computed from.
    quote.pricedLines = std::move(items);
    co_return quote;
}

const ServiceProvider<PricingQuoteBackend> pricingQuoteBackendProvider{
    "pricingQuoteBackendProvider", [](Ref ref) { return makeServicePricingQuoteBackend(ref); }};
const FutureProvider<PricingQuote> pricingQuoteProvider{
    "pricingQuoteProvider", [](Ref ref) { return computePricingQuote(ref); }};
