/*
 * Builds every receipt layout (test receipt, kitchen ticket, bill and split bill) from fixed
 * orders and times and checks the bytes against golden files on both paper widths. It then tests
 * the parts those layouts rest on: merging bill lines, number and date formats, reading a KOT from
 * a JSON map, column spacing and figure width. Fixtures are plain functions returning fresh
 * values, and layout() maps a row name to the bytes it prints, so the golden table, the spacing
 * tests and the queue test share one set of receipts. The last test queues jobs offline and prints
 * them once connected.
 */
#include "core/printer/receipt_header.h"
#include "core/printer/receipt_layouts.h"
#include "core/utils/iso_date_time.h"
#include "escpos_describe.h"
#include "local_db/local_db_fixture.h"
#include "platform/escpos/escpos_generator.h"
#include "printer_test_support.h"
#include "support/picture_bytes.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

// Golden receipts live in tests/printer/golden: NAME_58.bin / NAME_80.bin, with NAME_*.txt
// beside them showing the same bytes readably. After an intended layout change, regenerate
// them with VANDRELL_UPDATE_GOLDEN=1 and read the .txt diff before committing.

namespace {

// Fixed times keep golden bytes stable; a KOT shows placedAt (19:07) when it can read the order's
// own time and printedAt (19:12) otherwise.
const QDateTime placedAt(QDate(2024, 3, 5), QTime(19, 7, 9));
const QDateTime printedAt(QDate(2024, 3, 5), QTime(19, 12, 45));

// An add-on priced 10 whose quantity equals its per-unit count, so either field reads the same.
QJsonObject addon(const char* name, int perUnit) {
    return QJsonObject{{"id", 90},
                       {"name", name},
                       {"price", 10},
                       {"quantity", perUnit},
                       {"quantity_per_unit", perUnit}};
}

// An order line whose menuItemId is ten times its id and whose lineSubtotal is price times
// quantity; round defaults to 1.
OrderItemData line(qint64 id, const QString& name, int quantity, double price,
                   std::optional<QString> variation = std::nullopt, QList<QJsonObject> addons = {},
                   int round = 1) {
    OrderItemData item;
    item.id = id;
    item.menuItemId = id * 10;
    item.name = name;
    item.quantity = quantity;
    item.price = price;
    item.lineSubtotal = price * quantity;
    item.variationName = std::move(variation);
    item.addons = std::move(addons);
    item.round = round;
    return item;
}

// An offline order placed at `placedAt`, without lines or figures.
OrderData order(qint64 id, const QString& status, const QString& paymentStatus,
                const QString& orderType, std::optional<QString> table = std::nullopt) {
    OrderData order;
    order.id = id;
    // An offline order is labelled #OFF- plus its id, as the queue test expects.
    order.isOffline = true;
    order.tableNumber = std::move(table);
    order.status = status;
    order.paymentStatus = paymentStatus;
    order.orderType = orderType;
    order.createdAt = placedAt;
    return order;
}

// Merged lines (three of Paneer Tikka at 20.00 over two rounds), a different price, a
// variation at the same price, a long name, a guest and a discount.
OrderData dineInOrder() {
    OrderData dineIn = order(42, QStringLiteral("Pending"), QStringLiteral("Unpaid"),
                             QStringLiteral("Dine-in"), QStringLiteral("T4"));
    dineIn.guestName = QStringLiteral("Asha");
    dineIn.items = {
        line(1, QStringLiteral("Paneer Tikka"), 1, 20, std::nullopt, {addon("Extra Cheese", 1)}),
        line(2, QStringLiteral("Paneer Tikka"), 2, 20, std::nullopt, {addon("Mint Dip", 2)}, 2),
        line(3, QStringLiteral("Paneer Tikka"), 1, 25),
        line(4, QStringLiteral("Paneer Tikka"), 1, 20, QStringLiteral("Large")),
        line(5, QStringLiteral("Masala Chai with Cardamom and Fresh Ginger"), 3, 15.5)};
    dineIn.subtotal = 151.5;
    dineIn.taxAmount = 7.58;
    dineIn.discountTotal = 15.5;
    dineIn.totalPrice = 143.58;
    return dineIn;
}

// No table, no guest, no discount.
OrderData takeawayOrder() {
    OrderData takeaway =
        order(7, QStringLiteral("Completed"), QStringLiteral("Paid"), QStringLiteral("Takeaway"));
    takeaway.items = {line(1, QStringLiteral("Veg Biryani"), 2, 180),
                      line(2, QStringLiteral("Lassi"), 1, 60, QStringLiteral("Sweet"))};
    // 2 * 180 + 60 = 420, with 5% tax of 21 the total is 441.
    takeaway.subtotal = 420;
    takeaway.taxAmount = 21;
    takeaway.totalPrice = 441;
    return takeaway;
}

// A line whose add-on is longer than a 58 mm line (48 characters on the ticket, 46 on the bill)
// beside one that fits.
OrderData longAddonOrder() {
    OrderData longAddon = order(11, QStringLiteral("Pending"), QStringLiteral("Unpaid"),
                                QStringLiteral("Dine-in"), QStringLiteral("T2"));
    longAddon.items = {line(1, QStringLiteral("Garlic Naan"), 2, 60, std::nullopt,
                            {addon("Extra Roasted Garlic Butter Dip Sauce", 1), addon("Ghee", 1)})};
    // 2 * 60 = 120, with 5% tax of 6 the total is 126.
    longAddon.subtotal = 120;
    longAddon.taxAmount = 6;
    longAddon.totalPrice = 126;
    return longAddon;
}

// A line whose add-on name has no blank to break at and is longer than the rest of a line after
// its "+" on a 58 mm bill (38 characters) and on an 80 mm ticket (42), beside one that fits.
OrderData unbrokenAddonOrder() {
    // Starts from longAddonOrder, so figures and table stay the same; only the first line's
    // add-ons change.
    OrderData order = longAddonOrder();
    order.items.first().addons = {addon("Extra-Roasted-Garlic-Butter-Dip-Sauce-With-Chilli-Oil", 1),
                                  addon("Ghee", 1)};
    return order;
}

// An item of a by-items split: the order line it points to, its quantity and amount.
BillSplitItemData assigned(qint64 orderItemId, double quantity, double amount) {
    BillSplitItemData item;
    item.orderItemId = orderItemId;
    item.quantity = quantity;
    item.amount = amount;
    return item;
}

BillSplitData itemsSplit() {
    BillSplitData split;
    split.id = 3;
    split.orderId = 7;
    split.label = QStringLiteral("Guest 2");
    split.splitType = QStringLiteral("by_items");
    split.amount = 150;
    split.paid = true;
    split.payment = QJsonObject{{"payment_method", "upi"}};
    split.items = {assigned(1, 0.5, 90), assigned(99, 1, 10), assigned(2, 1.0, 60),
                   assigned(1, 1.0 / 3.0, 60)};
    return split;
}

BillSplitData equalSplit() {
    BillSplitData split;
    split.id = 4;
    split.label = QStringLiteral("Guest 1");
    split.splitType = QStringLiteral("equal");
    // 220.5 is half of takeawayOrder's total of 441; an equal split carries no items.
    split.amount = 220.5;
    split.paid = false;
    split.payment = QJsonObject{{"payment_method", "cash"}};
    return split;
}

// A placed order's JSON: an empty table, a line without quantity, one without menu item,
// names Latin-1 cannot hold, no "created_at".
QJsonObject placedOrderMap() {
    // The second line's name holds Devanagari and the rupee sign, which a ticket prints as ? and
    // Rs.
    return QJsonObject{
        {"id", 42},
        {"table_number", ""},
        {"order_type", "Takeaway"},
        {"items",
         QJsonArray{QJsonObject{{"menu_item", QJsonObject{{"id", 5}, {"name", "Café Latte"}}},
                                {"variation", QJsonObject{{"name", "Oat"}}},
                                {"quantity", 2},
                                {"addons",
                                 QJsonArray{QJsonObject{{"name", "Shot"}, {"quantity_per_unit", 1}},
                                            QJsonObject{{"name", "Syrup"}}}}},
                    QJsonObject{{"menu_item", QJsonObject{{"id", 6}, {"name", "पनीर ₹ Roll"}}}},
                    QJsonObject{{"quantity", 1}}}}};
}

// Large figures: a quantity of 10 beside an amount of 12500.00 and a quantity of 100.
OrderData largeOrder() {
    OrderData large = order(8, QStringLiteral("Served"), QStringLiteral("Unpaid"),
                            QStringLiteral("Dine-in"), QStringLiteral("T12"));
    // 10 * 1250 = 12500 and 100 * 15 = 1500, subtotal 14000, 5% tax 700.
    large.items = {line(1, QStringLiteral("Banquet Platter"), 10, 1250),
                   line(2, QStringLiteral("Samosa"), 100, 15)};
    large.subtotal = 14000;
    large.taxAmount = 700;
    large.totalPrice = 14700;
    return large;
}

// A share of the large order holding whole, half and third quantities.
BillSplitData largeSplit() {
    BillSplitData split = itemsSplit();
    split.orderId = 8;
    split.amount = 13000;
    // 100/3 samosas print as 33.33; the 10 platters print without decimals.
    split.items = {assigned(1, 10, 12500), assigned(2, 100.0 / 3.0, 500)};
    return split;
}

// A takeaway of 16 platters at 6250.00: a line, subtotal and total of a lakh and more.
OrderData lakhOrder() {
    OrderData lakh =
        order(9, QStringLiteral("Completed"), QStringLiteral("Paid"), QStringLiteral("Takeaway"));
    // 16 * 6250 = 100000.
    lakh.items = {line(1, QStringLiteral("Banquet Platter"), 16, 6250)};
    lakh.subtotal = 100000;
    lakh.taxAmount = 5000;
    lakh.totalPrice = 105000;
    return lakh;
}

// The largest figures a bill holds: a line of 99,99,999.99 with a long name, a thousand of
// one item, a discount and a total of 99,99,999.99.
OrderData croreOrder() {
    OrderData crore = order(10, QStringLiteral("Served"), QStringLiteral("Unpaid"),
                            QStringLiteral("Dine-in"), QStringLiteral("T1"));
    // 9999999.99 + 1000 * 15 = 10014999.99; the 15000 discount brings the total back to 9999999.99
    // with no tax.
    crore.items = {line(1, QStringLiteral("Wedding Buffet for the Whole Family"), 1, 9999999.99,
                        QStringLiteral("Gold")),
                   line(2, QStringLiteral("Samosa"), 1000, 15)};
    crore.subtotal = 10014999.99;
    crore.taxAmount = 0;
    crore.discountTotal = 15000;
    crore.totalPrice = 9999999.99;
    return crore;
}

BillSplitData croreItemsSplit() {
    BillSplitData split = itemsSplit();
    split.orderId = 10;
    split.label = QStringLiteral("Guest 1");
    split.amount = 10007499.99;
    split.paid = false;
    // The whole buffet plus 500 of the 1000 samosas at 15: 9999999.99 + 7500 = 10007499.99.
    split.items = {assigned(1, 1, 9999999.99), assigned(2, 500, 7500)};
    return split;
}

BillSplitData croreEqualSplit() {
    BillSplitData split = equalSplit();
    split.orderId = 10;
    split.amount = 5000000;
    return split;
}

// The JSON map of an order placed through the local repository, as the KOT auto-print gets
// it: its add-ons carry "quantity" and no "quantity_per_unit".
// An order as a damaged payload reads: a line read whole, then lines of which one field cannot
// be read (the last of them stores no amount beside its price), and an entry that is no line.
// The figures are the stored ones, which these lines add up to only with the quantities that
// could not be read.
OrderData unreadLinesOrder() {
    const QJsonObject payload = QJsonDocument::fromJson(R"({
        "id": 43, "is_offline": true, "table_number": "T2", "status": "Pending",
        "payment_status": "Unpaid", "order_type": "Dine-in", "subtotal": 1146,
        "tax_amount": 57.3, "total_price": 1203.3, "created_at": "2024-03-05T19:07:09",
        "items": [
          {"id": 1, "menu_item_id": 10, "quantity": 2, "price": 200, "line_subtotal": 400,
           "menu_item": {"name": "Thali"}},
          {"id": 2, "menu_item_id": 20, "quantity": "2", "price": 60, "line_subtotal": 120,
           "menu_item": {"name": "Lassi"}},
          {"id": 3, "menu_item_id": 30, "quantity": "two", "price": 15.5, "line_subtotal": 31,
           "menu_item": {"name": "Masala Chai"}},
          {"id": 4, "menu_item_id": 40, "quantity": 2.5, "price": 40, "line_subtotal": 100,
           "menu_item": {"name": "Butter Naan"}},
          {"id": 5, "menu_item_id": 50, "quantity": null, "price": 90, "line_subtotal": 90,
           "menu_item": {"name": "Dal"}},
          {"menu_item_id": 60, "quantity": 1, "price": 120, "line_subtotal": 120,
           "menu_item": {"name": "Paneer Tikka"}},
          {"id": 7, "menu_item_id": "70", "quantity": 1, "price": 80, "line_subtotal": 80,
           "menu_item": {"name": "Gulab Jamun"}},
          {"id": 8, "menu_item_id": 80, "quantity": 1, "price": 70, "line_subtotal": 70,
           "menu_item": {"name": "Raita"}, "addons": [3, {"name": "Mint", "quantity": 1}]},
          {"id": 9, "menu_item_id": 90, "quantity": 3, "price": "abc", "line_subtotal": 135,
           "menu_item": {"name": "Jeera Rice"}},
          {"id": 10, "menu_item_id": 100, "quantity": 2, "price": "n/a",
           "menu_item": {"name": "Papad"}},
          "x"]})")
                                    .object();
    // The names of fields that could not be read land here and are not checked.
    QStringList unreadable;
    OrderData order = OrderData::fromJsonFieldByField(payload, unreadable);
    // The parsed created_at is replaced, so the time matches the other golden receipts.
    order.createdAt = placedAt;
    return order;
}

