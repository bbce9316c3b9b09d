/*
 * Turns order data into ESC/POS byte streams for the kitchen ticket (KOT), the full bill, a
 * guest's split bill and a test print. KOT tickets come either from a raw order map, read through
 * mapList, optionalMap and readTime, which throw ReceiptDataError on a wrongly shaped value, or
 * from parsed OrderData. Each builder appends generator output in print order and ends with feeds
 * and a cut. Rows go through spacedRow, and in every row the column widths add up to 12.
 * ReceiptFormat formats money, quantities, times and JSON scalars for all of them.
 */
#include "core/printer/receipt_layouts.h"

#include <QHash>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/utils/iso_date_time.h"
#include "core/utils/json_values.h"
#include "features/orders/models/partial_order.h"
#include "platform/escpos/escpos_generator.h"

namespace ReceiptFormat {

// Always two decimals with no grouping: 12.5 gives "12.50" and 1250 gives "1250.00".
QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

QString fractionalQuantity(double quantity) {
    // Rounds to two decimals, then drops trailing zeros: 2 gives "2", 1.5 gives "1.50" and then
    // "1.5", and 0.333 gives "0.33". NaN or infinity prints as "0".
    QString text = QString::number(std::isfinite(quantity) ? quantity : 0.0, 'f', 2);
    if (text.endsWith(QLatin1String(".00"))) {
        text.chop(3);
        return text;
    }
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

QString addonQuantity(const QJsonObject& addon) {
    // quantity_per_unit wins over quantity when it is a scalar, so {quantity_per_unit: 2,
    // quantity: 4} gives "2". A list, map, null or missing value falls through to the next key,
    // and after both keys to "1".
    for (const QLatin1String key :
         {QLatin1String("quantity_per_unit"), QLatin1String("quantity")}) {
        const QJsonValue value = addon.value(key);
        if (value.isDouble() || value.isString() || value.isBool()) {
            return jsonText(value);
        }
    }
    return QStringLiteral("1");
}

QString dateTime(const QDateTime& when, const QString& pattern) {
    // A fixed English (US) locale keeps month names such as "Mar" in "dd-MMM-yyyy" the same
    // whatever the system language. The time is shown in local time.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(when.toLocalTime(), pattern);
}

QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 print without a fraction (3.0 gives "3"), a range where qint64
        // holds them exactly. Other numbers take the shortest form that reads back the same, so
        // 2.5 gives "2.5".
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Only lists and maps reach here, so a receipt field holding one refuses the whole receipt
    // through ReceiptDataError.
    throw ReceiptDataError("a list or map cannot be printed as text");
}

} // namespace ReceiptFormat

namespace {

namespace Fmt = ReceiptFormat;

// A list of maps, or none for an absent value; anything else is refused.
QList<QJsonObject> mapList(const QJsonValue& value, const char* what) {
    QList<QJsonObject> maps;
    // An absent value, as json_values::isAbsent judges it, becomes an empty list. A single entry
    // that is not a map refuses the whole list rather than being skipped.
    if (json_values::isAbsent(value)) {
        return maps;
    }
    if (!value.isArray()) {
        throw ReceiptDataError(std::string("\"") + what + "\" is not a list");
    }
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject()) {
            throw ReceiptDataError(std::string("\"") + what +
                                   "\" holds an entry that is not a map");
        }
        maps.append(entry.toObject());
    }
    return maps;
}

std::optional<QJsonObject> optionalMap(const QJsonValue& value, const char* what) {
    if (json_values::isAbsent(value)) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw ReceiptDataError(std::string("\"") + what + "\" is not a map");
    }
    return value.toObject();
}

QDateTime readTime(const QJsonValue& value, const QDateTime& now) {
    // A missing time or a string that does not parse both fall back to now. A number or any other
    // non-string value throws instead.
    if (json_values::isAbsent(value)) {
        return now;
    }
    if (!value.isString()) {
        throw ReceiptDataError("\"created_at\" is not text");
    }
    const std::optional<QDateTime> parsed = parseIsoDateTime(value.toString().trimmed());
    return parsed ? parsed->toLocalTime() : now;
}

