/*
 * Shows one order's detail as a side panel. The constructor passes its own layout to showOrderIn
 * from the base view, and buildContent, the base view's override point, returns a scrolling body
 * of title, pills, info chips, items and foot, with a fixed action bar underneath. Which buttons
 * the bar holds depends on the order and on the permissions from the auth state. Payment, split
 * and transfer sheets opened from it refresh the order through callbacks tied to the container
 * rather than to the panel, so they still run after the panel is gone. A status change also emits
 * statusChanged once the order is refreshed.
 */
#include "features/orders/views/order_detail_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/printer/printer_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/order_actions.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/views/bill_split_sheet.h"
#include "features/orders/views/order_view_parts.h"
#include "features/orders/views/payment_sheet.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"
#include "platform/widgets/wrap_row.h"

using namespace OrderViewParts;

namespace {

// A small frame with an icon and a bold 12 label, flagged "infoChip" for the style sheet; `name`
// lets each chip be found on its own.
QWidget* infoChip(const QString& icon, const QString& text, const QString& name, QWidget* parent) {
    auto* chip = new QFrame(parent);
    chip->setObjectName(name);
    setStyleProperty(chip, "infoChip", true);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(6);
    layout->addWidget(iconLabel(icon, ScreenColors::neutral(), 15, chip));
    auto* label = new ElidedLabel(text, chip);
    label->setObjectName(QStringLiteral("infoChipText"));
    setTextStyle(label, TextStyle::bold12);
    layout->addWidget(label);
    return chip;
}

} // namespace

