/*
 * Does the Categories page's work that needs no widgets: the dialog's form state with its check
 * and payload, saving, counting a category's items before deletion, and deleting. Each service
 * task validates first where there is a form, awaits the managed service, then invalidates the
 * category and menu providers so other screens reload. Failures of type std::exception are logged
 * and returned as the texts the page shows.
 */
#include "features/manager/controllers/category_management.h"

#include <QDebug>

#include "core/local_db/local_failure_text.h"
#include "core/utils/app_parser.h"
#include "core/utils/responsive.h"
#include "features/manager/providers/managed_categories_provider.h"
#include "features/manager/providers/managed_menu_items_provider.h"
#include "features/pos/providers/menu_provider.h"

namespace category_management {

void refreshCategoryLists(ProviderContainer& container) {
    container.invalidate(managedCategoriesProvider);
    container.invalidate(categoriesProvider);
    container.invalidate(allMenuItemsProvider);
    container.invalidate(managedMenuItemsProvider);
}

int gridColumns(double windowWidth) {
    return Responsive::gridColumns(windowWidth, 4, 2, 4, 4);
}

CategoryForm CategoryForm::forNewCategory() {
    return CategoryForm{};
}

CategoryForm CategoryForm::forExisting(const QJsonObject& row) {
    CategoryForm form;
    // An existing row always sets id, so the form counts as editing and setName leaves its slug
    // alone.
    form.id = AppParser::toInt(row.value(QLatin1String("id")));
    form.name = jsonText(row.value(QLatin1String("name")));
    form.slug = jsonText(row.value(QLatin1String("slug")));
    return form;
}

void CategoryForm::setName(const QString& text) {
    name = text;
    if (!isEditing()) {
        slug = slugAfterNameChange(slug, text);
    }
}

std::optional<QString> CategoryForm::validationError() const {
    // A blank or whitespace-only name is refused; the slug is never checked.
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("Enter the category's name.");
    }
    return std::nullopt;
}

QJsonObject CategoryForm::payload() const {
    return QJsonObject{{QStringLiteral("name"), name.trimmed()},
                       {QStringLiteral("slug"), slug.trimmed()}};
}

// The form is taken by value, so isEditing still reads its own id after the await.
QCoro::Task<FormSaveOutcome> saveCategory(ProviderContainer& container, CategoryForm form) {
    if (const std::optional<QString> error = form.validationError()) {
        co_return FormSaveOutcome{false, *error};
    }
    // The container is held by reference across the await; if it goes away meanwhile, the refresh
    // is skipped but the outcome is still returned.
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedCategoriesService> service =
            container.read(managedCategoriesServiceProvider);
        // An id chooses update over create; the service's answer is not used.
        if (form.id) {
            co_await service->updateCategory(*form.id, form.payload());
        } else {
            co_await service->createCategory(form.payload());
        }
        if (guard) {
            refreshCategoryLists(*guard);
        }
        co_return FormSaveOutcome{true, form.isEditing()
                                            ? QStringLiteral("Category updated successfully!")
                                            : QStringLiteral("Category created successfully!")};
    } catch (const std::exception& e) {
        co_return FormSaveOutcome{false, QStringLiteral("Error saving category: ") +
                                             loggedFailureText("Save Category", e)};
    }
}

QCoro::Task<std::optional<int>> menuItemsInCategory(ProviderContainer& container, qint64 id) {
    try {
        const std::shared_ptr<ManagedMenuItemsService> service =
            container.read(managedMenuItemsServiceProvider);
        const QList<QJsonObject> items = co_await service->getMenuItems();
        int count = 0;
        for (const QJsonObject& item : items) {
            const QJsonValue category = item.value(QLatin1String("category_id"));
            // Only numeric ids count: for id 3, items holding 3, "3" and null count 1.
            if (category.isDouble() && AppParser::toInt(category) == id) {
                ++count;
            }
        }
        co_return count;
    } catch (const std::exception& e) {
        // Any read failure gives none, so the confirmation falls back to its base text.
        qDebug().noquote() << "Fetch Menu Items Error:" << e.what();
        co_return std::nullopt;
    }
}

QString deleteConfirmationText(std::optional<int> itemCount) {
    const QString base = QStringLiteral("Are you sure you want to delete this category? This will "
                                        "affect all associated menu items.");
    if (!itemCount) {
        return base;
    }
    // Example: none gives the base text, 0 the no-items line, 1 the singular and 4 "Its 4 menu
    // items…".
    if (*itemCount == 0) {
        return base + QStringLiteral("\n\nNo menu items belong to it.");
    }
    return base + (*itemCount == 1 ? QStringLiteral("\n\nIts 1 menu item will be deleted with it.")
                                   : QStringLiteral("\n\nIts %1 menu items will be deleted with "
                                                    "it.")
                                         .arg(*itemCount));
}

QCoro::Task<ScreenMessage> deleteCategory(ProviderContainer& container, qint64 id) {
    QPointer<ProviderContainer> guard(&container);
    try {
        const std::shared_ptr<ManagedCategoriesService> service =
            container.read(managedCategoriesServiceProvider);
        // There is no validation here, and the refresh follows only a successful delete.
        co_await service->deleteCategory(id);
        if (guard) {
            refreshCategoryLists(*guard);
        }
        co_return ScreenMessage{QStringLiteral("Category deleted"), MessageTone::plain};
    } catch (const std::exception& e) {
        co_return ScreenMessage{QStringLiteral("Error deleting category: ") +
                                    loggedFailureText("Delete Category", e),
                                MessageTone::error};
    }
}

} // namespace category_management
