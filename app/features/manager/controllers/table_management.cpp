/*
 * Holds the logic of the table page: filtering rows, reading a row into a card, and the table
 * sheet's form with its validation and the payload it sends. Save and delete go through the
 * managed tables service. After a success they invalidate both the management list and the
 * point-of-sale tables, guarding the container with a QPointer across the await.
 * activeOrdersOfTable reads the service's table list afresh, and its ids are the kind of list
 * deleteConfirmationText names in its warning.
 */
#include "features/manager/controllers/table_management.h"

#include <QDebug>
#include <QJsonArray>

#include "core/local_db/local_failure_text.h"
#include "core/utils/app_parser.h"
#include "core/utils/bounded_number.h"
#include "core/utils/responsive.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/pos/providers/menu_provider.h"

namespace table_management {

QList<QJsonObject> visibleTables(const QList<QJsonObject>& rows, const QString& search,
                                 const std::optional<QString>& status) {
    // An empty search keeps every row. A search of "1" keeps both "12" and "A1".
    const QString needle = search.toLower();
    QList<QJsonObject> shown;
    for (const QJsonObject& row : rows) {
        if (!jsonText(row.value(QLatin1String("table_number"))).toLower().contains(needle)) {
            continue;
        }
        // The status is compared exactly, so case matters. A row whose status is not a string
        // reads as empty text and fails any non-empty filter.
        if (status && row.value(QLatin1String("status")).toString() != *status) {
            continue;
        }
        shown << row;
    }
    return shown;
}

int gridColumns(double windowWidth) {
    return Responsive::gridColumns(windowWidth, 5, 3, 4, 4);
}

TableCardData tableCardData(const QJsonObject& row) {
    TableCardData card;
    card.id = AppParser::toInt(row.value(QLatin1String("id")));
    card.number =
        jsonValueText(row.value(QLatin1String("table_number"))).value_or(QStringLiteral("?"));
    card.capacity = jsonText(row.value(QLatin1String("capacity")));
    card.shape =
        jsonValueText(row.value(QLatin1String("shape"))).value_or(QStringLiteral("square"));
    const QJsonValue zone = row.value(QLatin1String("zone"));
    // Only a non-empty string becomes the zone; a number, null or "" leaves the card without one.
    if (zone.isString() && !zone.toString().isEmpty()) {
        card.zone = zone.toString();
    }
    card.status =
        jsonValueText(row.value(QLatin1String("status"))).value_or(QStringLiteral("Available"));
    return card;
}

TableForm TableForm::forNewTable() {
    return TableForm{};
}

TableForm TableForm::forExisting(const QJsonObject& row) {
    TableForm form;
    form.id = AppParser::toInt(row.value(QLatin1String("id")));
    form.number = jsonText(row.value(QLatin1String("table_number")));
    // An existing row with no capacity opens with the same "4" that a new table starts with.
    form.capacityText =
        jsonValueText(row.value(QLatin1String("capacity"))).value_or(QStringLiteral("4"));
    form.zone = jsonText(row.value(QLatin1String("zone")));
    form.status =
        jsonValueText(row.value(QLatin1String("status"))).value_or(QStringLiteral("Available"));
    form.shape =
        jsonValueText(row.value(QLatin1String("shape"))).value_or(QStringLiteral("square"));
    const QJsonValue zoneId = row.value(QLatin1String("pricing_zone_id"));
    // A null or absent pricing zone maps to 0, the "Standard Pricing" choice, and payload turns 0
    // back into null.
    form.pricingZoneId = zoneId.isNull() || zoneId.isUndefined() ? 0 : AppParser::toInt(zoneId);
    return form;
}

std::optional<QString> TableForm::validationError() const {
    // A number made only of spaces counts as blank.
    if (number.trimmed().isEmpty()) {
        return QStringLiteral("Enter the table number.");
    }
    const NumberField seats = number_fields::tableCapacity();
    // Only a number out of range is refused here. Text that is not a number passes, and capacity()
    // then falls back to 4.
    if (const NumberReading reading = seats.read(capacityText); reading.isOutOfRange()) {
        return seats.refusal(reading);
    }
    return std::nullopt;
}

int TableForm::capacity() const {
    // A text that is not a whole number gives 4 seats; one out of range is refused by
    // validationError.
    const NumberReading seats = number_fields::tableCapacity().read(capacityText);
    return seats.isNumber() ? int(seats.value) : 4;
}

QJsonObject TableForm::payload() const {
    // The zone is trimmed before it is sent, so "  Patio " is sent as "Patio" and a blank zone is
    // sent as null.
    const QString zoneText = zone.trimmed();
    return QJsonObject{
        {QStringLiteral("table_number"), number.trimmed()},
        {QStringLiteral("capacity"), capacity()},
        {QStringLiteral("status"), status},
        {QStringLiteral("shape"), shape},
        {QStringLiteral("zone"), zoneText.isEmpty() ? QJsonValue() : QJsonValue(zoneText)},
        {QStringLiteral("pricing_zone_id"),
         pricingZoneId == 0 ? QJsonValue() : QJsonValue(pricingZoneId)},
    };
}

QCoro::Task<QList<PricingZone>> zoneChoices(ProviderContainer& container) {
    const AsyncValue<QList<PricingZone>> held = container.read(pricingZonesProvider);
    // A value the provider already holds is returned without waiting. Otherwise the provider's
    // load is awaited.
    if (held.hasValue()) {
        co_return held.value();
    }
    try {
        co_return co_await pricingZonesProvider.future(container);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Load Pricing Zones Error:" << e.what();
        co_return QList<PricingZone>();
    }
}

QCoro::Task<FormSaveOutcome> saveTable(ProviderContainer& container, TableForm form) {
    // Validation runs before the service is read, so an invalid form never reaches it.
    if (const std::optional<QString> error = form.validationError()) {
        co_return FormSaveOutcome{false, *error};
    }
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedTablesService> service =
            container.read(managedTablesServiceProvider);
        // An id means update and none means create; the outcome text uses the same test through
        // isEditing.
        if (form.id) {
            co_await service->updateTable(*form.id, form.payload());
        } else {
            co_await service->createTable(form.payload());
        }
        if (guard) {
            guard->invalidate(managedTablesProvider);
            guard->invalidate(tablesProvider);
        }
        co_return FormSaveOutcome{true, form.isEditing() ? QStringLiteral("Table updated!")
                                                         : QStringLiteral("Table created!")};
    } catch (const std::exception& e) {
        co_return FormSaveOutcome{false,
                                  QStringLiteral("Error: ") + loggedFailureText("Save Table", e)};
    }
}

