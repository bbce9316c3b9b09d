#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include "core/utils/screen_message.h"
#include "features/pos/models/restaurant_table.h"

class ProviderContainer;

// The transfer sheet's logic: which tables can take the order, the chosen one, and the
// transfer itself. UI thread only; owned by its sheet.
class TransferOrderController final : public QObject {
    Q_OBJECT
public:
    TransferOrderController(ProviderContainer& container, qint64 orderId,
                            RestaurantTable currentTable, QObject* parent = nullptr);

    qint64 orderId() const { return _orderId; }
    const RestaurantTable& currentTable() const { return _currentTable; }
    const std::optional<RestaurantTable>& selectedTable() const { return _selectedTable; }
    bool isProcessing() const { return _isProcessing; }

    // The tables, in list order, other than the order's own and not "Reserved" (exact).
    static QList<RestaurantTable> candidates(const QList<RestaurantTable>& tables,
                                             const RestaurantTable& currentTable);
    // An "Occupied" target merges both orders.
    bool mergesOrders() const;
    QString mainButtonText() const; // "Transfer & Merge" or "Transfer Order"
    QString mergeNotice() const;
    bool canTransfer() const { return _selectedTable && !_isProcessing; }

    void select(const RestaurantTable& table);

    // Sends the transfer for the selected table. The message to show (success or failure);
    // none when nothing was sent or the sheet is gone. On success the tables reload.
    struct Outcome {
        bool transferred = false;
        std::optional<ScreenMessage> message;
    };
    QCoro::Task<Outcome> _handleTransfer();

Q_SIGNALS:
    void changed();

private:
    QPointer<ProviderContainer> _container;
    qint64 _orderId;
    RestaurantTable _currentTable;
    std::optional<RestaurantTable> _selectedTable;
    bool _isProcessing = false;
};
