/*
 * Holds the menu item dialog's state and turns it into a save. forExisting fills the form from a
 * row, the variation setters keep the option list, its row keys and its price texts index-aligned,
 * validationError checks what was typed, and draft converts the text fields to numbers for the
 * service. saveMenuItemForm validates, saves the draft and invalidates the menu lists;
 * createVariationType adds a type and reloads that list.
 */
#include "features/manager/controllers/menu_item_form.h"

#include <QJsonArray>
#include <QUuid>

#include "core/local_db/local_failure_text.h"
#include "core/utils/app_parser.h"
#include "core/utils/bounded_number.h"
#include "core/utils/decimal_text.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/pos/providers/menu_provider.h"

namespace {

// Used for a blank prep time field, for rows without one, and when the draft meets a refused text.
constexpr int kDefaultPrepTime = 15;

// A random key for each option row, independent of its content, so two rows with the same name and
// price still differ.
QString newRowKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<qint64> optionalInt(const QJsonValue& value) {
    // Absent or null values give none; any other value, a string included, goes through
    // AppParser::toInt.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return AppParser::toInt(value);
}

// A price the operator typed: empty reads as 0; anything else must be a number within the
// amount range.
std::optional<double> typedPrice(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return 0.0;
    }
    const NumberReading reading = number_fields::menuItemPrice().read(text);
    // Any reading other than a number gives none, which validationError treats as a refusal.
    return reading.isNumber() ? std::optional<double>(reading.value) : std::nullopt;
}

// The prep time typed: empty reads as the default; anything else must be whole minutes within
// the range.
NumberReading typedPrepTime(const QString& text) {
    if (text.trimmed().isEmpty()) {
        // Whitespace-only text also gives the default of 15 minutes as a valid reading.
        return {NumberReading::Status::number, double(kDefaultPrepTime)};
    }
    return number_fields::prepTime().read(text);
}

} // namespace

// Only the category list is set; the rest keeps its defaults, so the form has no id and is not
// editing.
MenuItemForm MenuItemForm::forNewItem(QList<QJsonObject> categories) {
    MenuItemForm form;
    form.categories = std::move(categories);
    return form;
}

MenuItemForm MenuItemForm::forExisting(const QJsonObject& row, QList<QJsonObject> categories) {
    MenuItemForm form;
    form.categories = std::move(categories);
    form.id = AppParser::toInt(row.value(QLatin1String("id")));
    form.name = jsonText(row.value(QLatin1String("name")));
    form.slug = jsonText(row.value(QLatin1String("slug")));
    // Shown with two decimals, so a price of 12.5 shows "12.50".
    form.priceText =
        QString::number(AppParser::toDouble(row.value(QLatin1String("price"))), 'f', 2);
    form.description = jsonText(row.value(QLatin1String("description")));
    const std::optional<qint64> prep = optionalInt(row.value(QLatin1String("prep_time_minutes")));
    // A missing or null prep time shows as "15".
    form.prepTimeText = QString::number(prep.value_or(kDefaultPrepTime));
    form.categoryId = optionalInt(row.value(QLatin1String("category_id")));
    form.available = isTrueOrOne(row.value(QLatin1String("is_available")));
    form.addon = isTrueOrOne(row.value(QLatin1String("is_addon")));
    form.hasVariations = isTrueOrOne(row.value(QLatin1String("has_variations")));
    form.variationTypeId = optionalInt(row.value(QLatin1String("variation_type_id")));
    const QJsonValue variations = row.value(QLatin1String("variations"));
    if (variations.isArray()) {
        for (const QJsonValue& entry : variations.toArray()) {
            try {
                // The three lists grow together only after a successful read, so index i names the
                // same option in each.
                const MenuItemVariation variation = MenuItemVariation::fromJson(entry.toObject());
                form.variations << variation;
                form.rowKeys << newRowKey();
                // A price of 0 or less shows as an empty field.
                form.variationPriceTexts << variationPriceText(variation.price);
            } catch (const std::exception&) {
                // an option without a readable name cannot be edited; it is left out
            }
        }
    }
    // A missing or non-array "addons" gives an empty array; entries that are not objects are
    // dropped.
    for (const QJsonValue& entry : row.value(QLatin1String("addons")).toArray()) {
        if (entry.isObject()) {
            form.addons << entry.toObject();
        }
    }
    // Absent or null gives none; a number or flag is kept as text.
    form.storedImagePath = jsonValueText(row.value(QLatin1String("image_path")));
    return form;
}

QString MenuItemForm::title() const {
    return isEditing() ? QStringLiteral("Edit Item") : QStringLiteral("New Menu Item");
}

QString MenuItemForm::saveButtonText() const {
    return isEditing() ? QStringLiteral("Save Details") : QStringLiteral("Create Item");
}

QString MenuItemForm::imageButtonText() const {
    return pickedImagePath ? QStringLiteral("Change Image") : QStringLiteral("Pick Image");
}

void MenuItemForm::setName(const QString& text) {
    name = text;
    if (!isEditing()) {
        slug = slugAfterNameChange(slug, text);
    }
}

void MenuItemForm::addVariation() {
    MenuItemVariation option;
    // The new option takes the next position: with 3 options it gets sort order 3.
    option.sortOrder = int(variations.size());
    QList<MenuItemVariation> next = variations;
    next << option;
    variations = next;
    rowKeys << newRowKey();
    // An empty price text keeps variationPriceTexts as long as variations.
    variationPriceTexts << QString();
}

void MenuItemForm::setVariationName(int index, const QString& text) {
    if (index < 0 || index >= variations.size()) {
        return;
    }
    QList<MenuItemVariation> next = variations;
    next[index] = next.at(index).copyWith(text, std::nullopt);
    variations = next;
}