QJsonObject localPlacedOrderMap() {
    // A fresh local database; the order goes through createOrderFromCart, so its map has the shape
    // the repository gives it.
    LocalDbFixture local;
    MenuItem biryani = testMenuItem(4, QStringLiteral("Veg Biryani"), 180);
    CartItem withAddons = testLine(biryani, 2, 220,
                                   {CartAddon{61, QStringLiteral("Raita"), 20, 1},
                                    CartAddon{62, QStringLiteral("Salan"), 10, 2}});
    withAddons.variationId = 41;
    withAddons.variationName = QStringLiteral("Full");
    const OrderData placed = runTask(local.repository.createOrderFromCart(
        {withAddons, testLine(5, QStringLiteral("Lassi"), 1, 60)}, QStringLiteral("Dine-in"),
        QStringLiteral("T3")));
    QJsonObject map = placed.toJson();
    // A fixed UTC ISO time replaces whatever the repository stored, so the ticket's time is
    // stable.
    map.insert(QStringLiteral("created_at"), toIsoUtcString(placedAt));
    return map;
}

QImage checkerLogo() {
    QImage logo(20, 6, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            // An odd (x/2 + y/2) gives black: 2 by 2 blocks alternate, so (0,0) is white and (2,0)
            // black.
            logo.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return logo;
}

// A header with no logo and the branch Branch Name; split bills pass no name, so the branch
// becomes the title.
QByteArray header(const EscPosGenerator& g, const QString& subtitle,
                  std::optional<QString> name = QStringLiteral("Spice Hub")) {
    return receiptHeaderBytes(g, std::nullopt, name, QStringLiteral("Branch Name"), subtitle);
}

// Maps a golden name to the bytes for that paper, building its fixtures afresh each call.
QByteArray layout(const QString& name, EscPosPaperSize paper) {
    const EscPosGenerator g(paper);
    // Any paper other than 58 mm counts as 80 mm for the logo limits and the test receipt's width
    // line.
    const PrinterWidth width =
        paper == EscPosPaperSize::mm58 ? PrinterWidth::mm58 : PrinterWidth::mm80;
    if (name == u"test_receipt") {
        QByteArray logoHeader;
        // The checker logo goes through the same decoding, scaling and thresholding as a real
        // logo, with the limits of this width.
        const auto logo = processReceiptLogo(pngBytes(checkerLogo()), logoLimits(width).maxWidth,
                                             logoLimits(width).maxHeight);
        logoHeader =
            receiptHeaderBytes(g, imageFromPreparedLogo(*logo), QStringLiteral("Spice Hub"),
                               std::nullopt, QStringLiteral("Test Receipt (USB/BT)"));
        return buildTestReceipt(g, logoHeader, width, printedAt);
    }
    if (name == u"kot") {
        return buildKot(g, kotTicketFromOrder(dineInOrder()), printedAt);
    }
    if (name == u"kot_map") {
        // printedAt is the time the ticket uses when the map's created_at is absent or unreadable.
        return buildKot(g, kotTicketFromMap(placedOrderMap(), printedAt), printedAt);
    }
    if (name == u"kot_local") {
        return buildKot(g, kotTicketFromMap(localPlacedOrderMap(), printedAt), printedAt);
    }
    if (name == u"kot_large") {
        return buildKot(g, kotTicketFromOrder(largeOrder()), printedAt);
    }
    if (name == u"bill_large") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), largeOrder());
    }
    if (name == u"split_large") {
        // splitBillSubtitle(1, 2) is the subtitle for share one of two.
        return buildSplitBill(g, header(g, splitBillSubtitle(1, 2), std::nullopt), largeOrder(),
                              largeSplit());
    }
    if (name == u"bill_lakh") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), lakhOrder());
    }
    if (name == u"bill_crore") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), croreOrder());
    }
    if (name == u"split_crore") {
        return buildSplitBill(g, header(g, splitBillSubtitle(1, 2), std::nullopt), croreOrder(),
                              croreItemsSplit());
    }
    if (name == u"split_crore_equal") {
        return buildSplitBill(g, header(g, splitBillSubtitle(2, 2), std::nullopt), croreOrder(),
                              croreEqualSplit());
    }
    if (name == u"kot_crore") {
        return buildKot(g, kotTicketFromOrder(croreOrder()), printedAt);
    }
    if (name == u"bill_unread_lines") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), unreadLinesOrder());
    }
    if (name == u"kot_addon") {
        return buildKot(g, kotTicketFromOrder(longAddonOrder()), printedAt);
    }
    if (name == u"bill_addon") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), longAddonOrder());
    }
    if (name == u"kot_addon_unbroken") {
        return buildKot(g, kotTicketFromOrder(unbrokenAddonOrder()), printedAt);
    }
    if (name == u"bill_addon_unbroken") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), unbrokenAddonOrder());
    }
    if (name == u"bill") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), dineInOrder());
    }
    if (name == u"bill_takeaway") {
        return buildBill(g, header(g, QStringLiteral("TAX INVOICE")), takeawayOrder());
    }
    if (name == u"split_items") {
        return buildSplitBill(g, header(g, splitBillSubtitle(2, 3), std::nullopt), takeawayOrder(),
                              itemsSplit());
    }
    if (name == u"split_equal") {
        return buildSplitBill(g, header(g, splitBillSubtitle(1, 2), std::nullopt), takeawayOrder(),
                              equalSplit());
    }
    // An unlisted name stops the test run rather than comparing empty bytes.
    qFatal("unknown layout");
}

