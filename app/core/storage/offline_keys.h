#pragma once

#include <QString>

// Resource keys under which backend answers are cached and queued writes are filed. Keys
// marked shared are used with branchScoped = false (branch 0), the others per branch.
namespace OfflineResourceKeys {
inline const QString tables = QStringLiteral("tables");
inline const QString categories = QStringLiteral("categories");
inline QString menuItems(qint64 tableId) { // 0: the whole menu
    return QStringLiteral("menu_items:") + QString::number(tableId);
}
inline const QString variationTypes = QStringLiteral("variation_types"); // shared
inline const QString taxes = QStringLiteral("taxes");                    // shared
inline const QString activeTaxes = QStringLiteral("active_taxes");       // shared
inline const QString pricingZones = QStringLiteral("pricing_zones");
inline QString pricingZoneItems(qint64 zoneId) {
    return QStringLiteral("pricing_zone_items:") + QString::number(zoneId);
}
inline QString orderDetail(qint64 orderId) {
    return QStringLiteral("order_detail:") + QString::number(orderId);
}
inline QString orderHistoryPage(const QString& queryKey) {
    return QStringLiteral("order_history_page:") + queryKey;
}
inline const QString orders = QStringLiteral("orders");
inline const QString kdsActiveOrders = QStringLiteral("kds_active_orders");
inline const QString analyticsSummary = QStringLiteral("analytics_summary");
inline const QString analyticsSalesTrend = QStringLiteral("analytics_sales_trend");
// Report answers: the prefix, "_", start day, "_", end day; or the prefix and "_latest".
inline const QString reportSummary = QStringLiteral("report_summary");
inline const QString reportCategoryPerformance = QStringLiteral("report_category_performance");
inline const QString reportStaffPerformance = QStringLiteral("report_staff_performance");
inline const QString reportPaymentMethods = QStringLiteral("report_payment_methods");
inline const QString reportPeakHours = QStringLiteral("report_peak_hours");
inline QString reportRange(const QString& prefix, const QString& startDay, const QString& endDay) {
    return prefix + QLatin1Char('_') + startDay + QLatin1Char('_') + endDay;
}
inline QString reportLatest(const QString& prefix) {
    return prefix + QStringLiteral("_latest");
}
inline const QString ingredients = QStringLiteral("ingredients");
inline const QString lowStockAlerts = QStringLiteral("low_stock_alerts");
inline const QString staffList = QStringLiteral("staff_list");
inline const QString discounts = QStringLiteral("discounts");
inline const QString offerCampaigns = QStringLiteral("offer_campaigns");
inline const QString qrCodes = QStringLiteral("qr_codes");
inline const QString waiterCalls = QStringLiteral("waiter_calls");
inline const QString waiterCallStats = QStringLiteral("waiter_call_stats");
inline QString reservations(const QString& date) {
    return QStringLiteral("reservations_") + date + QStringLiteral("_all");
}
inline const QString reservationStats = QStringLiteral("reservation_stats");
inline const QString staffRoles = QStringLiteral("staff_roles");               // shared
inline const QString branches = QStringLiteral("branches");                    // shared
inline const QString subscriptionPlans = QStringLiteral("subscription_plans"); // shared
inline const QString billingUsage = QStringLiteral("billing_usage");           // shared
} // namespace OfflineResourceKeys

// The private keys of queued payloads and optimistic cached rows. The sync service removes the
// five payload keys before sending.
namespace OfflinePayloadKeys {
// "multipart_form_data": send the body as a multipart form.
inline const QString transport = QStringLiteral("_offline_transport");
inline const QString multipartFormData = QStringLiteral("multipart_form_data");
// Object of form field name to local file path, attached as file parts when they exist.
inline const QString filePaths = QStringLiteral("_offline_file_paths");
// A queued create's temporary id, replaced everywhere by the id the backend gives.
inline const QString tempId = QStringLiteral("_offline_temp_id");
// Temporary ids of a write that creates several entities, paired in order with the answer's.
inline const QString tempIds = QStringLiteral("_offline_temp_ids");
// The local order snapshot this write belongs to; dropped once no queued write names it.
inline const QString localOrderUuid = QStringLiteral("_offline_local_order_uuid");
// In a cached row (never a payload): the local UUID of the queued create that made the row.
inline const QString localUuid = QStringLiteral("_offline_local_uuid");
// In a queued order's payload: the order's offline details, read by the sync.
inline const QString orderMeta = QStringLiteral("__offline_meta");
} // namespace OfflinePayloadKeys
