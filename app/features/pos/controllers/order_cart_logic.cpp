/*
 * Computes the cart panel's footer figures and the short texts shown beside them, all from the
 * values passed in. cartFooterFigures chooses between the last pricing quote and local sums of the
 * lines. The tax text, total text and notice all read the figures' taxOutOfRange, so a quote
 * naming a rate out of range hides both amounts together. The remaining functions each format one
 * thing on their own: a line, its pills, the zone pill, the zone row or the sync banner.
 */
#include "features/pos/controllers/order_cart_logic.h"

#include <cmath>

#include "core/utils/addon_text.h"
#include "core/utils/bounded_number.h"
#include "core/utils/money.h"
#include "features/pos/models/tax_calculation.h"

namespace {

// The smallest magnitude a zone adjustment must reach to be shown (rupees for the pill, percent
// for the row): 0.004 gives nothing, 0.01 is shown.
constexpr double kShownAdjustment = 0.01;

// Figures from the lines alone. Subtotal and total are both cartValue of the lines, and discount
// and tax are 0, so lines worth 240 show 240, 0, 0, 240. `calculating` adds the "Calculating
// pricing..." row.
CartFooterFigures localFigures(const QList<CartItem>& lines, bool calculating) {
    const double sum = cartValue(lines);
    return CartFooterFigures{sum, 0, 0, sum, calculating};
}

} // namespace

CartFooterFigures cartFooterFigures(const AsyncValue<PricingQuote>& quote,
                                    const QList<CartItem>& lines) {
    // No quote received yet. While it loads, the row is shown; after an error it is not, since
    // calculating is !hasError.
    if (!quote.hasValue()) {
        return localFigures(lines, !quote.hasError());
    }
    // The last quote may be for lines the cart had before (its successor waits, say, for the
    // database): never show its figures beside these lines.
    const std::optional<PricingQuote> q = quote.value().forLines(lines);
    // forLines gives none when the quote does not fit these lines; the local sums then show, with
    // the row only while a newer quote is loading.
    if (!q) {
        return localFigures(lines, quote.isLoading());
    }
    // calculating stays false even while a newer quote loads: the last fitting quote stands
    // meanwhile.
    return CartFooterFigures{q->subtotal, q->discountTotal, q->taxAmount, q->total,
                             false,       q->taxOutOfRange};
}

// The same test as cartTotalText, so tax and total are hidden together.
QString cartTaxText(const CartFooterFigures& figures) {
    return figures.taxOutOfRange ? outOfRangeText() : formatRupees(figures.tax);
}

QString cartTotalText(const CartFooterFigures& figures) {
    return figures.taxOutOfRange ? outOfRangeText() : formatRupees(figures.total);
}

std::optional<QString> taxOutOfRangeNotice(const CartFooterFigures& figures) {
    if (!figures.taxOutOfRange) {
        return std::nullopt;
    }
    // The clause names the tax; the period closes the sentence.
    return QStringLiteral("Orders cannot be saved: ") +
           rateOutOfRangeClause(*figures.taxOutOfRange) + u'.';
}

std::optional<QString> pendingSyncBannerText(int count) {
    // Zero and negative counts give no banner.
    if (count < 1) {
        return std::nullopt;
    }
    if (count == 1) {
        return QStringLiteral("1 order is waiting to sync.");
    }
    return QStringLiteral("%1 orders are waiting to sync.").arg(count);
}

QString cartLinesLabel(qsizetype count) {
    return QStringLiteral("%1 lines").arg(count);
}

std::optional<QString> zoneAdjustmentPillText(const std::optional<RestaurantTable>& table,
                                              std::optional<double> amount) {
    // The test is on the magnitude, so -0.005 gives no pill while -24 does.
    if (!table || !amount || std::abs(*amount) < kShownAdjustment) {
        return std::nullopt;
    }
    // The zone is used untrimmed here, unlike in zonePricingRow. The sign is chosen apart and
    // formatRupees gets the magnitude: "Patio" with -24 gives "Patio -₹24.00".
    return QStringLiteral("%1 %2%3").arg(table->zone.value_or(QStringLiteral("Zone")),
                                         *amount >= 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                         formatRupees(std::abs(*amount)));
}

std::optional<ZonePricingRow> zonePricingRow(const std::optional<RestaurantTable>& table,
                                             std::optional<double> percent,
                                             std::optional<double> amount) {
    if (!percent || std::abs(*percent) < kShownAdjustment) {
        return std::nullopt;
    }
    // A missing or blank zone, after trimming, gives the plain "Zone pricing" label.
    const QString zone = table && table->zone ? table->zone->trimmed() : QString();
    ZonePricingRow row;
    row.label = zone.isEmpty() ? QStringLiteral("Zone pricing")
                               : QStringLiteral("Zone pricing (%1)").arg(zone);
    row.increase = *percent >= 0;
    // Only "+" is added, because QString::number already writes a minus sign: 8 gives "+8.0%" and
    // -5 gives "-5.0%".
    row.value = (row.increase ? QStringLiteral("+") : QString()) +
                QString::number(*percent, 'f', 1) + QStringLiteral("%");
    // The amount is appended only when given, after two blanks, with its sign written apart from
    // the magnitude.
    if (amount) {
        row.value += QStringLiteral("  (%1%2)")
                         .arg(*amount >= 0 ? QStringLiteral("+") : QStringLiteral("-"),
                              formatRupees(std::abs(*amount)));
    }
    return row;
}

QString cartLineAddonsText(const CartItem& line) {
    QStringList parts;
    for (const CartAddon& addon : line.addons) {
        // Cheese with quantity 2 gives addonAfterPlus("Cheese") followed by " ×2"; parts are
        // joined by two blanks.
        parts.append(addonAfterPlus(addon.name) + QStringLiteral(" ×%1").arg(addon.quantity));
    }
    return parts.join(QStringLiteral("  "));
}

QString cartLinePriceText(const CartItem& line) {
    // The second figure is unit price times quantity: 120 × 2 gives "₹120.00 / unit  •  ₹240.00".
    return QStringLiteral("%1 / unit  •  %2")
        .arg(formatRupees(line.unitPrice), formatRupees(line.unitPrice * line.quantity));
}

bool cartLineHasPills(const CartItem& line) {
    // The same three tests as cartLinePills, so this is true exactly when that list would not be
    // empty.
    return line.sourceRound || line.isLocked || line.isNew();
}

QList<CartLinePill> cartLinePills(const CartItem& line) {
    QList<CartLinePill> pills;
    // The round pill's kind follows isLocked, so a locked line of a round shows both "Round n"
    // (locked kind) and "Locked".
    if (line.sourceRound) {
        pills.append(CartLinePill{QStringLiteral("Round %1").arg(*line.sourceRound),
                                  line.isLocked ? CartLinePill::Kind::roundLocked
                                                : CartLinePill::Kind::roundOpen});
    }
    if (line.isLocked) {
        pills.append(CartLinePill{QStringLiteral("Locked"), CartLinePill::Kind::locked});
    }
    if (line.isNew()) {
        pills.append(CartLinePill{QStringLiteral("New"), CartLinePill::Kind::fresh});
    }
    return pills;
}
