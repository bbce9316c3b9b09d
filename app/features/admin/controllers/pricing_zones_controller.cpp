/*
 * Handles the pricing zone dialog and the create, update and delete calls for zones.
 * ZoneForm::payload builds the request body, or tells the caller to ignore or refuse the form.
 * saveZone and deleteZone run the service call, log a failure and turn it into an outcome, and
 * after a success refresh every provider that shows zone-dependent prices. That refresh also
 * starts a detached coroutine. It reloads the table list and swaps the selected table's stored
 * copy for the fresh one, so the POS prices its menu by the changed zone.
 */
#include "features/admin/controllers/pricing_zones_controller.h"

#include <exception>

#include <QDebug>
#include <QPointer>

#include "core/network/transport_failure.h"
#include "core/utils/bounded_number.h"
#include "core/utils/decimal_text.h"
#include "core/utils/detached_task.h"
#include "features/admin/providers/pricing_zones_provider.h"
#include "features/manager/providers/managed_tables_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/pricing_quote_provider.h"
#include "features/pos/providers/selected_table_provider.h"
#include "platform/providers/provider_container.h"

namespace {
// The log line carries the operation name and the exception's text; the outcome carries the
// operator's message.
ZoneOutcome zoneFailure(const std::exception_ptr& error, const char* operation) {
    qDebug().noquote() << QString::fromLatin1(operation) + QStringLiteral(" Error: ") +
                              exceptionText(error);
    return {ZoneOutcome::Status::failed, failureMessageFor(error)};
}

// The selected table carries a copy of its zone, by which the POS prices its menu: it is
// replaced by the table as the fresh list has it, unless another table was chosen meanwhile.
QCoro::Task<void> refreshSelectedTable(QPointer<ProviderContainer> container) {
    // With no table selected there is no copy to refresh, so the list is not awaited.
    const std::optional<RestaurantTable> selected = container->read(selectedTableProvider);
    if (!selected) {
        co_return;
    }
    QList<RestaurantTable> tables;
    try {
        // This runs right after tablesProvider was invalidated, so the await gets the list as read
        // after the zone change.
        auto loading = tablesProvider.future(*container);
        tables = co_await loading;
    } catch (...) {
        co_return; // the POS shows its own error for the table list
    }
    // The coroutine may outlive the container: the QPointer becomes null if the container is
    // destroyed, and a disposed container is left alone.
    if (!container || container->isDisposed()) {
        co_return;
    }
    // The selection is read again after the await; if the operator cleared it or chose another
    // table meanwhile, that choice stands.
    const std::optional<RestaurantTable> current = container->read(selectedTableProvider);
    if (!current || current->id != selected->id) {
        co_return;
    }
    for (const RestaurantTable& table : tables) {
        // The selection is set only when the fresh table differs from the stored copy, so an
        // unchanged table does not set it again.
        if (table.id == current->id && table != *current) {
            selectedTableProvider.set(*container, table);
        }
    }
}

// A zone changes the prices of its tables: everything that shows them reads again.
void refreshAfterZoneChange(ProviderContainer& container) {
    // Zones, both table lists, the menu items and the price quote all show zone-dependent prices,
    // so each of them is read again.
    container.invalidate(pricingZonesProvider);
    container.invalidate(managedTablesProvider);
    container.invalidate(tablesProvider);
    container.invalidate(allMenuItemsProvider);
    container.invalidate(pricingQuoteProvider);
    // Runs detached: the caller gets the outcome of the save without waiting for the table list.
    runDetached(refreshSelectedTable(&container), "Refresh Selected Table");
}
} // namespace

// These type strings are the ones that zoneAdjustmentLabel and payload test for.
const QList<ZoneMarkupChoice>& zoneMarkupChoices() {
    static const QList<ZoneMarkupChoice> choices{
        {QStringLiteral("none"), QStringLiteral("Standard")},
        {QStringLiteral("percentage"), QStringLiteral("Percentage")},
        {QStringLiteral("fixed_amount"), QStringLiteral("Fixed")}};
    return choices;
}

