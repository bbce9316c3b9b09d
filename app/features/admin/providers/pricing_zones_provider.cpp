/*
 * Serves pricing zones and each zone's per-item price overrides through the offline resource
 * cache, and sends zone writes that can fall back to the offline mutation queue. Reads give the
 * cache's readThrough a decoder, a fetch coroutine and a cache key. Before the decoder sees an
 * answer, fetchZones and fetchZoneItems unwrap the backend's success/data envelope. Every write
 * goes first to sendZoneWrite. Only when that answers true does the method queue the same request
 * and then edit the cached zone list to match: it prepends an optimistic row, merges the new
 * fields, or drops the row. Service instances come from pricingZonesServiceProvider and the zone
 * list from pricingZonesProvider.
 */
#include "features/admin/providers/pricing_zones_provider.h"

#include <QJsonArray>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "features/manager/providers/managed_catalogue_service.h"

namespace {
// Reads the envelope's "success" field with json_read::isTrue; a body that is not a JSON object
// reads as an empty object.
bool isSuccess(const QJsonValue& body) {
    return json_read::isTrue(body.toObject().value(QStringLiteral("success")));
}

// Prefers the backend's "message" when it is a non-empty string; a missing, empty or non-string
// message gives the fallback, so {"message": ""} yields the fallback text.
QString messageOr(const QJsonValue& body, const QString& fallback) {
    const QJsonValue message = body.toObject().value(QStringLiteral("message"));
    return message.isString() && !message.toString().isEmpty() ? message.toString() : fallback;
}

// Accepts the zone list either directly under "data" or one level deeper under data.data.
// {"data":[...]} returns that array and {"data":{"data":[...]}} returns the inner array. An answer
// with no "data" reads as an empty object whose inner value is undefined, which gives an empty
// array. An inner value that is present but not an array throws JsonParseError.
QCoro::Task<QJsonValue> fetchZones(std::shared_ptr<ApiClient> client) {
    auto sending = client->get(ApiPaths::pricingZones());
    const ApiResponse response = co_await sending;
    // An unsuccessful answer throws before the data is looked at, with a plain runtime_error
    // rather than a parse error.
    if (!isSuccess(response.data)) {
        throw std::runtime_error("Failed to load pricing zones");
    }
    const QJsonValue data = response.data.toObject().value(QStringLiteral("data"));
    if (data.isArray()) {
        co_return data;
    }
    const QJsonValue inner = data.toObject().value(QStringLiteral("data"));
    if (inner.isNull() || inner.isUndefined()) {
        co_return QJsonArray();
    }
    if (!inner.isArray()) {
        throw JsonParseError(QStringLiteral("The pricing zones answer holds no list"));
    }
    co_return inner;
}

// Anything under "data" that is not an object, including a missing value or an array, becomes an
// empty object, which decodes to no overrides.
QCoro::Task<QJsonValue> fetchZoneItems(std::shared_ptr<ApiClient> client, qint64 zoneId) {
    auto sending = client->get(ApiPaths::pricingZoneItems(zoneId));
    const ApiResponse response = co_await sending;
    if (!isSuccess(response.data)) {
        throw std::runtime_error("Failed to load pricing zone item prices");
    }
    const QJsonValue data = response.data.toObject().value(QStringLiteral("data"));
    co_return data.isObject() ? data : QJsonValue(QJsonObject());
}

// Sends a zone write: false when accepted, true when it must be queued; throws otherwise.
QCoro::Task<bool> sendZoneWrite(std::shared_ptr<ApiClient> client, QByteArray method, QString path,
                                std::optional<QJsonObject> body, QString failureMessage) {
    ApiRequestOptions request;
    request.method = method;
    request.path = path;
    // Only create and update pass a body; delete passes nullopt, so its request carries none.
    if (body) {
        request.body = QJsonValue(*body);
    }
    try {
        auto sending = client->send(std::move(request));
        const ApiResponse response = co_await sending;
        if (!isSuccess(response.data)) {
            // A refusal is never queued.
            throw CatalogueRequestError(messageOr(response.data, failureMessage));
        }
        co_return false;
    } catch (const TransportFailure& failure) {
        // Transport failures that shouldQueueOfflineMutation rejects propagate unchanged; the rest
        // leave the handler and end in the true result below.
        if (!shouldQueueOfflineMutation(failure)) {
            throw;
        }
    }
    co_return true;
}
} // namespace

PricingZonesService::PricingZonesService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

