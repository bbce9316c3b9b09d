/*
 * Declares the categories service, whose four virtual calls sit on the shared catalogue base,
 * together with its factory, its loader, and two providers: one for the service and one for the
 * loaded category list.
 */
#pragma once

#include "features/manager/providers/managed_catalogue_service.h"

// Categories of the current branch, cached under "categories".
class ManagedCategoriesService : public ManagedCatalogueService {
public:
    using ManagedCatalogueService::ManagedCatalogueService;

    virtual QCoro::Task<QList<QJsonObject>> getCategories();
    virtual QCoro::Task<void> createCategory(QJsonObject payload);
    virtual QCoro::Task<void> updateCategory(qint64 id, QJsonObject payload);
    virtual QCoro::Task<void> deleteCategory(qint64 id);
};

std::shared_ptr<ManagedCategoriesService> makeManagedCategoriesService(Ref ref);
QCoro::Task<QList<QJsonObject>> loadManagedCategories(Ref ref);

extern const ServiceProvider<ManagedCategoriesService> managedCategoriesServiceProvider;
extern const FutureProvider<QList<QJsonObject>> managedCategoriesProvider;
