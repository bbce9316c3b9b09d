/*
 * Reads the current branch's QR codes, waiter calls and waiter call statistics through
 * AdminDataService::_read. Each read passes an API path, an empty second argument, an extractor
 * that takes the answer's data with its own failure message, a decoder, an offline cache key and
 * the branch-scoped flag. The load functions watch the current branch and the service before
 * calling the matching read, and the providers at the end wrap those functions.
 */
#include "features/admin/providers/qr_codes_provider.h"

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "features/admin/providers/branch_provider.h"

namespace {
// Passed as true to all three reads of this service.
constexpr bool kQrCodesBranchScoped = true;
} // namespace

QCoro::Task<QList<QRCode>> QRCodesService::getQRCodes() {
    auto reading = _read<QList<QRCode>>(
        ApiPaths::qrCodes(), {},
        [](const QJsonValue& body) {
            return _dataList(body, QStringLiteral("Failed to load QR codes"));
        },
        &_decodeList<QRCode>, OfflineResourceKeys::qrCodes, kQrCodesBranchScoped);
    co_return co_await reading;
}

QCoro::Task<QList<WaiterCall>> QRCodesService::getWaiterCalls() {
    auto reading = _read<QList<WaiterCall>>(
        ApiPaths::waiterCalls(), {},
        [](const QJsonValue& body) {
            return _dataList(body, QStringLiteral("Failed to load waiter calls"));
        },
        &_decodeList<WaiterCall>, OfflineResourceKeys::waiterCalls, kQrCodesBranchScoped);
    co_return co_await reading;
}

// The statistics are a single object, so this read uses _dataValue and _decodeObject where the two
// list reads use _dataList and _decodeList.
QCoro::Task<WaiterCallStats> QRCodesService::getWaiterCallStats() {
    auto reading = _read<WaiterCallStats>(
        ApiPaths::waiterCallStats(), {},
        [](const QJsonValue& body) {
            return _dataValue(body, QStringLiteral("Failed to load waiter call stats"));
        },
        &_decodeObject<WaiterCallStats>, OfflineResourceKeys::waiterCallStats,
        kQrCodesBranchScoped);
    co_return co_await reading;
}

std::shared_ptr<QRCodesService> makeQRCodesService(Ref ref) {
    return std::make_shared<QRCodesService>(ref, ref.watch(ApiClient::provider));
}

// Watching the branch ties each of these loads to it, although its value is not used.
QCoro::Task<QList<QRCode>> loadQRCodes(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<QRCodesService> service = ref.watch(qrCodesServiceProvider);
    auto reading = service->getQRCodes();
    co_return co_await reading;
}

QCoro::Task<QList<WaiterCall>> loadWaiterCalls(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<QRCodesService> service = ref.watch(qrCodesServiceProvider);
    auto reading = service->getWaiterCalls();
    co_return co_await reading;
}

QCoro::Task<WaiterCallStats> loadWaiterCallStats(Ref ref) {
    ref.watch(currentBranchProvider);
    std::shared_ptr<QRCodesService> service = ref.watch(qrCodesServiceProvider);
    auto reading = service->getWaiterCallStats();
    co_return co_await reading;
}

const ServiceProvider<QRCodesService> qrCodesServiceProvider{
    "qrCodesServiceProvider", [](Ref ref) { return makeQRCodesService(ref); }};
const FutureProvider<QList<QRCode>> qrCodesProvider{"qrCodesProvider",
                                                    [](Ref ref) { return loadQRCodes(ref); }};
const FutureProvider<QList<WaiterCall>> waiterCallsProvider{
    "waiterCallsProvider", [](Ref ref) { return loadWaiterCalls(ref); }};
const FutureProvider<WaiterCallStats> waiterCallStatsProvider{
    "waiterCallStatsProvider", [](Ref ref) { return loadWaiterCallStats(ref); }};
