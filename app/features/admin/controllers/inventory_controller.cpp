/*
 * Turns the text fields of the inventory dialogs into request bodies and runs the create, update,
 * restock and delete calls through the inventory service. Each form reader returns a body,
 * FormIgnored (nothing to do) or FormRefused (the message of the number field that refused). The
 * save coroutines map those to an ignored or failed outcome before any request is made. A service
 * exception is logged and becomes a failed outcome with the operator's message. Only a success
 * invalidates the ingredient list so that it is read again. The page's figures, value text and
 * stock lines are also derived here.
 */
#include "features/admin/controllers/inventory_controller.h"

#include <exception>
#include <limits>

#include <QDebug>

#include "core/network/transport_failure.h"
#include "core/utils/bounded_number.h"
#include "core/utils/decimal_text.h"
#include "core/utils/money.h"
#include "features/admin/providers/inventory_provider.h"
#include "platform/providers/provider_container.h"

namespace {
// A number field: empty gives `empty`; otherwise the reading.
NumberReading numberField(const QString& text, const NumberField& field, double empty) {
    // Blank text is not read but stands for the default given; for example, an empty threshold
    // field yields 5.
    if (text.trimmed().isEmpty()) {
        return {NumberReading::Status::number, empty};
    }
    return field.read(text);
}

// Uses the field's refusal message for this reading, or an empty message when the field gives
// none.
FormRefused refusal(const NumberField& field, const NumberReading& reading) {
    return {field.refusal(reading).value_or(QString())};
}

// The log line carries the operation name and the exception's text for debugging; the returned
// outcome carries the message meant for the operator.
InventoryOutcome inventoryFailure(const std::exception_ptr& error, const char* operation) {
    qDebug().noquote() << QString::fromLatin1(operation) + QStringLiteral(" Error: ") +
                              exceptionText(error);
    return {InventoryOutcome::Status::failed, failureMessageFor(error)};
}
} // namespace

InventoryStats inventoryStats(const QList<Ingredient>& ingredients) {
    InventoryStats stats;
    stats.totalItems = int(ingredients.size());
    for (const Ingredient& ingredient : ingredients) {
        if (ingredient.isLowStock()) {
            ++stats.lowStock;
        }
        // Example: 3 kg at a cost of 200 plus 10 pcs with no cost give 600 + 0 = 600.
        stats.inventoryValue += ingredient.stockQuantity * ingredient.costPerUnit.value_or(0);
    }
    return stats;
}

QString inventoryValueText(double value) {
    // A sum of bounded figures: only one too large to hold is out of range.
    constexpr NumberBounds anyValue{-std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::max()};
    // With bounds spanning every finite double, boundedFigureText refuses only a value no double
    // holds within them; any other value is formatted in whole rupees.
    return boundedFigureText(value, anyValue, [](double v) { return formatRupees(v, 0); });
}

QString ingredientStockLine(const Ingredient& ingredient) {
    QString line = shortestDecimalText(ingredient.stockQuantity) + u' ' + ingredient.unit;
    if (ingredient.isLowStock()) {
        line += QStringLiteral(" · LOW STOCK");
    }
    return line;
}

const QStringList& ingredientUnits() {
    static const QStringList units{
        QStringLiteral("pcs"), QStringLiteral("kg"),    QStringLiteral("g"),  QStringLiteral("l"),
        QStringLiteral("ml"),  QStringLiteral("dozen"), QStringLiteral("box")};
    return units;
}

// Numbers are written back with shortestDecimalText so that payload can read them again. A missing
// sku or cost becomes empty text, which payload treats as not given.
IngredientForm IngredientForm::forEdit(const Ingredient& ingredient) {
    IngredientForm form;
    form.existingId = ingredient.id;
    form.name = ingredient.name;
    form.sku = ingredient.sku.value_or(QString());
    form.stock = shortestDecimalText(ingredient.stockQuantity);
    form.threshold = shortestDecimalText(ingredient.lowStockThreshold);
    form.cost = ingredient.costPerUnit ? shortestDecimalText(*ingredient.costPerUnit) : QString();
    form.unit = ingredient.unit;
    return form;
}

std::variant<QJsonObject, FormIgnored, FormRefused> IngredientForm::payload() const {
    const QString trimmedName = name.trimmed();
    // A blank name ignores the whole form before any number is read, so an empty dialog never
    // shows a refusal.
    if (trimmedName.isEmpty()) {
        return FormIgnored{};
    }
    // Stock is read before threshold, so when both are bad the stock's refusal is the one shown.
    const NumberReading stockValue = numberField(stock, number_fields::stockQuantity(), 0);
    if (!stockValue.isNumber()) {
        return refusal(number_fields::stockQuantity(), stockValue);
    }
    const NumberReading thresholdValue =
        numberField(threshold, number_fields::lowStockThreshold(), 5);
    if (!thresholdValue.isNumber()) {
        return refusal(number_fields::lowStockThreshold(), thresholdValue);
    }
    QJsonObject body{{QStringLiteral("name"), trimmedName},
                     {QStringLiteral("unit"), unit},
                     {QStringLiteral("stock_quantity"), stockValue.value},
                     {QStringLiteral("low_stock_threshold"), thresholdValue.value}};
    // The sku is sent only when given, so a blank sku leaves the key out of the body instead of
    // sending an empty value.
    if (!sku.trimmed().isEmpty()) {
        body.insert(QStringLiteral("sku"), sku.trimmed());
    }
    if (!cost.trimmed().isEmpty()) {
        // Cost has no default for blank text: it is read only when given, and its refusal comes
        // after those of stock and threshold.
        const NumberReading costValue = number_fields::costPerUnit().read(cost);
        if (!costValue.isNumber()) {
            return refusal(number_fields::costPerUnit(), costValue);
        }
        body.insert(QStringLiteral("cost_per_unit"), costValue.value);
    }
    return body;
}

