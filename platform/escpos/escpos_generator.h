#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

class QImage;

// Raised for input the generator refuses: a row whose widths do not add up to 12, a size or
// feed out of range, a column too narrow for its style, or (in strict mode) a character that
// Latin-1 cannot hold. The message is meant for the operator's error line.
class EscPosError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EscPosPaperSize { mm58, mm80 };
enum class EscPosAlign { Left, Center, Right };
// Font A is 12 dots wide, font B 9 dots.
enum class EscPosFont { A, B };
enum class EscPosCut { Full, Partial };

// What happens to a character Latin-1 cannot hold (after the fixed substitutions).
enum class EscPosUnencodable {
    Replace, // "₹" becomes "Rs.", anything else "?"
    Fail,    // throws EscPosError
};

// A text style. The defaults are the printer's power-on state, which every operation leaves
// the printer in when it ends, so a style never reaches the next line. Built by chaining:
// EscPosStyles().withBold().withAlign(EscPosAlign::Center).withSize(2, 2).
struct EscPosStyles {
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    EscPosAlign align = EscPosAlign::Left;
    EscPosFont font = EscPosFont::A;
    int height = 1; // 1..8
    int width = 1;  // 1..8
    std::optional<int> codeTable;

    EscPosStyles withBold(bool on = true) const { return _with(&EscPosStyles::bold, on); }
    EscPosStyles withUnderline(bool on = true) const { return _with(&EscPosStyles::underline, on); }
    EscPosStyles withReverse(bool on = true) const { return _with(&EscPosStyles::reverse, on); }
    EscPosStyles withAlign(EscPosAlign a) const { return _with(&EscPosStyles::align, a); }
    EscPosStyles withFont(EscPosFont f) const { return _with(&EscPosStyles::font, f); }
    EscPosStyles withSize(int h, int w) const {
        return _with(&EscPosStyles::height, h)._with(&EscPosStyles::width, w);
    }
    EscPosStyles withCodeTable(std::optional<int> table) const {
        return _with(&EscPosStyles::codeTable, table);
    }

private:
    template <typename T> EscPosStyles _with(T EscPosStyles::*member, T value) const {
        EscPosStyles copy = *this;
        copy.*member = value;
        return copy;
    }
};

// One column of a row: `width` twelfths of the line, `text` aligned inside it by its style.
struct EscPosColumn {
    EscPosColumn(int width, QString text, EscPosStyles styles = {})
        : width(width), text(std::move(text)), styles(styles) {}

    // The same column holding a text that must not be broken (an amount, a quantity): it is
    // widened to its longest line, and to at least `minCells` cells, so that the columns of
    // one table can keep the same width on every row.
    EscPosColumn whole(int minCells = 0) const {
        EscPosColumn copy = *this;
        copy.keepWhole = true;
        copy.minCells = minCells;
        return copy;
    }

    int width;
    QString text;
    EscPosStyles styles;
    bool keepWhole = false;
    int minCells = 0;
};

// Builds ESC/POS command bytes for 58 mm and 80 mm receipt printers. Every operation returns
// the bytes of one self-contained piece; the caller concatenates them. Stateless apart from
// its settings, so one generator may be used from any thread.
class EscPosGenerator final {
public:
    using PaperSize = EscPosPaperSize;

    explicit EscPosGenerator(EscPosPaperSize paperSize,
                             EscPosUnencodable unencodable = EscPosUnencodable::Replace,
                             std::optional<int> codeTable = std::nullopt);

    EscPosPaperSize paperSize() const { return _paperSize; }
    // Characters of normal width per line: 32/42 on 58 mm, 48/64 on 80 mm (fonts A/B).
    int charsPerLine(EscPosFont font = EscPosFont::A) const;
    // Printable width in dots: 384 on 58 mm, 576 on 80 mm.
    int lineWidthDots() const;

    // ESC @, then ESC t n when the generator was given a code table.
    QByteArray reset() const;
    // The text in its style, one LF, the style undone, then `linesAfter` LFs. Only what differs
    // from the default is sent, in this order: ESC a n, ESC M 1, ESC E 1, ESC - 1, GS B 1,
    // GS ! (width-1)<<4|(height-1), ESC t n; it is undone in the same order with ESC a 0,
    // ESC M 0, ESC E 0, ESC - 0, GS B 0, GS ! 0 and ESC t (the generator's table, else 0).
    QByteArray text(const QString& text, const EscPosStyles& styles = {}, int linesAfter = 0) const;
    // The text as text() prints it, kept to the cells of a first column `width` twelfths wide
    // (1 to 12): a longer text breaks at the last blank that fits, else inside the word, and at
    // LF, each piece on a line of its own; the pieces after the first of a broken line start
    // after `hangingIndent` blanks (an add-on's name goes on under its start). A text that fits
    // prints as text() does.
    QByteArray textInColumn(const QString& text, int width, const EscPosStyles& styles = {},
                            int hangingIndent = 0) const;
    // Columns of `width` twelfths adding up to 12, else EscPosError. Each column holds the whole
    // characters of its font and size that fit before its boundary; its text is padded with
    // blanks to that many and aligned by its style, the style commands (all but ESC a) around
    // the padded cell. A longer text breaks at the last blank that fits, else inside the word,
    // and at LF, continuing in the same column; every line of the row ends with one LF.
    // With `minGap` 1, two neighbouring columns never print text in touching cells: where they
    // would, the column with the shorter text gives up the cell next to its neighbour (its text
    // is broken or cut to fit the rest), so "10" beside "12500.00" prints "10 12500.00".
    // A whole column too narrow for its text (and `minGap` blanks) takes cells from the
    // nearest columns to its left that can spare them, else from those to its right; a column
    // that is not whole gives way down to one cell and wraps. When its neighbours cannot spare
    // enough, the row is laid out as its twelfths give it.
    QByteArray row(const QList<EscPosColumn>& columns, int minGap = 0) const;
    // `length` copies of `ch` (default: a font A line) and one LF.
    QByteArray hr(QChar ch = u'-', std::optional<int> length = std::nullopt) const;
    // ESC d n: print and feed n lines (0..255).
    QByteArray feed(int lines) const;
    // n LFs.
    QByteArray emptyLines(int lines) const;
    // Five LFs to bring the last line past the cutter, then GS V 0 (full) or GS V 1 (partial).
    QByteArray cut(EscPosCut mode = EscPosCut::Full) const;
    // GS v 0 raster image, one bit per dot, a dark pixel printing a dot.
    QByteArray imageRaster(const QImage& image, EscPosAlign align = EscPosAlign::Center) const;

    // The printer bytes of a text: Latin-1 after the fixed substitutions; LF kept, TAB as a
    // blank, CR dropped, other control characters as "?" so text can never carry a command.
    QByteArray encode(const QString& text) const;

private:
    QByteArray _styleOn(const EscPosStyles& styles, bool withAlign) const;
    QByteArray _styleOff(const EscPosStyles& styles, bool withAlign) const;

    EscPosPaperSize _paperSize;
    EscPosUnencodable _unencodable;
    std::optional<int> _codeTable;
};
