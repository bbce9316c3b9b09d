/*
 * Helpers shared by the order-line lists: configure sets up the view, and the others lay out and
 * paint the text a delegate draws. wrapped breaks text into one string per line with QTextLayout,
 * lineHeight gives a spacing that matches it, and drawLines paints such a list at that spacing.
 */
#include "features/pos/views/line_list.h"

#include <cmath>

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QTextLayout>

#include "core/widgets/widget_style.h"

namespace line_list {

void configure(QListView* list) {
    setStyleProperty(list, "lineList", true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setResizeMode(QListView::Adjust);
    // Batched layout with a batch size of 50 lays the rows out 50 at a time between events, so a
    // long order does not block the window.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(50);
    list->viewport()->setAutoFillBackground(false);
}

// Each created line is set to `width`. Once maxLines - 1 lines are collected, the whole remaining
// text from that line's start is elided into one last line and the loop stops. For example, with
// maxLines 2, the first line is kept as laid out and everything after it becomes the elided second
// line. A maxLines of 0 sets no limit. trimmed drops the spaces left at each break.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight,
                                                   width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// "Ag" gives the line both an ascender and a descender. The height is rounded up, so a fractional
// height never clips the text.
int lineHeight(const QFont& font) {
    QTextLayout layout(QStringLiteral("Ag"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return int(std::ceil(line.height()));
}

void drawLines(QPainter* painter, const QStringList& lines, const QRect& area, int lineSpacing) {
    for (int i = 0; i < lines.size(); ++i) {
        painter->drawText(
            QRect(area.left(), area.top() + i * lineSpacing, area.width(), lineSpacing),
            Qt::AlignLeft | Qt::AlignTop, lines.at(i));
    }
}

} // namespace line_list