// Neighbouring columns keep a blank between them, so "10" beside "12500.00" is not read as
// "1012500.00".
QByteArray spacedRow(const EscPosGenerator& generator, const QList<EscPosColumn>& columns) {
    return generator.row(columns, 1);
}

EscPosStyles bold() {
    return EscPosStyles().withBold();
}
EscPosStyles boldCentred() {
    return EscPosStyles().withBold().withAlign(EscPosAlign::Center);
}
EscPosStyles centred() {
    return EscPosStyles().withAlign(EscPosAlign::Center);
}
EscPosStyles right() {
    return EscPosStyles().withAlign(EscPosAlign::Right);
}
EscPosStyles title() {
    return EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2);
}
EscPosStyles quantityStyle() {
    return EscPosStyles().withBold().withSize(2, 1);
}
EscPosStyles boldRight() {
    return EscPosStyles().withBold().withAlign(EscPosAlign::Right);
}
EscPosStyles small() {
    return EscPosStyles().withFont(EscPosFont::B);
}
EscPosStyles smallCentred() {
    return EscPosStyles().withFont(EscPosFont::B).withAlign(EscPosAlign::Center);
}

// An add-on's line: `indent`, "+ ", its name, " (x", its quantity per unit and ")". Longer than
// the paper, it breaks at words and goes on under the name, so that the printer never breaks
// it inside a word and the add-on still reads as one.
QByteArray addonLine(const EscPosGenerator& generator, const QString& indent, const QString& name,
                     const QString& perUnit, const EscPosStyles& styles = {}) {
    // The marker's length is passed as the last argument, so wrapped lines go on under the name.
    // With indent "    " the name starts at the seventh character, and so do its continuation
    // lines.
    const QString marker = indent + QStringLiteral("+ ");
    return generator.textInColumn(marker + name + QStringLiteral(" (x") + perUnit +
                                      QStringLiteral(")"),
                                  12, styles, int(marker.size()));
}

QString kotQuantity(const KotLine& line) {
    // A quantity of "2" becomes "2 x". buildKot measures these strings to size its quantity
    // column.
    return line.quantity + QStringLiteral(" x");
}

// A label beside a figure (summary and total rows): the figure is never broken, the label
// gives way.
QByteArray figureRow(const EscPosGenerator& generator, int labelWidth, const QString& label,
                     const QString& figure, const EscPosStyles& labelStyle = {},
                     const EscPosStyles& figureStyle = right()) {
    return spacedRow(generator, {EscPosColumn(labelWidth, label, labelStyle),
                                 EscPosColumn(12 - labelWidth, figure, figureStyle).whole()});
}

} // namespace

KotTicket kotTicketFromMap(const QJsonObject& order, const QDateTime& now) {
    KotTicket ticket;
    // A missing "id" is undefined and jsonText prints it as "null", so the ticket reads "Order:
    // #null". A list or map there throws.
    ticket.orderNumber = Fmt::jsonText(order.value(QStringLiteral("id")));
    const QJsonValue table = order.value(QStringLiteral("table_number"));
    if (!json_values::isAbsent(table)) {
        ticket.tableNumber = Fmt::jsonText(table);
    }
    const QJsonValue type = order.value(QStringLiteral("order_type"));
    if (!json_values::isAbsent(type)) {
        ticket.orderType = Fmt::jsonText(type);
    }
    ticket.orderTime = readTime(order.value(QStringLiteral("created_at")), now);

    for (const QJsonObject& item : mapList(order.value(QStringLiteral("items")), "items")) {
        KotLine line;
        const std::optional<QJsonObject> menuItem =
            optionalMap(item.value(QStringLiteral("menu_item")), "menu_item");
        // Without a menu_item map, or without a name in it, the line reads "UNKNOWN". Names are
        // upper-cased either way.
        const QJsonValue name =
            menuItem ? menuItem->value(QStringLiteral("name")) : QJsonValue(QJsonValue::Undefined);
        line.name = (json_values::isAbsent(name) ? QStringLiteral("Unknown") : Fmt::jsonText(name))
                        .toUpper();
        if (const auto variation =
                optionalMap(item.value(QStringLiteral("variation")), "variation")) {
            // A variation map that has no name gives "null" as its text.
            line.variation = Fmt::jsonText(variation->value(QStringLiteral("name")));
        }
        const QJsonValue quantity = item.value(QStringLiteral("quantity"));
        // A missing quantity prints as "1". Otherwise the scalar is printed through jsonText, so 2
        // gives "2" and the text "2.5" stays as written.
        line.quantity =
            json_values::isAbsent(quantity) ? QStringLiteral("1") : Fmt::jsonText(quantity);
        for (const QJsonObject& addon : mapList(item.value(QStringLiteral("addons")), "addons")) {
            line.addons.append(
                {Fmt::jsonText(addon.value(QStringLiteral("name"))), Fmt::addonQuantity(addon)});
        }
        ticket.lines.append(line);
    }
    return ticket;
}

