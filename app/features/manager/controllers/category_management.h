#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include "core/utils/screen_message.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "platform/providers/provider_container.h"

// The rules of the "Categories" page that need no window.
namespace category_management {

// Has this list, the point-of-sale categories and the menus read again (the menus too: a
// renamed category shows in them, a deleted one takes its items along).
void refreshCategoryLists(ProviderContainer& container);

// 4 columns from a window width of 700, 2 below.
int gridColumns(double windowWidth);

// The values of the category dialog while it is open.
struct CategoryForm {
    std::optional<qint64> id; // the edited category's; none for a new one
    QString name;
    QString slug;

    static CategoryForm forNewCategory();
    static CategoryForm forExisting(const QJsonObject& row);
    bool isEditing() const { return id.has_value(); }

    // A new category's slug follows its name (slugAfterNameChange); an existing one's never.
    void setName(const QString& text);
    std::optional<QString> validationError() const;
    // name and slug, trimmed; the slug as written (it may be empty).
    QJsonObject payload() const;
};

// Validates, saves, then has this list, the point-of-sale categories and the menu read again.
// Saved: "Category updated successfully!" or "Category created successfully!". Not saved: the
// validation message, or "Error saving category: " and the failure.
QCoro::Task<FormSaveOutcome> saveCategory(ProviderContainer& container, CategoryForm form);

// How many menu items (add-on-only items included) belong to the category now; none when the
// items cannot be read.
QCoro::Task<std::optional<int>> menuItemsInCategory(ProviderContainer& container, qint64 id);
// The delete confirmation's text, saying how many items go with the category when known.
QString deleteConfirmationText(std::optional<int> itemCount);

// "Category deleted" (plain), or "Error deleting category: " and the failure (error).
QCoro::Task<ScreenMessage> deleteCategory(ProviderContainer& container, qint64 id);

} // namespace category_management
