/*
 * Two text cutters for narrow widgets. elideAtWord fits one line by dropping whole words from the
 * end and adding "…", and falls back to Qt's letter-by-letter cut. elideToLines wraps the text
 * with QTextLayout, keeps the first maxLines - 1 lines as laid out, and gives the rest of the text
 * to elideAtWord as the last line.
 */
#include "platform/widgets/elided_text.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString elideAtWord(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) {
        return text;
    }
    const QString ellipsis = QStringLiteral("…");
    // Runs of spaces are dropped, so the kept words are rejoined by single spaces; once one word
    // is left the loop stops and the letter cut takes over.
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    while (words.size() > 1) {
        words.removeLast();
        const QString candidate = words.join(u' ') + ellipsis;
        if (metrics.horizontalAdvance(candidate) <= room) {
            return candidate;
        }
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

QString elideToLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QString flat = QString(text).replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype lastStart = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        // With maxLines 3, the third line is not kept as laid out: its start is recorded and the
        // rest of the text is cut at a word below. A maxLines of 0 or less never matches, so every
        // line is kept.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            lines << QString(); // the last line shown, filled below
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() == maxLines) {
        lines.last() = elideAtWord(flat.mid(lastStart).trimmed(), QFontMetrics(font), width);
    }
    return lines.join(u'\n');
}