PricingZonesService::~PricingZonesService() = default;

// One cache entry per zone, so each zone's overrides are read and stored separately.
QString PricingZonesService::pricingZoneItemsResourceKey(qint64 zoneId) {
    return OfflineResourceKeys::pricingZoneItems(zoneId);
}

// Anything that is neither null, undefined nor an array throws JsonParseError; non-object elements
// are skipped without error.
QList<PricingZone> PricingZonesService::_decodeZones(const QJsonValue& raw) {
    if (raw.isNull() || raw.isUndefined()) {
        return {};
    }
    if (!raw.isArray()) {
        throw JsonParseError(QStringLiteral("The pricing zones are not a list"));
    }
    QList<PricingZone> zones;
    for (const QJsonValue& entry : raw.toArray()) {
        if (entry.isObject()) {
            zones.append(PricingZone::fromJson(entry.toObject()));
        }
    }
    return zones;
}

// Each JSON key is parsed as an integer and handed to PricingZoneItemPrice::fromJson together with
// the zone id; a key that does not parse, such as "abc", is passed as nullopt. The map is keyed by
// the decoded menuItemId, not by the key text, so an entry under "12" whose decoded menuItemId is
// 0 is dropped.
ZoneItemPrices PricingZonesService::_decodePricingZoneItemPrices(const QJsonValue& raw,
                                                                 qint64 zoneId) {
    ZoneItemPrices prices;
    const QJsonObject object = raw.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject()) {
            continue;
        }
        bool ok = false;
        const qint64 keyId = it.key().toLongLong(&ok);
        const PricingZoneItemPrice price = PricingZoneItemPrice::fromJson(
            it.value().toObject(), ok ? std::optional<qint64>(keyId) : std::nullopt, zoneId);
        if (price.menuItemId > 0) {
            prices.insert(price.menuItemId, price);
        }
    }
    return prices;
}

// Copies name, description and the default adjustment fields from the write body through
// ManagedCatalogueService::_valueOr. The defaults are an empty name, a null description, type
// "none" and value 0. The row is always marked active, takes tempId as its id and keeps the
// queue's uuid under "_offline_local_uuid".
QJsonObject PricingZonesService::_optimisticZoneRow(const QJsonObject& data, qint64 tempId,
                                                    const QString& localUuid) {
    using M = ManagedCatalogueService;
    return QJsonObject{
        {QStringLiteral("id"), tempId},
        {QStringLiteral("name"), M::_valueOr(data, QStringLiteral("name"), QString())},
        {QStringLiteral("description"),
         M::_valueOr(data, QStringLiteral("description"), QJsonValue())},
        {QStringLiteral("default_adjustment_type"),
         M::_valueOr(data, QStringLiteral("default_adjustment_type"), QStringLiteral("none"))},
        {QStringLiteral("default_adjustment_value"),
         M::_valueOr(data, QStringLiteral("default_adjustment_value"), 0)},
        {QStringLiteral("is_active"), true},
        {QStringLiteral("_offline_local_uuid"), localUuid}};
}

QCoro::Task<QList<PricingZone>> PricingZonesService::getZones() {
    // Holds a strong reference for the length of the coroutine, which reads _ref and _client after
    // suspending; when the service is not owned by a shared_ptr the lock yields null and holds
    // nothing.
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    // The fetch lambda captures its own copy of the client rather than this.
    std::shared_ptr<ApiClient> client = _client;
    auto reading = cache->readThrough<QList<PricingZone>>(
        &PricingZonesService::_decodeZones, [client]() { return fetchZones(client); },
        OfflineResourceKeys::pricingZones);
    co_return co_await reading;
}

// A write the backend accepted returns at once without touching the cache. A queued one is queued
// before the cache edit because the optimistic row needs the uuid the queue returns; its id comes
// from nextOfflineEntityId.
QCoro::Task<void> PricingZonesService::createZone(QJsonObject data) {
    auto keepAlive = weak_from_this().lock();
    auto sending = sendZoneWrite(_client, "POST", ApiPaths::pricingZones(), data,
                                 QStringLiteral("Failed to create zone"));
    if (!co_await sending) {
        co_return;
    }
    std::shared_ptr<OfflineMutationQueueService> queue =
        _ref.read(offlineMutationQueueServiceProvider);
    auto queueing = queue->queueMutation(QStringLiteral("POST"), ApiPaths::pricingZones(),
                                         OfflineResourceKeys::pricingZones, data);
    const QString uuid = co_await queueing;
    const QJsonObject row = _optimisticZoneRow(data, nextOfflineEntityId(), uuid);
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto editing = cache->mutateCachedMapList(
        [row](QList<QJsonObject> rows) {
            return ManagedCatalogueService::_prependRow(std::move(rows), row);
        },
        OfflineResourceKeys::pricingZones);
    co_await editing;
}

