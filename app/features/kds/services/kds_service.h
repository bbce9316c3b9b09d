#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <memory>

#include "core/network/api_client.h"
#include "platform/providers/provider_container.h"

// The active kitchen orders of the current branch: GET "/kds/active-orders" read through the
// resource cache under "kds_active_orders", so the last answer serves while the backend is
// away. Main thread only.
class KDSService {
public:
    KDSService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~KDSService();
    KDSService(const KDSService&) = delete;
    KDSService& operator=(const KDSService&) = delete;

    // The orders as maps (other list entries left out). An answer without "success": true
    // counts as no orders. Throws when neither the backend nor the cache answers.
    virtual QCoro::Task<QList<QJsonObject>> getActiveOrders();

protected:
    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

// A new backend client makes a new service.
extern const ServiceProvider<KDSService> kdsServiceProvider;
