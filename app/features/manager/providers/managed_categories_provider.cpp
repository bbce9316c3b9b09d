/*
 * Provides the categories service for the current branch on top of the shared catalogue base, plus
 * the providers that expose the service and the loaded list. Reads go through the branch-scoped
 * cache under the categories key. Create, update and delete first try the backend; when a write is
 * queued, they mirror it in the cached list with an optimistic row. Update and delete first try to
 * fold a negative id into its queued create. Every method locks a shared owner of the service for
 * the length of its coroutine.
 */
#include "features/manager/providers/managed_categories_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Every call in this file passes the same scoping, so reads, queued writes and cache edits all use
// the same branch-scoped entries.
constexpr bool kManagedCategoriesBranchScoped = true;

// Builds the optimistic cached row; a missing or null name or slug becomes an empty string.
QJsonObject categoryRow(const QJsonObject& payload, qint64 id) {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"),
         ManagedCatalogueService::_valueOr(payload, QStringLiteral("name"), QString())},
        {QStringLiteral("slug"),
         ManagedCatalogueService::_valueOr(payload, QStringLiteral("slug"), QString())}};
}
} // namespace

QCoro::Task<QList<QJsonObject>> ManagedCategoriesService::getCategories() {
    // Holds a shared owner while the coroutine is suspended; weak_from_this gives null if the
    // service is not owned by a shared_ptr.
    auto keepAlive = weak_from_this().lock();
    // per_page -1 is sent as the page size, and no nested key is given, so the list is read from
    // "data".
    auto reading = _readList(ApiPaths::categories(), {{QStringLiteral("per_page"), -1}}, QString(),
                             OfflineResourceKeys::categories, kManagedCategoriesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<void> ManagedCategoriesService::createCategory(QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    auto sending = _sendWrite("POST", ApiPaths::categories(), payload,
                              QStringLiteral("Failed to create category."));
    if (!co_await sending) {
        co_return;
    }
    const qint64 tempId = nextOfflineEntityId();
    QJsonObject queued = payload;
    // The queued payload carries the temporary id, while the cached row carries the queue's UUID;
    // folding later needs both.
    queued.insert(QStringLiteral("_offline_temp_id"), tempId);
    auto queueing =
        _queueWrite(QStringLiteral("POST"), ApiPaths::categories(), OfflineResourceKeys::categories,
                    queued, kManagedCategoriesBranchScoped);
    const QString uuid = co_await queueing;
    // The row is built from the original payload, so the temporary id key added to the queued copy
    // does not appear in it.
    QJsonObject row = categoryRow(payload, tempId);
    row.insert(QStringLiteral("_offline_local_uuid"), uuid);
    auto editing = _editCachedList(
        OfflineResourceKeys::categories, kManagedCategoriesBranchScoped,
        [row](QList<QJsonObject> rows) { return _prependRow(std::move(rows), row); });
    co_await editing;
}

QCoro::Task<void> ManagedCategoriesService::updateCategory(qint64 id, QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    if (id < 0) {
        // For folding, categoryRow builds a full replacement row, so name or slug missing from the
        // payload become empty strings.
        auto folding = _updateLocalQueuedCreateMutation({OfflineResourceKeys::categories},
                                                        kManagedCategoriesBranchScoped, id,
                                                        categoryRow(payload, id), payload);
        if (co_await folding) {
            co_return;
        }
    }
    auto sending = _sendWrite("PUT", ApiPaths::category(id), payload,
                              QStringLiteral("Failed to update category."));
    if (!co_await sending) {
        co_return;
    }
    auto queueing =
        _queueWrite(QStringLiteral("PUT"), ApiPaths::category(id), OfflineResourceKeys::categories,
                    payload, kManagedCategoriesBranchScoped);
    co_await queueing;
    // Every payload key is merged over the cached row, including keys the row did not have.
    auto editing = _editCachedList(OfflineResourceKeys::categories, kManagedCategoriesBranchScoped,
                                   [id, payload](QList<QJsonObject> rows) {
                                       return _mergeIntoRows(std::move(rows), id, payload);
                                   });
    co_await editing;
}

QCoro::Task<void> ManagedCategoriesService::deleteCategory(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    auto deleting = _deleteEntity(ApiPaths::category(id), {OfflineResourceKeys::categories},
                                  kManagedCategoriesBranchScoped, id,
                                  QStringLiteral("Failed to delete category."));
    co_await deleting;
}

std::shared_ptr<ManagedCategoriesService> makeManagedCategoriesService(Ref ref) {
    return std::make_shared<ManagedCategoriesService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<QJsonObject>> loadManagedCategories(Ref ref) {
    // The branch is watched although its value is unused, tying this list to the current branch.
    ref.watch(currentBranchProvider);
    std::shared_ptr<ManagedCategoriesService> service = ref.watch(managedCategoriesServiceProvider);
    auto reading = service->getCategories();
    co_return co_await reading;
}

const ServiceProvider<ManagedCategoriesService> managedCategoriesServiceProvider{
    "managedCategoriesServiceProvider", [](Ref ref) { return makeManagedCategoriesService(ref); }};
const FutureProvider<QList<QJsonObject>> managedCategoriesProvider{
    "managedCategoriesProvider", [](Ref ref) { return loadManagedCategories(ref); }};
