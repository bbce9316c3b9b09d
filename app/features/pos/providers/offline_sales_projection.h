#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "features/pos/models/cart_item.h"

// One sale placed while offline, as the cached analytics and reports take it in.
struct ProjectedSale {
    QList<CartItem> items;
    double total = 0;
    QDateTime createdAt; // local time
    QString orderType;
    std::optional<qint64> userId; // the waiter
    QString userName;
    QHash<qint64, QString> categoryNames; // category id -> name, from the cached categories

    int itemsSold() const;
    QString categoryNameOf(const CartItem& line) const; // "Unknown" when not cached
};

// Folds a sale placed offline into cached backend answers, in the backend's own shapes, so
// that the dashboard and the reports show it before the queue is replayed. Every function is
// pure: it takes the cached value and gives the new one. A cached value of an unexpected kind
// (a "top_items" that is not a list, say) throws JsonParseError; other keys of cached objects
// and rows are carried over unchanged. Money sums are rounded after each addition.
class OfflineSalesProjection final {
public:
    OfflineSalesProjection() = delete;

    // Null or absent: empty. A list: its entries, non-objects read as empty objects. Else throws.
    static QList<QJsonObject> _asMapList(const QJsonValue& value);
    // Null or absent: empty. An object: itself. Else throws.
    static QJsonObject _asStringKeyedMap(const QJsonValue& value);

    static QList<QJsonObject> _mergeTopItems(const QJsonValue& cached, const ProjectedSale& sale);
    static QList<QJsonObject> _mergeAnalyticsCategorySales(const QJsonValue& cached,
                                                           const ProjectedSale& sale);
    static QList<QJsonObject> _mergeHourlyTraffic(const QJsonValue& cached,
                                                  const ProjectedSale& sale);
    static std::optional<QJsonObject> _derivePeakHour(const QList<QJsonObject>& hourlyRows);
    static QList<QJsonObject> _mergeOrderTypeBreakdown(const QJsonValue& cached,
                                                       const QString& orderType);
    static QList<QJsonObject> _mergeWaiterPerformance(const QJsonValue& cached,
                                                      const ProjectedSale& sale);
    static QList<QJsonObject> _mergeSalesTrend(const QJsonValue& cached, const ProjectedSale& sale);
    static QList<QJsonObject> _mergeReportCategoryPerformance(const QJsonValue& cached,
                                                              const ProjectedSale& sale);
    static QList<QJsonObject> _mergeStaffPerformance(const QJsonValue& cached,
                                                     const ProjectedSale& sale);

    // The cached "analytics_summary" (any value; not an object counts as empty) with the sale.
    static QJsonObject mergeAnalyticsSummary(const QJsonValue& cached, const ProjectedSale& sale);
    // The cached report summary with the sale; figures inside "current_period" stay there.
    static QJsonObject mergeReportSummary(const QJsonValue& cached, const ProjectedSale& sale);
    // The cached tables with the sale's table occupied and its total raised: the row whose
    // "id" is the table id (1 or more), else whose "table_number" is the table number.
    static QList<QJsonObject> tablesWithSale(QList<QJsonObject> tables, double total,
                                             std::optional<qint64> tableId,
                                             const std::optional<QString>& tableNumber);

    static QString _reportRangeKey(const QString& prefix, const QDateTime& start,
                                   const QDateTime& end);
    static QDate _dateOnly(const QDateTime& time);
    // Compared as calendar days, both ends included.
    static bool _dateRangeIncludes(const QDateTime& start, const QDateTime& end,
                                   const QDateTime& time);
};
