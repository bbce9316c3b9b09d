/*
 * OrderViewParts holds building blocks shared by the order screens: small tinted pills for status
 * and payment, the recycling list of an order's lines with a header and footer, and the totals and
 * bill-split cards below it. It also builds icon action buttons. The action helpers confirm and
 * apply status changes, or open the transfer sheet after resolving the order's table. Their
 * asynchronous work runs as detached tasks. Each one holds the anchor widget and the
 * ProviderContainer through QPointer, so a result that arrives after either is gone is dropped
 * rather than shown. watchPrinterConnection reports only flips of the printer's connected flag,
 * not every printer state update.
 */
#include "features/orders/views/order_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printer/printer_service.h"
#include "core/theme/app_icons.h"
#include "core/utils/detached_task.h"
#include "core/utils/money.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"
#include "features/orders/controllers/order_detail_actions.h"
#include "features/orders/controllers/order_detail_lines_model.h"
#include "features/orders/controllers/order_pills.h"
#include "features/orders/controllers/order_rounds.h"
#include "features/orders/models/partial_order.h"
#include "features/orders/views/order_line_card.h"
#include "features/orders/views/transfer_order_sheet.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/pill.h"
#include "platform/widgets/recycling_grid.h"

namespace OrderViewParts {

namespace {

// The status is lower-cased first, so "Pending" and "PENDING" map to the same icon. Any status not
// listed, including an empty one, falls back to "info".
QString statusIcon(const QString& status) {
    const QString s = status.toLower();
    if (s == u"pending") {
        return QStringLiteral("schedule");
    }
    if (s == u"preparing") {
        return QStringLiteral("restaurant");
    }
    if (s == u"served") {
        return QStringLiteral("room_service");
    }
    if (s == u"completed") {
        return QStringLiteral("check_circle");
    }
    if (s == u"cancelled") {
        return QStringLiteral("cancel");
    }
    return QStringLiteral("info");
}

// The pill's text can be cut, unlike the order number beside it. The 12-pixel icon is drawn in the
// pill's colour at the pill's device pixel ratio, so it is not scaled up on high-density screens.
Pill* smallPill(const QString& text, const QColor& color, const QString& icon, QWidget* parent) {
    auto* pill = new Pill(text, color, Pill::Style::tinted, parent);
    pill->setCuttable(true); // beside an order number, which must stay whole
    pill->setTextSize(10);
    pill->setTextWeight(QFont::ExtraBold);
    pill->setIcon(AppIcons::pixmap(icon, color, 12, pill->devicePixelRatioF()));
    return pill;
}

} // namespace

Pill* _buildPaymentPill(const OrderData& order, QWidget* parent) {
    // The icon follows the label: exactly "UNPAID" gets money_off, and any other payment label
    // gets the payments icon.
    const QString label = OrderPills::_paymentStatusLabel(order);
    Pill* pill = smallPill(
        label, OrderPills::_paymentStatusColor(order),
        label == u"UNPAID" ? QStringLiteral("money_off") : QStringLiteral("payments"), parent);
    pill->setObjectName(QStringLiteral("paymentPill"));
    return pill;
}

Pill* _buildStatusPill(const QString& status, QWidget* parent) {
    // The label is the status in upper case, while colour and icon are chosen from the status as
    // given.
    Pill* pill =
        smallPill(status.toUpper(), OrderPills::_statusColor(status), statusIcon(status), parent);
    pill->setObjectName(QStringLiteral("statusPill"));
    return pill;
}

QList<Pill*> _buildOrderHeaderBadges(const OrderData& order, QWidget* parent) {
    QList<Pill*> badges;
    // The payment pill comes first when it is shown, so the status pill is always the last badge
    // in the list.
    if (OrderPills::_showsPaymentPill(order)) {
        badges << _buildPaymentPill(order, parent);
    }
    badges << _buildStatusPill(order.status, parent);
    return badges;
}

RecyclingGrid* _buildOrderItemSections(const QList<OrderItemData>& lines, int addonIndent,
                                       QWidget* header, QWidget* footer, QWidget* parent) {
    // The model and the measuring card are children of the list, so both live exactly as long as
    // the list.
    auto* list = new RecyclingGrid(parent);
    auto* model = new OrderDetailLinesModel(list);
    model->setLines(lines);
    // Rows are asked their heights on a card of their own, never shown.
    auto* measure = new OrderLineCard(addonIndent, list);
    measure->hide();
    // Visible cards come from the factory inside the viewport and are rebound to rows as the list
    // scrolls. Measuring on a separate card never changes a card that is on screen.
    list->setCardFactory(
        [addonIndent](QWidget* viewport) { return new OrderLineCard(addonIndent, viewport); });
    list->setCardBinder([model](QWidget* card, int row) {
        static_cast<OrderLineCard*>(card)->showRow(model->index(row));
    });
    // Each height query rebinds the one hidden card to `row` and measures it, so heights are
    // worked out one row at a time on the same widget.
    list->setRowHeight([model, measure](int row, int width) {
        measure->showRow(model->index(row));
        return measure->heightAt(width);
    });
    list->setSpacings(0, kLineSpacing);
    list->setHeader(header);
    list->setFooter(footer, RecyclingGrid::Band::tileWidth);
    list->setFooterShown(true);
    list->setModel(model);
    return list;
}

QWidget* _buildSummaryRow(const QString& label, const QString& value, QWidget* parent,
                          TextStyle valueStyle) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* left = new QLabel(label, row);
    left->setObjectName(QStringLiteral("summaryLabel"));
    setTextStyle(left, TextStyle::regular14, Tone::secondary);
    layout->addWidget(left);
    layout->addStretch(1);
    auto* right = new QLabel(value, row);
    right->setObjectName(QStringLiteral("summaryValue"));
    setTextStyle(right, valueStyle);
    layout->addWidget(right);
    return row;
}

