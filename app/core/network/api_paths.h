/*
 * Builds each backend path from fixed segments and decimal ids. Child paths are built on their
 * parent's builder, so changing a parent segment moves every child path with it. Nothing here adds
 * the base, a query string or a trailing slash.
 */
#pragma once

#include <QString>

// The backend's REST paths under the "/api" base; ids are written in decimal (temporary ids
// of entities created offline keep their minus sign).
namespace ApiPaths {

// QString::number writes the signed decimal. For example, order(42) is "/orders/42" and order(-7)
// is "/orders/-7".
inline QString id(qint64 value) {
    return QString::number(value);
}

// Orders and payments.
inline QString orders() {
    return QStringLiteral("/orders");
}
inline QString order(qint64 orderId) {
    return orders() + QLatin1Char('/') + id(orderId);
}
// The KDS paths are spelled out on their own rather than built on orders(), so changing orders()
// does not move them.
inline QString kdsActiveOrders() {
    return QStringLiteral("/kds/active-orders");
}
inline QString kdsOrderStatus(qint64 orderId) {
    // For example, kdsOrderStatus(8) gives "/kds/orders/8/status".
    return QStringLiteral("/kds/orders/") + id(orderId) + QStringLiteral("/status");
}
inline QString completePayment(qint64 orderId) {
    return order(orderId) + QStringLiteral("/complete-payment");
}
inline QString orderSplits(qint64 orderId) {
    return order(orderId) + QStringLiteral("/splits");
}
inline QString paySplit(qint64 orderId, qint64 splitId) {
    // For example, paySplit(12, 3) gives "/orders/12/splits/3/pay".
    return orderSplits(orderId) + QLatin1Char('/') + id(splitId) + QStringLiteral("/pay");
}
inline QString transferOrder(qint64 orderId) {
    // transferOrder(12) gives "/orders/12/transfer". This is the same pattern as completePayment,
    // which gives "/orders/12/complete-payment".
    return order(orderId) + QStringLiteral("/transfer");
}
inline QString pricingQuote() {
    return QStringLiteral("/pricing/quote");
}

// Catalogue and floor.
inline QString categories() {
    return QStringLiteral("/categories");
}
inline QString category(qint64 categoryId) {
    return categories() + QLatin1Char('/') + id(categoryId);
}
inline QString menuItems() {
    return QStringLiteral("/menu-items");
}
inline QString menuItem(qint64 itemId) {
    return menuItems() + QLatin1Char('/') + id(itemId);
}
inline QString variationTypes() {
    return QStringLiteral("/variation-types");
}
inline QString tables() {
    return QStringLiteral("/tables");
}
inline QString table(qint64 tableId) {
    return tables() + QLatin1Char('/') + id(tableId);
}
inline QString taxes() {
    return QStringLiteral("/taxes");
}
inline QString activeTaxes() {
    // "/taxes-active" is a sibling of "/taxes", not a child, so it cannot be built from taxes().
    return QStringLiteral("/taxes-active");
}
inline QString tax(qint64 taxId) {
    return taxes() + QLatin1Char('/') + id(taxId);
}
inline QString pricingZones() {
    return QStringLiteral("/pricing-zones");
}
inline QString pricingZone(qint64 zoneId) {
    return pricingZones() + QLatin1Char('/') + id(zoneId);
}
inline QString pricingZoneItems(qint64 zoneId) {
    // For example, pricingZoneItems(5) gives "/pricing-zones/5/items".
    return pricingZone(zoneId) + QStringLiteral("/items");
}

// Inventory.
inline QString ingredients() {
    return QStringLiteral("/ingredients");
}
inline QString ingredient(qint64 ingredientId) {
    return ingredients() + QLatin1Char('/') + id(ingredientId);
}
inline QString restockIngredient(qint64 ingredientId) {
    // For example, restockIngredient(9) gives "/ingredients/9/restock".
    return ingredient(ingredientId) + QStringLiteral("/restock");
}
inline QString lowStockAlerts() {
    return QStringLiteral("/inventory/low-stock-alerts");
}

// Administration data.
inline QString discounts() {
    return QStringLiteral("/discounts");
}
inline QString offerCampaigns() {
    return QStringLiteral("/offer-campaigns");
}
inline QString users() {
    return QStringLiteral("/users");
}
inline QString roles() {
    return QStringLiteral("/roles");
}
inline QString reservations() {
    return QStringLiteral("/reservations");
}
inline QString reservationStats() {
    // This one is a child path ("/reservations/stats"), while waiterCallStats below is a
    // hyphenated sibling. The two stats paths do not follow one pattern.
    return QStringLiteral("/reservations/stats");
}
inline QString qrCodes() {
    return QStringLiteral("/qr-codes");
}
inline QString waiterCalls() {
    return QStringLiteral("/waiter-calls");
}
inline QString waiterCallStats() {
    // "/waiter-calls-stats" is its own top-level segment, so it is not built on waiterCalls().
    return QStringLiteral("/waiter-calls-stats");
}
inline QString plans() {
    return QStringLiteral("/plans");
}
inline QString subscriptionUsage() {
    return QStringLiteral("/subscriptions/usage");
}
inline QString branches() {
    return QStringLiteral("/branches");
}

} // namespace ApiPaths
