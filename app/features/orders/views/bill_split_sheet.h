#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "features/orders/controllers/bill_split_controller.h"

class BusyButton;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TapFrame;

// One guest's share on the pay step: collapsed, its label and amount; opened (unpaid only),
// the method, the tendered amount or reference, and "Pay". Built once; a tap, a payment or
// the printer coming and going changes its parts in place.
class SplitGuestPayRow final : public QFrame {
    Q_OBJECT
public:
    SplitGuestPayRow(ProviderContainer& container, BillSplitData split, OrderData order,
                     int guestNumber, int guestCount, QWidget* parent = nullptr);

    const BillSplitData& split() const { return _split; }
    void setSplit(const BillSplitData& split);
    bool isProcessing() const { return _isProcessing; }

Q_SIGNALS:
    // The guest's share is paid; `split` is the share as stored.
    void sharePaid(const BillSplitData& split);

private:
    struct MethodTile {
        QString method;
        TapFrame* tile;
        QLabel* text;
    };

    TapFrame* _buildHeader();
    QWidget* _buildPayForm();
    // The share's state: paid or not, its label and amount.
    void _showShare();
    void _showPrintButton();
    void _showExpanded();
    void _showMethod();
    void _showBusy();
    void _toggle();
    void _chooseMethod(const QString& method);
    void _pay();
    static QCoro::Task<> _finishPay(QPointer<SplitGuestPayRow> row,
                                    QCoro::Task<SharePaymentOutcome> running);

    ProviderContainer& _container;
    BillSplitData _split;
    OrderData _order;
    int _guestNumber;
    int _guestCount;
    bool _isExpanded = false;
    bool _isProcessing = false;
    QString _selectedMethod = QStringLiteral("Cash");

    QLabel* _badge = nullptr;
    QLabel* _label = nullptr;
    QLabel* _paidVia = nullptr;
    QLabel* _amount = nullptr;
    QToolButton* _print = nullptr;
    QLabel* _chevron = nullptr;
    QWidget* _payForm = nullptr;
    QList<MethodTile> _methodTiles;
    QLabel* _fieldLabel = nullptr;
    QLineEdit* _tendered = nullptr;
    QLineEdit* _reference = nullptr;
    BusyButton* _payButton = nullptr;
};

// Divides what is still owed on one order between 2 and 20 guests (equally, by items or by
// custom amounts) and takes each guest's payment on its own.
class BillSplitSheet final : public QWidget {
    Q_OBJECT
public:
    BillSplitSheet(ProviderContainer& container, OrderData order, QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window, scroll-controlled, 85 % of the window's height
    // (at most 800), at most `maxWidth` wide on wide windows when given.
    static BillSplitSheet* open(QWidget* anchor, ProviderContainer& container, OrderData order,
                                std::optional<int> maxWidth = std::nullopt);

    BillSplitController* controller() const { return _controller; }

Q_SIGNALS:
    // The last unpaid share was paid just now: the whole order is paid.
    void allSharesPaid();

private:
    void _refresh();
    void _showStep();
    QWidget* _buildModeSelector();
    QWidget* _buildConfigureStep();
    QWidget* _buildEqualPreview(QWidget* parent);
    QWidget* _buildCustomConfig(QWidget* parent);
    QWidget* _buildByItemsConfig(QWidget* parent);
    QWidget* _buildPayStep();
    void _updateCustomSummary();
    void _updateByItems();
    void _createSplits();
    void _showError(const QString& message);
    void _sharePaid(int index, const BillSplitData& split);
    static QCoro::Task<> _finishCreate(QPointer<BillSplitSheet> sheet,
                                       QCoro::Task<std::optional<QString>> running);

    ProviderContainer& _container;
    BillSplitController* _controller;
    std::optional<SplitStep> _shownStep; // none: the step is laid out afresh
    QToolButton* _backButton;
    QLabel* _title;
    QLabel* _remainingPill;
    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _body;
    QPointer<QLabel> _customStatus;
    QPointer<QLabel> _customTotal;
    QPointer<QFrame> _customBox;
    QPointer<BusyButton> _confirmButton;
    QPointer<QPushButton> _doneButton;
    QList<QPointer<SplitGuestPayRow>> _rows;
    struct ItemCard {
        OrderItemData line;
        QFrame* card;
        QLabel* remaining;
    };
    struct ItemStepper {
        OrderItemData line;
        int guest;
        QToolButton* minus;
        QToolButton* plus;
        QLabel* quantity;
    };
    QList<ItemCard> _itemCards;
    QList<ItemStepper> _itemSteppers;
};