QWidget* buildTotals(const OrderData& order, QWidget* parent) {
    auto* totals = new QWidget(parent);
    totals->setObjectName(QStringLiteral("orderTotals"));
    auto* layout = new QVBoxLayout(totals);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // An order whose lines were read only in part gets a red notice above the sums.
    if (order.linesReadInPart) {
        auto* notice = new QLabel(PartialOrder::linesNotice, totals);
        notice->setObjectName(QStringLiteral("linesNotice"));
        notice->setWordWrap(true);
        setTextStyle(notice, TextStyle::semibold12, Tone::red);
        layout->addWidget(notice);
    }
    QWidget* subtotal =
        _buildSummaryRow(QStringLiteral("Subtotal"), formatRupees(order.subtotal), totals);
    subtotal->setObjectName(QStringLiteral("subtotalRow"));
    layout->addWidget(subtotal);
    QWidget* tax = _buildSummaryRow(QStringLiteral("Tax"), formatRupees(order.taxAmount), totals);
    tax->setObjectName(QStringLiteral("taxRow"));
    layout->addWidget(tax);
    // The discount row appears only for a positive discount and carries a leading minus. For
    // example, a discount of 50 shows as "-" followed by formatRupees(50).
    if (order.discountTotal > 0) {
        QWidget* discount = _buildSummaryRow(QStringLiteral("Discount"),
                                             u'-' + formatRupees(order.discountTotal), totals);
        discount->setObjectName(QStringLiteral("discountRow"));
        layout->addWidget(discount);
    }
    // The total is built here rather than through _buildSummaryRow because its label and value use
    // larger styles and a 6-pixel top gap.
    auto* totalRow = new QWidget(totals);
    totalRow->setObjectName(QStringLiteral("totalRow"));
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 6, 0, 0);
    auto* label = new QLabel(QStringLiteral("Total"), totalRow);
    setTextStyle(label, TextStyle::extraBold17);
    totalLayout->addWidget(label);
    totalLayout->addStretch(1);
    auto* value = new QLabel(formatRupees(order.totalPrice), totalRow);
    value->setObjectName(QStringLiteral("totalValue"));
    setTextStyle(value, TextStyle::black19, Tone::accent);
    totalLayout->addWidget(value);
    layout->addWidget(totalRow);
    return totals;
}

