#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/utils/screen_message.h"
#include "features/orders/views/order_detail_view.h"

class ProviderContainer;

// The detail of one order beside the Orders list on wide windows: facts, lines by round,
// totals, shares and the actions on the order. Reads the order from orderDetailProvider and
// follows it and the printer state.
class OrderDetailPanel final : public OrderDetailView {
    Q_OBJECT
public:
    OrderDetailPanel(ProviderContainer& container, qint64 orderId, QWidget* parent = nullptr);

Q_SIGNALS:
    // The order's status was changed and stored from the panel.
    void statusChanged();

private:
    QWidget* buildContent(const OrderData& order) override;
    QWidget* _buildActionBar(const OrderData& order);
    QList<QWidget*> _buildStatusButton(const OrderData& order, QWidget* parent);
    void _handleStatusChange(const OrderData& order, const QString& newStatus);
    // `actions`: the bar of buttons that a refusal's message leaves clear.
    void _loadOrderIntoCart(const OrderData& order, QWidget* actions);
    void _showPaymentBottomSheet(const OrderData& order);
    void _showSplitSheet(const OrderData& order);
    void _showTransferSheetInternal(const OrderData& order);
    static QCoro::Task<> _finishEdit(QPointer<OrderDetailPanel> panel, QPointer<QWidget> actions,
                                     QCoro::Task<std::optional<ScreenMessage>> running);
    std::function<void()> _refreshCallback() const;
};
