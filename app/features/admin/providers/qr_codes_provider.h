/*
 * Declares QRCodesService, a final AdminDataService subclass that reuses the base constructor and
 * adds three reads, along with its factory, the load functions and the providers that call them.
 */
#pragma once

#include "features/admin/models/qr_code_models.h"
#include "features/admin/providers/admin_data_service.h"

// The table QR codes, waiter calls and their counts of the current branch.
class QRCodesService final : public AdminDataService {
public:
    using AdminDataService::AdminDataService;

    QCoro::Task<QList<QRCode>> getQRCodes();
    QCoro::Task<QList<WaiterCall>> getWaiterCalls();
    QCoro::Task<WaiterCallStats> getWaiterCallStats();
};

// Builds the service around the watched API client.
std::shared_ptr<QRCodesService> makeQRCodesService(Ref ref);
QCoro::Task<QList<QRCode>> loadQRCodes(Ref ref);
QCoro::Task<QList<WaiterCall>> loadWaiterCalls(Ref ref);
QCoro::Task<WaiterCallStats> loadWaiterCallStats(Ref ref);

// Each provider calls the matching load function with its Ref.
inline const ServiceProvider<QRCodesService> qrCodesServiceProvider{
    "qrCodesServiceProvider", [](Ref ref) { return makeQRCodesService(ref); }};
inline const FutureProvider<QList<QRCode>> qrCodesProvider{
    "qrCodesProvider", [](Ref ref) { return loadQRCodes(ref); }};
inline const FutureProvider<QList<WaiterCall>> waiterCallsProvider{
    "waiterCallsProvider", [](Ref ref) { return loadWaiterCalls(ref); }};
inline const FutureProvider<WaiterCallStats> waiterCallStatsProvider{
    "waiterCallStatsProvider", [](Ref ref) { return loadWaiterCallStats(ref); }};
