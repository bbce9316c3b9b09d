#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QList>
#include <QString>

#include "core/theme/style_vocabulary.h"
#include "core/widgets/screen_ui.h"
#include "features/orders/models/order_data.h"

class Pill;
class ProviderContainer;
class QFrame;
class QLabel;
class QObject;
class QPushButton;
class QWidget;
class RecyclingGrid;

// Building blocks of the Orders page and the order detail: pills, order lines grouped by
// round, totals and bill split shares.
namespace OrderViewParts {

using ScreenColors::css;

// The payment pill: icon and "UNPAID", "PARTIAL" or "PAID" in its colour.
Pill* _buildPaymentPill(const OrderData& order, QWidget* parent);
// The status pill: icon and the status in upper case, in the status colour.
Pill* _buildStatusPill(const QString& status, QWidget* parent);
// The payment pill (unless paid or cancelled) and the status pill, in this order, for the end
// of a header row.
QList<Pill*> _buildOrderHeaderBadges(const OrderData& order, QWidget* parent);

// The room between two rows of an order's lines.
constexpr int kLineSpacing = 2;

// The order's lines by round, scrolled between `header` and `footer` (both as wide as the lines;
// the list keeps them): a header above each round when there are several, one entry per merged
// line (OrderLineCard). Only the rows in view have widgets, so an order of thousands of lines
// costs what the screen shows. `addonIndent` moves the add-on rows right.
RecyclingGrid* _buildOrderItemSections(const QList<OrderItemData>& lines, int addonIndent,
                                       QWidget* header, QWidget* footer, QWidget* parent);

// A label at the left in the secondary colour, the value at the right in bold.
QWidget* _buildSummaryRow(const QString& label, const QString& value, QWidget* parent,
                          TextStyle valueStyle = TextStyle::bold14);
// "Subtotal", "Tax", "Discount" (only above 0) and "Total" in the accent colour.
QWidget* buildTotals(const OrderData& order, QWidget* parent);
// "Bill Split Details" and one card per share; `onPrint(index)` runs from a paid share's
// print button, shown only when `showPrint`.
QWidget* buildShares(const OrderData& order, bool showPrint, std::function<void(int)> onPrint,
                     QWidget* parent);
// The foot of a detail, below its lines, in a QVBoxLayout of `spacing` (a caller may add to
// it): `topGap`, a divider, the totals and, for a split bill, the shares, whose print buttons
// (when `showPrint`) print a share's bill through `container`.
QWidget* buildDetailFoot(ProviderContainer& container, const OrderData& order, bool showPrint,
                         int topGap, int spacing, QWidget* parent);

// An icon-only action button of the detail's rows: filled (white icon on `tone`) or outlined
// (`tone` icon on an `outline` outline, the border colour when none). `height` is 40, 44 or 46.
QPushButton* actionIconButton(const QString& icon, Tone tone, bool filled,
                              std::optional<Tone> outline, const QString& objectName,
                              const QString& toolTip, QWidget* parent, int height = 44);

// Confirms and applies a status change: a refusal without the permission, the question, the
// update and its message. `onUpdated` runs after a stored change while `anchor` is shown.
void handleStatusChange(QWidget* anchor, ProviderContainer& container, const OrderData& order,
                        const QString& newStatus, std::function<void()> onUpdated);

// Finds the order's table, then opens the transfer sheet over `anchor` if it is still there.
// `onTransferred` runs after a transfer while `receiver` lives.
void openTransferSheet(QWidget* anchor, ProviderContainer& container, const OrderData& order,
                       QObject* receiver, std::function<void()> onTransferred);

// Calls `changed` whenever the printer connects or disconnects, for as long as `owner` lives. A
// queued print job changes the printer's state too, but must not redraw what shows the printer.
void watchPrinterConnection(ProviderContainer& container, QObject* owner,
                            std::function<void()> changed);

// The creation time as "hh:mm AM".
QString timeText(const QDateTime& when);

// A section title ("Items", "Bill Split Details").
QLabel* sectionTitle(const QString& text, QWidget* parent);

} // namespace OrderViewParts
