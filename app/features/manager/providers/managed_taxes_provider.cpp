/*
 * Loads and writes taxes through ManagedCatalogueService helpers, keeping two cached lists, all
 * taxes and active taxes, unscoped by branch. A create or update whose send step yields true is
 * queued once under the taxes key, then applied to each list in turn. A create prepends a
 * defaulted row tagged with the queue uuid, and an update merges the payload into the row with its
 * id. Folding into a queued create and deletion likewise cover both lists.
 */
#include "features/manager/providers/managed_taxes_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Taxes are shared by every branch; a tax created offline shows in both lists.
constexpr bool kTaxesBranchScoped = false;
// The two list keys that every cache edit, fold and delete walks, in this order.
QStringList taxLists() {
    return {OfflineResourceKeys::taxes, OfflineResourceKeys::activeTaxes};
}
} // namespace

QJsonObject ManagedTaxesService::_optimisticTaxRow(const QJsonObject& payload, qint64 id,
                                                   const QString& localUuid) {
    // Fallbacks for absent payload keys: {"name":"Sales"} gives rate 0, type percentage, active,
    // not inclusive, null description.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), _valueOr(payload, QStringLiteral("name"), QString())},
        {QStringLiteral("rate"), _valueOr(payload, QStringLiteral("rate"), 0)},
        {QStringLiteral("type"),
         _valueOr(payload, QStringLiteral("type"), QStringLiteral("percentage"))},
        {QStringLiteral("is_active"), _valueOr(payload, QStringLiteral("is_active"), true)},
        {QStringLiteral("is_inclusive"), _valueOr(payload, QStringLiteral("is_inclusive"), false)},
        {QStringLiteral("description"),
         _valueOr(payload, QStringLiteral("description"), QJsonValue())},
        {QStringLiteral("_offline_local_uuid"), localUuid}};
}

QCoro::Task<QList<QJsonObject>> ManagedTaxesService::getTaxes() {
    auto keepAlive = weak_from_this().lock();
    auto reading = _readList(ApiPaths::taxes(), {}, QStringLiteral("taxes"),
                             OfflineResourceKeys::taxes, kTaxesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<QList<QJsonObject>> ManagedTaxesService::getActiveTaxes() {
    auto keepAlive = weak_from_this().lock();
    // Active taxes come from their own path into their own cache key.
    auto reading = _readList(ApiPaths::activeTaxes(), {}, QString(),
                             OfflineResourceKeys::activeTaxes, kTaxesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<void> ManagedTaxesService::createTax(QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    auto sending =
        _sendWrite("POST", ApiPaths::taxes(), payload, QStringLiteral("Failed to create tax."));
    if (!co_await sending) {
        co_return;
    }
    // The temp id goes only into the queued copy; the cached row uses it as its id.
    const qint64 tempId = nextOfflineEntityId();
    QJsonObject queued = payload;
    queued.insert(QStringLiteral("_offline_temp_id"), tempId);
    // Queued once, under the taxes key only, though both lists are edited below.
    auto queueing = _queueWrite(QStringLiteral("POST"), ApiPaths::taxes(),
                                OfflineResourceKeys::taxes, queued, kTaxesBranchScoped);
    const QString uuid = co_await queueing;
    const QJsonObject row = _optimisticTaxRow(payload, tempId, uuid);
    // Each list edit is awaited before the next one starts.
    for (const QString& key : taxLists()) {
        auto editing = _editCachedList(key, kTaxesBranchScoped, [row](QList<QJsonObject> rows) {
            return _prependRow(std::move(rows), row);
        });
        co_await editing;
    }
}

QCoro::Task<void> ManagedTaxesService::updateTax(qint64 id, QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    // A negative id is a tax still queued as a create: the {id, payload} row is folded into both
    // lists. When folding yields false, the update goes on as a PUT to that id.
    if (id < 0) {
        auto folding = _updateLocalQueuedCreateMutation(
            taxLists(), kTaxesBranchScoped, id,
            _withEntries(QJsonObject{{QStringLiteral("id"), id}}, payload), payload);
        if (co_await folding) {
            co_return;
        }
    }
    auto sending =
        _sendWrite("PUT", ApiPaths::tax(id), payload, QStringLiteral("Failed to update tax."));
    if (!co_await sending) {
        co_return;
    }
    auto queueing = _queueWrite(QStringLiteral("PUT"), ApiPaths::tax(id),
                                OfflineResourceKeys::taxes, payload, kTaxesBranchScoped);
    co_await queueing;
    for (const QString& key : taxLists()) {
        // The merge uses the payload as is, without an id entry; the id only picks the row.
        auto editing =
            _editCachedList(key, kTaxesBranchScoped, [id, payload](QList<QJsonObject> rows) {
                return _mergeIntoRows(std::move(rows), id, payload);
            });
        co_await editing;
    }
}

QCoro::Task<void> ManagedTaxesService::deleteTax(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    // _deleteEntity is given both list keys, so removal covers both caches.
    auto deleting = _deleteEntity(ApiPaths::tax(id), taxLists(), kTaxesBranchScoped, id,
                                  QStringLiteral("Failed to delete tax."));
    co_await deleting;
}

std::shared_ptr<ManagedTaxesService> makeManagedTaxesService(Ref ref) {
    return std::make_shared<ManagedTaxesService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<QJsonObject>> loadManagedTaxes(Ref ref) {
    // Watched without using its value, though the tax lists themselves are not branch scoped.
    ref.watch(currentBranchProvider);
    std::shared_ptr<ManagedTaxesService> service = ref.watch(managedTaxesServiceProvider);
    auto reading = service->getTaxes();
    co_return co_await reading;
}

const ServiceProvider<ManagedTaxesService> managedTaxesServiceProvider{
    "managedTaxesServiceProvider", [](Ref ref) { return makeManagedTaxesService(ref); }};
const FutureProvider<QList<QJsonObject>> managedTaxesProvider{
    "managedTaxesProvider", [](Ref ref) { return loadManagedTaxes(ref); }};
