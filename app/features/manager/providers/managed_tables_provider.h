#pragma once

#include "features/manager/providers/managed_catalogue_service.h"

// Tables of the current branch, cached under "tables" (shared with the point-of-sale cache).
class ManagedTablesService : public ManagedCatalogueService {
public:
    using ManagedCatalogueService::ManagedCatalogueService;

    virtual QCoro::Task<QList<QJsonObject>> getTables();
    virtual QCoro::Task<void> createTable(QJsonObject payload);
    // Throws at once, before any request, when "pricing_zone_id" is neither an integer nor null.
    virtual QCoro::Task<void> updateTable(qint64 id, QJsonObject payload);
    virtual QCoro::Task<void> deleteTable(qint64 id);

    // The short zone object an optimistic row carries, from the zones already loaded; none
    // while they load or when the zone is not among them.
    std::optional<QJsonObject> _pricingZoneSnapshot(std::optional<qint64> pricingZoneId) const;
    // The cached row of a table created offline.
    static QJsonObject _optimisticTableRow(const QJsonObject& payload, qint64 id,
                                           const std::optional<QJsonObject>& zone,
                                           const QString& localUuid);
};

std::shared_ptr<ManagedTablesService> makeManagedTablesService(Ref ref);
QCoro::Task<QList<QJsonObject>> loadManagedTables(Ref ref);

extern const ServiceProvider<ManagedTablesService> managedTablesServiceProvider;
extern const FutureProvider<QList<QJsonObject>> managedTablesProvider;
