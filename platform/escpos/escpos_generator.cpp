/*
 * Turns receipt content into ESC/POS byte strings. Text is encoded to single Latin-1 bytes and
 * wrapped in only the style commands that differ from the default, which are undone after its
 * line. Rows go through a fixed pipeline in row(): widths are checked, cells are measured along
 * the line in dots, whole columns borrow cells from their neighbours, every cell is wrapped, and
 * with a gap neighbours are pushed apart before the lines are joined cell by cell. Images become
 * GS v 0 raster bands of at most 2303 rows. The generator keeps only its paper size, unencodable
 * mode and code table.
 */
#include "platform/escpos/escpos_generator.h"

#include <QImage>

#include <algorithm>

namespace {

// Control bytes that open ESC/POS commands, and the line feed that prints and ends a line.
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// A cell at text width w takes w times these dots; 576 / 12 gives the 48 font A cells of an 80 mm
// line.
constexpr int kFontADots = 12;
constexpr int kFontBDots = 9;
// GS v 0 takes at most yH = 8, so taller images go out in several bands.
constexpr int kMaxRasterBandRows = 8 * 256 + 255;

QByteArray command(std::initializer_list<int> bytes) {
    QByteArray out;
    out.reserve(int(bytes.size()));
    for (int b : bytes) {
        out.append(char(b));
    }
    return out;
}

int fontDots(EscPosFont font) {
    return font == EscPosFont::A ? kFontADots : kFontBDots;
}

// The n of ESC a; the trailing return only covers a value outside the three enumerators.
int alignValue(EscPosAlign align) {
    switch (align) {
    case EscPosAlign::Left:
        return 0;
    case EscPosAlign::Center:
        return 1;
    case EscPosAlign::Right:
        return 2;
    }
    return 0;
}

// Sizes are limited to 1..8 because GS ! packs width-1 and height-1 into one nibble each; a code
// table must fit the one byte of ESC t.
void checkStyles(const EscPosStyles& styles) {
    if (styles.height < 1 || styles.height > 8 || styles.width < 1 || styles.width > 8) {
        throw EscPosError("Text size must be 1 to 8 (got height " + std::to_string(styles.height) +
                          ", width " + std::to_string(styles.width) + ")");
    }
    if (styles.codeTable && (*styles.codeTable < 0 || *styles.codeTable > 255)) {
        throw EscPosError("Code table must be 0 to 255 (got " + std::to_string(*styles.codeTable) +
                          ")");
    }
}

// Fills `capacity` cells with `piece` placed by `align`.
QByteArray place(const QByteArray& piece, int capacity, EscPosAlign align) {
    // Right puts all spare blanks first and Center the smaller half: "abc" centred in 10 cells
    // gives 3 blanks, "abc", then 4 blanks.
    const int spare = capacity - int(piece.size());
    int before = 0;
    if (align == EscPosAlign::Right) {
        before = spare;
    } else if (align == EscPosAlign::Center) {
        before = spare / 2;
    }
    return QByteArray(before, ' ') + piece + QByteArray(spare - before, ' ');
}

QByteArray trimmedRight(QByteArray s) {
    while (!s.isEmpty() && s.back() == ' ') {
        s.chop(1);
    }
    return s;
}

QByteArray trimmedLeft(const QByteArray& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == ' ') {
        ++i;
    }
    return s.mid(i);
}

