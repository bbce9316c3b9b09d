/*
 * Builds the two inventory dialogs on top of FormDialog and runs their saves. Each save reads the
 * fields into a form value, whose check either ignores the request, refuses it with a message
 * shown as a snack bar on the owning page, or lets it go on to the inventory controller. While
 * that call runs, the dialog is marked saving. Afterwards it closes on success, or stays open and
 * reports a failure. Both dialogs hold the page through QPointer, so a page destroyed in the
 * meantime gets no message.
 */
#include "features/admin/views/inventory_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/utils/decimal_text.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "platform/widgets/form_combo_box.h"
#include "platform/widgets/snack_bar.h"

// A null page shows nothing, and that includes a QPointer that has since cleared.
void showInventoryFailure(QWidget* page, const QString& message) {
    if (page) {
        showSnackBar(page, SnackBarRequest{message, SnackBarTone::plain, SnackBarBehavior::fixed});
    }
}

// The object's mode name, title and button text all follow form.isEdit(): "edit", "Edit
// Ingredient" and "Update", or else "add", "Add Ingredient" and "Create".
IngredientDialog::IngredientDialog(ProviderContainer& container, IngredientForm form, QWidget* page)
    : FormDialog(QStringLiteral("ingredientDialog"),
                 form.isEdit() ? QStringLiteral("edit") : QStringLiteral("add"),
                 form.isEdit() ? QStringLiteral("Edit Ingredient")
                               : QStringLiteral("Add Ingredient"),
                 form.isEdit() ? QStringLiteral("Update") : QStringLiteral("Create"))
    , _container(container)
    , _page(page)
    , _form(std::move(form)) {
    QVBoxLayout* fields = fieldsLayout();
    _name = addField(fields, QStringLiteral("Name"), QStringLiteral("ingredientNameField"));
    _sku = addField(fields, QStringLiteral("SKU (Optional)"), QStringLiteral("ingredientSkuField"));
    _unit = new FormComboBox;
    _unit->setObjectName(QStringLiteral("ingredientUnitField"));
    _unit->addItems(ingredientUnits());
    // A unit outside the list shows no choice and is kept unless another is picked.
    _unit->setCurrentIndex(int(ingredientUnits().indexOf(_form.unit)));
    fields->addWidget(fieldBlock(QStringLiteral("Unit"), _unit, this));
    // activated fires only on a user's pick, so the chosen unit is written straight into _form;
    // value() keeps the old unit for an index out of range. The text fields, by contrast, are read
    // only when currentForm is called.
    connect(_unit, &QComboBox::activated, this,
            [this](int index) { _form.unit = ingredientUnits().value(index, _form.unit); });

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    auto* stockColumn = new QVBoxLayout;
    auto* thresholdColumn = new QVBoxLayout;
    _stock = addField(stockColumn, QStringLiteral("Stock Qty"),
                      QStringLiteral("ingredientStockField"), true);
    _threshold = addField(thresholdColumn, QStringLiteral("Low Threshold"),
                          QStringLiteral("ingredientThresholdField"), true);
    numbers->addLayout(stockColumn, 1);
    numbers->addLayout(thresholdColumn, 1);
    fields->addLayout(numbers);
    _cost = addField(fields, QStringLiteral("Cost per Unit (Optional)"),
                     QStringLiteral("ingredientCostField"), true);

    _name->setText(_form.name);
    _sku->setText(_form.sku);
    _stock->setText(_form.stock);
    _threshold->setText(_form.threshold);
    _cost->setText(_form.cost);
    connect(this, &FormDialog::saveRequested, this, [this] { _save(); });
}

IngredientForm IngredientDialog::currentForm() const {
    // Starting from the stored form carries over the unit chosen in the combo and every field the
    // dialog does not edit; the five texts then overwrite their own fields.
    IngredientForm form = _form;
    form.name = _name->text();
    form.sku = _sku->text();
    form.stock = _stock->text();
    form.threshold = _threshold->text();
    form.cost = _cost->text();
    return form;
}