QByteArray buildTestReceipt(const EscPosGenerator& generator, const QByteArray& header,
                            PrinterWidth width, const QDateTime& now) {
    QByteArray out = header;
    out += generator.feed(1);
    // Any width other than mm58 is reported as 80mm.
    out += generator.text(QStringLiteral("Paper: ") + (width == PrinterWidth::mm58
                                                           ? QStringLiteral("58mm")
                                                           : QStringLiteral("80mm")),
                          centred());
    out += generator.text(Fmt::dateTime(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")), centred());
    out += generator.feed(2);
    out += generator.cut();
    return out;
}

QByteArray buildKot(const EscPosGenerator& generator, const KotTicket& ticket,
                    const QDateTime& now) {
    QByteArray out = generator.text(QStringLiteral("K  O  T"), title());
    out += generator.hr();
    // The table line only appears when there is a table number, and it uses the same double size
    // as the title.
    if (ticket.tableNumber) {
        out += generator.text(QStringLiteral("TABLE: ") + *ticket.tableNumber, title());
    }
    out += spacedRow(
        generator,
        {EscPosColumn(7, QStringLiteral("Order: #") + ticket.orderNumber),
         EscPosColumn(5, Fmt::dateTime(ticket.orderTime, QStringLiteral("HH:mm")), right())});
    // An order type that is present but empty prints no line.
    if (ticket.orderType && !ticket.orderType->isEmpty()) {
        out += generator.text(QStringLiteral("Type: ") + ticket.orderType->toUpper(), bold());
    }
    out += generator.hr();
    // Every quantity gets the cells of the longest, so that the names line up.
    int quantityCells = 0;
    // Example: lines "2 x" and "12 x" give 4 cells. The first row's quantity is widened to match
    // the second's, so both names start at the same place.
    for (const KotLine& line : ticket.lines) {
        quantityCells = std::max(quantityCells, int(kotQuantity(line).size()));
    }
    for (const KotLine& line : ticket.lines) {
        QString name = line.name;
        if (line.variation) {
            name += QStringLiteral(" (") + *line.variation + QStringLiteral(")");
        }
        out += spacedRow(generator,
                         {EscPosColumn(2, kotQuantity(line), quantityStyle()).whole(quantityCells),
                          EscPosColumn(10, name, bold())});
        for (const KotLine::Addon& addon : line.addons) {
            out += addonLine(generator, QStringLiteral("    "), addon.name, addon.quantityPerUnit);
        }
        // A two-line feed follows every item, including the last, before the closing rule.
        out += generator.feed(2);
    }
    out += generator.hr();
    out += generator.text(QStringLiteral("KITCHEN COPY"), boldCentred());
    out +=
        generator.text(Fmt::dateTime(now, QStringLiteral("dd-MMM-yyyy HH:mm:ss")), smallCentred());
    out += generator.feed(3);
    out += generator.cut();
    return out;
}

KotTicket kotTicketFromOrder(const OrderData& order) {
    KotTicket ticket;
    ticket.orderNumber = order.displayId();
    ticket.tableNumber = order.tableNumber;
    ticket.orderType = order.orderType;
    ticket.orderTime = order.createdAt;
    for (const OrderItemData& item : order.items) {
        KotLine line;
        // A quantity that was not read from the order prints as "?" instead of a number.
        line.quantity = item.quantityRead() ? QString::number(item.quantity) : QStringLiteral("?");
        line.name = item.name.toUpper();
        line.variation = item.variationName;
        // Add-ons are read the same way as in kotTicketFromMap, so an add-on whose name is a list
        // or map makes jsonText throw.
        for (const QJsonObject& addon : item.addons) {
            line.addons.append(
                {Fmt::jsonText(addon.value(QStringLiteral("name"))), Fmt::addonQuantity(addon)});
        }
        ticket.lines.append(line);
    }
    return ticket;
}

QString lineDisplayName(const OrderItemData& line) {
    // Example: "Dosa" with variation "Masala" gives "Dosa (Masala)". This text is also the name
    // part of the merge key.
    if (line.variationName) {
        return line.name + QStringLiteral(" (") + *line.variationName + QStringLiteral(")");
    }
    return line.name;
}

QList<MergedBillItem> mergeBillItems(const QList<OrderItemData>& lines) {
    QList<MergedBillItem> merged;
    QHash<QString, qsizetype> byKey;
    for (const OrderItemData& line : lines) {
        const QString name = lineDisplayName(line);
        MergedBillItem item{name,
                            line.quantity,
                            line.price,
                            line.lineSubtotal,
                            line.addons,
                            line.quantityRead(),
                            line.priceRead(),
                            line.subtotalRead(),
                            PartialOrder::lineMark(line)};
        // A line not read whole stands alone, with its mark.
        if (item.mark) {
            // A marked line is appended on its own and never entered in byKey, so no later line
            // can merge into it.
            merged.append(std::move(item));
            continue;
        }
        // Example: two "Tea" lines at price 20 with quantities 1 and 2 share the key "Tea:20".
        // They become one row with quantity 3 and the sum of both subtotals. The row keeps the
        // first line's position, add-ons and read flags.
        const QString key =
            name + u':' + QString::number(line.price, 'g', QLocale::FloatingPointShortest);
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            // The stored value is the row's index in merged, which stays valid because rows are
            // only ever appended.
            byKey.insert(key, merged.size());
            merged.append(std::move(item));
        } else {
            MergedBillItem& kept = merged[*found];
            kept.quantity += line.quantity;
            kept.lineTotal += line.lineSubtotal;
        }
    }
    return merged;
}

QString splitBillSubtitle(int position, int count) {
    return QStringLiteral("SPLIT BILL (%1 of %2)").arg(position).arg(count);
}

namespace {

// One item's figures: unit price, quantity and amount.
struct ItemFigures {
    QString unitPrice;
    QString quantity;
    QString amount;
};

// The item table: its heads and one row per item. Figures are never broken: a column too
// narrow for its widest figure is widened on every row alike, so the columns still line up.
class ItemTable {
public:
    ItemTable(const EscPosGenerator& generator, const QList<ItemFigures>& rows)
        : _generator(generator) {
        // 58 mm paper gives widths 7/2/3 and any other size gives 8/2/2. Either way they add up to
        // 12.
        const bool narrow = generator.paperSize() == EscPosPaperSize::mm58;
        _descriptionWidth = narrow ? 7 : 8;
        _amountWidth = narrow ? 3 : 2;
        // The cells start at the head lengths (3 for "Qty", 6 for "Amount") and grow to the
        // longest figure. For example, "12500.00" makes the amount column 8 cells wide on every
        // row.
        _quantityCells = int(_quantityHead.size());
        _amountCells = int(_amountHead.size());
        for (const ItemFigures& row : rows) {
            _quantityCells = std::max(_quantityCells, int(row.quantity.size()));
            _amountCells = std::max(_amountCells, int(row.amount.size()));
        }
    }

    // An item's name in the description column, broken at words onto as many lines as it
    // needs: the printer would break it inside a word at the paper's edge.
    QByteArray name(const QString& name) const {
        return _generator.textInColumn(name, _descriptionWidth);
    }

    QByteArray heads() const {
        return spacedRow(
            _generator,
            {EscPosColumn(_descriptionWidth, QStringLiteral("Item Description"), bold()),
             EscPosColumn(2, _quantityHead, boldRight()).whole(_quantityCells),
             EscPosColumn(_amountWidth, _amountHead, boldRight()).whole(_amountCells)});
    }

    QByteArray row(const ItemFigures& figures) const {
        // The unit price sits under the name in the description column, indented two spaces, and
        // is kept whole like the other figures.
        return spacedRow(
            _generator,
            {EscPosColumn(_descriptionWidth, QStringLiteral("  ") + figures.unitPrice).whole(),
             EscPosColumn(2, figures.quantity, right()).whole(_quantityCells),
             EscPosColumn(_amountWidth, figures.amount, right()).whole(_amountCells)});
    }

private:
    const EscPosGenerator& _generator;
    const QString _quantityHead = QStringLiteral("Qty");
    const QString _amountHead = QStringLiteral("Amount");
    int _descriptionWidth = 8;
    int _amountWidth = 2;
    int _quantityCells = 0;
    int _amountCells = 0;
};

QString tableOrNa(const OrderData& order) {
    return order.tableNumber.value_or(QStringLiteral("N/A"));
}

} // namespace

QByteArray buildBill(const EscPosGenerator& generator, const QByteArray& header,
                     const OrderData& order) {
    // All figures are formatted before the table is built because ItemTable sizes its columns from
    // every row. items and figures share indexes in the loop below.
    const QList<MergedBillItem> items = mergeBillItems(order.items);
    QList<ItemFigures> figures;
    for (const MergedBillItem& item : items) {
        // Each figure is passed with its read flag to PartialOrder::figureOrUnread, which picks
        // the text that is printed.
        figures.append(
            {PartialOrder::figureOrUnread(item.priceRead, Fmt::money(item.unitPrice)),
             PartialOrder::figureOrUnread(item.quantityRead, QString::number(item.quantity)),
             PartialOrder::figureOrUnread(item.subtotalRead, Fmt::money(item.lineTotal))});
    }
    const ItemTable table(generator, figures);
    QByteArray out = header;
    out += generator.hr();
    out += spacedRow(generator,
                     {EscPosColumn(6, QStringLiteral("Order: #") + order.displayId(), bold()),
                      EscPosColumn(6, QStringLiteral("Table: ") + tableOrNa(order), boldRight())});
    out += spacedRow(
        generator,
        {EscPosColumn(6, QStringLiteral("Date: ") +
                             Fmt::dateTime(order.createdAt, QStringLiteral("dd/MM/yy"))),
         EscPosColumn(
             6, QStringLiteral("Time: ") + Fmt::dateTime(order.createdAt, QStringLiteral("HH:mm")),
             right())});
    if (order.guestName && !order.guestName->isEmpty()) {
        out += generator.text(QStringLiteral("Guest: ") + *order.guestName);
    }
    out += generator.hr();
    out += table.heads();
    out += generator.hr();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MergedBillItem& item = items.at(i);
        out += table.name(item.name);
        out += table.row(figures.at(i));
        for (const QJsonObject& addon : item.addons) {
            out += addonLine(generator, QStringLiteral("  "),
                             Fmt::jsonText(addon.value(QStringLiteral("name"))),
                             Fmt::addonQuantity(addon), small());
        }
        // A row with a mark is always a single unmerged line. Its mark is printed after its
        // add-ons, in small type.
        if (item.mark) {
            out += generator.text(QStringLiteral("  (") + *item.mark + u')', small());
        }
    }
    if (order.linesReadInPart) {
        out += generator.text(PartialOrder::linesNotice, bold());
    }
    out += generator.hr();
    out += figureRow(generator, 8, QStringLiteral("Subtotal"), Fmt::money(order.subtotal));
    out += figureRow(generator, 8, QStringLiteral("Tax"), Fmt::money(order.taxAmount));
    // The discount row only appears for a positive total and carries a leading minus: 50 gives
    // "-50.00".
    if (order.discountTotal > 0) {
        out += figureRow(generator, 8, QStringLiteral("Discount"),
                         QStringLiteral("-") + Fmt::money(order.discountTotal));
    }
    out += generator.hr();
    // A label width of 7 leaves 5 for the figure, which is kept whole together with its "Rs. "
    // prefix.
    out += figureRow(generator, 7, QStringLiteral("TOTAL AMOUNT"),
                     QStringLiteral("Rs. ") + Fmt::money(order.totalPrice), bold(), boldRight());
    out += generator.hr();
    if (order.paymentStatus) {
        out += generator.text(QStringLiteral("Status: ") + order.paymentStatus->toUpper(),
                              boldCentred());
    }
    out += generator.feed(1);
    out += generator.text(QStringLiteral("Thank you for dining with us!"), centred());
    out += generator.text(QStringLiteral("Please visit again"), centred());
    out += generator.feed(3);
    out += generator.cut();
    return out;
}

