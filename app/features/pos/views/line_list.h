#pragma once

#include <QFont>
#include <QStringList>

class QListView;
class QPainter;
class QRect;

// What the lists of order lines share (the table inspector's and the cart's): a list view that
// draws its rows through a delegate, so that thousands of lines cost only the rows on screen,
// and the delegates' text helpers.
namespace line_list {

// A frameless, transparent list without selection that scrolls by pixel, lays its rows out in
// batches (the window keeps answering while a long order is measured) and follows its width.
void configure(QListView* list);

// `text` in lines of `width`, broken between words (inside a word too long for a line); with
// `maxLines`, the last one is cut with "…" when more is left.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines = 0);

// The height of one line of `font` as a label lays its text out (a little more than the font's
// line spacing for some fonts).
int lineHeight(const QFont& font);

// Draws `lines` one under the other from the top of `area`, `lineSpacing` apart, as plain text.
void drawLines(QPainter* painter, const QStringList& lines, const QRect& area, int lineSpacing);

} // namespace line_list
