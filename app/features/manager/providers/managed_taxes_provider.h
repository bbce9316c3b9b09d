#pragma once

#include "features/manager/providers/managed_catalogue_service.h"

// Taxes: all of them under "taxes" and the active ones under "active_taxes", both shared by
// every branch. A tax created offline shows in both lists.
class ManagedTaxesService : public ManagedCatalogueService {
public:
    using ManagedCatalogueService::ManagedCatalogueService;

    virtual QCoro::Task<QList<QJsonObject>> getTaxes();
    virtual QCoro::Task<QList<QJsonObject>> getActiveTaxes();
    virtual QCoro::Task<void> createTax(QJsonObject payload);
    virtual QCoro::Task<void> updateTax(qint64 id, QJsonObject payload);
    virtual QCoro::Task<void> deleteTax(qint64 id);

    // The cached row of a tax created offline.
    static QJsonObject _optimisticTaxRow(const QJsonObject& payload, qint64 id,
                                         const QString& localUuid);
};

std::shared_ptr<ManagedTaxesService> makeManagedTaxesService(Ref ref);
QCoro::Task<QList<QJsonObject>> loadManagedTaxes(Ref ref);

extern const ServiceProvider<ManagedTaxesService> managedTaxesServiceProvider;
extern const FutureProvider<QList<QJsonObject>> managedTaxesProvider;
