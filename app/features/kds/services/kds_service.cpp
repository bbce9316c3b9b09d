/*
 * Reads the active kitchen orders through the offline resource cache. The anonymous helper makes
 * the request and unwraps the reply, and getActiveOrders hands it to the cache as the fetch step
 * along with a decoder and a key. Any failure is logged before it reaches the caller.
 */
#include "features/kds/services/kds_service.h"

#include <QDebug>
#include <QJsonArray>

#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "platform/providers/exception_text.h"

namespace {

QCoro::Task<QJsonValue> fetchActiveOrders(std::shared_ptr<ApiClient> client) {
    auto getting = client->get(ApiPaths::kdsActiveOrders());
    const ApiResponse response = co_await getting;
    const QJsonObject body = response.data.toObject();
    // Only the JSON boolean true passes; "success": 1 or "true" yields an empty list.
    if (body.value(QStringLiteral("success")) != QJsonValue(true)) {
        co_return QJsonArray();
    }
    const QJsonValue data = body.value(QStringLiteral("data"));
    // A missing or null "data" becomes an empty array; any other value goes to the decoder
    // unchanged.
    co_return data.isUndefined() || data.isNull() ? QJsonValue(QJsonArray()) : data;
}

} // namespace

KDSService::KDSService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

KDSService::~KDSService() = default;

QCoro::Task<QList<QJsonObject>> KDSService::getActiveOrders() {
    std::exception_ptr error;
    try {
        const std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        const std::shared_ptr<ApiClient> client = _client;
        // The lambda holds its own shared pointer, which keeps the client alive while the cache
        // holds the fetch.
        OfflineResourceCacheService::Fetch fetch = [client] { return fetchActiveOrders(client); };
        auto reading =
            cache->readThrough<QList<QJsonObject>>(&OfflineResourceCacheService::decodeMapList,
                                                   fetch, OfflineResourceKeys::kdsActiveOrders);
        QList<QJsonObject> orders = co_await reading;
        co_return orders;
    } catch (...) {
        error = std::current_exception();
    }
    // Reached only on failure: the exception is logged, then rethrown unchanged.
    qDebug().noquote() << QStringLiteral("KDS getActiveOrders Error: ") + exceptionText(error);
    std::rethrow_exception(error);
}

const ServiceProvider<KDSService> kdsServiceProvider{
    "kdsServiceProvider",
    [](Ref ref) { return std::make_shared<KDSService>(ref, ref.watch(ApiClient::provider)); }};
