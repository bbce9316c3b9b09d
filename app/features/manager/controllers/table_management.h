#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/utils/screen_message.h"
#include "features/admin/models/pricing_zone.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "platform/providers/provider_container.h"

// The rules of the "Table Mgmt" page that need no window.
namespace table_management {

// The status chips' choice: none (all), "Available", "Occupied" or "Reserved". Lives as long
// as the application.
extern const StateProvider<std::optional<QString>> _statusFilterProvider;

inline const QStringList kStatuses{QStringLiteral("Available"), QStringLiteral("Occupied"),
                                   QStringLiteral("Reserved")};

// The rows whose table number (its text form, lower-cased) contains the lower-cased search
// text and whose status is exactly the filter's (any, without a filter), in the given order.
QList<QJsonObject> visibleTables(const QList<QJsonObject>& rows, const QString& search,
                                 const std::optional<QString>& status);

// 5 columns from a window width of 1100, 4 from 700, 3 below.
int gridColumns(double windowWidth);
inline constexpr double tileAspectRatio = 0.82; // width / height

// What a card shows of a row.
struct TableCardData {
    qint64 id = 0;
    QString number;   // "?" without one
    QString capacity; // the text form of the capacity
    QString shape;    // "square" without one
    std::optional<QString> zone;
    QString status; // "Available" without one
};
TableCardData tableCardData(const QJsonObject& row);

// The values of the table sheet while it is open.
struct TableForm {
    std::optional<qint64> id; // the edited table's; none for a new table
    QString number;
    QString capacityText = QStringLiteral("4");
    QString zone;
    QString status = QStringLiteral("Available");
    QString shape = QStringLiteral("square");
    qint64 pricingZoneId = 0; // 0: "Standard Pricing"

    static TableForm forNewTable();
    static TableForm forExisting(const QJsonObject& row);
    bool isEditing() const { return id.has_value(); }

    std::optional<QString> validationError() const;
    int capacity() const;
    // table_number, capacity, status, shape, zone, pricing_zone_id.
    QJsonObject payload() const;
};

// The pricing zones the sheet offers: what pricingZonesProvider holds, or, when it holds none
// yet, the zones loaded now; none when they cannot be read.
QCoro::Task<QList<PricingZone>> zoneChoices(ProviderContainer& container);

// Validates, creates or updates the table, then has the management list and the point-of-sale
// floor read again. Saved: "Table updated!" or "Table created!". Not saved: the validation
// message, or "Error: " and the failure.
QCoro::Task<FormSaveOutcome> saveTable(ProviderContainer& container, TableForm form);

// The active orders of the table as the table service lists them now (ids, ascending); none
// when the table has none or the list cannot be read.
QCoro::Task<QList<qint64>> activeOrdersOfTable(ProviderContainer& container, qint64 id);
// The delete confirmation's text, naming the active orders when there are any.
QString deleteConfirmationText(const QString& tableNumber, const QList<qint64>& activeOrders);

// "Table deleted" (plain), or "Error: " and the failure (error).
QCoro::Task<ScreenMessage> deleteTable(ProviderContainer& container, qint64 id);

} // namespace table_management