// Breaks one paragraph into pieces of at most `capacity` cells, at the last blank that fits
// where there is one, else inside the word. Leading blanks of the paragraph are kept, since
// layouts indent with them; the pieces after the first start after `indent` blanks. The first
// `indent` cells of the paragraph are its marker ("    + "): a break never leaves the marker
// alone on its line.
QList<QByteArray> wrap(const QByteArray& paragraph, int capacity, int indent = 0) {
    // Clamping to capacity - 1 leaves at least one cell on continuation lines, so every pass of
    // the loop consumes text.
    indent = std::clamp(indent, 0, capacity - 1);
    const QByteArray margin(indent, ' ');
    QList<QByteArray> lines;
    QByteArray rest = paragraph;
    int room = capacity;
    while (rest.size() > room) {
        // Searches backward from index room, so a blank just past the last cell still counts, and
        // the head then fills all room cells.
        const qsizetype blank = rest.lastIndexOf(' ', room);
        // A blank at index 0, or none at all, gives an empty head, which forces a hard cut below.
        QByteArray head = blank > 0 ? trimmedRight(rest.left(blank)) : QByteArray();
        const QByteArray lead = lines.isEmpty() ? QByteArray() : margin;
        // Only on the first line must the head be longer than the marker; later it need only be
        // non-empty. With capacity 12 and indent 6, "    + Extraordinarily" finds its only blank
        // at 5, and the head "    +" is not longer than 6, so the line is cut hard as "    +
        // Extrao".
        const qsizetype marker = lines.isEmpty() ? indent : 0;
        if (head.size() > marker) {
            lines.append(lead + head);
            // rest starts at the blank, and trimming drops the blanks that separated the pieces.
            rest = trimmedLeft(rest.mid(blank));
        } else {
            lines.append(lead + rest.left(room));
            rest = rest.mid(room);
        }
        // Continuation lines carry the margin, so they hold indent fewer cells. Tracing "    +
        // Extra cheese sauce" with capacity 12 and indent 6 gives "    + Extra", "      cheese", "
        // sauce".
        room = capacity - indent;
    }
    // An empty paragraph still yields one empty line, so blank lines between LFs survive wrapping.
    if (!rest.isEmpty() || lines.isEmpty()) {
        lines.append((lines.isEmpty() ? QByteArray() : margin) + rest);
    }
    return lines;
}

} // namespace

EscPosGenerator::EscPosGenerator(EscPosPaperSize paperSize, EscPosUnencodable unencodable,
                                 std::optional<int> codeTable)
    : _paperSize(paperSize), _unencodable(unencodable), _codeTable(codeTable) {
    // Checked here because reset() and _styleOff send the table as the one byte of ESC t.
    if (codeTable && (*codeTable < 0 || *codeTable > 255)) {
        throw EscPosError("Code table must be 0 to 255 (got " + std::to_string(*codeTable) + ")");
    }
}

int EscPosGenerator::lineWidthDots() const {
    return _paperSize == EscPosPaperSize::mm58 ? 384 : 576;
}

// Font B's 9-dot cells give 384 / 9 = 42 and 576 / 9 = 64 characters, rounded down; font A's
// 12-dot cells give 32 and 48.
int EscPosGenerator::charsPerLine(EscPosFont font) const {
    if (_paperSize == EscPosPaperSize::mm58) {
        return font == EscPosFont::A ? 32 : 42;
    }
    return font == EscPosFont::A ? 48 : 64;
}

QByteArray EscPosGenerator::reset() const {
    // ESC @ returns the printer to its power-on state, so the generator's code table must be sent
    // again after it.
    QByteArray out = command({ESC, '@'});
    if (_codeTable) {
        out += command({ESC, 't', *_codeTable});
    }
    return out;
}

QByteArray EscPosGenerator::encode(const QString& text) const {
    QByteArray out;
    out.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t c = it->unicode();
        // A surrogate pair is joined into one code point and both units are consumed; a lone
        // surrogate stays above 0xFF and takes the unencodable path.
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        // The fixed substitutions run before the Latin-1 test and in both modes, so the acute
        // accent and the right-pointing double angle quotation mark are still replaced, although
        // Latin-1 holds them.
        switch (c) {
        case U'\n':
            out.append(LF);
            continue;
        case U'\t':
            out.append(' ');
            continue;
        case U'\r':
            continue;
        case U'\u2019': // right single quotation mark
        case U'\u00B4': // acute accent
            out.append('\'');
            continue;
        case U'\u00BB': // right-pointing double angle quotation mark
            out.append('"');
            continue;
        case U'\u2022': // bullet
            out.append('.');
            continue;
        default:
            break;
        }
        // The C0 controls not handled above, and 0x7F..0x9F, become "?" so that no byte of text
        // can be read as a command.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out.append('?');
        } else if (c <= 0xFF) {
            out.append(char(c));
        } else if (_unencodable == EscPosUnencodable::Fail) {
            throw EscPosError(
                "Text cannot be printed in Latin-1: " +
                QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper().toStdString());
        } else if (c == U'\u20B9') { // rupee sign
            out.append("Rs.");
        } else {
            out.append('?');
        }
    }
    return out;
}

