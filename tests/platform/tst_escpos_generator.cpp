/*
 * Tests for EscPosGenerator, comparing the bytes it builds for a receipt printer against expected
 * hex: paper metrics, reset, styled text, Latin-1 encoding, rules, feeds and cuts, rows of columns
 * with wrapping, gaps and widened whole columns, and raster images. Most tests build a fresh
 * generator for one paper size and call one output method. The data-driven tests pair a *_data
 * slot, which adds columns and rows, with a slot of the same name that reads them through QFETCH.
 * The PrinterModel helper replays the output to check things a byte comparison cannot show: every
 * command is one the model knows, every style switched on is switched off again, and each printed
 * line stays inside the paper width.
 */
#include "platform/escpos/escpos_generator.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QImage>

#include <functional>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so expected bytes can be written
// with a space between commands, e.g. "1b40 1b7410" gives five bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Padding inside expected row cells, so counts such as 23 blanks can be read against the cell
// widths.
QByteArray blanks(int n) {
    return QByteArray(n, ' ');
}

// Reads ESC/POS bytes the way a printer does, for the commands the generator emits: tracks the
// text mode and collects each printed line with its width in dots.
struct PrinterModel {
    // One printed line: the plain text bytes and the width they take, summed per character from
    // the font and width multiplier in force when the character arrived.
    struct Line {
        QByteArray text;
        int dots = 0;
    };
    // Each of the six fields holds the last argument of one command (ESC a, ESC M, ESC E, ESC -,
    // GS B, GS !), and zero is the state after ESC @.
    int align = 0;
    int font = 0;
    int bold = 0;
    int underline = 0;
    int reverse = 0;
    int size = 0;
    // Closed by each LF; text after the last LF stays in current and is not counted here.
    QList<Line> lines;
    Line current;
    // Set by the first command or byte the model does not understand; run stops there, so later
    // output is never checked.
    QString error;

    // Used after styled output to check that every style switched on was switched off again.
    bool atDefaults() const {
        return align == 0 && font == 0 && bold == 0 && underline == 0 && reverse == 0 && size == 0;
    }

    // Walks the bytes once. LF ends a line, ESC and GS read a command byte plus one argument byte,
    // GS v skips a whole raster block, and any other byte below 0x20 is an error.
    void run(const QByteArray& bytes) {
        // Returns -1 past the end, so a command cut short yields -1 values instead of reading out
        // of range.
        const auto at = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : -1; };
        for (qsizetype i = 0; i < bytes.size() && error.isEmpty(); ++i) {
            const int c = uchar(bytes.at(i));
            if (c == 0x0A) {
                lines.append(current);
                current = {};
            } else if (c == 0x1B) {
                const int cmd = at(i + 1);
                const int n = at(i + 2);
                // Skips the command and argument bytes; the loop's ++i then moves to the byte
                // after the argument.
                i += 2;
                switch (cmd) {
                case 'a':
                    align = n;
                    break;
                case 'M':
                    font = n;
                    break;
                case 'E':
                    bold = n;
                    break;
                case '-':
                    underline = n;
                    break;
                // Code table and feed change nothing the model tracks; ESC d feeds are not counted
                // as lines.
                case 't':
                    break;
                case 'd':
                    break;
                case '@':
                    *this = PrinterModel{};
                    // ESC @ has no argument, so one of the two skipped bytes is given back.
                    --i;
                    break;
                default:
                    error = QStringLiteral("unknown ESC %1").arg(cmd);
                }
            } else if (c == 0x1D) {
                const int cmd = at(i + 1);
                if (cmd == 'v') {
                    // GS v 0 carries the mode, then the width in bytes (low, high) and the height
                    // in rows (low, high). For "1d7630 00 0200 0200" w = 2 and h = 2, so i moves
                    // to the last header byte plus 4 data bytes.
                    const qsizetype w = at(i + 4) | (at(i + 5) << 8);
                    const qsizetype h = at(i + 6) | (at(i + 7) << 8);
                    i += 7 + w * h;
                    continue;
                }
                const int n = at(i + 2);
                i += 2;
                switch (cmd) {
                case 'B':
                    reverse = n;
                    break;
                case '!':
                    size = n;
                    break;
                case 'V':
                    break;
                default:
                    error = QStringLiteral("unknown GS %1").arg(cmd);
                }
            } else if (c < 0x20) {
                error = QStringLiteral("stray control byte %1").arg(c);
            } else {
                current.text.append(char(c));
                // Font A takes 12 dots and font B 9. The high nibble of GS ! is the width
                // multiplier minus one, so under GS ! 0x11 each font A character adds 24 dots.
                current.dots += (font == 0 ? 12 : 9) * ((size >> 4) + 1);
            }
        }
    }
};

} // namespace

