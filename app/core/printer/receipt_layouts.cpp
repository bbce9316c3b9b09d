#include "core/printer/receipt_layouts.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

#include "platform/escpos/escpos_generator.h"

namespace ReceiptFormat {

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

QString fractionalQuantity(double quantity) {
    QString text = QString::number(quantity, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(quantity) && !text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString dateTime(const QDateTime& when, const QString& pattern) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(when.toLocalTime(), pattern);
}

QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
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
    throw ReceiptDataError("a list or map cannot be printed as text");
}

} // namespace ReceiptFormat

namespace {

namespace Fmt = ReceiptFormat;

bool absent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// A list of maps, or none for an absent value; anything else is refused.
QList<QJsonObject> mapList(const QJsonValue& value, const char* what) {
    QList<QJsonObject> maps;
    if (absent(value)) {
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
    if (absent(value)) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw ReceiptDataError(std::string("\"") + what + "\" is not a map");
    }
    return value.toObject();
}

QDateTime readTime(const QJsonValue& value, const QDateTime& now) {
    if (absent(value)) {
        return now;
    }
    if (!value.isString()) {
        throw ReceiptDataError("\"created_at\" is not text");
    }
    QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid() && text.size() > 10 && text.at(10) == u' ') {
        text[10] = u'T';
        parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    return parsed.isValid() ? parsed.toLocalTime() : now;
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
EscPosStyles smallCentred() {
    return EscPosStyles().withFont(EscPosFont::B).withAlign(EscPosAlign::Center);
}

} // namespace

KotTicket kotTicketFromMap(const QJsonObject& order, const QDateTime& now) {
    KotTicket ticket;
    ticket.orderNumber = Fmt::jsonText(order.value(QStringLiteral("id")));
    const QJsonValue table = order.value(QStringLiteral("table_number"));
    if (!absent(table)) {
        ticket.tableNumber = Fmt::jsonText(table);
    }
    const QJsonValue type = order.value(QStringLiteral("order_type"));
    if (!absent(type)) {
        ticket.orderType = Fmt::jsonText(type);
    }
    ticket.orderTime = readTime(order.value(QStringLiteral("created_at")), now);

    for (const QJsonObject& item : mapList(order.value(QStringLiteral("items")), "items")) {
        KotLine line;
        const std::optional<QJsonObject> menuItem =
            optionalMap(item.value(QStringLiteral("menu_item")), "menu_item");
        const QJsonValue name =
            menuItem ? menuItem->value(QStringLiteral("name")) : QJsonValue(QJsonValue::Undefined);
        line.name = (absent(name) ? QStringLiteral("Unknown") : Fmt::jsonText(name)).toUpper();
        if (const auto variation =
                optionalMap(item.value(QStringLiteral("variation")), "variation")) {
            line.variation = Fmt::jsonText(variation->value(QStringLiteral("name")));
        }
        const QJsonValue quantity = item.value(QStringLiteral("quantity"));
        line.quantity = absent(quantity) ? QStringLiteral("1") : Fmt::jsonText(quantity);
        for (const QJsonObject& addon : mapList(item.value(QStringLiteral("addons")), "addons")) {
            line.addons.append({Fmt::jsonText(addon.value(QStringLiteral("name"))),
                                Fmt::jsonText(addon.value(QStringLiteral("quantity_per_unit")))});
        }
        ticket.lines.append(line);
    }
    return ticket;
}

QByteArray buildTestReceipt(const EscPosGenerator& generator, const QByteArray& header,
                            PrinterWidth width, const QDateTime& now) {
    QByteArray out = header;
    out += generator.feed(1);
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
    if (ticket.tableNumber) {
        out += generator.text(QStringLiteral("TABLE: ") + *ticket.tableNumber, title());
    }
    out += generator.row(
        {EscPosColumn(7, QStringLiteral("Order: #") + ticket.orderNumber),
         EscPosColumn(5, Fmt::dateTime(ticket.orderTime, QStringLiteral("HH:mm")), right())});
    if (ticket.orderType && !ticket.orderType->isEmpty()) {
        out += generator.text(QStringLiteral("Type: ") + ticket.orderType->toUpper(), bold());
    }
    out += generator.hr();
    for (const KotLine& line : ticket.lines) {
        QString name = line.name;
        if (line.variation) {
            name += QStringLiteral(" (") + *line.variation + QStringLiteral(")");
        }
        out +=
            generator.row({EscPosColumn(2, line.quantity + QStringLiteral(" x"), quantityStyle()),
                           EscPosColumn(10, name, bold())});
        for (const KotLine::Addon& addon : line.addons) {
            out += generator.text(QStringLiteral("    + ") + addon.name + QStringLiteral(" (x") +
                                  addon.quantityPerUnit + QStringLiteral(")"));
        }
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
