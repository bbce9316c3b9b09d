#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <memory>

#include "platform/providers/provider_container.h"

// The active kitchen orders of the current branch: GET "/kds/active-orders" read through the
// resource cache under "kds_active_orders". Main thread only.
class KDSService {
public:
    static inline const QString resourceKey = QStringLiteral("kds_active_orders");

    explicit KDSService(Ref ref);
    virtual ~KDSService();
    KDSService(const KDSService&) = delete;
    KDSService& operator=(const KDSService&) = delete;

    // The orders as maps; throws when neither the backend nor the cache answers.
    virtual QCoro::Task<QList<QJsonObject>> getActiveOrders();

protected:
    Ref _ref;
};

inline const ServiceProvider<KDSService> kdsServiceProvider{
    "kdsServiceProvider", [](Ref ref) { return std::make_shared<KDSService>(ref); }};
