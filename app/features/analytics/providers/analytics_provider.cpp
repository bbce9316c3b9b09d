/*
 * Backs the dashboard's two reads. Each service method hands the offline resource cache a decoder,
 * a fetch coroutine and a cache key. Each fetch asks the API client for its endpoint and unwraps
 * the success envelope. The static decoders turn a raw JSON value into the model types. On top sit
 * three providers: one builds the service from the current API client, and two future providers
 * watch the branch and the service and await the service's reads.
 */
#include "features/analytics/providers/analytics_provider.h"

#include <stdexcept>

#include <QJsonArray>
#include <QJsonObject>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_parse_error.h"

namespace {

// The `data` of a successful answer; `failureMessage` when `success` is not true.
QJsonValue successfulData(const ApiResponse& response, const char* failureMessage) {
    // A response whose data is not an object becomes an empty QJsonObject, so "success" is looked
    // up in it like any other missing key.
    const QJsonObject body = response.data.toObject();
    if (!json_read::isTrue(body.value(QStringLiteral("success")))) {
        throw std::runtime_error(failureMessage);
    }
    return body.value(QStringLiteral("data"));
}

QCoro::Task<QJsonValue> fetchSummary(std::shared_ptr<ApiClient> client) {
    // The offset is taken from the clock at each request, so a change of the local offset is
    // picked up by the next fetch.
    const QVariantMap query{
        {QStringLiteral("timezone_offset_minutes"),
         AnalyticsService::_timezoneOffsetMinutes(QDateTime::currentDateTime())}};
    auto getting = client->get(ApiPaths::analyticsSummary(), query);
    const ApiResponse response = co_await getting;
    // A missing `data` counts as a failed fetch (the cache answers none for null).
    co_return successfulData(response, "Failed to load analytics summary");
}

QCoro::Task<QJsonValue> fetchSalesTrend(std::shared_ptr<ApiClient> client) {
    auto getting = client->get(ApiPaths::analyticsSalesTrend());
    const ApiResponse response = co_await getting;
    const QJsonValue data = successfulData(response, "Failed to load sales trend");
    // Unlike the summary, a successful answer with no trend becomes an empty list, which decodes
    // to no points rather than a failure.
    if (data.isNull() || data.isUndefined()) {
        co_return QJsonArray();
    }
    if (!data.isArray()) {
        throw JsonParseError(QStringLiteral("The sales trend is not a list"));
    }
    co_return data;
}

} // namespace

AnalyticsService::AnalyticsService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

AnalyticsService::~AnalyticsService() = default;

int AnalyticsService::_timezoneOffsetMinutes(const QDateTime& localNow) {
    // offsetFromUtc counts seconds east of UTC; dividing by 60 and negating gives the sign the
    // backend expects. For example, UTC-05:00 is -18000 s, which is -300 min, sent as 300.
    return -(localNow.offsetFromUtc() / 60);
}

AnalyticsSummary AnalyticsService::_decodeSummary(const QJsonValue& raw) {
    if (!raw.isObject()) {
        throw JsonParseError(QStringLiteral("The analytics summary is not an object"));
    }
    return AnalyticsSummary::fromJson(raw.toObject());
}

QList<SalesTrendPoint> AnalyticsService::_decodeSalesTrend(const QJsonValue& raw) {
    // Checked here as well as in fetchSalesTrend because this decoder is also given cached forms;
    // null means no points.
    if (raw.isNull() || raw.isUndefined()) {
        return {};
    }
    if (!raw.isArray()) {
        throw JsonParseError(QStringLiteral("The sales trend is not a list"));
    }
    QList<SalesTrendPoint> points;
    // Elements that are not objects are skipped rather than failing the whole list, so [{...}, 5]
    // yields one point.
    for (const QJsonValue& element : raw.toArray()) {
        if (element.isObject()) {
            points << SalesTrendPoint::fromJson(element.toObject());
        }
    }
    return points;
}

QCoro::Task<AnalyticsSummary> AnalyticsService::getSummary() {
    // Keeps the service alive while the coroutine is suspended. The pointer is empty when the
    // service is not owned by a shared_ptr.
    auto keepAlive = weak_from_this().lock();
    // Only the protected constructor leaves _ref empty, so a subclass built with it must override
    // this method or the call throws.
    if (!_ref) {
        throw std::logic_error("This analytics service has no provider reference.");
    }
    const std::shared_ptr<OfflineResourceCacheService> cache =
        _ref->read(offlineResourceCacheServiceProvider);
    const std::shared_ptr<ApiClient> client = _client;
    // The lambda captures its own copy of the client rather than this, so the fetch does not reach
    // back into the service.
    OfflineResourceCacheService::Fetch fetch = [client] { return fetchSummary(client); };
    auto reading = cache->readThrough<AnalyticsSummary>(&AnalyticsService::_decodeSummary, fetch,
                                                        OfflineResourceKeys::analyticsSummary);
    co_return co_await reading;
}

QCoro::Task<QList<SalesTrendPoint>> AnalyticsService::getSalesTrend() {
    auto keepAlive = weak_from_this().lock();
    if (!_ref) {
        throw std::logic_error("This analytics service has no provider reference.");
    }
    const std::shared_ptr<OfflineResourceCacheService> cache =
        _ref->read(offlineResourceCacheServiceProvider);
    const std::shared_ptr<ApiClient> client = _client;
    OfflineResourceCacheService::Fetch fetch = [client] { return fetchSalesTrend(client); };
    auto reading = cache->readThrough<QList<SalesTrendPoint>>(
        &AnalyticsService::_decodeSalesTrend, fetch, OfflineResourceKeys::analyticsSalesTrend);
    co_return co_await reading;
}

std::shared_ptr<AnalyticsService> makeAnalyticsService(Ref ref) {
    // Watching the client provider ties the service to it, so a new client builds a new service.
    return std::make_shared<AnalyticsService>(ref, ref.watch(ApiClient::provider));
}

const ServiceProvider<AnalyticsService> analyticsServiceProvider{
    "analyticsServiceProvider", [](Ref ref) { return makeAnalyticsService(ref); }};
const FutureProvider<AnalyticsSummary> analyticsSummaryProvider{
    "analyticsSummaryProvider", [](Ref ref) -> QCoro::Task<AnalyticsSummary> {
        // Watched only so that a branch change reruns this read; the returned value is not used.
        ref.watch(currentBranchProvider);
        const std::shared_ptr<AnalyticsService> service = ref.watch(analyticsServiceProvider);
        co_return co_await service->getSummary();
    }};
const FutureProvider<QList<SalesTrendPoint>> salesTrendProvider{
    "salesTrendProvider", [](Ref ref) -> QCoro::Task<QList<SalesTrendPoint>> {
        ref.watch(currentBranchProvider);
        const std::shared_ptr<AnalyticsService> service = ref.watch(analyticsServiceProvider);
        co_return co_await service->getSalesTrend();
    }};