QByteArray buildSplitBill(const EscPosGenerator& generator, const QByteArray& header,
                          const OrderData& order, const BillSplitData& split) {
    // The assigned items of a by-items split, with the order line each points to; an item that
    // points to no line prints nothing.
    QList<const OrderItemData*> assignedLines;
    QList<ItemFigures> figures;
    // Only the exact text "by_items" lists assigned items. Any other split type prints every order
    // line at its full price.
    const bool byItems = split.splitType == QStringLiteral("by_items");
    if (byItems) {
        for (const BillSplitItemData& assigned : split.items) {
            // The first order line with the assigned item's id is used. An id that matches no line
            // is skipped in both lists, so assignedLines and figures stay aligned by index.
            const auto line = std::find_if(order.items.cbegin(), order.items.cend(),
                                           [&assigned](const OrderItemData& candidate) {
                                               return candidate.id == assigned.orderItemId;
                                           });
            if (line == order.items.cend()) {
                continue;
            }
            assignedLines.append(&*line);
            // The unit price comes from the order line, while the quantity and amount are the
            // split's own. For example, 0.5 of a 200.00 line shows "0.5" and the assigned amount.
            figures.append({Fmt::money(line->price), Fmt::fractionalQuantity(assigned.quantity),
                            Fmt::money(assigned.amount)});
        }
    }
    // For other split types figures is empty, so the columns are sized from the heads alone.
    const ItemTable table(generator, figures);
    QByteArray out = header;
    out += generator.hr();
    out += spacedRow(generator,
                     {EscPosColumn(6, QStringLiteral("Guest: ") + split.label, bold()),
                      EscPosColumn(6, QStringLiteral("Order: #") + order.displayId(), right())});
    out += spacedRow(
        generator,
        {EscPosColumn(6, QStringLiteral("Table: ") + tableOrNa(order)),
         EscPosColumn(6, Fmt::dateTime(order.createdAt, QStringLiteral("dd/MM HH:mm")), right())});
    out += generator.hr();
    out += table.heads();
    out += generator.hr();
    if (byItems) {
        for (qsizetype i = 0; i < assignedLines.size(); ++i) {
            out += table.name(lineDisplayName(*assignedLines.at(i)));
            out += table.row(figures.at(i));
        }
    } else {
        for (const OrderItemData& line : order.items) {
            out += table.name(lineDisplayName(line));
            // Each line shows its whole subtotal, not a share. The guest's share only appears in
            // the total below.
            out += figureRow(generator, 8, QStringLiteral("  Full price:"),
                             Fmt::money(line.lineSubtotal));
        }
    }
    out += generator.hr();
    out += figureRow(generator, 7, QStringLiteral("GUEST SHARE TOTAL"),
                     QStringLiteral("Rs. ") + Fmt::money(split.amount), bold(), boldRight());
    const QString method = split.paymentMethod();
    // The payment line needs both a paid split and a method that is not empty.
    if (split.paid && !method.isEmpty()) {
        out += generator.text(QStringLiteral("Paid via: ") + method.toUpper(), boldCentred());
    }
    out += generator.feed(1);
    out += generator.text(QStringLiteral("Thank you for visiting!"), centred());
    out += generator.feed(3);
    out += generator.cut();
    return out;
}