QByteArray EscPosGenerator::_styleOn(const EscPosStyles& styles, bool withAlign) const {
    // Validates first, so a bad style throws before any byte is built.
    checkStyles(styles);
    QByteArray out;
    // row() passes withAlign false because ESC a acts on a whole line; it aligns cells by padding
    // instead.
    if (withAlign && styles.align != EscPosAlign::Left) {
        out += command({ESC, 'a', alignValue(styles.align)});
    }
    if (styles.font != EscPosFont::A) {
        out += command({ESC, 'M', 1});
    }
    if (styles.bold) {
        out += command({ESC, 'E', 1});
    }
    if (styles.underline) {
        out += command({ESC, '-', 1});
    }
    if (styles.reverse) {
        out += command({GS, 'B', 1});
    }
    if (styles.height != 1 || styles.width != 1) {
        // Width 2 and height 3 give (1 << 4) | 2 = 0x12.
        out += command({GS, '!', ((styles.width - 1) << 4) | (styles.height - 1)});
    }
    // A table equal to the generator's is already active after reset(), so it is not sent.
    if (styles.codeTable && styles.codeTable != _codeTable) {
        out += command({ESC, 't', *styles.codeTable});
    }
    return out;
}

QByteArray EscPosGenerator::_styleOff(const EscPosStyles& styles, bool withAlign) const {
    QByteArray out;
    if (withAlign && styles.align != EscPosAlign::Left) {
        out += command({ESC, 'a', 0});
    }
    if (styles.font != EscPosFont::A) {
        out += command({ESC, 'M', 0});
    }
    if (styles.bold) {
        out += command({ESC, 'E', 0});
    }
    if (styles.underline) {
        out += command({ESC, '-', 0});
    }
    if (styles.reverse) {
        out += command({GS, 'B', 0});
    }
    if (styles.height != 1 || styles.width != 1) {
        // GS ! 0 resets width and height together.
        out += command({GS, '!', 0});
    }
    if (styles.codeTable && styles.codeTable != _codeTable) {
        // Back to the generator's table, or to table 0, the printers' power-on default.
        out += command({ESC, 't', _codeTable.value_or(0)});
    }
    return out;
}

QByteArray EscPosGenerator::text(const QString& text, const EscPosStyles& styles,
                                 int linesAfter) const {
    QByteArray out = _styleOn(styles, true);
    out += encode(text);
    // The LF ends the line before the style is undone, so the whole line, alignment included,
    // prints in the style.
    out.append(LF);
    out += _styleOff(styles, true);
    out += emptyLines(linesAfter);
    return out;
}

QByteArray EscPosGenerator::textInColumn(const QString& text, int width, const EscPosStyles& styles,
                                         int hangingIndent) const {
    if (width < 1 || width > 12) {
        throw EscPosError("Column width must be 1 to 12 (got " + std::to_string(width) + ")");
    }
    checkStyles(styles);
    const int cellDots = fontDots(styles.font) * styles.width;
    // Cells the column holds: on 80 mm, width 8 in font A at size 1 gives 576 * 8 / 12 / 12 = 32.
    // The value is at least 1, so even a column narrower than one cell prints.
    const int capacity = std::max(lineWidthDots() * width / 12 / cellDots, 1);
    QList<QByteArray> lines;
    // Each LF-separated paragraph wraps on its own with the same hanging indent, which wrap clamps
    // to the capacity.
    for (const QByteArray& paragraph : encode(text).split(LF)) {
        lines += wrap(paragraph, capacity, hangingIndent);
    }
    // The style surrounds all the joined lines once, alignment included, so ESC a applies to each
    // of them.
    QByteArray out = _styleOn(styles, true);
    out += lines.join(LF);
    out.append(LF);
    out += _styleOff(styles, true);
    return out;
}

