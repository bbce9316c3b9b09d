#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/widgets/form_dialog.h"
#include "features/admin/controllers/inventory_controller.h"

class ProviderContainer;
class QComboBox;
class QLineEdit;

// "Add Ingredient" / "Edit Ingredient": name, SKU, unit, stock, low threshold and cost. Stays
// open while its save runs and on a failure, which it reports on `page`.
class IngredientDialog final : public FormDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;

    IngredientDialog(ProviderContainer& container, IngredientForm form, QWidget* page);

    // The form as the fields hold it now.
    IngredientForm currentForm() const;

private:
    QCoro::Task<> _save();

    ProviderContainer& _container;
    QPointer<QWidget> _page;
    IngredientForm _form;
    QLineEdit* _name;
    QLineEdit* _sku;
    QComboBox* _unit;
    QLineEdit* _stock;
    QLineEdit* _threshold;
    QLineEdit* _cost;
};

// "Restock <name>": the quantity to add and an optional unit cost.
class RestockDialog final : public FormDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 448;

    RestockDialog(ProviderContainer& container, const Ingredient& ingredient, QWidget* page);

private:
    QCoro::Task<> _save();

    ProviderContainer& _container;
    QPointer<QWidget> _page;
    qint64 _ingredientId;
    double _stock; // as shown, for the bound of what may be added
    QLineEdit* _quantity;
    QLineEdit* _cost;
};

// The page's failure message: the plain snack bar at the bottom of `page`'s window.
void showInventoryFailure(QWidget* page, const QString& message);
