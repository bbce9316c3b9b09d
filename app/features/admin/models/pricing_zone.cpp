/*
 * Reads price zones from backend JSON and turns a base price into a zone price.
 * PricingZoneSnapshot is the loose record a table carries, PricingZone the strict record zone
 * management lists, and PricingZoneItemPrice a per-item override. applyZonePrice prefers the
 * override to the zone default, and both routes end in applyDefault and then zoneAmount, so each
 * zone price is rounded and never below zero. adjustmentLabel only formats the zone default for
 * display.
 */
#include "features/admin/models/pricing_zone.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/money.h"

namespace {
const QString kPercentage = QStringLiteral("percentage");
const QString kFixedAmount = QStringLiteral("fixed_amount");

// Any type other than the two named ones, "none" or an unknown text included, leaves the price as
// it was. Example: percentage 10 on 200 gives 220 once zoneAmount rounds it, and fixed_amount -30
// on 200 gives 170.
double applyDefault(const QString& type, double value, double price) {
    if (type == kPercentage) {
        return price * (value / 100 + 1);
    }
    if (type == kFixedAmount) {
        return price + value;
    }
    return price;
}

// A zone price is a money amount the bill multiplies by quantities, so it is rounded where it is
// made (else "124.99 x 3" could print beside 374.96); a discount never makes it negative.
double zoneAmount(double price) {
    // The floor applies after rounding, so fixed_amount -250 on a price of 200 gives -50, which is
    // returned as 0.
    return std::max(roundMoney(price), 0.0);
}
} // namespace

PricingZoneSnapshot PricingZoneSnapshot::fromJson(const QJsonObject& json) {
    using namespace json_read;
    PricingZoneSnapshot zone;
    // When looseInteger yields nothing, the id falls back to 0 rather than failing, which keeps
    // this reader from throwing.
    zone.id = looseInteger(json.value(QLatin1String("id"))).value_or(0);
    zone.name = looseText(json.value(QLatin1String("name")));
    const QJsonValue active = json.value(QLatin1String("is_active"));
    // A true value, the number 1 or the text "1" marks the zone active; anything else, a missing
    // key included, leaves it inactive, and applyZonePrice then returns prices unchanged.
    zone.isActive = isTrue(active) || (active.isDouble() && active.toDouble() == 1) ||
                    (active.isString() && active.toString() == QLatin1String("1"));
    zone.defaultAdjustmentType = looseText(json.value(QLatin1String("default_adjustment_type")))
                                     .value_or(QStringLiteral("none"));
    zone.defaultAdjustmentValue =
        looseReal(json.value(QLatin1String("default_adjustment_value"))).value_or(0);
    return zone;
}

PricingZone PricingZone::fromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    PricingZone zone;
    zone.id = requireInteger(field("id"), QStringLiteral("id"));
    zone.name = textOrEmpty(field("name"), QStringLiteral("name"));
    zone.description = optionalText(field("description"), QStringLiteral("description"));
    zone.defaultAdjustmentType =
        optionalText(field("default_adjustment_type"), QStringLiteral("default_adjustment_type"))
            .value_or(QStringLiteral("none"));
    zone.defaultAdjustmentValue = AppParser::toDouble(field("default_adjustment_value"));
    // The fallback passed to flagOr is true, so a zone listed without "is_active" counts as
    // active, the opposite of the snapshot's default.
    zone.isActive = flagOr(field("is_active"), QStringLiteral("is_active"), true);
    return zone;
}

QString PricingZone::adjustmentLabel() const {
    if (defaultAdjustmentType != kPercentage && defaultAdjustmentType != kFixedAmount) {
        return QStringLiteral("Standard");
    }
    // std::round takes halves away from zero. A discount reads with a minus sign ("−₹1,000"),
    // not as "+₹-1000".
    const double rounded = std::round(defaultAdjustmentValue);
    // The sign is taken from the rounded value, so -0.4 rounds to -0, which is not below zero and
    // shows as "+0". A fixed_amount of -1000 shows as "−₹1,000", and a percentage of 12.5 rounds
    // to "+13%".
    const QString sign = rounded < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
    // The locale is fixed to US English so the group separator is always a comma, whatever the
    // system locale.
    const QString value =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(std::abs(rounded), 'f', 0);
    return defaultAdjustmentType == kPercentage ? sign + value + u'%'
                                                : sign + QStringLiteral("₹") + value;
}

PricingZoneItemPrice PricingZoneItemPrice::fromJson(const QJsonObject& json,
                                                    std::optional<qint64> menuItemIdFallback,
                                                    std::optional<qint64>) {
    PricingZoneItemPrice price;
    const QJsonValue menuItemId = json.value(QLatin1String("menu_item_id"));
    // A null or absent menu_item_id takes the fallback the caller passed, else 0; any other value
    // goes through AppParser::toInt.
    price.menuItemId = menuItemId.isNull() || menuItemId.isUndefined()
                           ? menuItemIdFallback.value_or(0)
                           : AppParser::toInt(menuItemId);
    // An absent type reads as "percentage", so a row holding only a value of 10 raises the price
    // by 10%.
    price.adjustmentType = json_read::looseText(json.value(QLatin1String("adjustment_type")))
                               .value_or(QStringLiteral("percentage"));
    price.adjustmentValue = AppParser::toDouble(json.value(QLatin1String("adjustment_value")));
    return price;
}

double PricingZoneItemPrice::applyTo(double price) const {
    // manual_price ignores the base price: a value of 150 prices the item at 150 whatever it was,
    // still rounded and floored at 0.
    if (adjustmentType == QLatin1String("manual_price")) {
        return zoneAmount(adjustmentValue);
    }
    return zoneAmount(applyDefault(adjustmentType, adjustmentValue, price));
}

double applyZonePrice(const PricingZoneSnapshot& zone, double price,
                      const std::optional<PricingZoneItemPrice>& itemOverride) {
    // An inactive zone returns the base price untouched, not even rounded, and any item override
    // is ignored.
    if (!zone.isActive) {
        return price;
    }
    if (itemOverride) {
        return itemOverride->applyTo(price);
    }
    return zoneAmount(applyDefault(zone.defaultAdjustmentType, zone.defaultAdjustmentValue, price));
}
