/*
 * Loads five reports for a date range from the backend, each by POSTing the start and end dates,
 * and keeps every good answer in the offline resource cache. Each public getter builds a fetch
 * lambda around _fetchReport, picks a decoder and two cache keys, and hands them to
 * _readWithLatestFallback. That method returns the fresh decoded result or, when any step fails,
 * the copy cached for the same range. The providers at the end read the range days and the
 * service, then call the matching getter.
 */
#include "features/admin/providers/reports_provider.h"

#include <stdexcept>

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/json_parse_error.h"

namespace {

// The objects of a list answer; null is an empty list, elements that are not objects are left
// out.
template <typename T> QList<T> decodeRows(const QJsonValue& raw) {
    // Anything that is not null, undefined or an array, such as a bare object, throws
    // JsonParseError.
    if (raw.isNull() || raw.isUndefined()) {
        return {};
    }
    if (!raw.isArray()) {
        throw JsonParseError(QStringLiteral("The report rows are not a list"));
    }
    QList<T> rows;
    for (const QJsonValue& element : raw.toArray()) {
        if (element.isObject()) {
            rows << T::fromJson(element.toObject());
        }
    }
    return rows;
}

} // namespace

ReportsService::ReportsService(Ref ref, std::shared_ptr<ApiClient> client)
    : _ref(ref), _client(std::move(client)) {}

ReportsService::~ReportsService() = default;

// One key per report prefix and start/end date pair, so each range is cached on its own.
QString ReportsService::_rangeKey(const QString& prefix, const QString& startDate,
                                  const QString& endDate) {
    return OfflineResourceKeys::reportRange(prefix, startDate, endDate);
}

// Only an object is accepted; a null, list or scalar summary throws JsonParseError.
DateRangeSummary ReportsService::_decodeSummary(const QJsonValue& raw) {
    if (!raw.isObject()) {
        throw JsonParseError(QStringLiteral("The report summary is not an object"));
    }
    return DateRangeSummary::fromJson(raw.toObject());
}

QList<CategoryPerformance> ReportsService::_decodeCategories(const QJsonValue& raw) {
    return decodeRows<CategoryPerformance>(raw);
}

QList<StaffPerformance> ReportsService::_decodeStaff(const QJsonValue& raw) {
    return decodeRows<StaffPerformance>(raw);
}

QList<PaymentMethodReport> ReportsService::_decodePaymentMethods(const QJsonValue& raw) {
    return decodeRows<PaymentMethodReport>(raw);
}

// Unsuccessful answers throw runtime_error with failureMessage. An empty listKey returns "data"
// whole, as long as it is present. Otherwise a bare array is returned as it is and an object
// yields the array under listKey. A missing list gives an empty array, and any other shape throws.
// With listKey "categories", both {"data":{"categories":[...]}} and {"data":[...]} give the list,
// while {"data":{}} gives [].
QCoro::Task<QJsonValue> ReportsService::_fetchReport(QString path, QString startDate,
                                                     QString endDate, QString failureMessage,
                                                     QString listKey) {
    // The local copy keeps its own reference to the client through the suspension.
    const std::shared_ptr<ApiClient> client = _client;
    auto posting = client->post(path, QJsonObject{{QStringLiteral("start_date"), startDate},
                                                  {QStringLiteral("end_date"), endDate}});
    const ApiResponse response = co_await posting;
    const QJsonObject body = response.data.toObject();
    if (!json_read::isTrue(body.value(QStringLiteral("success")))) {
        throw std::runtime_error(failureMessage.toStdString());
    }
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (listKey.isEmpty()) {
        if (data.isNull() || data.isUndefined()) {
            throw JsonParseError(QStringLiteral("The report answer has no data"));
        }
        co_return data;
    }
    if (data.isArray()) {
        co_return data;
    }
    if (!data.isObject()) {
        throw JsonParseError(QStringLiteral("The report answer holds no rows"));
    }
    const QJsonValue rows = data.toObject().value(listKey);
    if (rows.isNull() || rows.isUndefined()) {
        co_return QJsonArray();
    }
    if (!rows.isArray()) {
        throw JsonParseError(QStringLiteral("The report rows under ") + listKey +
                             QStringLiteral(" are not a list"));
    }
    co_return rows;
}

