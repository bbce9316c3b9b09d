#pragma once

#include <memory>
#include <optional>
#include <set>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include "core/utils/screen_message.h"
#include "features/orders/models/order_data.h"
#include "features/pos/models/restaurant_table.h"

class ProviderContainer;
class TableTapController;

// What the inspector panel shows: the inspected table (none hides the panel), its loaded
// active order, whether that order is loading, and a message replacing the empty-area text.
struct TableInspectorState {
    std::optional<RestaurantTable> table;
    std::optional<OrderData> order;
    bool loading = false;
    std::optional<QString> message;
    bool operator==(const TableInspectorState&) const = default;
};

// The actions on a table. All but `order` wait for something and are refused while they run.
enum class TableAction { order, quickPay, printBill, transfer };

// Where the actions are offered: the inspector panel, or the sheet a long press opens.
enum class TableActionsPlace { inspector, sheet };

// One action as offered: `key` names it ("order", "quickPay", "printBill", "transfer").
struct TableActionItem {
    TableAction action;
    QString key;
    QString text;
    QString icon;
    bool enabled = true;
    bool operator==(const TableActionItem&) const = default;
};

// The inspector of one table screen and the actions on a table's active order. Owned by its
// screen; operations that outlive it stop at their next step. UI thread only.
class TableInspectorController final : public QObject {
    Q_OBJECT
public:
    explicit TableInspectorController(ProviderContainer& container, QObject* parent = nullptr);

    const TableInspectorState& state() const { return _state; }

    // Shows the table and loads its active order (occupied tables only). An answer that comes
    // after another table, or the same table again, was inspected is dropped. After any order
    // write (the order history's tick), the inspected table's order is loaded again.
    QCoro::Task<> inspectTable(RestaurantTable table);
    // Hides the panel.
    void close();
    // The current version of the inspected table from `tables`, else the stored one.
    std::optional<RestaurantTable>
    resolveInspectedTable(const QList<RestaurantTable>& tables) const;

    bool isRunning(TableAction action) const { return _running.count(action) > 0; }

    // The actions on `table`, in the order shown: the order itself, then for an occupied table
    // Quick Pay, Print Bill (in the sheet only while a printer is connected) and Transfer. An
    // action still running is offered disabled.
    QList<TableActionItem> actionsFor(const RestaurantTable& table, TableActionsPlace place) const;

    // Hands the table's active order to the Orders page for payment. The message to show, or
    // none when the order went over (or the screen is gone).
    QCoro::Task<std::optional<ScreenMessage>> quickPay(RestaurantTable table);

    // Prints the customer bill of the table's active order (without waiting for the printer) and
    // gives the message to show: sent, or queued while no printer is connected. A failed
    // lookup shows nothing. The action stays running until the print job has been handed over.
    QCoro::Task<std::optional<ScreenMessage>> printBill(RestaurantTable table);

    // The order for a transfer, or the message to show instead of the transfer sheet.
    struct TransferLookup {
        std::optional<OrderData> order;
        std::optional<ScreenMessage> message;
    };
    QCoro::Task<TransferLookup> findOrderForTransfer(RestaurantTable table);
    // After a successful transfer: the tables reload and an order's edit ends, its New lines
    // staying as its table's cart.
    void onTransferred();

    static inline const QString noActiveOrderMessage = QStringLiteral("No active order found");
    static inline const QString fetchFailedMessage = QStringLiteral("Failed to fetch order");
    static inline const QString billSentMessage = QStringLiteral("Bill sent to printer");
    static inline const QString billQueuedMessage =
        QStringLiteral("Printer not connected: the bill is queued and prints once it reconnects.");
    static inline const QString noOrderForTableMessage =
        QStringLiteral("No active order found for this table.");
    static inline const QString loadFailedMessage =
        QStringLiteral("Unable to load current items. Try refreshing the tables.");

Q_SIGNALS:
    void stateChanged();
    void runningChanged();

private:
    // Loads the inspected table's order again after orders were written.
    void _onOrdersWritten();
    QCoro::Task<> _reloadOrder();
    void _setState(TableInspectorState state);
    void _setRunning(TableAction action, bool running);
    static QCoro::Task<> _finishPrinting(QPointer<TableInspectorController> self,
                                         QCoro::Task<> printing);
    std::shared_ptr<TableTapController> _tap() const;

    QPointer<ProviderContainer> _container;
    TableInspectorState _state;
    int _inspection = 0;
    std::set<TableAction> _running;
};