OrderDetailPanel::OrderDetailPanel(ProviderContainer& container, qint64 orderId, QWidget* parent)
    : OrderDetailView(container, orderId, parent) {
    setObjectName(QStringLiteral("orderDetailPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel has no header of its own; the title is part of the content built for the order.
    showOrderIn(layout);
}

QWidget* OrderDetailPanel::buildContent(const OrderData& order) {
    auto* content = new QWidget(this);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The room between the blocks above and below the lines, less what the lines keep.
    constexpr int kBlockGap = 14 - kLineSpacing;

    auto* top = new QWidget(content);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, kBlockGap);
    // Spacing 14 matches the 14 that kBlockGap starts from and that buildDetailFoot is given, so
    // the gaps are even from top to bottom.
    layout->setSpacing(14);
    // The order number stays whole; the pills go to the next line when the panel is narrow.
    auto* header = new WrapRow(10, top);
    auto* title = new QLabel(QStringLiteral("Order ") + order.displayId(), top);
    title->setObjectName(QStringLiteral("orderDetailTitle"));
    setTextStyle(title, TextStyle::black22);
    header->add(title);
    auto* pills = new WrapRow(6, header); // the two go to the next line together
    // The payment pill shows only while payment is incomplete, and always comes before the status
    // pill.
    if (!OrderPills::_isPaymentComplete(order)) {
        pills->add(_buildPaymentPill(order, pills));
    }
    pills->add(_buildStatusPill(order.status, pills));
    header->add(pills);
    layout->addWidget(header);

    auto* chips = new WrapRow(8, top);
    // With a table number "7" the chip reads "Table 7"; with none it reads "Takeaway".
    chips->add(infoChip(QStringLiteral("table_restaurant"),
                        order.tableNumber ? QStringLiteral("Table ") + *order.tableNumber
                                          : QStringLiteral("Takeaway"),
                        QStringLiteral("infoChipTable"), top));
    chips->add(infoChip(QStringLiteral("schedule"), timeText(order.createdAt),
                        QStringLiteral("infoChipTime"), top));
    chips->add(infoChip(QStringLiteral("restaurant_menu"),
                        order.orderType.value_or(QStringLiteral("Dine-in")),
                        QStringLiteral("infoChipType"), top));
    // The count is of entries in order.items, not of quantities: three lines of two portions each
    // read "3 items".
    chips->add(infoChip(QStringLiteral("receipt_long"),
                        QStringLiteral("%1 items").arg(order.items.size()),
                        QStringLiteral("infoChipItems"), top));
    layout->addWidget(chips);
    layout->addWidget(divider(top));
    layout->addWidget(sectionTitle(QStringLiteral("Items"), top));

    // Unlike the sheet, the foot gets true for the printer flag whatever the printer's state; the
    // action bar deals with the printer instead.
    QWidget* bottom = buildDetailFoot(_container, order, true, kBlockGap, 14, content);

    RecyclingGrid* scroll = _buildOrderItemSections(order.items, 0, top, bottom, content);
    scroll->setObjectName(QStringLiteral("orderDetailScroll"));
    scroll->setContentMargins(24, 20, 24, 16);
    // The scroll takes all spare height, so the action bar stays pinned below it and never scrolls
    // away.
    outer->addWidget(scroll, 1);
    outer->addWidget(_buildActionBar(order));
    return content;
}

// Gives at most two buttons, one for the next status when the order has one and one for cancelling
// when allowed. "Preparing" is drawn blue with a restaurant icon, "Served" green with a
// room-service icon, and any other next status in the accent tone with a check icon; a next status
// of "Served" gives the label "Mark as Served".
QList<QWidget*> OrderDetailPanel::_buildStatusButton(const OrderData& order, QWidget* parent) {
    QList<QWidget*> buttons;
    const OrderPermissions permissions = OrderPermissions::of(_container.read(authStateProvider));
    if (const std::optional<QString> next = OrderActions::nextStatus(order)) {
        Tone tone = Tone::accent;
        QString icon = QStringLiteral("task_alt");
        if (*next == u"Preparing") {
            tone = Tone::materialBlue;
            icon = QStringLiteral("restaurant");
        } else if (*next == u"Served") {
            tone = Tone::materialGreen;
            icon = QStringLiteral("room_service");
        }
        QPushButton* button = actionIconButton(icon, tone, true, std::nullopt,
                                               QStringLiteral("detailNextStatusButton"),
                                               QStringLiteral("Mark as ") + *next, parent);
        // Copied out of the optional so that the lambda holds a plain string.
        const QString status = *next;
        connect(button, &QPushButton::clicked, this,
                [this, order, status] { _handleStatusChange(order, status); });
        buttons << button;
    }
    // Cancelling needs the permissions, whereas the next-status button only needs a next status.
    if (OrderActions::showsCancel(order, permissions)) {
        QPushButton* cancel = actionIconButton(
            QStringLiteral("cancel"), Tone::materialRed, false, Tone::materialRed,
            QStringLiteral("detailCancelButton"), QStringLiteral("Cancel"), parent);
        connect(cancel, &QPushButton::clicked, this,
                [this, order] { _handleStatusChange(order, QStringLiteral("Cancelled")); });
        buttons << cancel;
    }
    return buttons;
}

QWidget* OrderDetailPanel::_buildActionBar(const OrderData& order) {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("orderDetailActions"));
    setStyleProperty(bar, "topRule", true);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const OrderPermissions permissions = OrderPermissions::of(_container.read(authStateProvider));
    // Both status buttons are left out unless status actions are shown for this order and these
    // permissions.
    if (OrderActions::showsStatusActions(order, permissions)) {
        for (QWidget* button : _buildStatusButton(order, bar)) {
            row->addWidget(button);
        }
    }
    if (OrderActions::showsEdit(order, permissions)) {
        QPushButton* edit = actionIconButton(QStringLiteral("edit"), Tone::accent, false,
                                             Tone::accent, QStringLiteral("detailEditButton"),
                                             QStringLiteral("Edit in POS"), bar);
        // The bar is captured so that a refusal message can be anchored to it.
        connect(edit, &QPushButton::clicked, this,
                [this, order, bar] { _loadOrderIntoCart(order, bar); });
        row->addWidget(edit);
    }
    if (OrderActions::showsPay(order)) {
        QPushButton* pay =
            actionIconButton(QStringLiteral("payments"), Tone::green, true, std::nullopt,
                             QStringLiteral("detailPayButton"), QStringLiteral("Pay"), bar);
        connect(pay, &QPushButton::clicked, this,
                [this, order] { _showPaymentBottomSheet(order); });
        row->addWidget(pay);
    }
    if (OrderActions::showsSplit(order)) {
        QPushButton* split = actionIconButton(QStringLiteral("call_split"), Tone::accent, false,
                                              Tone::accent, QStringLiteral("detailSplitButton"),
                                              QStringLiteral("Split Bill"), bar);
        connect(split, &QPushButton::clicked, this, [this, order] { _showSplitSheet(order); });
        row->addWidget(split);
    }
    // Both print buttons are always in the row here; a missing printer is signalled by the small
    // button under the row.
    QPushButton* bill = actionIconButton(QStringLiteral("receipt"), Tone::primary, false,
                                         std::nullopt, QStringLiteral("detailPrintBillButton"),
                                         QStringLiteral("Print Bill"), bar);
    connect(bill, &QPushButton::clicked, this,
            [this, order] { OrderDetailActions::printBill(_container, order); });
    row->addWidget(bill);
    QPushButton* kot = actionIconButton(
        QStringLiteral("print"), Tone::materialOrange800, false, Tone::materialOrange200,
        QStringLiteral("detailPrintKotButton"), QStringLiteral("Print KOT"), bar);
    connect(kot, &QPushButton::clicked, this,
            [this, order] { OrderDetailActions::printKOT(_container, order); });
    row->addWidget(kot);
    if (OrderActions::showsPanelTransfer(order)) {
        QPushButton* transfer = actionIconButton(
            QStringLiteral("swap_horiz"), Tone::materialPurple, false, Tone::materialPurple200,
            QStringLiteral("detailTransferButton"), QStringLiteral("Transfer"), bar);
        connect(transfer, &QPushButton::clicked, this,
                [this, order] { _showTransferSheetInternal(order); });
        row->addWidget(transfer);
    }
    layout->addLayout(row);
    // Its room stays while the printer is connected, so that the row above never moves.
    QToolButton* connect =
        iconButton(QStringLiteral("print"), ScreenColors::withAlpha(ScreenColors::neutral(), 0.5),
                   QStringLiteral("detailConnectPrinterButton"), bar, 18);
    connect->setToolTip(QStringLiteral("Connect Printer"));
    // QObject::connect is spelled out because the local named `connect` hides the member function.
    QObject::connect(connect, &QToolButton::clicked, this,
                     [this] { OrderDetailActions::openPrinterPage(_container); });
    keepRoomWhenHidden(connect);
    // The visibility is set once from the printer state at build time.
    connect->setVisible(!_container.read(printerServiceProvider)->state().isConnected);
    layout->addWidget(connect, 0, Qt::AlignHCenter);
    return bar;
}

