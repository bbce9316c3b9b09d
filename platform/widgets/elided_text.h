#pragma once

#include <QString>

class QFont;
class QFontMetrics;

// `text` as it fits in `room` pixels on one line: whole, or cut after its last whole word that
// fits, followed by "…"; a first word that does not fit is cut letter by letter.
QString elideAtWord(const QString& text, const QFontMetrics& metrics, int room);

// `text` wrapped into lines of at most `width` pixels, at words where it can and anywhere in a
// word longer than a line; at most `maxLines` lines, the last one cut at a word with "…" when
// the text goes on. The lines are joined by "\n".
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);