namespace {

// One column of a row as laid out: the characters it has room for, its wrapped lines and the
// blanks it keeps free towards its neighbours.
struct RowCell {
    // Whole cells of the column's cell size, fixed by measuring and then by lending.
    int capacity = 1;
    // Dots of one cell: the font's dots times the style width.
    int cellDots = kFontADots;
    // The column's text after encode, so its sizes count printer cells.
    QByteArray text;
    int floor = 1;        // the fewest cells the column may keep when it gives way
    int longest = 0;      // whole columns: the longest line, which must stay unbroken
    int reserveLeft = 0;  // blank cells kept free towards the left neighbour
    int reserveRight = 0; // ... and towards the right one
    QList<QByteArray> lines;

    // Cells left for text: capacity 10 with a right reserve prints text in 9.
    int room() const { return capacity - reserveLeft - reserveRight; }
    // Whether a blank cell can be reserved on one side without breaking a whole text.
    bool canGive(int reserved) const { return reserved == 0 && room() - 1 >= std::max(longest, 1); }
    // Rewraps into the current room with no indent, using at least 1 cell; it is called again
    // whenever a reserve changes.
    void layOut() {
        lines.clear();
        for (const QByteArray& paragraph : text.split(LF)) {
            lines += wrap(paragraph, std::max(room(), 1));
        }
    }
    // Line numbers past this cell's own lines print as blanks, so shorter cells pad out the row's
    // extra lines.
    QByteArray placed(qsizetype line, EscPosAlign align) const {
        const QByteArray piece = line < lines.size() ? lines.at(line) : QByteArray();
        return QByteArray(reserveLeft, ' ') + place(piece, room(), align) +
               QByteArray(reserveRight, ' ');
    }
};

void checkRowWidths(const QList<EscPosColumn>& columns) {
    // An empty list adds up to 0 and is refused too.
    int total = 0;
    for (const EscPosColumn& column : columns) {
        if (column.width < 1 || column.width > 12) {
            throw EscPosError("Row column width must be 1 to 12 (got " +
                              std::to_string(column.width) + ")");
        }
        total += column.width;
    }
    if (total != 12) {
        throw EscPosError("Row column widths must add up to 12 (got " + std::to_string(total) +
                          ")");
    }
}

// Columns are laid out left to right in dots: each takes the whole characters of its font and
// width that fit before its twelfth boundary, so a row never runs past the line.
QList<RowCell> measureRowCells(const EscPosGenerator& generator, const QList<EscPosColumn>& columns,
                               int minGap) {
    QList<RowCell> cells;
    cells.reserve(columns.size());
    const int lineDots = generator.lineWidthDots();
    int usedDots = 0;
    int twelfths = 0;
    for (const EscPosColumn& column : columns) {
        checkStyles(column.styles);
        twelfths += column.width;
        RowCell cell;
        cell.cellDots = fontDots(column.styles.font) * column.styles.width;
        // Boundaries are cumulative. On 58 mm, widths 7 and 5 in font A give 384 * 7 / 12 = 224
        // dots, so 18 cells (216 dots), then (384 - 216) / 12 = 14 cells, 32 in all, where
        // separate rounding would give only 13 for the second.
        cell.capacity = (lineDots * twelfths / 12 - usedDots) / cell.cellDots;
        // Width 1 on 58 mm (32 dots) in font A at size 3 (36 dots) yields 0 cells and is refused.
        if (cell.capacity < 1) {
            throw EscPosError("Row column of width " + std::to_string(column.width) +
                              " is too narrow for its text size");
        }
        usedDots += cell.capacity * cell.cellDots;
        cell.text = generator.encode(column.text);
        if (column.keepWhole) {
            for (const QByteArray& paragraph : cell.text.split(LF)) {
                // longest counts encoded bytes, so a substituted "Rs." takes three cells.
                cell.longest = std::max(cell.longest, int(paragraph.size()));
            }
            // The gap counts only when there are neighbours. Columns that are not whole keep floor
            // 1, so they can give way down to one cell.
            cell.floor =
                std::max(cell.longest, column.minCells) + (columns.size() > 1 ? minGap : 0);
        }
        cells.append(cell);
    }
    return cells;
}

// Whole columns too narrow for their text take cells from the others, nearest on the left
// first. A donor of wider cells may leave a few dots unused; the row stays inside the line.
void lendCellsToWholeColumns(QList<RowCell>& cells, const QList<EscPosColumn>& columns) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        RowCell& taker = cells[i];
        if (!columns.at(i).keepWhole || taker.capacity >= taker.floor) {
            continue;
        }
        QList<qsizetype> donors;
        // Left neighbours nearest first, then right neighbours nearest first.
        for (qsizetype j = i - 1; j >= 0; --j) {
            donors.append(j);
        }
        for (qsizetype j = i + 1; j < cells.size(); ++j) {
            donors.append(j);
        }
        // The shortfall is kept in dots because donors may have other cell sizes.
        int missingDots = (taker.floor - taker.capacity) * taker.cellDots;
        QList<std::pair<qsizetype, int>> given;
        for (qsizetype j : donors) {
            const RowCell& donor = cells.at(j);
            // A donor keeps its floor: a whole donor keeps its own text's width, and any other
            // column keeps one cell.
            const int spare = std::max(donor.capacity - donor.floor, 0);
            // Rounded up to whole donor cells: 24 missing dots taken from a font B donor cost
            // three 9-dot cells, leaving 3 dots unused.
            const int cellsGiven =
                std::min(spare, (missingDots + donor.cellDots - 1) / donor.cellDots);
            if (cellsGiven > 0) {
                given.append({j, cellsGiven});
                missingDots -= cellsGiven * donor.cellDots;
            }
            if (missingDots <= 0) {
                break;
            }
        }
        // Lending is all or nothing: the recorded gifts are dropped and no capacity changes.
        if (missingDots > 0) {
            continue; // no room for it on this line: it wraps like any text
        }
        for (const auto& [j, cellsGiven] : given) {
            cells[j].capacity -= cellsGiven;
        }
        // The taker now sits at its floor and has no spare, so later takers cannot take its cells
        // back.
        taker.capacity = taker.floor;
    }
}