void MenuItemForm::setVariationPriceText(int index, const QString& text) {
    if (index < 0 || index >= variations.size()) {
        return;
    }
    QList<MenuItemVariation> next = variations;
    // An unreadable price is stored as 0 while the typed text is kept, so validationError can
    // still refuse it.
    next[index] = next.at(index).copyWith(std::nullopt, typedPrice(text).value_or(0));
    variations = next;
    variationPriceTexts[index] = text;
}

void MenuItemForm::removeVariation(int index) {
    if (index < 0 || index >= variations.size()) {
        return;
    }
    QList<MenuItemVariation> next = variations;
    next.removeAt(index);
    variations = next;
    if (index < rowKeys.size()) {
        rowKeys.removeAt(index);
    }
    if (index < variationPriceTexts.size()) {
        variationPriceTexts.removeAt(index);
    }
}

QString MenuItemForm::variationPriceText(double price) {
    // So a price of 0 shows as blank rather than "0".
    return price > 0 ? shortestDecimalText(price) : QString();
}

std::optional<QString> MenuItemForm::validationError() const {
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("Enter the item's name.");
    }
    if (!categoryId) {
        // The message depends on whether any category exists to choose.
        return categories.isEmpty()
                   ? QStringLiteral("Create a category first: every item belongs to one.")
                   : QStringLiteral("Choose a category.");
    }
    // With at least one option, the base price is not checked; variations switched on with none
    // listed still check it.
    const bool priceFromOptions = hasVariations && !variations.isEmpty();
    if (!priceFromOptions && !typedPrice(priceText)) {
        return number_fields::menuItemPrice().outOfRange;
    }
    // Hidden option rows are stored as they stand, an unreadable price as 0; only shown ones
    // are checked.
    for (qsizetype i = 0; hasVariations && i < variationPriceTexts.size(); ++i) {
        // Option numbers are 1-based: a bad second row reports optionPrice(2)'s message.
        if (!typedPrice(variationPriceTexts.at(i))) {
            return number_fields::optionPrice(int(i) + 1).outOfRange;
        }
    }
    if (const std::optional<QString> refusal =
            number_fields::prepTime().refusal(typedPrepTime(prepTimeText))) {
        return refusal;
    }
    return std::nullopt;
}

ManagedMenuItemDraft MenuItemForm::draft() const {
    ManagedMenuItemDraft draft;
    draft.id = id;
    draft.name = name.trimmed();
    // A blank slug is replaced by the slug of the trimmed name.
    draft.slug = slug.trimmed().isEmpty() ? toSlug(draft.name) : slug.trimmed();
    // This is 0 only when no category is chosen, which validationError refuses.
    draft.categoryId = categoryId.value_or(0);
    // The category name comes from the first entry with a matching id, and is none when no entry
    // matches.
    for (const QJsonObject& category : categories) {
        if (AppParser::toInt(category.value(QLatin1String("id"))) == draft.categoryId) {
            draft.categoryName = jsonValueText(category.value(QLatin1String("name")));
            break;
        }
    }
    draft.price = typedPrice(priceText).value_or(0);
    draft.description = description.trimmed();
    draft.isAvailable = available;
    draft.isAddon = addon;
    draft.hasVariations = hasVariations;
    // With variations off, the variation type is dropped.
    draft.variationTypeId = hasVariations ? variationTypeId : std::nullopt;
    // A text that validationError refuses gives the default.
    const NumberReading prepTime = typedPrepTime(prepTimeText);
    draft.prepTimeMinutes = prepTime.isNumber() ? int(prepTime.value) : kDefaultPrepTime;
    draft.variations = variations;
    draft.addons = addons;
    draft.imageFilePath = pickedImagePath;
    draft.imagePath = storedImagePath;
    return draft;
}

QCoro::Task<FormSaveOutcome> saveMenuItemForm(ProviderContainer& container, MenuItemForm form) {
    // Nothing is sent when validation fails, and the form stays as typed.
    if (const std::optional<QString> error = form.validationError()) {
        co_return FormSaveOutcome{false, *error};
    }
    // If the container goes away during the save, the lists are not invalidated, but the outcome
    // is still returned.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedMenuItemsService> service =
            container.read(managedMenuItemsServiceProvider);
        co_await service->saveMenuItem(form.draft());
        if (guard) {
            guard->invalidate(managedMenuItemsProvider);
            guard->invalidate(allMenuItemsProvider);
        }
        co_return FormSaveOutcome{true, form.isEditing() ? QStringLiteral("Menu item updated!")
                                                         : QStringLiteral("Menu item created!")};
    } catch (const std::exception& e) {
        co_return FormSaveOutcome{false, QStringLiteral("Error: ") +
                                             loggedFailureText("Save Menu Item", e)};
    }
}

QCoro::Task<FormSaveOutcome> createVariationType(ProviderContainer& container, QString name) {
    const QString trimmed = name.trimmed();
    // A blank name is refused before the service is read.
    if (trimmed.isEmpty()) {
        co_return FormSaveOutcome{false, QStringLiteral("Enter a name for the variation type.")};
    }
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedMenuItemsService> service =
            container.read(managedMenuItemsServiceProvider);
        co_await service->createVariationType(trimmed);
        if (guard) {
            guard->invalidate(variationTypesProvider);
        }
        co_return FormSaveOutcome{true, QStringLiteral("Variation type created!")};
    } catch (const std::exception& e) {
        co_return FormSaveOutcome{false, QStringLiteral("Error: ") +
                                             loggedFailureText("Create Variation Type", e)};
    }
}
