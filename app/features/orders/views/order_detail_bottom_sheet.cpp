/*
 * Shows one order's detail inside a bottom sheet. The constructor lays out a grab handle, a title
 * row with a close button and an empty body layout, and hands that body to showOrderIn from the
 * base view. buildContent, the base view's override point, returns a scrolling grid: the order
 * facts above the item lines, then the foot from buildDetailFoot with a row of actions added to
 * it. Which actions appear depends on the permissions, the payment state and the printer
 * connection, all read when the content is built. Edit closes the sheet when no refusal comes
 * back, Pay always closes it first, and Connect Printer closes it only when the printer page
 * opens.
 */
#include "features/orders/views/order_detail_bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/printer/printer_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/responsive.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/auth/providers/auth_provider.h"
#include "features/orders/controllers/order_actions.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/views/order_view_parts.h"
#include "features/orders/views/payment_sheet.h"
#include "features/pos/providers/order_service.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/recycling_grid.h"

using namespace OrderViewParts;

OrderDetailBottomSheet::OrderDetailBottomSheet(ProviderContainer& container, qint64 orderId,
                                               QWidget* parent)
    : OrderDetailView(container, orderId, parent) {
    setObjectName(QStringLiteral("orderDetailSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grab handle sits above the title row, flush with the sheet's edges, since the outer
    // margins are zero.
    layout->addWidget(grabHandle(this));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 0, 16, 10);
    auto* title = new QLabel(QStringLiteral("Order Details"), this);
    setTextStyle(title, TextStyle::extraBold20);
    header->addWidget(title, 1);
    QToolButton* close = iconButton(QStringLiteral("close"), AppTheme::textPrimary(),
                                    QStringLiteral("detailSheetCloseButton"), this);
    connect(close, &QToolButton::clicked, this, &OrderDetailBottomSheet::_close);
    header->addWidget(close);
    layout->addLayout(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    // The body takes stretch 1 so the order content gets all the height left under the header.
    layout->addLayout(body, 1);
    showOrderIn(body);
}

// The single way out, used by the close button, Pay, a successful Edit and an opened printer page.
void OrderDetailBottomSheet::_close() {
    BottomSheet::closeSheetOf(this);
}

// The same summary row as elsewhere, drawn bold at 14, with an object name so each fact row can be
// found on its own.
QWidget* OrderDetailBottomSheet::_buildDetailRow(const QString& label, const QString& value,
                                                 const QString& name, QWidget* parent) {
    QWidget* row = _buildSummaryRow(label, value, parent, TextStyle::extraBold14);
    row->setObjectName(name);
    return row;
}

QWidget* OrderDetailBottomSheet::buildContent(const OrderData& order) {
    // The room between the blocks above and below the lines, less what the lines keep.
    constexpr int kBlockGap = 10 - kLineSpacing;
    auto* top = new QWidget(this);
    auto* layout = new QVBoxLayout(top);
    // kBlockGap is used twice, as the bottom margin of the facts block and again in
    // buildDetailFoot, so the room around the item lines matches above and below.
    layout->setContentsMargins(0, 0, 0, kBlockGap);
    layout->setSpacing(10);
    // Read once per build: the print buttons further down are chosen from this value, not tracked
    // afterwards.
    const bool connected = _container.read(printerServiceProvider)->state().isConnected;

    layout->addWidget(_buildDetailRow(QStringLiteral("Status"), order.status.toUpper(),
                                      QStringLiteral("detailStatusRow"), top));
    // The payment row is left out once payment is complete, so a settled order shows only status,
    // table, type and time.
    if (!OrderPills::_isPaymentComplete(order)) {
        layout->addWidget(_buildDetailRow(QStringLiteral("Payment"),
                                          OrderPills::_paymentStatusLabel(order),
                                          QStringLiteral("detailPaymentRow"), top));
    }
    // An order with no table shows "N/A", and one with no type shows "Dine-in".
    layout->addWidget(_buildDetailRow(QStringLiteral("Table"),
                                      order.tableNumber.value_or(QStringLiteral("N/A")),
                                      QStringLiteral("detailTableRow"), top));
    layout->addWidget(_buildDetailRow(QStringLiteral("Order Type"),
                                      order.orderType.value_or(QStringLiteral("Dine-in")),
                                      QStringLiteral("detailTypeRow"), top));
    layout->addWidget(_buildDetailRow(QStringLiteral("Time"), timeText(order.createdAt),
                                      QStringLiteral("detailTimeRow"), top));
    layout->addSpacing(4);
    layout->addWidget(sectionTitle(QStringLiteral("Items"), top));

    QWidget* bottom = buildDetailFoot(_container, order, connected, kBlockGap, 10, this);
    // The action row is appended to the foot's own layout, which is taken to be a QVBoxLayout.
    auto* below = static_cast<QVBoxLayout*>(bottom->layout());

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const OrderPermissions permissions = OrderPermissions::of(_container.read(authStateProvider));
    if (OrderActions::showsEdit(order, permissions)) {
        QPushButton* edit = actionIconButton(QStringLiteral("edit"), Tone::accent, false,
                                             Tone::accent, QStringLiteral("detailEditButton"),
                                             QStringLiteral("Edit in POS"), bottom);
        // The order is captured by value, and the sheet is passed as a guarded pointer so the
        // coroutine can tell whether it still exists after its await.
        connect(edit, &QPushButton::clicked, this, [this, order] {
            _loadOrderIntoCart(QPointer<OrderDetailBottomSheet>(this), _container, order);
        });
        row->addWidget(edit);
    }
    if (OrderActions::showsPay(order)) {
        QPushButton* pay =
            actionIconButton(QStringLiteral("payments"), Tone::green, true, std::nullopt,
                             QStringLiteral("detailPayButton"), QStringLiteral("Pay"), bottom);
        connect(pay, &QPushButton::clicked, this, [this, order] {
            // The window and container are taken before _close, so nothing after it reads from the
            // sheet.
            QPointer<QWidget> window = this->window();
            ProviderContainer& container = _container;
            _close();
            if (window) {
                // The payment sheet refreshes the order history itself.
                PaymentSheet::open(window, container, order, false);
            }
        });
        row->addWidget(pay);
    }
    if (connected) {
        QPushButton* bill = actionIconButton(QStringLiteral("receipt"), Tone::primary, false,
                                             std::nullopt, QStringLiteral("detailPrintBillButton"),
                                             QStringLiteral("Print Bill"), bottom);
        connect(bill, &QPushButton::clicked, this,
                [this, order] { OrderDetailActions::printBill(_container, order); });
        row->addWidget(bill);
        QPushButton* kot = actionIconButton(
            QStringLiteral("print"), Tone::materialOrange800, false, Tone::materialOrange200,
            QStringLiteral("detailPrintKotButton"), QStringLiteral("Print KOT"), bottom);
        connect(kot, &QPushButton::clicked, this,
                [this, order] { OrderDetailActions::printKOT(_container, order); });
        row->addWidget(kot);
    } else {
        QPushButton* printer =
            actionIconButton(QStringLiteral("print"), Tone::secondary, false, std::nullopt,
                             QStringLiteral("detailConnectPrinterButton"),
                             QStringLiteral("Connect Printer"), bottom);
        connect(printer, &QPushButton::clicked, this, [this] {
            // The sheet stays open when the printer page could not be opened.
            if (OrderDetailActions::openPrinterPage(_container)) {
                _close();
            }
        });
        row->addWidget(printer);
    }
    below->addSpacing(6);
    below->addLayout(row);

    // The items sit between the facts block and the foot in a recycling grid, which is the content
    // returned to the base view.
    RecyclingGrid* scroll = _buildOrderItemSections(order.items, 12, top, bottom, this);
    scroll->setObjectName(QStringLiteral("orderDetailSheetScroll"));
    scroll->setContentMargins(24, 8, 24, 20);
    return scroll;
}

QCoro::Task<> OrderDetailBottomSheet::_loadOrderIntoCart(QPointer<OrderDetailBottomSheet> sheet,
                                                         ProviderContainer& container,
                                                         OrderData order) {
    // The button is offered only with "manage_pos".
    auto loading = OrderDetailActions::_loadOrderIntoCart(container, order, false);
    const std::optional<ScreenMessage> refusal = co_await std::move(loading);
    // The sheet may have been closed while the cart was loading; then nothing is shown.
    if (!sheet) {
        co_return;
    }
    // A refusal is shown on the sheet and leaves it open; no refusal means the order went into the
    // cart, so the sheet closes.
    if (refusal) {
        showScreenMessage(sheet, *refusal);
    } else {
        sheet->_close();
    }
}

OrderDetailBottomSheet* OrderDetailBottomSheet::open(QWidget* anchor, ProviderContainer& container,
                                                     qint64 orderId) {
    // Created without a parent and handed to BottomSheet::open, which places it over the anchor's
    // window.
    auto* sheet = new OrderDetailBottomSheet(container, orderId);
    BottomSheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.85;
    options.maxHeight = 800;
    // The 600 width cap applies only when the anchor's window is not of mobile width.
    if (!Responsive::isMobile(windowWidthOf(anchor))) {
        options.maxWidth = 600;
    }
    BottomSheet::open(anchor, sheet, options);
    return sheet;
}
