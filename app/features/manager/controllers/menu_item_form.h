#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/providers/managed_menu_item_draft.h"
#include "platform/providers/provider_container.h"

// The state of the menu item form while its sheet is open, and what saving it makes of it.
// Built fresh each time the form opens; the sheet changes it only through these members.
struct MenuItemForm {
    std::optional<qint64> id; // the edited item's; none for a new item
    QString name;
    QString slug;
    QString priceText;
    QString description;
    QString prepTimeText = QStringLiteral("15");
    std::optional<qint64> categoryId;
    bool available = true;
    bool addon = false;
    bool hasVariations = false;
    std::optional<qint64> variationTypeId;
    QList<MenuItemVariation> variations;
    // One per option, in option order: a key that stays with the option's row while rows above
    // it are removed, and the price as typed.
    QList<QString> rowKeys;
    QList<QString> variationPriceTexts;
    std::optional<QString> pickedImagePath;
    std::optional<QString> storedImagePath;
    QList<QJsonObject> addons;     // the item's add-ons, carried through unchanged
    QList<QJsonObject> categories; // the categories offered, as listed when the form opened

    static MenuItemForm forNewItem(QList<QJsonObject> categories);
    // From a row of managedMenuItemsProvider.
    static MenuItemForm forExisting(const QJsonObject& row, QList<QJsonObject> categories);

    bool isEditing() const { return id.has_value(); }
    QString title() const;           // "Edit Item" / "New Menu Item"
    QString saveButtonText() const;  // "Save Details" / "Create Item"
    QString imageButtonText() const; // "Change Image" once an image was picked, else "Pick Image"

    // A new item's slug follows its name (slugAfterNameChange); an existing item's never does.
    void setName(const QString& text);
    // The option rows; each change builds a new list.
    void addVariation();
    void setVariationName(int index, const QString& text);
    // The option takes the number typed (0 when it is none); the text is kept for validation.
    void setVariationPriceText(int index, const QString& text);
    void removeVariation(int index);
    // The option's price as its field starts: the shortest decimal form ("120.0"), or "" for a
    // price of 0 or less.
    static QString variationPriceText(double price);

    // Why the form cannot be saved as it stands, or none.
    std::optional<QString> validationError() const;
    // The value handed to saveMenuItem. Call when validationError() is none.
    ManagedMenuItemDraft draft() const;
};

// Validates, saves through the menu item service and has the management list and the
// point-of-sale menu read again. Saved: "Menu item updated!" or "Menu item created!". Not
// saved: the validation message, or "Error: " and the failure.
QCoro::Task<FormSaveOutcome> saveMenuItemForm(ProviderContainer& container, MenuItemForm form);

// Creates a variation type named `name` (trimmed) and has the type list read again. Saved:
// "Variation type created!". Not saved: a blank name's message, or "Error: " and the failure.
QCoro::Task<FormSaveOutcome> createVariationType(ProviderContainer& container, QString name);
