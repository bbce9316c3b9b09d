#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "features/orders/controllers/payment_sheet_controller.h"
#include "features/orders/views/bill_split_sheet.h"

class BusyButton;
class ProviderContainer;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStackedLayout;
class TapFrame;

// Settles what is still owed on one order in a single payment: method, optional manual
// discount, cash tendered with its change or a card/UPI reference, and the hand-over to the
// bill split sheet.
class PaymentSheet final : public QWidget {
    Q_OBJECT
public:
    PaymentSheet(ProviderContainer& container, OrderData order, QWidget* parent = nullptr);

    // Opens the sheet over `anchor`'s window, scroll-controlled; at most 540 wide on wide
    // windows when `limitWidth`.
    static PaymentSheet* open(QWidget* anchor, ProviderContainer& container, OrderData order,
                              bool limitWidth = true);

    PaymentSheetController* controller() const { return _controller; }

    // As tall as its content, so the sheet opens at full length where the window allows.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The payment is recorded; the sheet is closing.
    void paid();
    // The order goes on to be paid share by share in `split`; this sheet is closing.
    void splitOpened(BillSplitSheet* split);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ChoiceTile {
        QString value;
        QString icon;
        TapFrame* frame;
        QLabel* iconLabel;
        QLabel* text;
    };

    QWidget* _buildSummary();
    QWidget* _buildMethods();
    QWidget* _buildDiscount();
    QWidget* _buildTender();
    QWidget* _buildChoiceTiles(const QList<std::pair<QString, QString>>& choices,
                               const QString& namePrefix, QList<ChoiceTile>& tiles,
                               std::function<void(const QString&)> choose);
    static void _styleTile(const ChoiceTile& tile, bool selected);
    void _refresh();
    // Why Confirm was refused, where the change would show; gone with the next edit.
    void _showRefusal(const QString& message);
    void _confirmPayment();
    void _openSplit();
    static QCoro::Task<> _finishPayment(QPointer<PaymentSheet> sheet,
                                        QCoro::Task<PaymentOutcome> running);

    ProviderContainer& _container;
    PaymentSheetController* _controller;
    QWidget* _body = nullptr;
    QWidget* _handle = nullptr;
    QWidget* _footer = nullptr;
    QScrollBar* _scrollBar = nullptr;
    bool _typingDiscount = false;

    QLabel* _payablePill = nullptr;
    QLabel* _outstandingValue = nullptr;
    QWidget* _discountRow = nullptr;
    QLabel* _discountValue = nullptr;
    QLabel* _payableValue = nullptr;
    QList<ChoiceTile> _methodTiles;
    QList<ChoiceTile> _typeTiles;
    QLabel* _discountIcon = nullptr;
    QLineEdit* _discountField = nullptr;
    QLabel* _discountError = nullptr;
    QStackedLayout* _tenderOrReference = nullptr;
    QWidget* _tenderSection = nullptr;
    QLineEdit* _tenderedField = nullptr;
    QFrame* _changeBox = nullptr;
    QLabel* _changeValue = nullptr;
    QFrame* _refusal = nullptr;
    QLabel* _refusalText = nullptr;
    QWidget* _referenceSection = nullptr;
    QLineEdit* _referenceField = nullptr;
    BusyButton* _confirmButton = nullptr;
    QPushButton* _splitButton = nullptr;
};
