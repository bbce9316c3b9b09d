#include "features/kds/services/kds_service.h"

#include <stdexcept>

KDSService::KDSService(Ref ref) : _ref(ref) {}

KDSService::~KDSService() = default;

QCoro::Task<QList<QJsonObject>> KDSService::getActiveOrders() {
    throw std::runtime_error("the backend client is not built yet");
    co_return {};
}
