#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>

#include "features/admin/models/pricing_zone.h"

class ProviderContainer;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class TileGridLayout;

// The "Pricing Zones" page: one card per zone with its default price adjustment, and add, edit
// and delete. From a window width of 850 the cards stand in two columns, below in one.
// F5 reads the list again.
class PricingZonesView final : public QFrame {
    Q_OBJECT
public:
    explicit PricingZonesView(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh(bool force = false);
    QWidget* _zoneCard(const PricingZone& zone);
    void _deleteZone(const PricingZone& zone);
    QCoro::Task<> _delete(qint64 zoneId);
    void _showZoneDialog(const std::optional<PricingZone>& existing = std::nullopt);

    ProviderContainer& _container;
    QList<PricingZone> _shown;
    bool _hasShown = false;
    bool _wide = false;
    QStackedWidget* _states;
    QWidget* _loading;
    QWidget* _error;
    QScrollArea* _empty;
    QScrollArea* _gridScroll;
    TileGridLayout* _grid;
    QScrollArea* _listScroll;
    QVBoxLayout* _list;
};
