#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include "platform/providers/provider_container.h"

// The active kitchen orders for screens; built again when the branch changes and after an
// invalidation (the order follow-up and the sync refresh it by name).
class ActiveKDSOrdersNotifier final {
public:
    ActiveKDSOrdersNotifier() = delete;
    static QCoro::Task<QList<QJsonObject>> build(Ref ref);
};

extern const FutureProvider<QList<QJsonObject>> activeKDSOrdersProvider;
