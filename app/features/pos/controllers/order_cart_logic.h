#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "features/pos/models/cart_item.h"
#include "features/pos/models/pricing_quote.h"
#include "features/pos/models/restaurant_table.h"
#include "platform/providers/async_value.h"

// Texts and figures of the order cart panel. Pure functions.

// The footer's four amounts for the lines shown. While the first quote is computed (none
// received yet) they are the local sums with the "Calculating pricing..." row; after a failure
// without any earlier quote, the local sums alone; otherwise the last quote received, also while
// a newer one is being computed. A last quote of other lines is not shown: its tax rules price
// the lines shown, and one without them (a backend's, one naming a tax out of range) gives way to
// the local sums, with the row while a newer quote is being computed.
struct CartFooterFigures {
    CartFooterFigures() = default;
    CartFooterFigures(double subtotal, double discount, double tax, double total, bool calculating,
                      std::optional<QString> taxOutOfRange = std::nullopt)
        : subtotal(subtotal)
        , discount(discount)
        , tax(tax)
        , total(total)
        , calculating(calculating)
        , taxOutOfRange(std::move(taxOutOfRange)) {}

    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    bool calculating = false;
    // The quote's tax whose rate is out of range: the tax and total are not shown.
    std::optional<QString> taxOutOfRange;
    bool operator==(const CartFooterFigures&) const = default;
};
CartFooterFigures cartFooterFigures(const AsyncValue<PricingQuote>& quote,
                                    const QList<CartItem>& lines);
// The footer's tax and total: "₹" and the amount, or "Out of range" while a tax's rate is.
QString cartTaxText(const CartFooterFigures& figures);
QString cartTotalText(const CartFooterFigures& figures);
// While a tax's rate is out of range, the line under the tax that names it:
// 'Orders cannot be saved: the tax "<name>" has a rate out of range.'
std::optional<QString> taxOutOfRangeNotice(const CartFooterFigures& figures);

// "1 order is waiting to sync.", "3 orders are waiting to sync."; none below 1.
std::optional<QString> pendingSyncBannerText(int count);

// "<n> lines", also for one line.
QString cartLinesLabel(qsizetype count);

// The orange pill beside the table: the table's floor zone text as stored ("Zone" without
// one), a blank, the sign and the amount: "Patio +₹24.00". None without a table or when the
// amount is none or below 0.01 in magnitude.
std::optional<QString> zoneAdjustmentPillText(const std::optional<RestaurantTable>& table,
                                              std::optional<double> amount);

// The summary's zone row: "Zone pricing (Patio)" and "+8.0%  (+₹24.00)". None when the
// percentage is none or below 0.01 in magnitude. `increase` (the percentage is 0 or more) is
// drawn orange, a decrease green.
struct ZonePricingRow {
    QString label;
    QString value;
    bool increase = true;
    bool operator==(const ZonePricingRow&) const = default;
};
std::optional<ZonePricingRow> zonePricingRow(const std::optional<RestaurantTable>& table,
                                             std::optional<double> percent,
                                             std::optional<double> amount);

// A line's add-ons: "+ Cheese ×2  + Mayo ×1", each "+" held to its name (addonAfterPlus);
// empty without add-ons.
QString cartLineAddonsText(const CartItem& line);
// "₹120.00 / unit  •  ₹240.00".
QString cartLinePriceText(const CartItem& line);

// The pills under a line, in order: "Round n" (locked or open), "Locked", "New".
struct CartLinePill {
    enum class Kind { roundLocked, roundOpen, locked, fresh };
    QString text;
    Kind kind;
    bool operator==(const CartLinePill&) const = default;
};
QList<CartLinePill> cartLinePills(const CartItem& line);
// Whether the line has any pill, without making them.
bool cartLineHasPills(const CartItem& line);