// Fetches, decodes, then stores the raw answer under both rangeKey and latestKey before returning
// the decoded value. Any exception from fetching, decoding or storing switches to the copy cached
// under rangeKey; latestKey is only written here, never read.
template <typename T>
QCoro::Task<T>
ReportsService::_readWithLatestFallback(std::function<QCoro::Task<QJsonValue>()> fetch,
                                        std::function<T(const QJsonValue&)> decode,
                                        QString rangeKey, QString latestKey) {
    auto keepAlive = weak_from_this().lock();
    // Throws logic_error when _ref is empty, before any request is made.
    if (!_ref) {
        throw std::logic_error("This report service has no provider reference.");
    }
    const std::shared_ptr<OfflineResourceCacheService> cache =
        _ref->read(offlineResourceCacheServiceProvider);
    // The error is kept in an exception_ptr and the fallback runs after the handler, because
    // co_await is not allowed inside a catch block.
    std::exception_ptr freshError;
    try {
        auto fetching = fetch();
        const QJsonValue raw = co_await fetching;
        // Decoded before it is kept, so an unreadable answer never replaces a good copy.
        T decoded = decode(raw);
        auto storingRange = cache->cacheResource(raw, rangeKey);
        auto storingLatest = cache->cacheResource(raw, latestKey);
        co_await storingRange;
        co_await storingLatest;
        co_return decoded;
    } catch (...) {
        freshError = std::current_exception();
    }
    auto reading = cache->getCachedResource<T>(decode, rangeKey);
    std::optional<T> cached = co_await reading;
    if (cached) {
        co_return std::move(*cached);
    }
    // With no cached copy the caller gets the original fetch, decode or storage error rather than
    // a cache miss.
    std::rethrow_exception(freshError);
}

// The summary passes an empty list key, so the whole "data" value goes to _decodeSummary.
QCoro::Task<DateRangeSummary> ReportsService::getSummary(QString startDate, QString endDate) {
    std::function<QCoro::Task<QJsonValue>()> fetch = [this, startDate, endDate] {
        return _fetchReport(ApiPaths::reportSummary(), startDate, endDate,
                            QStringLiteral("Failed to load report summary"), QString());
    };
    // Each report has its own prefix, used both for the range key and for its latest key.
    const QString& prefix = OfflineResourceKeys::reportSummary;
    auto reading = _readWithLatestFallback<DateRangeSummary>(
        fetch, &ReportsService::_decodeSummary, _rangeKey(prefix, startDate, endDate),
        OfflineResourceKeys::reportLatest(prefix));
    co_return co_await reading;
}

// The rows may come as a bare array or under this report's own key, here "categories"; staff and
// payment methods use "staff" and "payment_methods".
QCoro::Task<QList<CategoryPerformance>> ReportsService::getCategoryPerformance(QString startDate,
                                                                               QString endDate) {
    std::function<QCoro::Task<QJsonValue>()> fetch = [this, startDate, endDate] {
        return _fetchReport(ApiPaths::reportCategoryPerformance(), startDate, endDate,
                            QStringLiteral("Failed to load category performance"),
                            QStringLiteral("categories"));
    };
    const QString& prefix = OfflineResourceKeys::reportCategoryPerformance;
    auto reading = _readWithLatestFallback<QList<CategoryPerformance>>(
        fetch, &ReportsService::_decodeCategories, _rangeKey(prefix, startDate, endDate),
        OfflineResourceKeys::reportLatest(prefix));
    co_return co_await reading;
}

