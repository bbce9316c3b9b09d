#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/orders/views/order_detail_view.h"

class ProviderContainer;

// The detail of one order in a sheet on narrow windows: facts, lines by round, totals, shares,
// and editing, paying and printing (no status changes, split or transfer).
class OrderDetailBottomSheet final : public OrderDetailView {
    Q_OBJECT
public:
    OrderDetailBottomSheet(ProviderContainer& container, qint64 orderId, QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window: 85 % of the height (at most 800), at most 600
    // wide on wide windows.
    static OrderDetailBottomSheet* open(QWidget* anchor, ProviderContainer& container,
                                        qint64 orderId);

private:
    QWidget* buildContent(const OrderData& order) override;
    QWidget* _buildDetailRow(const QString& label, const QString& value, const QString& name,
                             QWidget* parent);
    void _close();
    static QCoro::Task<> _loadOrderIntoCart(QPointer<OrderDetailBottomSheet> sheet,
                                            ProviderContainer& container, OrderData order);
};
