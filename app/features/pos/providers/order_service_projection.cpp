// Folds an order placed offline into the cached answers the dashboard, reports and table grid
// read, so that the sale shows before the queue is replayed.
#include <QJsonArray>

#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/admin/providers/report_date_range_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/offline_pos_cache_provider.h"
#include "features/pos/providers/offline_sales_projection.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/order_service_internal.h"

using namespace order_service_detail;

namespace {
using json_write::arrayOf;

QCoro::Task<QJsonValue> cachedValue(std::shared_ptr<OfflineResourceCacheService> cache,
                                    QString key) {
    auto reading =
        cache->getCachedResource<QJsonValue>([](const QJsonValue& value) { return value; }, key);
    const std::optional<QJsonValue> value = co_await reading;
    co_return value.value_or(QJsonValue());
}
} // namespace

QCoro::Task<void>
OrderService::_applyOfflinePlacementCacheUpdates(QList<CartItem> items, OrderData order,
                                                 QString orderType, std::optional<qint64> tableId,
                                                 std::optional<QString> tableNumber) {
    // Holding a strong reference keeps the service alive across every suspension below, since the
    // coroutine touches `_ref` after each await.
    auto keepAlive = weak_from_this().lock();
    try {
        std::shared_ptr<OfflineResourceCacheService> cache =
            _ref.read(offlineResourceCacheServiceProvider);
        // The sale collects everything the merges below need, so each cache is updated from the
        // same figures.
        ProjectedSale sale;
        sale.items = items;
        sale.total = order.totalPrice;
        sale.createdAt = order.createdAt;
        sale.orderType = orderType;
        // With no signed-in user, `userId` and `userName` keep their defaults.
        if (const std::optional<User> user = _ref.read(authStateProvider)) {
            sale.userId = user->id;
            sale.userName = user->name;
        }
        std::shared_ptr<OfflinePosCacheService> posCache =
            _ref.read(offlinePosCacheServiceProvider);
        // The category names, keyed by id, let the report merges label lines by category; a
        // missing cache gives an empty map.
        auto readingCategories = posCache->getCachedCategories();
        for (const Category& category : (co_await readingCategories).value_or(QList<Category>())) {
            sale.categoryNames.insert(category.id, category.name);
        }

        // The tables cache is edited only when the order names a table: a positive id or a
        // non-empty number. A takeaway with id 0 and no number skips this step.
        if ((tableId && *tableId > 0) || (tableNumber && !tableNumber->isEmpty())) {
            // The total is copied out so the lambda captures a plain value rather than the sale.
            const double total = sale.total;
            auto editing = cache->mutateCachedMapList(
                [total, tableId, tableNumber](QList<QJsonObject> tables) {
                    return OfflineSalesProjection::tablesWithSale(std::move(tables), total, tableId,
                                                                  tableNumber);
                },
                OfflineResourceKeys::tables);
            co_await editing;
        }

        // Each cache is read, merged and written before the next one starts. A key with nothing
        // cached reaches the merge as a null value, and the merge starts from it.
        auto readingSummary = cachedValue(cache, OfflineResourceKeys::analyticsSummary);
        const QJsonObject summary =
            OfflineSalesProjection::mergeAnalyticsSummary(co_await readingSummary, sale);
        auto storingSummary = cache->cacheResource(summary, OfflineResourceKeys::analyticsSummary);
        co_await storingSummary;

        auto readingTrend = cachedValue(cache, OfflineResourceKeys::analyticsSalesTrend);
        const QJsonArray trend =
            arrayOf(OfflineSalesProjection::_mergeSalesTrend(co_await readingTrend, sale));
        auto storingTrend = cache->cacheResource(trend, OfflineResourceKeys::analyticsSalesTrend);
        co_await storingTrend;

        // Report caches are stored per date range. Only the range currently selected is updated,
        // and only when the sale's creation time falls inside it; any other range keeps its
        // figures until fetched again.
        const ReportDateRange range = _ref.read(reportDateRangeProvider);
        if (OfflineSalesProjection::_dateRangeIncludes(range.start, range.end, sale.createdAt)) {
            // The key is built from the base report key and both range bounds, so each range has
            // its own cache entry.
            const QString summaryKey = OfflineSalesProjection::_reportRangeKey(
                OfflineResourceKeys::reportSummary, range.start, range.end);
            auto readingReport = cachedValue(cache, summaryKey);
            const QJsonObject report =
                OfflineSalesProjection::mergeReportSummary(co_await readingReport, sale);
            auto storingReport = cache->cacheResource(report, summaryKey);
            co_await storingReport;

            const QString categoryKey = OfflineSalesProjection::_reportRangeKey(
                OfflineResourceKeys::reportCategoryPerformance, range.start, range.end);
            auto readingCategoryReport = cachedValue(cache, categoryKey);
            const QJsonArray categories =
                arrayOf(OfflineSalesProjection::_mergeReportCategoryPerformance(
                    co_await readingCategoryReport, sale));
            auto storingCategories = cache->cacheResource(categories, categoryKey);
            co_await storingCategories;

            const QString staffKey = OfflineSalesProjection::_reportRangeKey(
                OfflineResourceKeys::reportStaffPerformance, range.start, range.end);
            auto readingStaff = cachedValue(cache, staffKey);
            const QJsonArray staff = arrayOf(
                OfflineSalesProjection::_mergeStaffPerformance(co_await readingStaff, sale));
            auto storingStaff = cache->cacheResource(staff, staffKey);
            co_await storingStaff;
        }

        // Invalidation follows every write, so the providers that re-read see the merged figures.
        ProviderContainer& container = _ref.container();
        container.invalidate(tablesProvider);
        // The dashboard's and the reports' providers, by the names they are known by.
        for (const char* name :
             {"analyticsSummaryProvider", "salesTrendProvider", "reportSummaryProvider",
              "categoryPerformanceProvider", "staffPerformanceProvider"}) {
            // These providers are reached by their registered names rather than by their objects.
            container.invalidateNamed(name);
        }
    } catch (...) {
        // The placement stands; only the cached figures lag until the next fetch.
        logError("Offline placement cache update failed: ", std::current_exception());
    }
}
