/*
 * Turns ESC/POS bytes into text for golden tests. describeEscPos walks the bytes once: ESC and GS
 * commands become bracketed tokens, GS v 0 images become rows of # and ., line feeds become "|"
 * plus a newline, and other control bytes become hex. printedEscPosLines then drops the bracketed
 * tokens and splits on the line-feed marks.
 */
#pragma once

// Renders ESC/POS bytes as readable text, one printed line per line, so a golden receipt can
// be checked by eye: commands in brackets, text as it prints, raster data summarised.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QString describeEscPos(const QByteArray& bytes) {
    QString out;
    // Reads past the end return -1 instead of failing, so a command cut short still renders.
    const auto at = [&bytes](qsizetype i) {
        return i < bytes.size() ? int(quint8(bytes.at(i))) : -1;
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const int c = at(i);
        // Only the opcode byte must exist here; a missing argument byte shows as -1.
        if (c == 0x1B && i + 2 < bytes.size() + 1) {
            const int op = at(i + 1);
            if (op == '@') {
                out += QStringLiteral("[ESC @]");
                i += 2;
            } else {
                out += QStringLiteral("[ESC %1 %2]").arg(QChar(op)).arg(at(i + 2));
                i += 3;
            }
        } else if (c == 0x1D && at(i + 1) == 'v' && at(i + 2) == '0') {
            // Width and height are little-endian: bytes 0x30 0x00 give 48 bytes, shown as 384
            // dots.
            const int widthBytes = at(i + 4) + 256 * at(i + 5);
            const int rows = at(i + 6) + 256 * at(i + 7);
            out += QStringLiteral("[GS v 0: %1 x %2 dots]\n").arg(widthBytes * 8).arg(rows);
            const qsizetype data = i + 8;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < widthBytes * 8; ++x) {
                    const int byte = at(data + qsizetype(y) * widthBytes + x / 8);
                    // The high bit of each byte is the leftmost dot.
                    out += (byte >> (7 - x % 8)) & 1 ? u'#' : u'.';
                }
                out += u'\n';
            }
            // Skips past the image data so that it is not also read as text.
            i = data + qsizetype(widthBytes) * rows;
        } else if (c == 0x1D) {
            out += QStringLiteral("[GS %1 %2]").arg(QChar(at(i + 1))).arg(at(i + 2));
            i += 3;
        } else if (c == 0x0A) {
            out += QStringLiteral("|\n");
            ++i;
        } else if (c < 0x20 || c >= 0x7F) {
            // Prints the byte as two hex digits, so 0x09 shows as "<09>".
            out += QStringLiteral("<%1>").arg(c, 2, 16, QChar(u'0'));
            ++i;
        } else {
            out += QChar(c);
            ++i;
        }
    }
    return out;
}

// The printed text lines of a receipt, without its commands.
inline QStringList printedEscPosLines(const QByteArray& bytes) {
    QString text = describeEscPos(bytes);
    // Also removes the "[GS v 0: …]" image header, but leaves its rows of dots in place.
    text.remove(QRegularExpression(QStringLiteral("\\[(ESC|GS) [^\\]]*\\]")));
    return text.split(QStringLiteral("|\n"));
}
