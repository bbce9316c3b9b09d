#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "features/orders/models/order_data.h"
#include "features/pos/models/restaurant_table.h"

// How the table screen arranges and labels the floor. Pure functions.

inline const QString kNoPricingZoneGroup = QStringLiteral("No Pricing Zone");

struct TableZoneGroup {
    QString name;
    QList<RestaurantTable> tables;
    bool operator==(const TableZoneGroup&) const = default;
};

// The trimmed name of the table's pricing zone; none without a zone or with a blank name.
std::optional<QString> pricingZoneName(const RestaurantTable& table);

// Orders two table numbers: numerically when both, trimmed, are integers, else by their
// lower-cased text (untrimmed). Negative, zero or positive, like a three-way comparison.
int compareTableNumbers(const QString& a, const QString& b);

// The floor's sections: one per zone name (exact, so case matters), ordered by lower-cased name
// with "No Pricing Zone" last; tables within by compareTableNumbers. The mixed numeric and text
// comparison is not transitive for every input (9 < 10 < "1a" < 9), so the sort never relies on
// it being a strict order.
QList<TableZoneGroup> groupTablesByPricingZone(const QList<RestaurantTable>& tables);

// "1 table", "3 tables".
QString tableCountLabel(qsizetype count);

// Whether the card shows the running total instead of the seats: occupied with a total above 0.
bool cardShowsRunningTotal(const RestaurantTable& table);
// The line under the card's number: "₹1235" (whole rupees) or "4 seats".
QString tableCardCaption(const RestaurantTable& table);
// "<capacity> seats", also for one seat.
QString seatsLabel(int capacity);

// Whether `order` is the table's active order: the table's number is not blank and names the
// order's table (tableNumberKey), and the order is pending, preparing or served (any case).
bool isActiveOrderForTable(const OrderData& order, const RestaurantTable& table);
