#pragma once

#include "features/manager/providers/managed_catalogue_service.h"
#include "features/manager/providers/managed_menu_item_draft.h"

struct MultipartForm;

// What a menu import did: the items inserted or updated, and what the operator must know about
// the file's values ("" or sentences such as "1 negative price was imported as 0.").
struct MenuImportSummary {
    int count = 0;
    QString notes;
};

// Menu items of the current branch (cached under "menu_items:0", shared with the point-of-sale
// cache) and the variation types (cached under "variation_types" for every branch). Items are
// written as multipart forms so that a picked image travels with them; an edit is a POST whose
// form carries "_method" "PUT".
class ManagedMenuItemsService : public ManagedCatalogueService {
public:
    using ManagedCatalogueService::ManagedCatalogueService;

    virtual QCoro::Task<QList<QJsonObject>> getMenuItems();
    virtual QCoro::Task<QList<QJsonObject>> getVariationTypes();
    // An edit when the draft has an id. A picked image that cannot be read fails before
    // anything is sent.
    virtual QCoro::Task<void> saveMenuItem(ManagedMenuItemDraft draft);
    virtual QCoro::Task<void> deleteMenuItem(qint64 id);
    virtual QCoro::Task<void> createVariationType(QString name);
    // What the import did; here it always fails with UnsupportedOperationError.
    virtual QCoro::Task<MenuImportSummary> importMenuItemsFromJson(QString jsonText);

    // The form fields of an item, in order; flags as 1 and 0.
    static QList<std::pair<QString, QJsonValue>>
    _buildMenuItemRequestFields(const ManagedMenuItemDraft& draft, bool isEdit);
    // The fields plus the keys that let the sync service replay the write as a form.
    static QJsonObject _buildQueuedMenuItemPayload(const ManagedMenuItemDraft& draft, bool isEdit,
                                                   std::optional<qint64> tempId);
    // Throws when the picked image cannot be read.
    static MultipartForm _buildMenuItemFormData(const QJsonObject& payload);
};

std::shared_ptr<ManagedMenuItemsService> makeManagedMenuItemsService(Ref ref);
QCoro::Task<QList<QJsonObject>> loadManagedMenuItems(Ref ref);
QCoro::Task<QList<QJsonObject>> loadVariationTypes(Ref ref);

extern const ServiceProvider<ManagedMenuItemsService> managedMenuItemsServiceProvider;
// Follows the current branch.
extern const FutureProvider<QList<QJsonObject>> managedMenuItemsProvider;
// Does not follow the branch: the types are shared.
extern const FutureProvider<QList<QJsonObject>> variationTypesProvider;
