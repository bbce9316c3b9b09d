#pragma once

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The records of the date-range reports. Numbers are read leniently (AppParser); a text field
// holding another kind, or a nested record that is not an object, throws JsonParseError.

// One best seller of the range.
struct TopItemReport {
    qint64 menuItemId = 0;
    QString name = QStringLiteral("Unknown"); // "menu_item" -> "name"
    std::optional<QString> categoryName;      // "menu_item" -> "category" -> "name"
    int totalSold = 0;

    static TopItemReport fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const TopItemReport&) const = default;
};

struct OrderTypeBreakdown {
    QString orderType = QStringLiteral("Unknown");
    int count = 0;

    static OrderTypeBreakdown fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const OrderTypeBreakdown&) const = default;
};

// The summary of a range. Read from the object under "current_period" when there is one.
struct DateRangeSummary {
    double revenue = 0;
    int orderCount = 0;
    double avgOrderValue = 0;
    QList<OrderTypeBreakdown> orderTypeBreakdown;
    QList<TopItemReport> topItems;

    static DateRangeSummary fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DateRangeSummary&) const = default;
};

// One category of the range. The name is the first non-blank of "category_name", "name" and
// "category" -> "name", trimmed; "Unknown" when none is.
struct CategoryPerformance {
    qint64 categoryId = 0;
    QString name = QStringLiteral("Unknown");
    int orderCount = 0;
    double revenue = 0;

    static CategoryPerformance fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const CategoryPerformance&) const = default;
};

struct StaffPerformance {
    qint64 userId = 0;
    QString name = QStringLiteral("Unknown");
    int orderCount = 0;
    double revenue = 0;
    double avgOrderValue = 0;

    static StaffPerformance fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StaffPerformance&) const = default;
};

struct PaymentMethodReport {
    QString method = QStringLiteral("Other");
    int count = 0;
    double totalAmount = 0;
    double amountShare = 0; // 0 to 100

    static PaymentMethodReport fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const PaymentMethodReport&) const = default;
};

struct PeakHourCell {
    int orderCount = 0;
    double revenue = 0;

    static PeakHourCell fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const PeakHourCell&) const = default;
};

// Orders by day and hour. Days and hours keep the text keys they were given, in the order they
// were first added.
struct PeakHoursData {
    struct Slot {
        QString hour;
        PeakHourCell cell;
        bool operator==(const Slot&) const = default;
    };
    struct Day {
        QString day;
        QList<Slot> hours;
        bool operator==(const Day&) const = default;
    };

    QList<Day> heatmap;
    int maxOrders = 0;
    QStringList dayNames;
    std::optional<QString> peakTime;

    // Accepts the heatmap as a map of days (of hour maps or hour rows), as a list of day rows,
    // or under "heatmap"; see the report service.
    static PeakHoursData fromPayload(const QJsonValue& payload);
    QJsonObject toJson() const;
    bool operator==(const PeakHoursData&) const = default;
};
