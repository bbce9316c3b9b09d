#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/printer/printer_models.h"
#include "features/orders/models/order_data.h"

class EscPosGenerator;

// The printed formats. Each builder is pure: it gives the bytes of one receipt for the
// generator's paper, from the data and times it is handed. Builders throw (ReceiptDataError,
// EscPosError) for data they cannot lay out.

// Thrown for order data of the wrong shape (for example "items" that is not a list of maps).
class ReceiptDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Formats shared by the layouts.
namespace ReceiptFormat {
// Two fixed decimals (12.5 gives "12.50").
QString money(double amount);
// A share's quantity as the screens show it: at most two decimals, trailing zeros dropped
// (1 gives "1", 0.5 "0.5", 1/3 "0.33").
QString fractionalQuantity(double quantity);
// An add-on's quantity per unit: its "quantity_per_unit", else its "quantity", else 1.
QString addonQuantity(const QJsonObject& addon);
// `pattern` with English month names, in local time.
QString dateTime(const QDateTime& when, const QString& pattern);
// A JSON value as printed inside a line: text as is, whole numbers without decimals, other
// numbers in their shortest form, booleans as true/false, null or absent as "null".
QString jsonText(const QJsonValue& value);
} // namespace ReceiptFormat

// One line of a kitchen ticket.
struct KotLine {
    QString quantity; // printed before " x"
    QString name;     // already in capitals
    std::optional<QString> variation;
    struct Addon {
        QString name;
        QString quantityPerUnit;
    };
    QList<Addon> addons;
};

// The content of a kitchen ticket, from an order record or a placed order's JSON map.
struct KotTicket {
    QString orderNumber; // after "Order: #"
    std::optional<QString> tableNumber;
    std::optional<QString> orderType;
    QDateTime orderTime;
    QList<KotLine> lines;
};

// The ticket of a placed order's JSON map ("id", "table_number", "order_type", "created_at",
// "items"); `now` stands in for a missing or unreadable "created_at".
KotTicket kotTicketFromMap(const QJsonObject& order, const QDateTime& now);

// The ticket of an order record: its display id, table (an empty one too), type and time.
KotTicket kotTicketFromOrder(const OrderData& order);

// An order line's name, with " (" variation ")" when it has one.
QString lineDisplayName(const OrderItemData& line);

// Lines of a bill after merging those with the same display name and unit price, in the order
// each was first met; the first line's add-ons stand for the merged line. A line not read whole
// is never merged and carries its mark.
struct MergedBillItem {
    QString name;
    int quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
    QList<QJsonObject> addons;
    bool quantityRead = true;
    bool priceRead = true;
    bool subtotalRead = true;
    std::optional<QString> mark; // PartialOrder::lineMark
};
QList<MergedBillItem> mergeBillItems(const QList<OrderItemData>& lines);

// "SPLIT BILL (2 of 3)".
QString splitBillSubtitle(int position, int count);

QByteArray buildTestReceipt(const EscPosGenerator& generator, const QByteArray& header,
                            PrinterWidth width, const QDateTime& now);
QByteArray buildKot(const EscPosGenerator& generator, const KotTicket& ticket,
                    const QDateTime& now);
// `header`: the receipt header with the subtitle "TAX INVOICE".
QByteArray buildBill(const EscPosGenerator& generator, const QByteArray& header,
                     const OrderData& order);
// `header`: the receipt header with splitBillSubtitle() of the split's position.
QByteArray buildSplitBill(const EscPosGenerator& generator, const QByteArray& header,
                          const OrderData& order, const BillSplitData& split);
