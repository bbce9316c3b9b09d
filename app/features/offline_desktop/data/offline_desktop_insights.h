#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "features/admin/models/report_models.h"
#include "features/analytics/models/analytics_summary.h"
#include "features/orders/models/order_data.h"
#include "features/pos/models/category.h"

class OfflineDesktopLocalRepository;

// The dashboard and report figures computed from local orders. Every builder is a function of
// its inputs (the sales trend also of the day it is given). Money and percentages are not
// rounded; the screens format them.
namespace offline_insights {

inline const QString kOperatorName = QStringLiteral("Offline Operator");
inline const QString kUncategorized = QStringLiteral("Uncategorized");

// The catalogue the figures are filed under, read once per computation.
struct _ReferenceData {
    QList<Category> categories;                 // in listing order
    QHash<qint64, qint64> categoryIdByMenuItem; // sellable items only
    QHash<qint64, QString> categoryNames;

    static QCoro::Task<_ReferenceData>
    load(std::shared_ptr<OfflineDesktopLocalRepository> repository);
};

struct _CountAggregate {
    QString label;
    int count = 0;
    double revenue = 0;
};

struct _CategoryAggregate {
    qint64 categoryId = 0;
    QString name;
    int quantity = 0;
    double revenue = 0;
};

struct _ItemAggregate {
    qint64 menuItemId = 0;
    QString name;
    QString categoryName;
    int quantity = 0;
    double revenue = 0;
};

// Completed, or paid (a cancelled order that was paid counts too).
bool _isFinalizedSale(const OrderData& order);
bool _isCancelled(const OrderData& order);
QList<OrderData> _finalizedSales(const QList<OrderData>& orders);

QString _dateKey(const QDate& date);        // 2024-03-05
QString _shortDateLabel(const QDate& date); // 5/3
QString _normalizeOrderType(const std::optional<QString>& orderType);
QString _normalizePaymentMethod(const std::optional<QString>& method);

QList<_ItemAggregate> _buildItemAggregates(const QList<OrderData>& orders,
                                           const _ReferenceData& reference);
QList<_CategoryAggregate> _buildCategoryAggregates(const QList<OrderData>& orders,
                                                   const _ReferenceData& reference);
QList<HourlyTraffic> _buildHourlyTraffic(const QList<OrderData>& orders);
// Method, count, amount and share of each payment method label, largest amount first; the
// three fixed methods at 0 when there are no orders.
QList<PaymentMethodReport> _buildPaymentMethods(const QList<OrderData>& orders);
QList<_CountAggregate> _buildOrderTypeCounts(const QList<OrderData>& orders);
QList<OrderBreakdown> _buildAnalyticsOrderTypes(const QList<OrderData>& orders);
QList<OrderTypeBreakdown> _buildReportOrderTypes(const QList<OrderData>& orders);

// From all of today's orders (sales and cancellations are told apart here).
AnalyticsSummary _buildAnalyticsSummary(const QList<OrderData>& orders,
                                        const _ReferenceData& reference);
// Seven points, from six days before `today` to `today`.
QList<SalesTrendPoint> _buildSalesTrend(const QList<OrderData>& orders, const QDate& today);
DateRangeSummary _buildReportSummary(const QList<OrderData>& orders,
                                     const _ReferenceData& reference);
QList<CategoryPerformance> _buildCategoryPerformance(const QList<OrderData>& orders,
                                                     const _ReferenceData& reference);
QList<StaffPerformance> _buildStaffPerformance(const QList<OrderData>& orders);
QList<PaymentMethodReport> _buildPaymentMethodReports(const QList<OrderData>& orders);
// The range's sales by weekday ("Mon" to "Sun") and local hour ("0" to "23"), only cells with
// sales; the peak time is the busiest hour over all days ("19:00"), none without sales.
PeakHoursData _buildPeakHours(const QList<OrderData>& orders);

// The first and last day keys of a report range; none (all orders) when either end is no
// ISO-8601 date or date-time.
struct _DayRange {
    QString first;
    QString last;
};
std::optional<_DayRange> _parseDateRange(const QString& start, const QString& end);

} // namespace offline_insights