// Returns an empty label for "none" and for any unknown type.
QString zoneAdjustmentLabel(const QString& type) {
    if (type == QLatin1String("percentage")) {
        return QStringLiteral("Adjustment (%)");
    }
    if (type == QLatin1String("fixed_amount")) {
        return QStringLiteral("Adjustment (₹)");
    }
    return QString();
}

ZoneForm ZoneForm::forEdit(const PricingZone& zone) {
    ZoneForm form;
    form.existingId = zone.id;
    form.name = zone.name;
    form.description = zone.description.value_or(QString());
    // The stored value is written back as text, so reopening and saving without edits reads the
    // same number again.
    form.adjustment = shortestDecimalText(zone.defaultAdjustmentValue);
    form.type = zone.defaultAdjustmentType;
    return form;
}

std::variant<QJsonObject, ZoneForm::Ignored, ZoneForm::Refused> ZoneForm::payload() const {
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty()) {
        return Ignored{};
    }
    QJsonObject body{{QStringLiteral("name"), trimmedName},
                     {QStringLiteral("default_adjustment_type"), type}};
    if (!description.trimmed().isEmpty()) {
        body.insert(QStringLiteral("description"), description.trimmed());
    }
    if (!showsAdjustment()) {
        // The hidden field may still hold an earlier number; a standard zone adjusts nothing.
        body.insert(QStringLiteral("default_adjustment_value"), 0);
        return body;
    }
    // Whether the zone is a percentage selects the field, and with it the range and refusal text
    // the adjustment is checked against.
    const NumberField field = number_fields::zoneAdjustment(type == QLatin1String("percentage"));
    // A blank adjustment counts as 0 rather than being refused.
    const NumberReading value = adjustment.trimmed().isEmpty()
                                    ? NumberReading{NumberReading::Status::number, 0}
                                    : field.read(adjustment);
    // The field's refusal decides the outcome; when it gives no message, the reading's value goes
    // into the body.
    if (const std::optional<QString> refusal = field.refusal(value)) {
        return Refused{*refusal};
    }
    body.insert(QStringLiteral("default_adjustment_value"), value.value);
    return body;
}

// The form is checked before the service is read; existingId chooses between an update and a
// create.
QCoro::Task<ZoneOutcome> saveZone(ProviderContainer& container, ZoneForm form) {
    const auto payload = form.payload();
    if (std::holds_alternative<ZoneForm::Ignored>(payload)) {
        co_return ZoneOutcome{};
    }
    if (const auto* refused = std::get_if<ZoneForm::Refused>(&payload)) {
        co_return ZoneOutcome{ZoneOutcome::Status::failed, refused->message};
    }
    const QJsonObject body = std::get<QJsonObject>(payload);
    std::shared_ptr<PricingZonesService> service = container.read(pricingZonesServiceProvider);
    std::exception_ptr error;
    try {
        auto saving = form.existingId ? service->updateZone(*form.existingId, body)
                                      : service->createZone(body);
        co_await saving;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return zoneFailure(error, form.existingId ? "Update Zone" : "Create Zone");
    }
    // The refresh runs only after a success, so a failed save leaves every list and the selected
    // table as they were.
    refreshAfterZoneChange(container);
    co_return ZoneOutcome{ZoneOutcome::Status::done, {}};
}

QCoro::Task<ZoneOutcome> deleteZone(ProviderContainer& container, qint64 zoneId) {
    std::shared_ptr<PricingZonesService> service = container.read(pricingZonesServiceProvider);
    std::exception_ptr error;
    try {
        auto deleting = service->deleteZone(zoneId);
        co_await deleting;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return zoneFailure(error, "Delete Zone");
    }
    // A successful delete refreshes the same providers as a save, since tables in the zone change
    // price.
    refreshAfterZoneChange(container);
    co_return ZoneOutcome{ZoneOutcome::Status::done, {}};
}
