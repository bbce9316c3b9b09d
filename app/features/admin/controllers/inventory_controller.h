#pragma once

#include <optional>
#include <variant>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "features/admin/models/inventory_models.h"

class ProviderContainer;

// The logic of the "Inventory" page, kept apart from its widgets so it can be tested without
// a window.

// The three figures above the list.
struct InventoryStats {
    int totalItems = 0;
    int lowStock = 0;
    double inventoryValue = 0; // stock x cost per unit over all ingredients; no cost counts 0
};
InventoryStats inventoryStats(const QList<Ingredient>& ingredients);
// "₹" and the value in whole rupees, without thousands separators; "Out of range" for a total
// too large to hold (stock kept from before it was bounded), never a wrong figure.
QString inventoryValueText(double value);
// "5.0 kg", with " · LOW STOCK" when the ingredient is low on stock.
QString ingredientStockLine(const Ingredient& ingredient);
// The units the ingredient dialog offers, in order.
const QStringList& ingredientUnits();

// A form that did not save: nothing happens (a blank name, a quantity of 0), or the operator is
// told what to fix.
struct FormIgnored {};
struct FormRefused {
    QString message;
};

// The fields of the ingredient dialog while it is open.
struct IngredientForm {
    std::optional<qint64> existingId;
    QString name;
    QString sku;
    QString stock;
    QString threshold = QStringLiteral("5");
    QString cost;
    QString unit = QStringLiteral("pcs");

    static IngredientForm forNew() { return {}; }
    static IngredientForm forEdit(const Ingredient& ingredient);

    bool isEdit() const { return existingId.has_value(); }
    // The body of the create or update: name, sku (when given), unit, stock (empty: 0),
    // threshold (empty: 5) and cost (only when given). A number that cannot be read, or that lies
    // outside its range (stock and threshold up to 10,00,000; cost an amount), is refused.
    std::variant<QJsonObject, FormIgnored, FormRefused> payload() const;
};

// The fields of the restock dialog.
struct RestockForm {
    QString quantity;
    QString unitCost;
    double stock = 0; // the stock the dialog shows

    struct Restock {
        double quantity = 0;
        std::optional<double> unitCost;
    };
    // Nothing for a quantity of 0 or less; a quantity or cost that cannot be read, or that lies
    // outside its range, is refused: a quantity past the room the stock leaves, however large,
    // with the bound that room gives.
    std::variant<Restock, FormIgnored, FormRefused> restock() const;
};

// How a save went: done, nothing to do, or failed with the operator's message.
struct InventoryOutcome {
    enum class Status { done, ignored, failed };
    Status status = Status::ignored;
    QString message;
};

// Creates or updates the ingredient; after a success the ingredient list is read again.
QCoro::Task<InventoryOutcome> saveIngredient(ProviderContainer& container, IngredientForm form);
// Restocks the ingredient; after a success the ingredient list is read again.
QCoro::Task<InventoryOutcome> restockIngredient(ProviderContainer& container, qint64 ingredientId,
                                                RestockForm form);
// Deletes the ingredient; the ingredient list is read again.
QCoro::Task<InventoryOutcome> deleteIngredient(ProviderContainer& container, qint64 ingredientId);