// Whether the two neighbours' texts meet without a blank on any line.
bool touching(const RowCell& left, EscPosAlign leftAlign, const RowCell& right,
              EscPosAlign rightAlign) {
    const qsizetype lines = std::max(left.lines.size(), right.lines.size());
    for (qsizetype line = 0; line < lines; ++line) {
        const QByteArray a = left.placed(line, leftAlign);
        const QByteArray b = right.placed(line, rightAlign);
        // Reserve cells are blanks, so a reserve on either side always separates the pair.
        if (!a.isEmpty() && !b.isEmpty() && a.back() != ' ' && b.front() != ' ') {
            return true;
        }
    }
    return false;
}

// Where two neighbours would touch on a line, the one with the shorter text steps back by a
// blank (each side at most once, so this ends).
void keepNeighboursApart(QList<RowCell>& cells, const QList<EscPosColumn>& columns) {
    // Scanning restarts from the left after each change, because a rewrap can change how a cell
    // meets its other neighbour. Each change turns a reserve from 0 to 1, and canGive refuses a
    // reserve already set, so each pair changes at most twice.
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype i = 0; i + 1 < cells.size() && !changed; ++i) {
            RowCell& left = cells[i];
            RowCell& right = cells[i + 1];
            if (!touching(left, columns.at(i).styles.align, right,
                          columns.at(i + 1).styles.align)) {
                continue;
            }
            const bool leftCanGive = left.canGive(left.reserveRight);
            const bool rightCanGive = right.canGive(right.reserveLeft);
            // Equal sizes let the left column give way; a pair where neither can give stays
            // touching.
            const bool leftShorter = left.text.size() <= right.text.size();
            if (leftCanGive && (leftShorter || !rightCanGive)) {
                left.reserveRight = 1;
                left.layOut();
                changed = true;
            } else if (rightCanGive) {
                right.reserveLeft = 1;
                right.layOut();
                changed = true;
            }
        }
    }
}

} // namespace

QByteArray EscPosGenerator::row(const QList<EscPosColumn>& columns, int minGap) const {
    checkRowWidths(columns);
    // Order matters: capacities are fixed by measuring and lending before any text is wrapped, and
    // reserves come only afterwards, each one rewrapping its cell.
    QList<RowCell> cells = measureRowCells(*this, columns, minGap);
    lendCellsToWholeColumns(cells, columns);
    for (RowCell& cell : cells) {
        cell.layOut();
    }
    if (minGap > 0) {
        keepNeighboursApart(cells, columns);
    }

    // The row is as tall as its tallest cell.
    qsizetype lineCount = 1;
    for (const RowCell& cell : cells) {
        lineCount = std::max(lineCount, cell.lines.size());
    }
    QByteArray out;
    for (qsizetype line = 0; line < lineCount; ++line) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const EscPosStyles& styles = columns.at(i).styles;
            // Styles go on and off around each cell on each line, so underline and reverse also
            // cover the padding and no style crosses the LF.
            out += _styleOn(styles, false);
            out += cells.at(i).placed(line, styles.align);
            out += _styleOff(styles, false);
        }
        out.append(LF);
    }
    return out;
}