QWidget* buildShares(const OrderData& order, bool showPrint, std::function<void(int)> onPrint,
                     QWidget* parent) {
    auto* shares = new QWidget(parent);
    shares->setObjectName(QStringLiteral("billSplitDetails"));
    auto* layout = new QVBoxLayout(shares);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionTitle(QStringLiteral("Bill Split Details"), shares));
    // Each split gets a card named by its position. The same position is the index passed to
    // onPrint.
    for (qsizetype i = 0; i < order.billSplits.size(); ++i) {
        const BillSplitData& split = order.billSplits.at(i);
        auto* card = new QFrame(shares);
        card->setObjectName(QStringLiteral("shareCard_%1").arg(i));
        setCardStyle(card, CardStyle::tileCompact);
        setStyleProperty(card, "paid", split.paid); // outlined in green
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 10, 12, 10);
        cardLayout->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(
            iconLabel(split.paid ? QStringLiteral("check_circle") : QStringLiteral("schedule"),
                      split.paid ? ScreenColors::green() : ScreenColors::neutral(), 18, card));
        auto* label = new QLabel(split.label, card);
        label->setObjectName(QStringLiteral("shareLabel"));
        setTextStyle(label, TextStyle::semibold14);
        row->addWidget(label, 1);
        auto* amount = new QLabel(formatRupees(split.amount), card);
        amount->setObjectName(QStringLiteral("shareAmount"));
        setTextStyle(amount, TextStyle::bold14, split.paid ? Tone::green : Tone::primary);
        row->addWidget(amount);
        // A print button appears only for a paid split, and only when the caller asks for
        // printing.
        if (split.paid && showPrint) {
            auto* print = new QPushButton(card);
            print->setObjectName(QStringLiteral("sharePrintButton_%1").arg(i));
            print->setProperty("variant", QStringLiteral("text"));
            print->setIcon(AppIcons::icon(QStringLiteral("print"), ScreenColors::neutral(), 18));
            print->setToolTip(QStringLiteral("Print Receipt"));
            print->setCursor(Qt::PointingHandCursor);
            // The index is captured as an int per card, so pressing print on the third split calls
            // onPrint(2).
            QObject::connect(print, &QPushButton::clicked, print,
                             [onPrint, index = int(i)] { onPrint(index); });
            row->addWidget(print);
        }
        cardLayout->addLayout(row);
        // "Paid via" appears only when the split is paid and names a payment method.
        if (split.paid && !split.paymentMethod().isEmpty()) {
            auto* via = new QLabel(QStringLiteral("Paid via ") + split.paymentMethod(), card);
            via->setObjectName(QStringLiteral("sharePaidVia"));
            setTextStyle(via, TextStyle::medium12, Tone::green);
            cardLayout->addWidget(via);
        }
        // Item lines appear only for splits made by items. Each item takes its name from the first
        // order line with a matching id, and keeps "Item" when no line matches.
        if (split.splitType == u"by_items") {
            for (const BillSplitItemData& item : split.items) {
                QString name = QStringLiteral("Item");
                for (const OrderItemData& line : order.items) {
                    if (line.id == item.orderItemId) {
                        name = line.name;
                        break;
                    }
                }
                auto* itemLine = new QLabel(OrderRounds::_formatSplitQuantity(item.quantity) +
                                                QStringLiteral("x ") + name + QStringLiteral("  ") +
                                                formatRupees(item.amount),
                                            card);
                itemLine->setObjectName(QStringLiteral("shareItem"));
                setTextStyle(itemLine, TextStyle::regular12, Tone::secondary);
                cardLayout->addWidget(itemLine);
            }
        }
        layout->addWidget(card);
    }
    return shares;
}

QWidget* buildDetailFoot(ProviderContainer& container, const OrderData& order, bool showPrint,
                         int topGap, int spacing, QWidget* parent) {
    auto* foot = new QWidget(parent);
    auto* layout = new QVBoxLayout(foot);
    layout->setContentsMargins(0, topGap, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(divider(foot));
    layout->addWidget(buildTotals(order, foot));
    // The split section is added only when the order has bill splits.
    if (!order.billSplits.isEmpty()) {
        // The print callback checks that the container still exists and is not disposed, since the
        // button can be pressed after the container is gone.
        QPointer<ProviderContainer> alive(&container);
        layout->addWidget(buildShares(
            order, showPrint,
            [alive, order](int index) {
                if (alive && !alive->isDisposed()) {
                    OrderDetailActions::printSplitBill(*alive, order, index);
                }
            },
            foot));
    }
    return foot;
}

// A filled button draws a white icon on the tone's fill. An outlined button draws the icon in the
// tone's colour, and `outline` is applied only to outlined buttons. The width grows from at least
// 44 pixels, while the height is fixed and passed to the style as iconActionHeight.
QPushButton* actionIconButton(const QString& icon, Tone tone, bool filled,
                              std::optional<Tone> outline, const QString& objectName,
                              const QString& toolTip, QWidget* parent, int height) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, filled ? QColor(Qt::white) : toneColor(tone), 20));
    button->setIconSize(QSize(20, 20));
    button->setMinimumWidth(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleProperty(button, "iconAction",
                     filled ? QStringLiteral("filled") : QStringLiteral("outlined"));
    setStyleProperty(button, "iconTone", QString::fromLatin1(toneName(tone)));
    if (!filled && outline) {
        setStyleProperty(button, "outlineTone", QString::fromLatin1(toneName(*outline)));
    }
    setStyleProperty(button, "iconActionHeight", QString::number(height));
    return button;
}

