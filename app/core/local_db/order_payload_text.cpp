#include "core/local_db/order_payload_text.h"

#include <QByteArrayView>
#include <QStringList>

namespace {

// The whitespace QByteArray::trimmed takes off, which the reader has always taken off.
constexpr char kSpaces[] = " \t\n\v\f\r";
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

bool isSpace(char c) {
    return QByteArrayView(kSpaces).contains(c);
}

// SQL's char() of the same whitespace, and of it with the mark.
QString sqlChars(bool withMark) {
    QStringList codes;
    for (const char c : QByteArrayView(kSpaces)) {
        codes << QString::number(int(c));
    }
    if (withMark) {
        codes << QString::number(0xFEFF);
    }
    return QStringLiteral("char(%1)").arg(codes.join(QStringLiteral(", ")));
}

} // namespace

QByteArray orderPayloadJson(const QByteArray& stored) {
    const QByteArrayView text(stored);
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        if (isSpace(text.at(start))) {
            ++start;
        } else if (text.sliced(start).startsWith(kByteOrderMark)) {
            start += kByteOrderMark.size();
        } else {
            break;
        }
    }
    while (end > start && isSpace(text.at(end - 1))) {
        --end;
    }
    // A payload as the program writes it is shared, not copied.
    return start == 0 && end == text.size() ? stored : stored.sliced(start, end - start);
}

QString orderPayloadJsonSql(const QString& payload) {
    // SQLite's trims take characters, so ltrim drops any run of spaces and marks.
    return QStringLiteral("rtrim(ltrim(%1, %2), %3)").arg(payload, sqlChars(true), sqlChars(false));
}