QByteArray EscPosGenerator::hr(QChar ch, std::optional<int> length) const {
    // The default is a font A line: 32 characters on 58 mm, 48 on 80 mm. ch goes through encode,
    // so a character outside Latin-1 follows the unencodable mode.
    const int count = length.value_or(charsPerLine(EscPosFont::A));
    if (count < 0) {
        throw EscPosError("Rule length must not be negative (got " + std::to_string(count) + ")");
    }
    QByteArray out = encode(QString(count, ch));
    out.append(LF);
    return out;
}

QByteArray EscPosGenerator::feed(int lines) const {
    if (lines < 0 || lines > 255) {
        throw EscPosError("Feed must be 0 to 255 lines (got " + std::to_string(lines) + ")");
    }
    // n is a single byte, hence the 0..255 check.
    return command({ESC, 'd', lines});
}

QByteArray EscPosGenerator::emptyLines(int lines) const {
    if (lines < 0) {
        throw EscPosError("Empty lines must not be negative (got " + std::to_string(lines) + ")");
    }
    return QByteArray(lines, LF);
}

QByteArray EscPosGenerator::cut(EscPosCut mode) const {
    return emptyLines(5) + command({GS, 'V', mode == EscPosCut::Full ? 0 : 1});
}

QByteArray EscPosGenerator::imageRaster(const QImage& image, EscPosAlign align) const {
    if (image.isNull()) {
        return {};
    }
    // Converted to ARGB32 so that every scan line can be read as QRgb values.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    // Rounded up to whole bytes: width 385 needs 49 bytes, the last holding one dot.
    const int bytesPerRow = (width + 7) / 8;

    QByteArray out;
    if (align != EscPosAlign::Left) {
        out += command({ESC, 'a', alignValue(align)});
    }
    // A 5000-row image goes out as bands of 2303, 2303 and 394 rows, each with its own header.
    for (int top = 0; top < height; top += kMaxRasterBandRows) {
        const int rows = std::min(kMaxRasterBandRows, height - top);
        out += command(
            {GS, 'v', '0', 0, bytesPerRow & 0xFF, bytesPerRow >> 8, rows & 0xFF, rows >> 8});
        const qsizetype start = out.size();
        // The band is appended as zeros and dark pixels set bits in place. out does not grow again
        // until the band is filled, so bits stays valid.
        out.append(QByteArray(qsizetype(bytesPerRow) * rows, '\0'));
        char* bits = out.data() + start;
        for (int y = 0; y < rows; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(top + y));
            char* rowBits = bits + qsizetype(y) * bytesPerRow;
            for (int x = 0; x < width; ++x) {
                const QRgb px = line[x];
                const int a = qAlpha(px);
                // Over white, so transparent parts print nothing.
                const auto onWhite = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                // a = 0 gives 255 whatever the colour, and a = 255 leaves c unchanged.
                const int r = onWhite(qRed(px));
                const int g = onWhite(qGreen(px));
                const int b = onWhite(qBlue(px));
                // Luminance 0.299 R + 0.587 G + 0.114 B rounded half up; 170 and below is dark.
                if (299 * r + 587 * g + 114 * b < 170500) {
                    // Most significant bit first: x = 0 sets 0x80 of byte 0, and x = 9 sets 0x40
                    // of byte 1. Grey 128 sums to 128000 and prints a dot; grey 171 sums to 171000
                    // and does not.
                    rowBits[x / 8] = char(rowBits[x / 8] | (0x80 >> (x % 8)));
                }
            }
        }
    }
    // Restores the left alignment changed above.
    if (align != EscPosAlign::Left) {
        out += command({ESC, 'a', 0});
    }
    return out;
}