namespace {

// The order, the status and the callback are taken by value, so the coroutine keeps its own copies
// across the suspension at co_await.
QCoro::Task<> applyConfirmedStatus(QPointer<QWidget> anchor, ProviderContainer& container,
                                   OrderData order, QString newStatus,
                                   std::function<void()> onUpdated) {
    auto applying = OrderDetailActions::applyStatusChange(container, order, newStatus);
    const OrderDetailActions::StatusChangeResult result = co_await std::move(applying);
    if (!anchor) {
        co_return; // the change stands; nobody is left to tell
    }
    showScreenMessage(anchor, result.message);
    // The message is shown whatever the outcome. onUpdated runs only when the change was applied
    // and a callback was given.
    if (result.updated && onUpdated) {
        onUpdated();
    }
}

// This resolves the order's table before opening the sheet. Connecting with `receiver` as context
// drops onTransferred if `receiver` is destroyed first.
QCoro::Task<> transferOnceResolved(QPointer<QWidget> anchor, ProviderContainer& container,
                                   OrderData order, QPointer<QObject> receiver,
                                   std::function<void()> onTransferred) {
    auto lookup = OrderPills::_resolveOrderTable(container, order);
    const RestaurantTable table = co_await std::move(lookup);
    // If the anchor or the receiver went away during the lookup, no sheet opens.
    if (anchor && receiver) {
        TransferOrderSheet* sheet = TransferOrderSheet::open(anchor, container, order.id, table);
        QObject::connect(sheet, &TransferOrderSheet::transferred, receiver,
                         std::move(onTransferred));
    }
}

} // namespace

// The shared flag starts from the printer's state now and is updated on each notification.
// `changed` fires only when the flag flips, for example from connected to disconnected, and not
// for other state updates.
void watchPrinterConnection(ProviderContainer& container, QObject* owner,
                            std::function<void()> changed) {
    auto connected =
        std::make_shared<bool>(container.read(printerServiceProvider)->state().isConnected);
    container.listen(printerServiceProvider, owner,
                     [connected, changed](const std::shared_ptr<PrinterService>& printer) {
                         if (printer->state().isConnected != *connected) {
                             *connected = printer->state().isConnected;
                             changed();
                         }
                     });
}

// This returns at once. The table lookup and the sheet run as a detached task named "Transfer
// Order".
void openTransferSheet(QWidget* anchor, ProviderContainer& container, const OrderData& order,
                       QObject* receiver, std::function<void()> onTransferred) {
    runDetached(transferOnceResolved(anchor, container, order, receiver, std::move(onTransferred)),
                "Transfer Order");
}

// A refusal is checked first and shown without asking. Otherwise the user is asked to confirm, and
// only a "yes" while the anchor and the container are still alive and not disposed starts the
// update.
void handleStatusChange(QWidget* anchor, ProviderContainer& container, const OrderData& order,
                        const QString& newStatus, std::function<void()> onUpdated) {
    if (const std::optional<ScreenMessage> refusal =
            OrderDetailActions::statusChangeRefusal(container, newStatus)) {
        showScreenMessage(anchor, *refusal);
        return;
    }
    const OrderDetailActions::Prompt prompt =
        OrderDetailActions::statusChangePrompt(order, newStatus);
    QPointer<QWidget> guard(anchor);
    QPointer<ProviderContainer> alive(&container);
    askConfirmation(anchor, prompt.title, prompt.text, prompt.destructive,
                    [guard, alive, order, newStatus, onUpdated](bool yes) {
                        if (!yes || !guard || !alive || alive->isDisposed()) {
                            return;
                        }
                        runDetached(
                            applyConfirmedStatus(guard, *alive, order, newStatus, onUpdated),
                            "Update Order Status");
                    });
}

// A fixed US English locale makes the 12-hour time with AM/PM read the same whatever the system
// locale is. For example, 14:05 local time shows as "02:05 PM".
QString timeText(const QDateTime& when) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when.toLocalTime(), QStringLiteral("hh:mm AP"));
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextStyle(label, TextStyle::extraBold15);
    return label;
}

} // namespace OrderViewParts
