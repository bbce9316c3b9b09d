/*
 * Loads, creates, updates and deletes the manager's tables through ManagedCatalogueService
 * helpers, with the list cached per branch. Writes whose send step yields true are queued and
 * mirrored into the cached list. A create prepends a row filled with defaults and tagged with the
 * queue uuid, and an update merges the payload into the row with its id. Rows may carry a short
 * pricing zone object taken from what the pricing zones provider already holds. An update of a
 * negative id first tries to fold into the queued create.
 */
#include "features/manager/providers/managed_tables_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "features/admin/providers/pricing_zones_provider.h"

namespace {
constexpr bool kManagedTablesBranchScoped = true;

std::optional<qint64> zoneIdOf(const QJsonObject& payload) {
    return json_read::optionalInteger(payload.value(QStringLiteral("pricing_zone_id")),
                                      QStringLiteral("pricing_zone_id"));
}

// {"id": id}, the payload's entries and the zone object when there is one.
QJsonObject tableMergeMap(qint64 id, const QJsonObject& payload,
                          const std::optional<QJsonObject>& zone) {
    // The zone is inserted after the payload entries, so it replaces any pricing_zone object the
    // payload carried.
    QJsonObject merge =
        ManagedCatalogueService::_withEntries(QJsonObject{{QStringLiteral("id"), id}}, payload);
    if (zone) {
        merge.insert(QStringLiteral("pricing_zone"), *zone);
    }
    return merge;
}
} // namespace

std::optional<QJsonObject>
ManagedTablesService::_pricingZoneSnapshot(std::optional<qint64> pricingZoneId) const {
    // Zero, negative and absent ids never get a snapshot.
    if (!pricingZoneId || *pricingZoneId <= 0) {
        return std::nullopt;
    }
    // Uses only the provider's current value: while zones load or after an error there is no
    // snapshot, and nothing waits for them.
    const AsyncValue<QList<PricingZone>> zones = _ref.read(pricingZonesProvider);
    if (zones.isLoading() || zones.hasError() || !zones.hasValue()) {
        return std::nullopt;
    }
    // Linear search by id: with zones 2 and 3 loaded, id 3 yields {id 3, is_active,
    // default_adjustment_type, default_adjustment_value} from zone 3, and id 7 yields none.
    for (const PricingZone& zone : zones.value()) {
        if (zone.id == *pricingZoneId) {
            return QJsonObject{
                {QStringLiteral("id"), zone.id},
                {QStringLiteral("is_active"), zone.isActive},
                {QStringLiteral("default_adjustment_type"), zone.defaultAdjustmentType},
                {QStringLiteral("default_adjustment_value"), zone.defaultAdjustmentValue}};
        }
    }
    return std::nullopt;
}

QJsonObject ManagedTablesService::_optimisticTableRow(const QJsonObject& payload, qint64 id,
                                                      const std::optional<QJsonObject>& zone,
                                                      const QString& localUuid) {
    // Missing payload values fall back to the values handed to _valueOr: {"table_number":"T5"}
    // becomes a 4-seat square Available table, 80 by 80 at 0,0, with null zone and
    // pricing_zone_id.
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("table_number"),
         _valueOr(payload, QStringLiteral("table_number"), QString())},
        {QStringLiteral("capacity"), _valueOr(payload, QStringLiteral("capacity"), 4)},
        {QStringLiteral("status"),
         _valueOr(payload, QStringLiteral("status"), QStringLiteral("Available"))},
        {QStringLiteral("shape"),
         _valueOr(payload, QStringLiteral("shape"), QStringLiteral("square"))},
        {QStringLiteral("zone"), _valueOr(payload, QStringLiteral("zone"), QJsonValue())},
        {QStringLiteral("pricing_zone_id"),
         _valueOr(payload, QStringLiteral("pricing_zone_id"), QJsonValue())},
        {QStringLiteral("position_x"), _valueOr(payload, QStringLiteral("position_x"), 0)},
        {QStringLiteral("position_y"), _valueOr(payload, QStringLiteral("position_y"), 0)},
        {QStringLiteral("width"), _valueOr(payload, QStringLiteral("width"), 80)},
        {QStringLiteral("height"), _valueOr(payload, QStringLiteral("height"), 80)},
        {QStringLiteral("_offline_local_uuid"), localUuid}};
    // The zone object is added only when a snapshot was found; otherwise the row has no
    // pricing_zone key at all.
    if (zone) {
        row.insert(QStringLiteral("pricing_zone"), *zone);
    }
    return row;
}

