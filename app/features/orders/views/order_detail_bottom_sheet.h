#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/orders/models/order_data.h"

class ProviderContainer;
class QVBoxLayout;

// The detail of one order in a sheet on narrow windows: facts, lines by round, totals, shares,
// and editing, paying and printing (no status changes, split or transfer).
class OrderDetailBottomSheet final : public QWidget {
    Q_OBJECT
public:
    OrderDetailBottomSheet(ProviderContainer& container, qint64 orderId, QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window: 85 % of the height (at most 800), at most 600
    // wide on wide windows.
    static OrderDetailBottomSheet* open(QWidget* anchor, ProviderContainer& container,
                                        qint64 orderId);

private:
    void _rebuild();
    QWidget* _buildContent(const OrderData& order);
    QWidget* _buildDetailRow(const QString& label, const QString& value, const QString& name,
                             QWidget* parent);
    void _close();
    static QCoro::Task<> _loadOrderIntoCart(QPointer<OrderDetailBottomSheet> sheet,
                                            ProviderContainer& container, OrderData order);

    ProviderContainer& _container;
    qint64 _orderId;
    bool _printerConnected = false;
    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _content;
};