// The callback holds only a guarded pointer to the container and a copy of the order id, so it
// never reaches the panel and does nothing once the container is deleted or disposed.
std::function<void()> OrderDetailPanel::_refreshCallback() const {
    QPointer<ProviderContainer> alive(&_container);
    const qint64 orderId = _orderId;
    return [alive, orderId] {
        if (alive && !alive->isDisposed()) {
            OrderDetailActions::refreshOrder(*alive, orderId);
        }
    };
}

void OrderDetailPanel::_handleStatusChange(const OrderData& order, const QString& newStatus) {
    // Called only while the panel, the change's anchor, is still there.
    handleStatusChange(this, _container, order, newStatus, [this] {
        // This refresh uses the panel itself, which the change keeps as its anchor.
        OrderDetailActions::refreshOrder(_container, _orderId);
        emit statusChanged();
    });
}

void OrderDetailPanel::_loadOrderIntoCart(const OrderData& order, QWidget* actions) {
    // The load starts at once; its task is handed to _finishEdit, which waits for it.
    _finishEdit(QPointer<OrderDetailPanel>(this), QPointer<QWidget>(actions),
                OrderDetailActions::_loadOrderIntoCart(_container, order, true));
}

QCoro::Task<> OrderDetailPanel::_finishEdit(QPointer<OrderDetailPanel> panel,
                                            QPointer<QWidget> actions,
                                            QCoro::Task<std::optional<ScreenMessage>> running) {
    // On success nothing happens here, and the panel stays as it is.
    const std::optional<ScreenMessage> refusal = co_await std::move(running);
    if (panel && refusal) {
        // The refusal leaves the buttons clear, Pay (what the order still allows) among them.
        showScreenMessage(panel, *refusal, actions);
    }
}

void OrderDetailPanel::_showPaymentBottomSheet(const OrderData& order) {
    // The refreshes outlive this panel: they are tied to the container.
    PaymentSheet* sheet = PaymentSheet::open(this, _container, order);
    // The container is the receiver's context, so the connection lasts as long as the container
    // rather than the panel.
    connect(sheet, &PaymentSheet::paid, &_container, _refreshCallback());
    // A split sheet opened from the payment sheet gets its own refresh on allSharesPaid, with the
    // container again as context.
    connect(sheet, &PaymentSheet::splitOpened, &_container,
            [container = &_container, refresh = _refreshCallback()](BillSplitSheet* split) {
                connect(split, &BillSplitSheet::allSharesPaid, container, refresh);
            });
}

void OrderDetailPanel::_showSplitSheet(const OrderData& order) {
    // The split sheet is capped at 420 wide when the window is wide.
    BillSplitSheet* sheet = BillSplitSheet::open(this, _container, order, 420);
    connect(sheet, &BillSplitSheet::allSharesPaid, &_container, _refreshCallback());
}

void OrderDetailPanel::_showTransferSheetInternal(const OrderData& order) {
    // The container is both the context for the transfer sheet's connection and the owner of the
    // refresh callback, so the refresh does not depend on the panel.
    openTransferSheet(this, _container, order, &_container, _refreshCallback());
}
