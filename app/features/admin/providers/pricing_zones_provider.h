#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>

#include "features/admin/models/pricing_zone.h"
#include "platform/providers/provider_container.h"

class ApiClient;

// Menu item id -> that item's price override inside one zone.
using ZoneItemPrices = QMap<qint64, PricingZoneItemPrice>;

// The pricing zones and their per-item overrides. Reads go through the resource cache, so the
// last good answer stands in without a network; writes that fail for lack of a network are
// queued and applied to the cached zone list at once. A refused write throws with the
// backend's message; any other failure reaches the caller unchanged. The local facade of the
// desktop edition overrides the virtual operations.
class PricingZonesService : public std::enable_shared_from_this<PricingZonesService> {
public:
    PricingZonesService(Ref ref, std::shared_ptr<ApiClient> client);
    virtual ~PricingZonesService();
    PricingZonesService(const PricingZonesService&) = delete;
    PricingZonesService& operator=(const PricingZonesService&) = delete;

    virtual QCoro::Task<QList<PricingZone>> getZones();
    // `data` is the zone write body, passed through unchanged.
    virtual QCoro::Task<void> createZone(QJsonObject data);
    virtual QCoro::Task<void> updateZone(qint64 id, QJsonObject data);
    virtual QCoro::Task<void> deleteZone(qint64 id);
    virtual QCoro::Task<ZoneItemPrices> getZoneItemPrices(qint64 zoneId);
    // From the cache alone; empty when nothing is cached.
    QCoro::Task<ZoneItemPrices> getCachedZoneItemPrices(qint64 zoneId);

    static QString pricingZoneItemsResourceKey(qint64 zoneId);
    // Overrides filed under menu item ids written as text; entries that are not objects or have
    // no menu item id above 0 are dropped, a later entry replaces an earlier one.
    static ZoneItemPrices _decodePricingZoneItemPrices(const QJsonValue& raw, qint64 zoneId);
    // The object entries of a zone list; null gives none.
    static QList<PricingZone> _decodeZones(const QJsonValue& raw);
    // The cached row that stands for a zone created offline.
    static QJsonObject _optimisticZoneRow(const QJsonObject& data, qint64 tempId,
                                          const QString& localUuid);

protected:
    Ref _ref;
    std::shared_ptr<ApiClient> _client;
};

std::shared_ptr<PricingZonesService> makePricingZonesService(Ref ref);
QCoro::Task<QList<PricingZone>> loadPricingZones(Ref ref);

// A new backend client makes a new service.
extern const ServiceProvider<PricingZonesService> pricingZonesServiceProvider;

// Follows the current branch and the service.
extern const FutureProvider<QList<PricingZone>> pricingZonesProvider;
