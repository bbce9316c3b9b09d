/*
 * Table-driven Qt tests pin down how AppParser turns loosely typed JSON values and QVariants into
 * integers, reals and flags, falling back to zero or to a caller's fallback instead of failing.
 * Each *_data slot builds rows of input and expected output, and the slot of the same name without
 * the suffix fetches one row at a time and checks a single call. Further cases cover roundMoney,
 * which rounds to two places with ties away from zero and no negative zero. They also cover
 * readNumber, which classifies typed text against a NumberBounds range as a number, not a number,
 * or out of range.
 */
#include "core/utils/app_parser.h"
#include "core/utils/bounded_number.h"
#include "core/utils/money.h"
#include "support/test_environment.h"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Registers NumberBounds with the meta-type system so it can be used as the type of a QTest data
// column in readNumber_data.
Q_DECLARE_METATYPE(NumberBounds)

namespace {
// Shared inputs for the non-scalar rows; a one-element array and a one-key object are enough,
// since every row that uses them expects the fallback whatever they hold.
const QJsonValue jsonNull(QJsonValue::Null);
const QJsonValue jsonArray(QJsonArray{1});
const QJsonValue jsonObject(QJsonObject{{QStringLiteral("a"), 1}});
// Builds a JSON string value from UTF-8 source text, so the rupee-sign rows keep that sign as a
// single character and the row is read as text, not as a number.
QJsonValue text(const char* s) {
    return QJsonValue(QString::fromUtf8(s));
}
} // namespace

class TestAppParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Integer reading: reals truncate toward zero, text must be a plain decimal integer after
    // trimming, and anything that does not fit a 64-bit integer yields 0.
    void toInt_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("null") << jsonNull << qint64(0);
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("integer") << QJsonValue(42) << qint64(42);
        // The magnitude is far beyond 32 bits yet below 2^53, so a JSON double holds it exactly
        // and the full value must come back.
        QTest::newRow("negative temporary id")
            << QJsonValue(qint64(-1700000000123456)) << qint64(-1700000000123456);
        QTest::newRow("real truncates") << QJsonValue(42.9) << qint64(42);
        QTest::newRow("negative real truncates toward zero") << QJsonValue(-12.9) << qint64(-12);
        // 1e300 lies far outside qint64; the expected 0 shows out-of-range reals are rejected
        // rather than clamped to the limit.
        QTest::newRow("real beyond 64 bits") << QJsonValue(1e300) << qint64(0);
        QTest::newRow("real not finite")
            << QJsonValue(std::numeric_limits<double>::infinity()) << qint64(0);
        QTest::newRow("text") << text("42") << qint64(42);
        QTest::newRow("text with sign and spaces") << text(" -7 ") << qint64(-7);
        // A decimal point in text is rejected even when the fraction is zero, unlike a JSON real,
        // which is truncated.
        QTest::newRow("text with a point") << text("42.0") << qint64(0);
        QTest::newRow("text 12.5") << text("12.5") << qint64(0);
        // Only base-10 digits count; a 0x prefix makes the text unreadable.
        QTest::newRow("text hexadecimal") << text("0x10") << qint64(0);
        // Twenty digits exceed qint64 (about 9.2e18), so the text yields 0 rather than a wrapped
        // or clamped value.
        QTest::newRow("text too large") << text("99999999999999999999") << qint64(0);
        QTest::newRow("text empty") << text("") << qint64(0);
        QTest::newRow("text word") << text("abc") << qint64(0);
        // A boolean is not read as 1 or 0 by the integer reader.
        QTest::newRow("flag") << QJsonValue(true) << qint64(0);
        QTest::newRow("list") << jsonArray << qint64(0);
        QTest::newRow("object") << jsonObject << qint64(0);
    }
    void toInt() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        QCOMPARE(AppParser::toInt(value), expected);
    }

    // Real reading tolerates money text: surrounding whitespace, a leading rupee sign, a comma as
    // thousands separator when a point follows, or a single comma as the decimal mark. Non-finite
    // results, hexadecimal forms and malformed punctuation yield 0.
    void toDouble_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("null") << jsonNull << 0.0;
        QTest::newRow("integer") << QJsonValue(7) << 7.0;
        QTest::newRow("real") << QJsonValue(12.25) << 12.25;
        QTest::newRow("real not finite") << QJsonValue(std::nan("")) << 0.0;
        QTest::newRow("text") << text("12.5") << 12.5;
        QTest::newRow("text with spaces") << text("  -3.25\n") << -3.25;
        QTest::newRow("text exponent") << text("1e3") << 1000.0;
        // The rupee sign and the space after it are dropped before parsing, so "₹ 99" reads as 99.
        QTest::newRow("rupee sign") << text("₹ 99") << 99.0;
        // With both marks present, the comma is a thousands separator and is removed: 1,250.50
        // becomes 1250.50.
        QTest::newRow("thousands comma and point") << text("1,250.50") << 1250.5;
        QTest::newRow("decimal comma") << text("12,5") << 12.5;
        // A lone comma is the decimal mark even with three digits after it, so 1,234 reads as
        // 1.234, not 1234.
        QTest::newRow("lone comma reads as point") << text("1,234") << 1.234;
        // More than one comma or more than one point makes the text unreadable and gives 0.
        QTest::newRow("two commas") << text("1,2,3") << 0.0;
        QTest::newRow("two points") << text("1.2.3") << 0.0;
        QTest::newRow("misplaced minus") << text("5-3") << 0.0;
        QTest::newRow("word") << text("abc") << 0.0;
        QTest::newRow("empty") << text("") << 0.0;
        // Spelled-out NaN and infinity, in either case, give 0, matching the non-finite JSON real
        // above.
        QTest::newRow("NaN") << text("NaN") << 0.0;
        QTest::newRow("nan") << text("nan") << 0.0;
        QTest::newRow("Infinity") << text("Infinity") << 0.0;
        QTest::newRow("inf") << text("inf") << 0.0;
        QTest::newRow("-inf") << text("-inf") << 0.0;
        // 1e400 overflows the double range, so it is rejected like the non-finite words.
        QTest::newRow("out of range") << text("1e400") << 0.0;
        QTest::newRow("hexadecimal") << text("0x10") << 0.0;
        QTest::newRow("hexadecimal float") << text("0x1p3") << 0.0;
        QTest::newRow("flag") << QJsonValue(true) << 0.0;
        QTest::newRow("list") << jsonArray << 0.0;
    }
    void toDouble() {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        const double actual = AppParser::toDouble(value);
        // Exact equality instead of QCOMPARE's fuzzy double comparison, so a near miss such as
        // 1.2340000000000001 fails; the message prints 17 significant digits to show the exact
        // value.
        QVERIFY2(actual == expected, qPrintable(QString::number(actual, 'g', 17)));
    }

    // Flag reading: JSON booleans pass through, a nonzero number is true and zero false, and
    // trimmed text is matched case-insensitively against yes/on/true/1 and no/off/false/0.
    // Anything else, including other digits, null, arrays and objects, returns the caller's
    // fallback.
    void toBool_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("null, fallback false") << jsonNull << false << false;
        QTest::newRow("null, fallback true") << jsonNull << true << true;
        QTest::newRow("flag true") << QJsonValue(true) << false << true;
        QTest::newRow("flag false") << QJsonValue(false) << true << false;
        QTest::newRow("number 2") << QJsonValue(2) << false << true;
        QTest::newRow("number -1") << QJsonValue(-1) << false << true;
        QTest::newRow("number 0") << QJsonValue(0) << true << false;
        QTest::newRow("number 0.0") << QJsonValue(0.0) << true << false;
        // 0.5 is nonzero, so it counts as true; the number is not truncated to an integer first.
        QTest::newRow("number 0.5") << QJsonValue(0.5) << false << true;
        QTest::newRow("YES with spaces") << text("  YES ") << false << true;
        QTest::newRow("On") << text("On") << false << true;
        QTest::newRow("text 1") << text("1") << false << true;
        QTest::newRow("text true") << text("true") << false << true;
        QTest::newRow("text 0") << text("0") << true << false;
        QTest::newRow("FALSE") << text("FALSE") << true << false;
        QTest::newRow("no") << text("no") << true << false;
        QTest::newRow("off") << text(" off") << true << false;
        // Text "2" is not a recognised word, so unlike the number 2 it gives the fallback; the
        // pair of rows shows the fallback passes through unchanged either way.
        QTest::newRow("text 2 gives fallback false") << text("2") << false << false;
        QTest::newRow("text 2 gives fallback true") << text("2") << true << true;
        QTest::newRow("empty text gives fallback") << text("") << true << true;
        QTest::newRow("list gives fallback") << jsonArray << true << true;
        QTest::newRow("object gives fallback") << jsonObject << false << false;
    }
    void toBool() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QCOMPARE(AppParser::toBool(value, fallback), expected);
    }

    // Values as they come out of a parsed document: Qt reads 2.0 as the integer 2.
    void parsedDocument() {
        // Mixed inputs in one object: a real id that truncates, a numeric string, a rupee price
        // with a thousands comma, a yes string and the number 0 as flags.
        const QJsonObject row = QJsonDocument::fromJson(R"({"id": 12.9, "qty": "3", "whole": 2.0,
                "price": "₹ 1,250.50", "active": "yes", "paid": 0})")
                                    .object();
        QCOMPARE(AppParser::toInt(row[QStringLiteral("id")]), qint64(12));
        QCOMPARE(AppParser::toInt(row[QStringLiteral("qty")]), qint64(3));
        QCOMPARE(AppParser::toInt(row[QStringLiteral("whole")]), qint64(2));
        QCOMPARE(AppParser::toDouble(row[QStringLiteral("price")]), 1250.5);
        // Called without a fallback; "yes" is recognised, so the default never comes into play.
        QCOMPARE(AppParser::toBool(row[QStringLiteral("active")]), true);
        QCOMPARE(AppParser::toBool(row[QStringLiteral("paid")], true), false);
        // Indexing a missing key on a const object gives an undefined value, which reads as 0 and,
        // for flags, as the fallback.
        QCOMPARE(AppParser::toInt(row[QStringLiteral("missing")]), qint64(0));
        QCOMPARE(AppParser::toBool(row[QStringLiteral("missing")], true), true);
    }

    // SQL rows and variant maps: the same rules on QVariant kinds.
    void variants_data() {
        // Each row checks one QVariant under all three readers; asBoolFallbackTrue is the flag
        // result with true passed as fallback, so a row expecting false proves the value itself
        // was read as false.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<bool>("asBoolFallbackTrue");
        QTest::newRow("invalid") << QVariant() << qint64(0) << 0.0 << true;
        // A null QVariant of a concrete type, as a SQL NULL column arrives, must behave like an
        // invalid one, not like that type's zero: the flag gets the fallback, while integer 0
        // below gives false.
        QTest::newRow("SQL NULL") << QVariant(QMetaType::fromType<qlonglong>()) << qint64(0) << 0.0
                                  << true;
        QTest::newRow("SQL NULL text")
            << QVariant(QMetaType::fromType<QString>()) << qint64(0) << 0.0 << true;
        QTest::newRow("integer 0") << QVariant(qlonglong(0)) << qint64(0) << 0.0 << false;
        QTest::newRow("integer") << QVariant(qlonglong(5)) << qint64(5) << 5.0 << true;
        QTest::newRow("int") << QVariant(-3) << qint64(-3) << -3.0 << true;
        QTest::newRow("real") << QVariant(2.75) << qint64(2) << 2.75 << true;
        QTest::newRow("real not finite")
            << QVariant(std::numeric_limits<double>::infinity()) << qint64(0) << 0.0 << true;
        QTest::newRow("unsigned beyond 64-bit signed")
            << QVariant(std::numeric_limits<qulonglong>::max()) << qint64(0)
            << 1.8446744073709552e19 << true;
        QTest::newRow("text") << QVariant(QStringLiteral(" 3 ")) << qint64(3) << 3.0 << true;
        QTest::newRow("text off") << QVariant(QStringLiteral("off")) << qint64(0) << 0.0 << false;
        // Byte arrays are read as text; the real reader gives 4.5, but the integer reader rejects
        // the point as it does for strings.
        QTest::newRow("bytes") << QVariant(QByteArray("4.5")) << qint64(0) << 4.5 << true;
        QTest::newRow("flag") << QVariant(false) << qint64(0) << 0.0 << false;
        // A date is not numeric, so every reader falls back.
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << qint64(0) << 0.0 << true;
    }
    void variants() {
        QFETCH(QVariant, value);
        QFETCH(qint64, asInt);
        QFETCH(double, asDouble);
        QFETCH(bool, asBoolFallbackTrue);
        QCOMPARE(AppParser::toInt(value), asInt);
        // Exact equality, so QCOMPARE's tolerance for near misses cannot hide a wrong value.
        QVERIFY(AppParser::toDouble(value) == asDouble);
        QCOMPARE(AppParser::toBool(value, true), asBoolFallbackTrue);
    }

    // roundMoney rounds to two decimals with ties away from zero, but only true binary ties count:
    // 1.005 and 2.675 are stored slightly below the half and round down. 0.1 + 0.2 still lands on
    // 0.3, and non-finite input gives 0.
    void roundMoney_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        QTest::newRow("exact tie rounds up") << 0.125 << 0.13;
        QTest::newRow("exact tie 0.375") << 0.375 << 0.38;
        QTest::newRow("negative exact tie") << -0.125 << -0.13;
        QTest::newRow("1.005 is below the tie in binary") << 1.005 << 1.0;
        QTest::newRow("2.675 is below the tie in binary") << 2.675 << 2.67;
        QTest::newRow("float sum") << 0.1 + 0.2 << 0.3;
        // 19.999 rounds up across the units place and carries into 20.00.
        QTest::newRow("carry") << 19.999 << 20.0;
        QTest::newRow("large") << 1234567.891 << 1234567.89;
        QTest::newRow("whole") << 10.0 << 10.0;
        QTest::newRow("not finite") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    }
    void roundMoney() {
        QFETCH(double, amount);
        QFETCH(double, expected);
        // Called through :: because the slot of the same name hides the free function inside the
        // class.
        const double actual = ::roundMoney(amount);
        QVERIFY2(actual == expected, qPrintable(QString::number(actual, 'g', 17)));
    }

    // A tiny negative amount rounds to zero; its sign bit must be clear so formatting shows 0.00
    // and not -0.00.
    void roundMoneyHasNoNegativeZero() {
        QVERIFY(!std::signbit(::roundMoney(-0.001)));
        QCOMPARE(QString::number(::roundMoney(-0.001), 'f', 2), QStringLiteral("0.00"));
    }
    // Every field kind at its edge, just over it, not finite, and as a huge whole number.
    void readNumber_data() {
        // Rows give the typed text, the field's bounds, the expected status as an int and the
        // value; every rejected row expects the value 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<NumberBounds>("bounds");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("value");
        const int number = int(NumberReading::Status::number);
        const int notANumber = int(NumberReading::Status::notANumber);
        const int outOfRange = int(NumberReading::Status::outOfRange);
        using namespace number_bounds;
        QTest::newRow("amount at the top") << "10000000" << amount << number << 1e7;
        // One paisa past the top, 10000000.01, is already out of range, so the bound is checked
        // without any rounding first.
        QTest::newRow("amount a paisa over") << "10000000.01" << amount << outOfRange << 0.0;
        // Huge and overflowing exponents count as out of range, in either sign, unlike the word
        // inf, which counts as not a number.
        QTest::newRow("amount 1e308") << "1e308" << amount << outOfRange << 0.0;
        QTest::newRow("amount 1e999") << "1e999" << amount << outOfRange << 0.0;
        QTest::newRow("amount -1e999") << "-1e999" << amount << outOfRange << 0.0;
        QTest::newRow("amount negative") << "-0.01" << amount << outOfRange << 0.0;
        QTest::newRow("amount nan") << "nan" << amount << notANumber << 0.0;
        QTest::newRow("amount inf") << " inf " << amount << notANumber << 0.0;
        QTest::newRow("amount decimal comma") << "1,5" << amount << notANumber << 0.0;
        QTest::newRow("amount rupee sign") << "₹5" << amount << notANumber << 0.0;
        QTest::newRow("amount blank") << "  " << amount << notANumber << 0.0;
        QTest::newRow("amount trimmed") << " 12.5 " << amount << number << 12.5;
        // -0 is a valid amount but must come back as plain zero; readNumber below rejects a
        // negative zero.
        QTest::newRow("amount minus zero") << "-0" << amount << number << 0.0;
        QTest::newRow("signed amount below") << "-10000000.5" << signedAmount << outOfRange << 0.0;
        // Exponent notation is accepted for quantities, so 1e6 meets the upper bound exactly.
        QTest::newRow("quantity at the top") << "1e6" << quantity << number << 1e6;
        QTest::newRow("quantity just over") << "1000000.001" << quantity << outOfRange << 0.0;
        QTest::newRow("percentage 100") << "100" << percentage << number << 100.0;
        QTest::newRow("percentage 100.01") << "100.01" << percentage << outOfRange << 0.0;
        // The price-change range reaches down to -100, and boundsText shows its top is 1,000.
        QTest::newRow("price change -100%") << "-100" << priceChangePercentage << number << -100.0;
        QTest::newRow("price change 1e308%")
            << "1e308" << priceChangePercentage << outOfRange << 0.0;
        QTest::newRow("capacity 1000") << "1000" << capacity << number << 1000.0;
        QTest::newRow("capacity 1001") << "1001" << capacity << outOfRange << 0.0;
        // Long digit runs in whole-number fields are out of range rather than unreadable; the
        // 30-digit row exceeds even 64 bits.
        QTest::newRow("capacity 11 digits") << "99999999999" << capacity << outOfRange << 0.0;
        QTest::newRow("capacity 30 digits")
            << "999999999999999999999999999999" << capacity << outOfRange << 0.0;
        // A plus sign and leading zeros are allowed in whole-number fields, but a point or an
        // exponent makes the text not a number even when the value is whole.
        QTest::newRow("capacity leading zeros") << "+0012" << capacity << number << 12.0;
        QTest::newRow("capacity negative") << "-2" << capacity << outOfRange << 0.0;
        QTest::newRow("capacity with a point") << "12.0" << capacity << notANumber << 0.0;
        QTest::newRow("capacity exponent") << "1e3" << capacity << notANumber << 0.0;
        QTest::newRow("prep time a day") << "1440" << prepMinutes << number << 1440.0;
        // 4294967311 is 2^32 + 15, so a 32-bit conversion would wrap it to 15, a plausible prep
        // time; it must be reported as out of range.
        QTest::newRow("prep time wraps in 32 bits")
            << "4294967311" << prepMinutes << outOfRange << 0.0;
    }
    void readNumber() {
        QFETCH(QString, text);
        QFETCH(NumberBounds, bounds);
        QFETCH(int, status);
        QFETCH(double, value);
        const NumberReading reading = ::readNumber(text, bounds);
        QCOMPARE(int(reading.status), status);
        QCOMPARE(reading.value, value);
        // A zero reading must carry a clear sign bit, the same rule roundMoney keeps.
        QVERIFY(reading.value != 0 || !std::signbit(reading.value)); // never "-0"
    }

    void boundsText() {
        // Bounds print with Indian digit grouping, ten million as 1,00,00,000 and one million as
        // 10,00,000.
        QCOMPARE(::boundsText(number_bounds::amount), QStringLiteral("from 0 to 1,00,00,000"));
        QCOMPARE(::boundsText(number_bounds::quantity), QStringLiteral("from 0 to 10,00,000"));
        QCOMPARE(::boundsText(number_bounds::priceChangePercentage),
                 QStringLiteral("from -100 to 1,000"));
    }
};

VANDRELL_TEST_MAIN(TestAppParser)
#include "tst_app_parser.moc"
