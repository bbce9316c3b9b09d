#pragma once

#include <QPointer>
#include <QWidget>

#include "features/orders/models/order_data.h"

class ProviderContainer;
class QVBoxLayout;

// The detail of one order, read from orderDetailProvider and followed with the printer
// connection. It shows the error, loading and "Order not found" states itself; a subclass
// builds what an order shows. A detail not on screen (its page or sheet hidden) builds nothing
// when the order changes: it builds what is current when it shows again.
class OrderDetailView : public QWidget {
    Q_OBJECT
public:
    qint64 orderId() const { return _orderId; }

protected:
    OrderDetailView(ProviderContainer& container, qint64 orderId, QWidget* parent);

    // Starts following the order, its content placed in `contentLayout`; called once, at the end
    // of the subclass's constructor.
    void showOrderIn(QVBoxLayout* contentLayout);
    virtual QWidget* buildContent(const OrderData& order) = 0;

    void showEvent(QShowEvent* event) override;

    ProviderContainer& _container;
    const qint64 _orderId;

private:
    void _rebuild();

    QVBoxLayout* _contentLayout = nullptr;
    QPointer<QWidget> _content;
    bool _stale = false; // the order or the printer changed while the detail was not shown
};
