#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

// The dashboard's records. Readers take numbers leniently (AppParser) and texts strictly: a
// text field holding another kind, a list element that is not an object or a nested record that
// is not an object throws JsonParseError.

// One of today's best sellers.
struct TopItem {
    qint64 menuItemId = 0;               // "menu_item_id"
    int totalSold = 0;                   // "total_sold"
    std::optional<QString> name;         // "menu_item" -> "name"
    std::optional<QString> categoryName; // "menu_item" -> "category" -> "name"

    static TopItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const TopItem&) const = default;
};

// Today's revenue of one category.
struct CategorySale {
    QString name = QStringLiteral("Unknown");
    double value = 0;

    static CategorySale fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const CategorySale&) const = default;
};

// Orders and revenue of one local hour (0 to 23) of today.
struct HourlyTraffic {
    int hour = 0;
    int count = 0;
    double total = 0;

    static HourlyTraffic fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const HourlyTraffic&) const = default;
};

// Payments made with one method today.
struct PaymentMethodStat {
    QString paymentMethod = QStringLiteral("Other");
    int count = 0;

    static PaymentMethodStat fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodStat&) const = default;
};

// Today's orders of one type. Read from the first of "order_type", "status", "source" that is
// present and not null; written as "order_type".
struct OrderBreakdown {
    QString label = QStringLiteral("Unknown");
    int count = 0;

    static OrderBreakdown fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const OrderBreakdown&) const = default;
};

// Orders and revenue of one staff member today.
struct WaiterPerformance {
    QString name = QStringLiteral("Unknown");
    int count = 0;
    double revenue = 0;

    static WaiterPerformance fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const WaiterPerformance&) const = default;
};

// Today's busiest hour.
struct PeakHour {
    int hour = 0;
    int count = 0;
    double total = 0;

    static PeakHour fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const PeakHour&) const = default;
};

// Today's figures and lists for the dashboard.
struct AnalyticsSummary {
    double salesToday = 0;
    int ordersToday = 0;
    double averageOrderValueToday = 0;
    int totalItemsSoldToday = 0;
    int lowStockCount = 0;
    int cancelledOrdersToday = 0;
    double cancellationRateToday = 0; // 0 to 100
    double digitalPaymentShareToday = 0;
    QList<TopItem> topItems;
    QList<CategorySale> salesByCategory;
    QList<HourlyTraffic> hourlyTraffic;
    QList<PaymentMethodStat> paymentMethods;
    QList<OrderBreakdown> orderTypeBreakdown;
    QList<WaiterPerformance> waiterPerformance;
    std::optional<PeakHour> peakHour;

    static AnalyticsSummary fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const AnalyticsSummary&) const = default;
};

// One day of the sales trend.
struct SalesTrendPoint {
    std::optional<QString> date;
    QString label;
    double total = 0;
    int orderCount = 0;
    double avgOrderValue = 0;

    static SalesTrendPoint fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const SalesTrendPoint&) const = default;
};
