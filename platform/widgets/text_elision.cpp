/*
 * Shortens text to a pixel width by dropping whole words from its end before adding "…".
 */
#include "platform/widgets/text_elision.h"

#include <QStringList>

QString elideAtWord(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) {
        return text;
    }
    const QString ellipsis = QStringLiteral("…");
    // SkipEmptyParts collapses runs of spaces in candidates.
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    while (words.size() > 1) {
        words.removeLast();
        const QString candidate = words.join(u' ') + ellipsis;
        if (metrics.horizontalAdvance(candidate) <= room) {
            return candidate;
        }
    }
    // Even one word with "…" is too wide.
    return metrics.elidedText(text, Qt::ElideRight, room);
}