std::variant<RestockForm::Restock, FormIgnored, FormRefused> RestockForm::restock() const {
    if (quantity.trimmed().isEmpty()) {
        return FormIgnored{};
    }
    // The allowed quantity depends on the stock the dialog shows: the field's upper bound is the
    // room that stock leaves.
    const NumberField room = number_fields::restockRoom(stock);
    const NumberReading amount = room.read(quantity);
    if (!amount.isNumber()) {
        // Nothing to add for a quantity of 0 or less, whatever its size.
        const std::optional<double> typed = readDecimal(quantity);
        // Example: "-5" may be refused by the field but still reads as -5 here, so the form is
        // ignored. Text such as "abc" does not read at all and gets the field's refusal.
        if (typed && *typed <= 0) {
            return FormIgnored{};
        }
        return refusal(room, amount);
    }
    // A reading the field accepts may still be 0 or less, for example "0", which adds nothing.
    if (amount.value <= 0) {
        return FormIgnored{};
    }
    Restock restock{amount.value, std::nullopt};
    // The unit cost is optional: when it is blank, the restock keeps nullopt for it.
    if (!unitCost.trimmed().isEmpty()) {
        const NumberReading cost = number_fields::restockUnitCost().read(unitCost);
        if (!cost.isNumber()) {
            return refusal(number_fields::restockUnitCost(), cost);
        }
        restock.unitCost = cost.value;
    }
    return restock;
}

// The form is checked before the service is read, so an ignored or refused form makes no request.
QCoro::Task<InventoryOutcome> saveIngredient(ProviderContainer& container, IngredientForm form) {
    const auto payload = form.payload();
    if (std::holds_alternative<FormIgnored>(payload)) {
        co_return InventoryOutcome{};
    }
    if (const auto* refused = std::get_if<FormRefused>(&payload)) {
        co_return InventoryOutcome{InventoryOutcome::Status::failed, refused->message};
    }
    const QJsonObject body = std::get<QJsonObject>(payload);
    std::shared_ptr<InventoryService> service = container.read(inventoryServiceProvider);
    std::exception_ptr error;
    try {
        auto saving = form.existingId ? service->updateIngredient(*form.existingId, body)
                                      : service->createIngredient(body);
        // Awaiting the task rethrows the service's failure here, and the catch below keeps it for
        // handling after the try.
        co_await saving;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return inventoryFailure(error,
                                   form.existingId ? "Update Ingredient" : "Create Ingredient");
    }
    // The list is invalidated only after a success, so a failed save leaves the shown list
    // unchanged.
    container.invalidate(ingredientsProvider);
    co_return InventoryOutcome{InventoryOutcome::Status::done, {}};
}

QCoro::Task<InventoryOutcome> restockIngredient(ProviderContainer& container, qint64 ingredientId,
                                                RestockForm form) {
    const auto checked = form.restock();
    if (std::holds_alternative<FormIgnored>(checked)) {
        co_return InventoryOutcome{};
    }
    if (const auto* refused = std::get_if<FormRefused>(&checked)) {
        co_return InventoryOutcome{InventoryOutcome::Status::failed, refused->message};
    }
    const RestockForm::Restock restock = std::get<RestockForm::Restock>(checked);
    std::shared_ptr<InventoryService> service = container.read(inventoryServiceProvider);
    std::exception_ptr error;
    try {
        // A blank unit cost in the dialog is passed to the service as nullopt.
        auto restocking =
            service->restockIngredient(ingredientId, restock.unitCost, restock.quantity);
        co_await restocking;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return inventoryFailure(error, "Restock Ingredient");
    }
    container.invalidate(ingredientsProvider);
    co_return InventoryOutcome{InventoryOutcome::Status::done, {}};
}

QCoro::Task<InventoryOutcome> deleteIngredient(ProviderContainer& container, qint64 ingredientId) {
    // A delete has no form to check: it goes straight to the service.
    std::shared_ptr<InventoryService> service = container.read(inventoryServiceProvider);
    std::exception_ptr error;
    try {
        auto deleting = service->deleteIngredient(ingredientId);
        co_await deleting;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_return inventoryFailure(error, "Delete Ingredient");
    }
    // Only a successful delete reaches this line and reloads the list.
    container.invalidate(ingredientsProvider);
    co_return InventoryOutcome{InventoryOutcome::Status::done, {}};
}