// Each private slot is one Qt test; a slot named x_data supplies the rows for slot x.
class TestEscPosGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 384 dots on 58 mm give 32 font A characters of 12 dots and 42 of font B (384 / 9 rounded
    // down). 576 dots on 80 mm give 48 and exactly 64.
    void paperMetrics() {
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        QCOMPARE(narrow.charsPerLine(EscPosFont::A), 32);
        QCOMPARE(narrow.charsPerLine(EscPosFont::B), 42);
        QCOMPARE(narrow.lineWidthDots(), 384);
        const EscPosGenerator wide(EscPosPaperSize::mm80);
        QCOMPARE(wide.charsPerLine(EscPosFont::A), 48);
        QCOMPARE(wide.charsPerLine(EscPosFont::B), 64);
        QCOMPARE(wide.lineWidthDots(), 576);
    }

    void reset() {
        QCOMPARE(EscPosGenerator(EscPosPaperSize::mm80).reset(), hex("1b40"));
        // A code table passed to the constructor is sent as ESC t n after ESC @ (16 is 0x10). ESC
        // t takes one byte, so 256 is refused when the generator is built.
        QCOMPARE(EscPosGenerator(EscPosPaperSize::mm80, EscPosUnencodable::Replace, 16).reset(),
                 hex("1b40 1b7410"));
        QVERIFY_THROWS_EXCEPTION(
            EscPosError, EscPosGenerator(EscPosPaperSize::mm80, EscPosUnencodable::Replace, 256));
    }

    // In every row the style commands come before the text, and the matching reset commands come
    // after the LF, in the same order, so styles apply only to that line.
    void text_data() {
        QTest::addColumn<EscPosStyles>("styles");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray kot = "KOT";
        QTest::newRow("normal") << EscPosStyles{} << 0 << kot + hex("0a");
        QTest::newRow("bold centred") << EscPosStyles().withBold().withAlign(EscPosAlign::Center)
                                      << 0 << hex("1b6101 1b4501") + kot + hex("0a 1b6100 1b4500");
        QTest::newRow("right") << EscPosStyles().withAlign(EscPosAlign::Right) << 0
                               << hex("1b6102") + kot + hex("0a 1b6100");
        // GS ! packs height minus one into the low nibble and width minus one into the high
        // nibble: withSize(2, 2) gives 0x11, withSize(2, 1) gives 0x01, withSize(3, 8) gives 0x72.
        QTest::newRow("title")
            << EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2) << 0
            << hex("1b6101 1b4501 1d2111") + kot + hex("0a 1b6100 1b4500 1d2100");
        QTest::newRow("quantity") << EscPosStyles().withBold().withSize(2, 1) << 0
                                  << hex("1b4501 1d2101") + kot + hex("0a 1b4500 1d2100");
        QTest::newRow("small centred")
            << EscPosStyles().withAlign(EscPosAlign::Center).withFont(EscPosFont::B) << 0
            << hex("1b6101 1b4d01") + kot + hex("0a 1b6100 1b4d00");
        QTest::newRow("underline reverse") << EscPosStyles().withUnderline().withReverse() << 0
                                           << hex("1b2d01 1d4201") + kot + hex("0a 1b2d00 1d4200");
        QTest::newRow("height 3 width 8")
            << EscPosStyles().withSize(3, 8) << 0 << hex("1d2172") + kot + hex("0a 1d2100");
        // A code table differing from the generator's (0 here) is set for the line and then set
        // back with ESC t 0.
        QTest::newRow("code table")
            << EscPosStyles().withCodeTable(16) << 0 << hex("1b7410") + kot + hex("0a 1b7400");
        // The extra blank lines come after the reset commands, so they are printed unstyled.
        QTest::newRow("lines after")
            << EscPosStyles().withBold() << 2 << hex("1b4501") + kot + hex("0a 1b4500 0a0a");
    }

    void text() {
        QFETCH(EscPosStyles, styles);
        QFETCH(int, linesAfter);
        QFETCH(QByteArray, expected);
        const EscPosGenerator generator(EscPosPaperSize::mm80);
        const QByteArray bytes = generator.text(QStringLiteral("KOT"), styles, linesAfter);
        // Compared as spaced hex, so a failure prints readable command bytes instead of raw
        // control characters.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));

        PrinterModel printer;
        printer.run(bytes);
        QVERIFY2(printer.error.isEmpty(), qPrintable(printer.error));
        QVERIFY(printer.atDefaults());
    }

    // Empty text still prints one LF, and an embedded newline splits the text into two lines, each
    // ending in LF.
    void textEdges() {
        const EscPosGenerator generator(EscPosPaperSize::mm58);
        QCOMPARE(generator.text(QString()), hex("0a"));
        QCOMPARE(generator.text(QStringLiteral("a\nb")), hex("610a620a"));
        // A code table the generator already uses is not sent again.
        QCOMPARE(EscPosGenerator(EscPosPaperSize::mm58, EscPosUnencodable::Replace, 16)
                     .text(QStringLiteral("a"), EscPosStyles().withCodeTable(16)),
                 hex("610a"));
        // Height 0, width 9 and a negative code table are refused, consistent with sizes ranging
        // from 1 to 8 and one-byte code tables; a negative linesAfter is refused too.
        for (const EscPosStyles& bad :
             {EscPosStyles().withSize(0, 1), EscPosStyles().withSize(1, 9),
              EscPosStyles().withCodeTable(-1)}) {
            QVERIFY_THROWS_EXCEPTION(EscPosError, generator.text(QStringLiteral("a"), bad));
        }
        QVERIFY_THROWS_EXCEPTION(EscPosError, generator.text(QStringLiteral("a"), {}, -1));
    }

    // replaced is the output in Replace mode; strictFails tells whether Fail mode throws for the
    // same text.
    void encoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("replaced");
        QTest::addColumn<bool>("strictFails");

        QTest::newRow("ascii") << QStringLiteral("Bill #12") << QByteArray("Bill #12") << false;
        // Latin-1 characters stay single bytes: é is 0xE9 and ½ is 0xBD.
        QTest::newRow("latin-1 kept") << QStringLiteral("Café ½") << hex("436166e920bd") << false;
        // Typographic quotes, the acute accent, » and the bullet become ASCII look-alikes without
        // failing in strict mode, even though the accent and » are Latin-1.
        QTest::newRow("quotes and bullet") << QStringLiteral("Chef\u2019s \u00B4a\u00BB \u2022 x")
                                           << QByteArray("Chef's 'a\" . x") << false;
        // The rupee sign is spelt "Rs." under Replace but still fails in strict mode.
        QTest::newRow("rupee") << QStringLiteral("\u20B9 50") << QByteArray("Rs. 50") << true;
        QTest::newRow("non-latin script")
            << QStringLiteral("\u092A\u0928\u0940\u0930") << QByteArray("????") << true;
        // An emoji is two UTF-16 units but becomes a single '?'.
        QTest::newRow("surrogate pair is one character")
            << QStringLiteral("a\U0001F600b") << QByteArray("a?b") << true;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << true;
        // Tab becomes a space, CR is dropped and LF kept. ESC, GS, DEL and U+0085 become '?', so
        // the following "@" and "V" print as text instead of forming commands, and strict mode
        // does not fail on them.
        QTest::newRow("controls cannot inject commands")
            << QStringLiteral("a\tb\r\n\x1b@\x1dV") + QChar(0x7F) + QChar(0x85)
            << QByteArray("a b\n?@?V??") << false;
    }

    void encoding() {
        QFETCH(QString, text);
        QFETCH(QByteArray, replaced);
        QFETCH(bool, strictFails);
        QCOMPARE(EscPosGenerator(EscPosPaperSize::mm80).encode(text), replaced);
        const EscPosGenerator strict(EscPosPaperSize::mm80, EscPosUnencodable::Fail);
        if (strictFails) {
            QVERIFY_THROWS_EXCEPTION(EscPosError, strict.text(text));
            // Strict mode must fail on both the text path and the row path; the row is a single
            // column of all twelve twelfths.
            QVERIFY_THROWS_EXCEPTION(EscPosError, strict.row({{12, text, {}}}));
        } else {
            QCOMPARE(strict.encode(text), replaced);
        }
    }

    // The strict error names the first unprintable character by its code point.
    void strictErrorNamesTheCharacter() {
        const EscPosGenerator strict(EscPosPaperSize::mm80, EscPosUnencodable::Fail);
        try {
            strict.encode(QStringLiteral("Paneer \u20B9"));
            QFAIL("no exception");
        } catch (const EscPosError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Text cannot be printed in Latin-1: U+20B9"));
        }
    }

    void rulesFeedsAndCuts() {
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        const EscPosGenerator wide(EscPosPaperSize::mm80);
        // By default a rule fills a font A line of the paper with '-'; a length of 0 gives a bare
        // LF and a negative length is refused.
        QCOMPARE(narrow.hr(), QByteArray(32, '-') + hex("0a"));
        QCOMPARE(wide.hr(), QByteArray(48, '-') + hex("0a"));
        QCOMPARE(wide.hr(u'=', 10), QByteArray(10, '=') + hex("0a"));
        QCOMPARE(wide.hr(u'-', 0), hex("0a"));
        QVERIFY_THROWS_EXCEPTION(EscPosError, wide.hr(u'-', -1));

        // ESC d takes one byte, so feeds from 0 to 255 pass and 256 or -1 are refused. emptyLines,
        // by contrast, is plain LFs.
        QCOMPARE(wide.feed(0), hex("1b6400"));
        QCOMPARE(wide.feed(2), hex("1b6402"));
        QCOMPARE(wide.feed(255), hex("1b64ff"));
        QVERIFY_THROWS_EXCEPTION(EscPosError, wide.feed(256));
        QVERIFY_THROWS_EXCEPTION(EscPosError, wide.feed(-1));
        QCOMPARE(wide.emptyLines(0), QByteArray());
        QCOMPARE(wide.emptyLines(3), hex("0a0a0a"));
        QVERIFY_THROWS_EXCEPTION(EscPosError, wide.emptyLines(-1));

        // Each cut first feeds five LFs, then sends GS V 0 for a full cut or GS V 1 for a partial
        // one.
        QCOMPARE(wide.cut(), hex("0a0a0a0a0a 1d5600"));
        QCOMPARE(wide.cut(EscPosCut::Partial), hex("0a0a0a0a0a 1d5601"));
    }

    // Widths are in twelfths of the line and cells are characters. Each boundary matches the
    // running twelfths rounded down: 7/2/3 on 32 cells gives 7*32/12 = 18.67 → 18, then 9*32/12 =
    // 24 → 6, and the last column takes 32 - 24 = 8.
    void rowColumnWidths_data() {
        QTest::addColumn<EscPosPaperSize>("paper");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("cells");

        // A font A line is cut at whole characters, the last column ending flush right.
        QTest::newRow("58 7/5") << EscPosPaperSize::mm58 << QList<int>{7, 5} << QList<int>{18, 14};
        QTest::newRow("58 8/4") << EscPosPaperSize::mm58 << QList<int>{8, 4} << QList<int>{21, 11};
        QTest::newRow("58 6/6") << EscPosPaperSize::mm58 << QList<int>{6, 6} << QList<int>{16, 16};
        QTest::newRow("58 7/2/3") << EscPosPaperSize::mm58 << QList<int>{7, 2, 3}
                                  << QList<int>{18, 6, 8};
        QTest::newRow("58 2/10") << EscPosPaperSize::mm58 << QList<int>{2, 10} << QList<int>{5, 27};
        QTest::newRow("80 7/5") << EscPosPaperSize::mm80 << QList<int>{7, 5} << QList<int>{28, 20};
        QTest::newRow("80 8/2/2") << EscPosPaperSize::mm80 << QList<int>{8, 2, 2}
                                  << QList<int>{32, 8, 8};
        QTest::newRow("80 12") << EscPosPaperSize::mm80 << QList<int>{12} << QList<int>{48};
    }

    void rowColumnWidths() {
        QFETCH(EscPosPaperSize, paper);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, cells);
        const EscPosGenerator generator(paper);
        // Right-aligned "|" marks each column's last cell.
        QList<EscPosColumn> columns;
        QByteArray expected;
        // A right-aligned "|" lands on the last cell of each column, so the expected bytes are
        // cell-1 blanks followed by the bar.
        for (qsizetype i = 0; i < widths.size(); ++i) {
            columns.append(
                {widths.at(i), QStringLiteral("|"), EscPosStyles().withAlign(EscPosAlign::Right)});
            expected += blanks(cells.at(i) - 1) + "|";
        }
        QCOMPARE(generator.row(columns), expected + hex("0a"));
    }

    void rowBytes() {
        const EscPosGenerator wide(EscPosPaperSize::mm80);
        // The bill's column heads on 80 mm paper.
        const EscPosStyles bold = EscPosStyles().withBold();
        const EscPosStyles boldRight = EscPosStyles().withBold().withAlign(EscPosAlign::Right);
        // 8/2/2 on 80 mm gives 32/8/8 cells. Each cell gets its own style on and off around text
        // plus padding: 16 + 16 blanks, 5 blanks + "Qty", 2 blanks + "Amount".
        QCOMPARE(wide.row({{8, QStringLiteral("Item Description"), bold},
                           {2, QStringLiteral("Qty"), boldRight},
                           {2, QStringLiteral("Amount"), boldRight}}),
                 hex("1b4501") + "Item Description" + blanks(16) + hex("1b4500") + hex("1b4501") +
                     blanks(5) + "Qty" + hex("1b4500") + hex("1b4501") + blanks(2) + "Amount" +
                     hex("1b4500") + hex("0a"));

        // Centred, with the odd blank on the right; a double-height column and a font B one.
        QCOMPARE(wide.row({{3, QStringLiteral("ab"), EscPosStyles().withAlign(EscPosAlign::Center)},
                           {3, QStringLiteral("2 x"), EscPosStyles().withBold().withSize(2, 1)},
                           {6, QStringLiteral("note"), EscPosStyles().withFont(EscPosFont::B)}}),
                 blanks(5) + "ab" + blanks(5) + hex("1b4501 1d2101") + "2 x" + blanks(9) +
                     hex("1b4500 1d2100") + hex("1b4d01") + "note" + blanks(28) + hex("1b4d00") +
                     hex("0a"));
    }

    void rowWrapping() {
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        // The KOT item row on 58 mm paper: 5 cells of quantity, 27 of name.
        const QByteArray bytes =
            narrow.row({{2, QStringLiteral("12 x"), EscPosStyles().withBold().withSize(2, 1)},
                        {10, QStringLiteral("PANEER BUTTER MASALA WITH EXTRA CHEESE (Large)"),
                         EscPosStyles().withBold()}});
        const QByteArray qtyOn = hex("1b4501 1d2101");
        const QByteArray qtyOff = hex("1b4500 1d2100");
        const QByteArray boldOn = hex("1b4501");
        const QByteArray boldOff = hex("1b4500");
        // On the continuation line the quantity column prints blanks with its style switched on
        // and off again, just as on the first line.
        QCOMPARE(bytes, qtyOn + "12 x " + qtyOff + boldOn + "PANEER BUTTER MASALA WITH  " +
                            boldOff + hex("0a") + qtyOn + blanks(5) + qtyOff + boldOn +
                            "EXTRA CHEESE (Large)       " + boldOff + hex("0a"));

        // Word breaks, a word longer than the column, kept indentation and a forced break.
        struct Case {
            QString text;
            QList<QByteArray> lines;
        };
        // In order: leading spaces are kept; lines break at spaces; a word longer than 10 is cut
        // every 10 characters; a 10-character word fits exactly; trailing spaces before a newline
        // are dropped while the indentation after it stays; a run of spaces at a break is dropped;
        // empty text still gives one empty line.
        const QList<Case> cases{
            {QStringLiteral("  12.50"), {"  12.50"}},
            {QStringLiteral("aaaa bbbb cccc"), {"aaaa bbbb", "cccc"}},
            {QStringLiteral("abcdefghijklmnopqrstu"), {"abcdefghij", "klmnopqrst", "u"}},
            {QStringLiteral("aaaaaaaaaa bb"), {"aaaaaaaaaa", "bb"}},
            {QStringLiteral("ab    \n   cd"), {"ab", "   cd"}},
            {QStringLiteral("ab       cd"), {"ab", "cd"}},
            {QString(), {""}},
        };
        for (const Case& c : cases) {
            // Four twelfths of 58 mm paper hold 10 characters, the other eight 22.
            const QByteArray out = narrow.row({{4, c.text, {}}, {8, QStringLiteral("x"), {}}});
            PrinterModel printer;
            printer.run(out);
            QVERIFY2(printer.error.isEmpty(), qPrintable(printer.error));
            QCOMPARE(printer.lines.size(), c.lines.size());
            for (qsizetype i = 0; i < c.lines.size(); ++i) {
                // The second column's "x" appears only on the first line; later lines pad it with
                // 22 blanks.
                const QByteArray second = i == 0 ? QByteArray("x") : QByteArray();
                QCOMPARE(printer.lines.at(i).text,
                         c.lines.at(i).leftJustified(10, ' ') + second.leftJustified(22, ' '));
            }
        }
    }

    // A text kept to a first column breaks at words inside it, on both papers; one that fits
    // prints exactly as a text line.
    void textInColumnBreaksAtWords() {
        const QString name = QStringLiteral("Wedding Banquet Package for the whole family");
        // width is the column in twelfths, used only to set where lines break; the output itself
        // is plain text lines.
        struct Case {
            EscPosPaperSize paper;
            int width;
            QList<QByteArray> lines;
        };
        // 7/12 of 58 mm is 18 cells: "Wedding Banquet" (15) plus " Package" would need 23. 8/12 of
        // 80 mm and 12/12 of 58 mm are both 32 cells, which fit the 31 characters up to "the".
        const QList<Case> cases{
            {EscPosPaperSize::mm58, 7, {"Wedding Banquet", "Package for the", "whole family"}},
            {EscPosPaperSize::mm80, 8, {"Wedding Banquet Package for the", "whole family"}},
            {EscPosPaperSize::mm58, 12, {"Wedding Banquet Package for the", "whole family"}},
        };
        for (const Case& c : cases) {
            const EscPosGenerator generator(c.paper);
            PrinterModel printer;
            printer.run(generator.textInColumn(name, c.width));
            QVERIFY2(printer.error.isEmpty(), qPrintable(printer.error));
            QCOMPARE(printer.lines.size(), c.lines.size());
            for (qsizetype i = 0; i < c.lines.size(); ++i) {
                QCOMPARE(printer.lines.at(i).text, c.lines.at(i));
            }
            // A text that fits on one line gives exactly the bytes text() would.
            QCOMPARE(generator.textInColumn(QStringLiteral("Paneer Tikka"), c.width),
                     generator.text(QStringLiteral("Paneer Tikka")));
        }
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        // Style commands wrap the whole wrapped block once, not each line: bold on, two lines,
        // bold off after the last LF.
        QCOMPARE(narrow.textInColumn(QStringLiteral("Masala Chai with Cardamom"), 7,
                                     EscPosStyles().withBold()),
                 hex("1b4501") + "Masala Chai with" + hex("0a") + "Cardamom" + hex("0a 1b4500"));
        // Widths outside 1 to 12 twelfths are refused.
        QVERIFY_THROWS_EXCEPTION(EscPosError, narrow.textInColumn(name, 0));
        QVERIFY_THROWS_EXCEPTION(EscPosError, narrow.textInColumn(name, 13));

        // A hanging indent: the lines after the first go on after it, each kept to the rest of
        // the line, a word longer than that cut where it must be.
        QCOMPARE(narrow.textInColumn(QStringLiteral("    + Extra Roasted Garlic Butter Dip Sauce "
                                                    "and Chutneyofthehouseoverthirtycells (x1)"),
                                     12, {}, 6),
                 QByteArray("    + Extra Roasted Garlic\n      Butter Dip Sauce and\n"
                            "      Chutneyofthehouseoverthirt\n      ycells (x1)\n"));
        // A first word longer than the rest of the line is cut there: the marker keeps it company.
        QCOMPARE(narrow.textInColumn(
                     QStringLiteral("    + Extra-Roasted-Garlic-Butter-Dip-Sauce (x1)"), 12, {}, 6),
                 QByteArray("    + Extra-Roasted-Garlic-Butte\n      r-Dip-Sauce (x1)\n"));
    }

    // 7/2/3 on 58 mm gives 18/6/8 cells. With a gap of 1 the right-aligned "10" moves one cell
    // left, so it is separated from "12500.00" by a blank and the widths stay 18 + 6 + 8.
    void rowGapKeepsNeighboursApart() {
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        const EscPosStyles right = EscPosStyles().withAlign(EscPosAlign::Right);
        const QList<EscPosColumn> bill{{7, QStringLiteral("  1250.00"), {}},
                                       {2, QStringLiteral("10"), right},
                                       {3, QStringLiteral("12500.00"), right}};
        // Without a gap the quantity runs into the amount.
        QVERIFY(narrow.row(bill).contains("1012500.00"));
        // With one, the shorter text steps back: 18 + 6 + 8 cells still.
        QCOMPARE(narrow.row(bill, 1),
                 QByteArray("  1250.00") + blanks(9) + blanks(3) + "10 " + "12500.00" + hex("0a"));
        // A left text that fills its column gives way to a longer right one by wrapping.
        const QByteArray kot =
            narrow.row({{2, QStringLiteral("100 x"), {}}, {10, QStringLiteral("SAMOSA"), {}}}, 1);
        QCOMPARE(kot, QByteArray("100  SAMOSA") + blanks(21) + hex("0a") + "x    " + blanks(27) +
                          hex("0a"));
        // Columns that do not touch are laid out as without a gap.
        const QList<EscPosColumn> apart{{6, QStringLiteral("Order: #7"), {}},
                                        {6, QStringLiteral("Table: T1"), right}};
        QCOMPARE(narrow.row(apart, 1), narrow.row(apart));
    }

    // A whole text (an amount, a quantity) is never broken: its column widens into the room
    // of its neighbours, the nearest on the left first, keeping a blank beside them.
    void wholeColumnsWiden() {
        const EscPosGenerator wide(EscPosPaperSize::mm80);
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        const EscPosStyles right = EscPosStyles().withAlign(EscPosAlign::Right);
        // The price column is whole with no argument, the quantity whole(3) and the total
        // whole(6). The Tax row below shows the argument acting as a least cell count the column
        // keeps.
        const auto item = [&](int description, int amount, const char* price, const char* qty,
                              const char* total) {
            return QList<EscPosColumn>{
                EscPosColumn(description, QString::fromLatin1(price)).whole(),
                EscPosColumn(2, QString::fromLatin1(qty), right).whole(3),
                EscPosColumn(amount, QString::fromLatin1(total), right).whole(6)};
        };
        // 32 + 8 + 8 cells on 80 mm: the amount takes two cells of the quantity's.
        QCOMPARE(wide.row(item(8, 2, "  6250.00", "16", "100000.00"), 1),
                 QByteArray("  6250.00") + blanks(23) + "    16" + " 100000.00" + hex("0a"));
        // 18 + 6 + 8 on 58 mm: the quantity spares two, the description the third.
        QCOMPARE(narrow.row(item(7, 3, "  9999999.99", "1", "9999999.99"), 1),
                 QByteArray("  9999999.99") + blanks(5) + "   1" + " 9999999.99" + hex("0a"));
        // A quantity on the left takes its cell from the name on its right.
        QCOMPARE(narrow.row({EscPosColumn(2, QStringLiteral("100 x")).whole(),
                             EscPosColumn(10, QStringLiteral("SAMOSA"))},
                            1),
                 QByteArray("100 x ") + "SAMOSA" + blanks(20) + hex("0a"));
        // The least cells asked for keep a column as wide on every row of a table.
        QCOMPARE(narrow.row({EscPosColumn(8, QStringLiteral("Tax")),
                             EscPosColumn(4, QStringLiteral("5.00"), right).whole(12)},
                            1),
                 QByteArray("Tax") + blanks(16) + blanks(9) + "5.00" + hex("0a"));
        // Wider cells take whole cells of their neighbour and the row stays inside the line.
        PrinterModel printer;
        // At width 2 each "Rs. 12345.67" character takes 24 dots, two font A cells, so the column
        // widens by whole pairs of its neighbour's cells. The replayed line must end with the
        // amount after a blank and stay within 576 dots.
        printer.run(
            wide.row({EscPosColumn(6, QStringLiteral("TOTAL")),
                      EscPosColumn(6, QStringLiteral("Rs. 12345.67"),
                                   EscPosStyles().withSize(1, 2).withAlign(EscPosAlign::Right))
                          .whole()},
                     1));
        QVERIFY2(printer.error.isEmpty(), qPrintable(printer.error));
        QCOMPARE(printer.lines.size(), 1);
        QVERIFY(printer.lines.at(0).text.endsWith(" Rs. 12345.67"));
        QVERIFY(printer.lines.at(0).dots <= wide.lineWidthDots());
        // With no room on the line for it, a whole text wraps as any other.
        const QList<EscPosColumn> tooLong{EscPosColumn(6, QStringLiteral("Total")),
                                          EscPosColumn(6, QString(40, u'9'), right).whole()};
        QList<EscPosColumn> wrapped = tooLong;
        wrapped[1].keepWhole = false;
        QCOMPARE(narrow.row(tooLong, 1), narrow.row(wrapped, 1));
    }

    void rowRefusals() {
        const EscPosGenerator narrow(EscPosPaperSize::mm58);
        // Refused rows in order: an empty row, twelfths summing to 11 or 13, a zero width, a
        // negative width (even though the sum is 12), a 32-dot column too narrow for an
        // 8-times-wide 96-dot character, and height 9.
        const QList<QList<EscPosColumn>> bad{
            {},
            {{11, QStringLiteral("a"), {}}},
            {{7, QStringLiteral("a"), {}}, {6, QStringLiteral("b"), {}}},
            {{0, QStringLiteral("a"), {}}, {12, QStringLiteral("b"), {}}},
            {{-1, QStringLiteral("a"), {}}, {13, QStringLiteral("b"), {}}},
            // One twelfth of 58 mm paper cannot hold an eight-times-wide character.
            {{1, QStringLiteral("a"), EscPosStyles().withSize(1, 8)},
             {11, QStringLiteral("b"), {}}},
            {{12, QStringLiteral("a"), EscPosStyles().withSize(9, 1)}},
        };
        for (const QList<EscPosColumn>& columns : bad) {
            QVERIFY_THROWS_EXCEPTION(EscPosError, narrow.row(columns));
        }
    }

    void rowsStayInsideTheLine() {
        const QList<EscPosStyles> styles{
            {},
            EscPosStyles().withFont(EscPosFont::B),
            EscPosStyles().withSize(1, 2),
            EscPosStyles()
                .withUnderline()
                .withReverse()
                .withAlign(EscPosAlign::Center)
                .withSize(1, 3),
            EscPosStyles().withFont(EscPosFont::B).withSize(4, 2),
        };
        // Each layout's twelfths sum to 12.
        const QList<QList<int>> layouts{{1, 11}, {5, 7}, {2, 3, 7}, {4, 4, 4}, {1, 1, 1, 9}};
        for (EscPosPaperSize paper : {EscPosPaperSize::mm58, EscPosPaperSize::mm80}) {
            const EscPosGenerator generator(paper);
            for (const QList<int>& widths : layouts) {
                // shift rotates the styles across the columns, so each column position is tried
                // with each style.
                for (qsizetype shift = 0; shift < styles.size(); ++shift) {
                    QList<EscPosColumn> columns;
                    for (qsizetype i = 0; i < widths.size(); ++i) {
                        // 45 characters of short words force every column to wrap on both papers.
                        columns.append({widths.at(i), QStringLiteral("word ").repeated(9),
                                        styles.at((i + shift) % styles.size())});
                    }
                    QByteArray bytes;
                    try {
                        bytes = generator.row(columns);
                    } catch (const EscPosError&) {
                        continue; // a column too narrow for its size
                    }
                    PrinterModel printer;
                    printer.run(bytes);
                    QVERIFY2(printer.error.isEmpty(), qPrintable(printer.error));
                    QVERIFY(printer.atDefaults());
                    QVERIFY(printer.lines.size() > 1);
                    // Filled to within one character of the last column's style.
                    const EscPosStyles& last = columns.constLast().styles;
                    // One character of the last column's style, in dots: 12 or 9 by font, times
                    // that style's width multiplier. Each replayed line must fall within that
                    // distance of the full line width without passing it.
                    const int lastCell = (last.font == EscPosFont::A ? 12 : 9) * last.width;
                    for (const PrinterModel::Line& line : std::as_const(printer.lines)) {
                        QVERIFY2(line.dots <= generator.lineWidthDots(), line.text.constData());
                        QVERIFY2(line.dots > generator.lineWidthDots() - lastCell,
                                 line.text.constData());
                    }
                }
            }
        }
    }

    void raster() {
        const EscPosGenerator generator(EscPosPaperSize::mm80);
        // 10 dots wide needs 2 bytes per row. Row 0 has dots 0 and 9, giving 0x80 (high bit of
        // byte one) and 0x40 (second-highest bit of byte two). Row 1 has dot 7, giving 0x01 0x00.
        QImage image(10, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        image.setPixel(9, 0, qRgb(0, 0, 0));
        image.setPixel(7, 1, qRgb(0, 0, 0));
        // Centred; 10 dots wide pads to 2 bytes a row; 2 rows; the leftmost dot is the high bit.
        QCOMPARE(generator.imageRaster(image).toHex(' '),
                 hex("1b6101 1d7630 00 0200 0200 8040 0100 1b6100").toHex(' '));
        QCOMPARE(generator.imageRaster(image, EscPosAlign::Left).toHex(' '),
                 hex("1d7630 00 0200 0200 8040 0100").toHex(' '));
        QCOMPARE(generator.imageRaster(QImage()), QByteArray());
    }

    // A pixel is dark when its luminance, rounded, is at most 170. The named luminances match
    // weights 0.299, 0.587 and 0.114: (1,248,216) gives 170.499 and (6,254,172) gives 170.5.
    void rasterThreshold_data() {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<bool>("dark");

        QTest::newRow("luminance 170") << qRgb(170, 170, 170) << true;
        QTest::newRow("luminance 171") << qRgb(171, 171, 171) << false;
        QTest::newRow("170.499 rounds down") << qRgb(1, 248, 216) << true;
        QTest::newRow("170.5 rounds up") << qRgb(6, 254, 172) << false;
        QTest::newRow("pure red") << qRgb(255, 0, 0) << true;
        QTest::newRow("pure green, luminance 150") << qRgb(0, 255, 0) << true;
        QTest::newRow("yellow, luminance 226") << qRgb(255, 255, 0) << false;
        // Alpha blends the colour over white: black at alpha 85 gives 255 - 85 = 170, which is
        // dark, and alpha 84 gives 171, which is not.
        QTest::newRow("transparent black") << qRgba(0, 0, 0, 0) << false;
        QTest::newRow("black at alpha 85 is 170 on white") << qRgba(0, 0, 0, 85) << true;
        QTest::newRow("black at alpha 84 is 171 on white") << qRgba(0, 0, 0, 84) << false;
    }

    void rasterThreshold() {
        QFETCH(QRgb, pixel);
        QFETCH(bool, dark);
        // Eight identical pixels fill exactly one raster byte, 0xFF when dark and 0x00 otherwise.
        // The image is passed as RGBA8888, so the threshold is checked on that format.
        QImage image(8, 1, QImage::Format_ARGB32);
        image.fill(pixel);
        const QByteArray bytes =
            EscPosGenerator(EscPosPaperSize::mm58)
                .imageRaster(image.convertToFormat(QImage::Format_RGBA8888), EscPosAlign::Left);
        QCOMPARE(bytes, hex("1d7630 00 0100 0100") + QByteArray(1, dark ? char(0xFF) : '\0'));
    }

    void rasterBands() {
        // A logo-sized image: 100 dots become 13 bytes, the 4 filler dots white.
        QImage logo(100, 3, QImage::Format_RGB32);
        // 100 dots round up to 13 bytes per row (0x0d), and 3 rows follow the 8-byte header. The
        // last byte, 0xf0, holds the final 4 black dots in its high bits and 4 white fillers.
        logo.fill(Qt::black);
        const EscPosGenerator generator(EscPosPaperSize::mm58);
        const QByteArray logoBytes = generator.imageRaster(logo, EscPosAlign::Left);
        QCOMPARE(logoBytes.left(8), hex("1d7630 00 0d00 0300"));
        QCOMPARE(logoBytes.size(), 8 + 13 * 3);
        QCOMPARE(logoBytes.mid(8, 13), QByteArray(12, char(0xFF)) + hex("f0"));

        // Taller than one GS v 0 can carry: 2303 rows, then the last one.
        QImage tall(8, 2304, QImage::Format_RGB32);
        tall.fill(Qt::white);
        tall.setPixel(0, 2303, qRgb(0, 0, 0));
        const QByteArray bytes = generator.imageRaster(tall, EscPosAlign::Left);
        QCOMPARE(bytes.left(8), hex("1d7630 00 0100 ff08"));
        QCOMPARE(bytes.mid(8 + 2303), hex("1d7630 00 0100 0100 80"));
    }
};

VANDRELL_TEST_MAIN(TestEscPosGenerator)
#include "tst_escpos_generator.moc"