QCoro::Task<> IngredientDialog::_save() {
    const IngredientForm form = currentForm();
    // payload() answers FormIgnored, FormRefused with a message, or anything else, which goes on
    // to be saved.
    const auto checked = form.payload();
    if (std::holds_alternative<FormIgnored>(checked)) {
        co_return; // a blank name does nothing
    }
    if (const auto* refused = std::get_if<FormRefused>(&checked)) {
        showInventoryFailure(_page, refused->message);
        co_return;
    }
    // The dialog may be closed or deleted while the save is awaited, so it and the page are held
    // through QPointer and touched only through those afterwards.
    QPointer<IngredientDialog> self(this);
    QPointer<QWidget> page = _page;
    setSaving(true);
    const InventoryOutcome outcome = co_await saveIngredient(_container, form);
    // If the dialog is already gone or closed, it is left alone and the outcome is dropped.
    if (!self || self->isClosed()) {
        co_return;
    }
    // Saving ends before the outcome is handled, so after a failure the fields can be edited and
    // saved again. A status other than done or failed only re-enables the dialog.
    self->setSaving(false);
    if (outcome.status == InventoryOutcome::Status::done) {
        self->closeWith(true);
    } else if (outcome.status == InventoryOutcome::Status::failed) {
        showInventoryFailure(page, outcome.message);
    }
}

RestockDialog::RestockDialog(ProviderContainer& container, const Ingredient& ingredient,
                             QWidget* page)
    : FormDialog(QStringLiteral("restockDialog"), QString(),
                 QStringLiteral("Restock ") + ingredient.name, QStringLiteral("Restock"))
    , _container(container)
    , _page(page)
    , _ingredientId(ingredient.id)
    , _stock(ingredient.stockQuantity) {
    // A long name is cut, never "Restock".
    titleLabel()->setFullText(QStringLiteral("Restock "), ingredient.name, {});
    QVBoxLayout* fields = fieldsLayout();
    // The current stock is shown through shortestDecimalText beside the ingredient's unit; it is
    // the same figure kept in _stock.
    auto* current =
        styledLabel(QStringLiteral("Current: ") + shortestDecimalText(ingredient.stockQuantity) +
                        u' ' + ingredient.unit,
                    "bodyMedium", this);
    current->setObjectName(QStringLiteral("restockCurrent"));
    fields->addWidget(current);
    _quantity = addField(fields, QStringLiteral("Quantity to Add"),
                         QStringLiteral("restockQuantityField"), true);
    _cost = addField(fields, QStringLiteral("Unit Cost (Optional)"),
                     QStringLiteral("restockCostField"), true);
    connect(this, &FormDialog::saveRequested, this, [this] { _save(); });
}

QCoro::Task<> RestockDialog::_save() {
    // The shown stock goes into the form so that restock() can bound the quantity added against
    // it.
    const RestockForm form{_quantity->text(), _cost->text(), _stock};
    const auto checked = form.restock();
    if (std::holds_alternative<FormIgnored>(checked)) {
        co_return; // nothing to add
    }
    if (const auto* refused = std::get_if<FormRefused>(&checked)) {
        showInventoryFailure(_page, refused->message);
        co_return;
    }
    QPointer<RestockDialog> self(this);
    QPointer<QWidget> page = _page;
    setSaving(true);
    // The id is the one captured when the dialog opened; the rest follows IngredientDialog::_save
    // step for step.
    const InventoryOutcome outcome = co_await restockIngredient(_container, _ingredientId, form);
    if (!self || self->isClosed()) {
        co_return;
    }
    self->setSaving(false);
    if (outcome.status == InventoryOutcome::Status::done) {
        self->closeWith(true);
    } else if (outcome.status == InventoryOutcome::Status::failed) {
        showInventoryFailure(page, outcome.message);
    }
}
