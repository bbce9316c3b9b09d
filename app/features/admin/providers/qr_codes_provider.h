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

std::shared_ptr<QRCodesService> makeQRCodesService(Ref ref);
QCoro::Task<QList<QRCode>> loadQRCodes(Ref ref);
QCoro::Task<QList<WaiterCall>> loadWaiterCalls(Ref ref);
QCoro::Task<WaiterCallStats> loadWaiterCallStats(Ref ref);

extern const ServiceProvider<QRCodesService> qrCodesServiceProvider;
extern const FutureProvider<QList<QRCode>> qrCodesProvider;
extern const FutureProvider<QList<WaiterCall>> waiterCallsProvider;
extern const FutureProvider<WaiterCallStats> waiterCallStatsProvider;
