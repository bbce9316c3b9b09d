#include "features/pos/models/pricing_quote.h"

#include "core/utils/app_parser.h"

PricingQuote PricingQuote::fromJson(const QJsonObject& json) {
    return PricingQuote{AppParser::toDouble(json.value(QLatin1String("subtotal"))),
                        AppParser::toDouble(json.value(QLatin1String("discount_total"))),
                        AppParser::toDouble(json.value(QLatin1String("tax_amount"))),
                        AppParser::toDouble(json.value(QLatin1String("total")))};
}