QString goldenPath(const QString& name, EscPosPaperSize paper, const char* extension) {
    // bill on 58 mm gives testSourceDir() + /printer/golden/bill_58.bin.
    return testSourceDir() + QStringLiteral("/printer/golden/") + name +
           (paper == EscPosPaperSize::mm58 ? QStringLiteral("_58.") : QStringLiteral("_80.")) +
           QLatin1String(extension);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, which goldenBytes reports as missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReceiptLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 21 names on both widths give 42 rows, named like bill_58.
    void goldenBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("paper");
        for (const char* name :
             {"test_receipt",       "kot",         "kot_map",           "kot_local",
              "kot_large",          "bill",        "bill_takeaway",     "bill_large",
              "split_items",        "split_equal", "split_large",       "bill_lakh",
              "bill_crore",         "split_crore", "split_crore_equal", "kot_crore",
              "bill_unread_lines",  "kot_addon",   "bill_addon",        "kot_addon_unbroken",
              "bill_addon_unbroken"}) {
            for (auto paper : {EscPosPaperSize::mm58, EscPosPaperSize::mm80}) {
                QTest::addRow("%s_%s", name, paper == EscPosPaperSize::mm58 ? "58" : "80")
                    << QString::fromLatin1(name) << int(paper);
            }
        }
    }
    void goldenBytes() {
        QFETCH(QString, name);
        QFETCH(int, paper);
        const auto size = EscPosPaperSize(paper);
        const QByteArray bytes = layout(name, size);
        // describeEscPos renders the bytes readably; the .txt golden holds this text.
        const QString text = describeEscPos(bytes);
        const QString binPath = goldenPath(name, size, "bin");
        const QString txtPath = goldenPath(name, size, "txt");
        // With VANDRELL_UPDATE_GOLDEN set, both files are rewritten and nothing is compared.
        if (qEnvironmentVariableIsSet("VANDRELL_UPDATE_GOLDEN")) {
            QFile bin(binPath);
            QVERIFY(bin.open(QIODevice::WriteOnly));
            bin.write(bytes);
            QFile txt(txtPath);
            QVERIFY(txt.open(QIODevice::WriteOnly));
            txt.write(text.toUtf8());
            return;
        }
        const QByteArray golden = readFile(binPath);
        QVERIFY2(!golden.isEmpty(), qPrintable(QStringLiteral("missing ") + binPath));
        // On a mismatch the readable texts are compared first because their diff shows the place;
        // if they agree, the hex dump shows the byte.
        if (bytes != golden) {
            QCOMPARE(text, describeEscPos(golden)); // shows where they part
            QCOMPARE(bytes.toHex(' '), golden.toHex(' '));
        }
        // The .txt golden must match even when the bytes agree, so a stale readable file fails.
        QCOMPARE(QString::fromUtf8(readFile(txtPath)), text);
    }

    void mergesBillLinesByNameAndPrice() {
        const QList<MergedBillItem> merged = mergeBillItems(dineInOrder().items);
        QCOMPARE(merged.size(), 4);
        QCOMPARE(merged.at(0).name, QStringLiteral("Paneer Tikka"));
        QCOMPARE(merged.at(0).quantity, 3);
        QCOMPARE(merged.at(0).lineTotal, 60.0);
        QCOMPARE(merged.at(0).addons.size(), 1);
        QCOMPARE(merged.at(0).addons.first().value("name").toString(),
                 QStringLiteral("Extra Cheese"));
        QCOMPARE(merged.at(1).unitPrice, 25.0);
        QCOMPARE(merged.at(2).name, QStringLiteral("Paneer Tikka (Large)"));
        QCOMPARE(merged.at(3).quantity, 3);
    }

    void formats_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        namespace F = ReceiptFormat;
        // money rounds to two places with ties upward: 0.125 is exact in binary and gives 0.13.
        QTest::newRow("money") << F::money(12.5) << "12.50";
        QTest::newRow("money tie up") << F::money(0.125) << "0.13";
        QTest::newRow("negative money") << F::money(-3) << "-3.00";
        // Whole quantities drop their decimals, others keep up to two, and 0.999 rounds to 1.
        QTest::newRow("one") << F::fractionalQuantity(1) << "1";
        QTest::newRow("half") << F::fractionalQuantity(0.5) << "0.5";
        QTest::newRow("third") << F::fractionalQuantity(1.0 / 3.0) << "0.33";
        QTest::newRow("almost one") << F::fractionalQuantity(0.999) << "1";
        // The per-unit count wins; quantity is used when it is absent or null, and 1 when both
        // are.
        QTest::newRow("add-on per unit")
            << F::addonQuantity(QJsonObject{{"quantity_per_unit", 2}, {"quantity", 4}}) << "2";
        QTest::newRow("add-on quantity only")
            << F::addonQuantity(QJsonObject{{"quantity", 3}}) << "3";
        QTest::newRow("add-on null per unit")
            << F::addonQuantity(QJsonObject{{"quantity_per_unit", QJsonValue()}, {"quantity", 2}})
            << "2";
        QTest::newRow("add-on without quantity") << F::addonQuantity(QJsonObject{}) << "1";
        QTest::newRow("month") << F::dateTime(placedAt, QStringLiteral("dd-MMM-yyyy HH:mm:ss"))
                               << "05-Mar-2024 19:07:09";
        // Whole JSON numbers print without a fraction; null and undefined both print null.
        QTest::newRow("whole json number") << F::jsonText(QJsonValue(2.0)) << "2";
        QTest::newRow("json real") << F::jsonText(QJsonValue(1.5)) << "1.5";
        QTest::newRow("json null") << F::jsonText(QJsonValue()) << "null";
        QTest::newRow("json absent") << F::jsonText(QJsonValue(QJsonValue::Undefined)) << "null";
    }
    void formats() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void kotMapReading_data() {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("error"); // empty: laid out
        QTest::addColumn<QString>("time");  // the order row's time when laid out
        const QString created = toIsoUtcString(placedAt);
        // created_at written as UTC ISO text reads back as 19:07; absent, empty or unparsable text
        // falls back to printedAt (19:12). A non-text created_at, non-list items or addons, or a
        // non-map item throw ReceiptDataError with the listed message.
        QTest::newRow("created_at read")
            << QJsonObject{{"id", 1}, {"created_at", created}} << QString() << "19:07";
        QTest::newRow("created_at absent") << QJsonObject{{"id", 1}} << QString() << "19:12";
        QTest::newRow("created_at empty")
            << QJsonObject{{"id", 1}, {"created_at", ""}} << QString() << "19:12";
        QTest::newRow("created_at not a date")
            << QJsonObject{{"id", 1}, {"created_at", "soon"}} << QString() << "19:12";
        QTest::newRow("created_at a number")
            << QJsonObject{{"id", 1}, {"created_at", 5}} << "\"created_at\" is not text"
            << "";
        QTest::newRow("items a map")
            << QJsonObject{{"id", 1}, {"items", QJsonObject{}}} << "\"items\" is not a list"
            << "";
        QTest::newRow("items with a number") << QJsonObject{{"id", 1}, {"items", QJsonArray{3}}}
                                             << "\"items\" holds an entry that is not a map"
                                             << "";
        QTest::newRow("addons of text")
            << QJsonObject{{"id", 1}, {"items", QJsonArray{QJsonObject{{"addons", "x"}}}}}
            << "\"addons\" is not a list"
            << "";
    }
    void kotMapReading() {
        QFETCH(QJsonObject, order);
        QFETCH(QString, error);
        QFETCH(QString, time);
        // Both ways fail as they should: no exception where one is expected trips QVERIFY2, and an
        // unexpected one compares its message with an empty string.
        try {
            const KotTicket ticket = kotTicketFromMap(order, printedAt);
            QVERIFY2(error.isEmpty(), "expected an error");
            QCOMPARE(ReceiptFormat::dateTime(ticket.orderTime, QStringLiteral("HH:mm")), time);
        } catch (const ReceiptDataError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void kotMapLinesAndUnencodableText() {
        // An empty table stays empty, the line without quantity prints 1, the add-on without
        // per-unit count prints 1, and the line without menu item is named UNKNOWN.
        const KotTicket ticket = kotTicketFromMap(placedOrderMap(), printedAt);
        QCOMPARE(ticket.orderNumber, QStringLiteral("42"));
        QCOMPARE(ticket.tableNumber, QString());
        QCOMPARE(ticket.lines.size(), 3);
        QCOMPARE(ticket.lines.at(0).addons.at(1).quantityPerUnit, QStringLiteral("1"));
        QCOMPARE(ticket.lines.at(1).quantity, QStringLiteral("1"));
        QCOMPARE(ticket.lines.at(2).name, QStringLiteral("UNKNOWN"));
        // Text Latin-1 cannot hold prints as "?", the rupee sign as "Rs."; the job goes on.
        const QByteArray bytes =
            buildKot(EscPosGenerator(EscPosPaperSize::mm80), ticket, printedAt);
        // Each of the four Devanagari characters becomes ?, the rupee sign becomes Rs., and the
        // name is uppercased.
        QVERIFY(bytes.contains("???? Rs. ROLL"));
        // É is written as its single Latin-1 byte; the variation keeps its case.
        QVERIFY(bytes.contains("CAF\xc9 LATTE (Oat)"));
        // An empty table still prints its label, with nothing after it.
        QVERIFY(bytes.contains("TABLE: \n"));
    }

    // Columns that would touch keep a blank between them, and quantities print as on screen.
    void neighbouringColumnsNeverTouch() {
        for (auto paper : {EscPosPaperSize::mm58, EscPosPaperSize::mm80}) {
            const QByteArray bill = layout(QStringLiteral("bill_large"), paper);
            // Quantity 10 and amount 12500.00 sit in neighbouring columns and would run together
            // without the blank.
            QVERIFY(!bill.contains("1012500.00"));
            QVERIFY(bill.contains("10 12500.00"));
            const QByteArray split = layout(QStringLiteral("split_large"), paper);
            // Split quantities print as on screen: 10 as 10, and 100/3 as 33.33 rather than more
            // digits.
            QVERIFY(!split.contains("1.012500.00"));
            QVERIFY(split.contains("10 12500.00"));
            QVERIFY(split.contains("33.33 "));
            QVERIFY(!split.contains("33333"));
            const QByteArray kot = layout(QStringLiteral("kot_local"), paper);
            // Local-repository add-ons carry only quantity, which the ticket reads instead of
            // printing null.
            QVERIFY(kot.contains("+ Raita (x1)"));
            QVERIFY(kot.contains("+ Salan (x2)"));
            QVERIFY(!kot.contains("null"));
        }
        const QString kot =
            describeEscPos(layout(QStringLiteral("kot_large"), EscPosPaperSize::mm58));
        // On 58 mm the x after 100 never touches the item name.
        QVERIFY2(!kot.contains("100 xSAMOSA") && !kot.contains("xSAMOSA"), qPrintable(kot));
    }

    // However large, every figure prints whole on one line with a blank or the line's end on
    // either side, and the line stays inside the paper: the names give way instead.
    void figuresPrintWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("figures");
        // Each figure of the layout must appear whole on some line.
        const QStringList large{"1250.00", "10",       "12500.00", "15.00",       "100",
                                "1500.00", "14000.00", "700.00",   "Rs. 14700.00"};
        const QStringList crore{"9999999.99", "1",    "15.00",     "1000",
                                "15000.00",   "0.00", "-15000.00", "Rs. 9999999.99"};
        QTest::newRow("bill_large") << "bill_large" << large;
        QTest::newRow("bill_lakh")
            << "bill_lakh" << QStringList{"6250.00", "16", "100000.00", "5000.00", "Rs. 105000.00"};
        QTest::newRow("bill_crore") << "bill_crore" << (crore + QStringList{"10014999.99"});
        QTest::newRow("split_crore")
            << "split_crore"
            << QStringList{"9999999.99", "1", "15.00", "500", "7500.00", "Rs. 10007499.99"};
        QTest::newRow("split_crore_equal")
            << "split_crore_equal" << QStringList{"9999999.99", "15000.00", "Rs. 5000000.00"};
        QTest::newRow("kot_crore") << "kot_crore" << QStringList{"1 x", "1000 x"};
    }
    void figuresPrintWhole() {
        QFETCH(QString, name);
        QFETCH(QStringList, figures);
        for (auto paper : {EscPosPaperSize::mm58, EscPosPaperSize::mm80}) {
            const QStringList lines = printedEscPosLines(layout(name, paper));
            const int width = EscPosGenerator(paper).charsPerLine();
            for (const QString& figure : figures) {
                // The figure must start at the line's start or after a blank and end before a
                // blank or the line's end, so 10 does not match inside 1012500.00.
                const QRegularExpression whole(QStringLiteral("(^| )") +
                                               QRegularExpression::escape(figure) +
                                               QStringLiteral("( |$)"));
                const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                    return whole.match(l).hasMatch();
                });
                QVERIFY2(line != lines.end(),
                         qPrintable(figure + QStringLiteral(" in:\n") + lines.join(u'\n')));
                // That paper's charsPerLine caps the line holding the figure.
                QVERIFY2(line->size() <= width, qPrintable(*line));
            }
        }
    }

    void kotOfAnOrderWithoutTableHasNoTableLine() {
        // takeawayOrder has no table, so no TABLE line prints, and the order type is uppercased.
        const QByteArray bytes = buildKot(EscPosGenerator(EscPosPaperSize::mm58),
                                          kotTicketFromOrder(takeawayOrder()), printedAt);
        QVERIFY(!bytes.contains("TABLE"));
        QVERIFY(bytes.contains("Type: TAKEAWAY"));
    }

    // Labels, and a test receipt that names the width set when it prints.
    void printOperationsQueueLabelledJobs() {
        // The rig starts with no printer connected, so each print is queued and sets
        // lastPrintError.
        PrinterRig rig;
        rig.start();
        const auto lastError = [&rig] { return rig.state().lastPrintError.value_or(QString()); };
        runTask(rig.service->printKOT(dineInOrder()));
        // Offline orders are labelled OFF- plus the id, and a split adds its label after a dash.
        QCOMPARE(lastError(), QStringLiteral("Printer offline. KOT #OFF-42 queued for retry."));
        runTask(rig.service->printBill(dineInOrder(), QStringLiteral("Spice Hub")));
        QCOMPARE(lastError(), QStringLiteral("Printer offline. Bill #OFF-42 queued for retry."));
        runTask(rig.service->printSplitBill(takeawayOrder(), itemsSplit(), 2, 3));
        QCOMPARE(lastError(),
                 QStringLiteral("Printer offline. Split bill #OFF-7 - Guest 2 queued for retry."));
        // A map order is labelled by its id alone.
        runTask(rig.service->printKOTFromMap(placedOrderMap()));
        QCOMPARE(lastError(), QStringLiteral("Printer offline. KOT #42 queued for retry."));
        runTask(rig.service->printTestReceipt(QStringLiteral("Spice Hub")));
        QCOMPARE(rig.state().pendingPrintJobs, 5);

        // The width changes after queuing; the retried jobs print at 80 mm, as the test receipt's
        // Paper: 80mm line shows.
        rig.service->setPrinterWidth(PrinterWidth::mm80);
        connectSystemPrinter(rig);
        runTask(rig.service->retryQueuedPrints());
        QCOMPARE(rig.plugin.printed.size(), 5);
        const EscPosGenerator g(EscPosPaperSize::mm80);
        QCOMPARE(rig.plugin.printed.at(1), layout(QStringLiteral("bill"), EscPosPaperSize::mm80));
        // The split bill's header has no name, branch or logo, only the split subtitle.
        QCOMPARE(rig.plugin.printed.at(2),
                 buildSplitBill(g,
                                receiptHeaderBytes(g, std::nullopt, std::nullopt, std::nullopt,
                                                   splitBillSubtitle(2, 3)),
                                takeawayOrder(), itemsSplit()));
        QVERIFY(rig.plugin.printed.at(4).contains("Paper: 80mm"));
    }
};

VANDRELL_TEST_MAIN(TestReceiptLayouts)
#include "tst_receipt_layouts.moc"