QCoro::Task<QList<qint64>> activeOrdersOfTable(ProviderContainer& container, qint64 id) {
    QList<qint64> orders;
    try {
        const std::shared_ptr<ManagedTablesService> service =
            container.read(managedTablesServiceProvider);
        // The tables are fetched from the service now, not taken from a provider's held list, so
        // the active orders are current.
        const QList<QJsonObject> rows = co_await service->getTables();
        // Every row whose id matches contributes its ids, in the order listed there.
        for (const QJsonObject& row : rows) {
            if (AppParser::toInt(row.value(QLatin1String("id"))) != id) {
                continue;
            }
            for (const QJsonValue& order : row.value(QLatin1String("active_order_ids")).toArray()) {
                orders << AppParser::toInt(order);
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "Fetch Tables Error:" << e.what();
    }
    co_return orders;
}

QString deleteConfirmationText(const QString& tableNumber, const QList<qint64>& activeOrders) {
    const QString base = QStringLiteral(
        "Are you sure you want to delete this table? It will be removed permanently.");
    if (activeOrders.isEmpty()) {
        return base;
    }
    QStringList numbers;
    for (const qint64 id : activeOrders) {
        numbers << QStringLiteral("OFF-%1").arg(id);
    }
    // Example: for table "T3" with orders 7 and 9, the text adds "Table T3 has active orders:
    // OFF-7, OFF-9." followed by the plural sentence. A single order uses the singular wording.
    return base + (activeOrders.size() == 1
                       ? QStringLiteral("\n\nTable %1 has an active order: %2. It keeps the "
                                        "table's number but no longer shows on the floor.")
                       : QStringLiteral("\n\nTable %1 has active orders: %2. They keep the "
                                        "table's number but no longer show on the floor."))
                      .arg(tableNumber, numbers.join(QStringLiteral(", ")));
}

QCoro::Task<ScreenMessage> deleteTable(ProviderContainer& container, qint64 id) {
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedTablesService> service =
            container.read(managedTablesServiceProvider);
        co_await service->deleteTable(id);
        // As with saving, both lists are invalidated only while the container still exists after
        // the await.
        if (guard) {
            guard->invalidate(managedTablesProvider);
            guard->invalidate(tablesProvider);
        }
        co_return ScreenMessage{QStringLiteral("Table deleted"), MessageTone::plain};
    } catch (const std::exception& e) {
        co_return ScreenMessage{QStringLiteral("Error: ") + loggedFailureText("Delete Table", e),
                                MessageTone::error};
    }
}

} // namespace table_management

const StateProvider<std::optional<QString>> table_management::_statusFilterProvider{
    "_statusFilterProvider", [](Ref) { return std::optional<QString>(); }};