QCoro::Task<QList<StaffPerformance>> ReportsService::getStaffPerformance(QString startDate,
                                                                         QString endDate) {
    std::function<QCoro::Task<QJsonValue>()> fetch = [this, startDate, endDate] {
        return _fetchReport(ApiPaths::reportStaffPerformance(), startDate, endDate,
                            QStringLiteral("Failed to load staff performance"),
                            QStringLiteral("staff"));
    };
    const QString& prefix = OfflineResourceKeys::reportStaffPerformance;
    auto reading = _readWithLatestFallback<QList<StaffPerformance>>(
        fetch, &ReportsService::_decodeStaff, _rangeKey(prefix, startDate, endDate),
        OfflineResourceKeys::reportLatest(prefix));
    co_return co_await reading;
}

QCoro::Task<QList<PaymentMethodReport>> ReportsService::getPaymentMethods(QString startDate,
                                                                          QString endDate) {
    std::function<QCoro::Task<QJsonValue>()> fetch = [this, startDate, endDate] {
        return _fetchReport(ApiPaths::reportPaymentMethods(), startDate, endDate,
                            QStringLiteral("Failed to load payment methods"),
                            QStringLiteral("payment_methods"));
    };
    const QString& prefix = OfflineResourceKeys::reportPaymentMethods;
    auto reading = _readWithLatestFallback<QList<PaymentMethodReport>>(
        fetch, &ReportsService::_decodePaymentMethods, _rangeKey(prefix, startDate, endDate),
        OfflineResourceKeys::reportLatest(prefix));
    co_return co_await reading;
}

// Peak hours take the whole data value, as the summary does, and decode it with
// PeakHoursData::fromPayload.
QCoro::Task<PeakHoursData> ReportsService::getPeakHours(QString startDate, QString endDate) {
    std::function<QCoro::Task<QJsonValue>()> fetch = [this, startDate, endDate] {
        return _fetchReport(ApiPaths::reportPeakHours(), startDate, endDate,
                            QStringLiteral("Failed to load peak hours"), QString());
    };
    const QString& prefix = OfflineResourceKeys::reportPeakHours;
    auto reading = _readWithLatestFallback<PeakHoursData>(
        fetch, &PeakHoursData::fromPayload, _rangeKey(prefix, startDate, endDate),
        OfflineResourceKeys::reportLatest(prefix));
    co_return co_await reading;
}

std::shared_ptr<ReportsService> makeReportsService(Ref ref) {
    return std::make_shared<ReportsService>(ref, ref.watch(ApiClient::provider));
}

const ServiceProvider<ReportsService> reportsServiceProvider{
    "reportsServiceProvider", [](Ref ref) { return makeReportsService(ref); }};
// Each report provider gets its days from report_providers_detail::watchRangeDays and the service
// from reportsServiceProvider, then awaits the matching getter with days.start and days.end.
const FutureProvider<DateRangeSummary> reportSummaryProvider{
    "reportSummaryProvider", [](Ref ref) -> QCoro::Task<DateRangeSummary> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getSummary(days.start, days.end);
    }};
const FutureProvider<QList<CategoryPerformance>> categoryPerformanceProvider{
    "categoryPerformanceProvider", [](Ref ref) -> QCoro::Task<QList<CategoryPerformance>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getCategoryPerformance(days.start, days.end);
    }};
const FutureProvider<QList<StaffPerformance>> staffPerformanceProvider{
    "staffPerformanceProvider", [](Ref ref) -> QCoro::Task<QList<StaffPerformance>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getStaffPerformance(days.start, days.end);
    }};
const FutureProvider<QList<PaymentMethodReport>> paymentMethodsReportProvider{
    "paymentMethodsReportProvider", [](Ref ref) -> QCoro::Task<QList<PaymentMethodReport>> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getPaymentMethods(days.start, days.end);
    }};
const FutureProvider<PeakHoursData> peakHoursProvider{
    "peakHoursProvider", [](Ref ref) -> QCoro::Task<PeakHoursData> {
        const auto days = report_providers_detail::watchRangeDays(ref);
        const std::shared_ptr<ReportsService> service = ref.watch(reportsServiceProvider);
        co_return co_await service->getPeakHours(days.start, days.end);
    }};
