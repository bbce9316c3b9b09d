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

// The raw figures of one range as the database groups them, before they are labelled and filed
// under the catalogue. A key orders the history as the order list does: a greater key is a newer
// order, or an earlier line of the same order; each group keeps the key where it was first seen.
struct _Tallies {
    // What a computation asks for. Order types come with the counts.
    enum Part { Counts = 1, OrderTypes = 2, PaymentMethods = 4, Lines = 8, Times = 16 };

    struct TextGroup {
        std::optional<QString> text; // as stored: order type or payment method
        int count = 0;
        double amount = 0;
        QString firstKey;
    };
    struct LineGroup {
        qint64 menuItemId = 0;
        qint64 nestedCategoryId = 0; // of the menu item kept in the line; 0 without one
        QString name;                // at first sight
        qint64 quantity = 0;
        double revenue = 0;
        QString firstKey;
    };
    struct TimeGroup {
        QDate day; // local
        int hour = 0;
        int count = 0;
        double revenue = 0;
    };

    int parts = Counts;
    int orders = 0;    // every order of the range
    int cancelled = 0; // of those
    int sales = 0;     // finalized sales
    double revenue = 0;
    // The rest covers the sales alone.
    QList<TextGroup> orderTypes;
    QList<TextGroup> paymentMethods;
    QList<LineGroup> lines;
    QList<TimeGroup> times;

    // Adds the order-level figures of one order (its counts, type and time) under `key`, for the
    // parts asked for; its lines and payment method are read from its payload apart.
    void addOrderFigures(const OrderData& order, const QString& key);
};

// The key of an order's line at `index` is orderKey || (kLineKeyBase - index): later lines of an
// order come after earlier ones.
inline constexpr int kLineKeyBase = 2000000;

// Completed, or paid (a cancelled order that was paid counts too).
bool _isFinalizedSale(const OrderData& order);
bool _isCancelled(const OrderData& order);

QString _dateKey(const QDate& date);        // 2024-03-05
QString _shortDateLabel(const QDate& date); // 5/3
QString _normalizeOrderType(const std::optional<QString>& orderType);
QString _normalizePaymentMethod(const std::optional<QString>& method);

QList<_ItemAggregate> _buildItemAggregates(const _Tallies& sales, const _ReferenceData& reference);
QList<_CategoryAggregate> _buildCategoryAggregates(const _Tallies& sales,
                                                   const _ReferenceData& reference);
QList<HourlyTraffic> _buildHourlyTraffic(const _Tallies& sales);
// Method, count, amount and share of each payment method label, largest amount first; the
// three fixed methods at 0 when there are no sales.
QList<PaymentMethodReport> _buildPaymentMethods(const _Tallies& sales);
QList<_CountAggregate> _buildOrderTypeCounts(const _Tallies& sales);
QList<OrderBreakdown> _buildAnalyticsOrderTypes(const _Tallies& sales);
QList<OrderTypeBreakdown> _buildReportOrderTypes(const _Tallies& sales);

// Today's figures (sales and cancellations are told apart in the tallies).
AnalyticsSummary _buildAnalyticsSummary(const _Tallies& today, const _ReferenceData& reference);
// Seven points, from six days before `today` to `today`.
QList<SalesTrendPoint> _buildSalesTrend(const _Tallies& window, const QDate& today);
DateRangeSummary _buildReportSummary(const _Tallies& range, const _ReferenceData& reference);
QList<CategoryPerformance> _buildCategoryPerformance(const _Tallies& range,
                                                     const _ReferenceData& reference);
QList<StaffPerformance> _buildStaffPerformance(const _Tallies& range);
QList<PaymentMethodReport> _buildPaymentMethodReports(const _Tallies& range);
// The range's sales by weekday ("Mon" to "Sun") and local hour ("0" to "23"), only cells with
// sales; the peak time is the busiest hour over all days ("19:00"), none without sales.
PeakHoursData _buildPeakHours(const _Tallies& range);

// The first and last day keys of a report range; none (all orders) when either end is no
// ISO-8601 date or date-time.
struct _DayRange {
    QString first;
    QString last;
};
std::optional<_DayRange> _parseDateRange(const QString& start, const QString& end);

} // namespace offline_insights