QCoro::Task<QList<QJsonObject>> ManagedTablesService::getTables() {
    auto keepAlive = weak_from_this().lock();
    auto reading =
        _readList(ApiPaths::tables(), {{QStringLiteral("per_page"), -1}}, QStringLiteral("tables"),
                  OfflineResourceKeys::tables, kManagedTablesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<void> ManagedTablesService::createTable(QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    auto sending =
        _sendWrite("POST", ApiPaths::tables(), payload, QStringLiteral("Failed to create table."));
    if (!co_await sending) {
        co_return;
    }
    // The zone snapshot and temp id are taken only after the send step yields true. The queued
    // copy carries _offline_temp_id, while the cached row is built from the plain payload with the
    // temp id as its id.
    const std::optional<QJsonObject> zone = _pricingZoneSnapshot(zoneIdOf(payload));
    const qint64 tempId = nextOfflineEntityId();
    QJsonObject queued = payload;
    queued.insert(QStringLiteral("_offline_temp_id"), tempId);
    auto queueing = _queueWrite(QStringLiteral("POST"), ApiPaths::tables(),
                                OfflineResourceKeys::tables, queued, kManagedTablesBranchScoped);
    const QString uuid = co_await queueing;
    const QJsonObject row = _optimisticTableRow(payload, tempId, zone, uuid);
    auto editing = _editCachedList(
        OfflineResourceKeys::tables, kManagedTablesBranchScoped,
        [row](QList<QJsonObject> rows) { return _prependRow(std::move(rows), row); });
    co_await editing;
}

QCoro::Task<void> ManagedTablesService::updateTable(qint64 id, QJsonObject payload) {
    auto keepAlive = weak_from_this().lock();
    const std::optional<qint64> zoneId = zoneIdOf(payload); // a zone id of another kind fails here
    // The snapshot and merge row are built before the fold, so a queued create receives the same
    // row an online update would merge.
    const std::optional<QJsonObject> zone = _pricingZoneSnapshot(zoneId);
    const QJsonObject merge = tableMergeMap(id, payload, zone);
    // A negative id is a create still queued: the merge row and raw payload are folded into it.
    // When folding yields false, the update is sent as a PUT to that id.
    if (id < 0) {
        auto folding = _updateLocalQueuedCreateMutation(
            {OfflineResourceKeys::tables}, kManagedTablesBranchScoped, id, merge, payload);
        if (co_await folding) {
            co_return;
        }
    }
    auto sending =
        _sendWrite("PUT", ApiPaths::table(id), payload, QStringLiteral("Failed to update table."));
    if (!co_await sending) {
        co_return;
    }
    // The update is queued under the tables key, then merged into the cached row with that id.
    auto queueing = _queueWrite(QStringLiteral("PUT"), ApiPaths::table(id),
                                OfflineResourceKeys::tables, payload, kManagedTablesBranchScoped);
    co_await queueing;
    auto editing = _editCachedList(OfflineResourceKeys::tables, kManagedTablesBranchScoped,
                                   [id, merge](QList<QJsonObject> rows) {
                                       return _mergeIntoRows(std::move(rows), id, merge);
                                   });
    co_await editing;
}

QCoro::Task<void> ManagedTablesService::deleteTable(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    auto deleting =
        _deleteEntity(ApiPaths::table(id), {OfflineResourceKeys::tables},
                      kManagedTablesBranchScoped, id, QStringLiteral("Failed to delete table."));
    co_await deleting;
}

std::shared_ptr<ManagedTablesService> makeManagedTablesService(Ref ref) {
    return std::make_shared<ManagedTablesService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<QJsonObject>> loadManagedTables(Ref ref) {
    // Watched without using its value, which ties the list to the current branch.
    ref.watch(currentBranchProvider);
    std::shared_ptr<ManagedTablesService> service = ref.watch(managedTablesServiceProvider);
    auto reading = service->getTables();
    co_return co_await reading;
}

const ServiceProvider<ManagedTablesService> managedTablesServiceProvider{
    "managedTablesServiceProvider", [](Ref ref) { return makeManagedTablesService(ref); }};
const FutureProvider<QList<QJsonObject>> managedTablesProvider{
    "managedTablesProvider", [](Ref ref) { return loadManagedTables(ref); }};