// Same steps as createZone, but a queued update merges data into the cached row whose id matches.
QCoro::Task<void> PricingZonesService::updateZone(qint64 id, QJsonObject data) {
    auto keepAlive = weak_from_this().lock();
    auto sending = sendZoneWrite(_client, "PUT", ApiPaths::pricingZone(id), data,
                                 QStringLiteral("Failed to update zone"));
    if (!co_await sending) {
        co_return;
    }
    std::shared_ptr<OfflineMutationQueueService> queue =
        _ref.read(offlineMutationQueueServiceProvider);
    auto queueing = queue->queueMutation(QStringLiteral("PUT"), ApiPaths::pricingZone(id),
                                         OfflineResourceKeys::pricingZones, data);
    co_await queueing;
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto editing = cache->mutateCachedMapList(
        [id, data](QList<QJsonObject> rows) {
            return ManagedCatalogueService::_mergeIntoRows(std::move(rows), id, data);
        },
        OfflineResourceKeys::pricingZones);
    co_await editing;
}

// A queued delete sends no body and removes the rows with this id from the cached zone list.
QCoro::Task<void> PricingZonesService::deleteZone(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    auto sending = sendZoneWrite(_client, "DELETE", ApiPaths::pricingZone(id), std::nullopt,
                                 QStringLiteral("Failed to delete zone"));
    if (!co_await sending) {
        co_return;
    }
    std::shared_ptr<OfflineMutationQueueService> queue =
        _ref.read(offlineMutationQueueServiceProvider);
    auto queueing = queue->queueMutation(QStringLiteral("DELETE"), ApiPaths::pricingZone(id),
                                         OfflineResourceKeys::pricingZones, std::nullopt);
    co_await queueing;
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto editing = cache->mutateCachedMapList(
        [id](QList<QJsonObject> rows) {
            return ManagedCatalogueService::_dropRows(std::move(rows), id);
        },
        OfflineResourceKeys::pricingZones);
    co_await editing;
}

// The decoder captures zoneId because each override is decoded with the zone it belongs to; the
// cache key is per zone too.
QCoro::Task<ZoneItemPrices> PricingZonesService::getZoneItemPrices(qint64 zoneId) {
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    std::shared_ptr<ApiClient> client = _client;
    auto reading = cache->readThrough<ZoneItemPrices>(
        [zoneId](const QJsonValue& raw) { return _decodePricingZoneItemPrices(raw, zoneId); },
        [client, zoneId]() { return fetchZoneItems(client, zoneId); },
        pricingZoneItemsResourceKey(zoneId));
    co_return co_await reading;
}

// Reads the cache only and never calls the backend; a missing entry becomes an empty map.
QCoro::Task<ZoneItemPrices> PricingZonesService::getCachedZoneItemPrices(qint64 zoneId) {
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto reading = cache->getCachedResource<ZoneItemPrices>(
        [zoneId](const QJsonValue& raw) { return _decodePricingZoneItemPrices(raw, zoneId); },
        pricingZoneItemsResourceKey(zoneId));
    const std::optional<ZoneItemPrices> cached = co_await reading;
    co_return cached.value_or(ZoneItemPrices());
}

// Built with the watched API client.
std::shared_ptr<PricingZonesService> makePricingZonesService(Ref ref) {
    return std::make_shared<PricingZonesService>(ref, ref.watch(ApiClient::provider));
}

// The branch value is discarded; watching it only ties this load to currentBranchProvider,
// alongside the watched service.
QCoro::Task<QList<PricingZone>> loadPricingZones(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<PricingZonesService> service = ref.watch(pricingZonesServiceProvider);
    auto reading = service->getZones();
    co_return co_await reading;
}

const ServiceProvider<PricingZonesService> pricingZonesServiceProvider{
    "pricingZonesServiceProvider", [](Ref ref) { return makePricingZonesService(ref); }};
const FutureProvider<QList<PricingZone>> pricingZonesProvider{
    "pricingZonesProvider", [](Ref ref) { return loadPricingZones(ref); }};
