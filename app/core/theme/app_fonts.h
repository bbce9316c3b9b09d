#pragma once

#include <QFont>
#include <QString>

// The interface font. The design's family is preferred when installed; otherwise the
// system sans fonts that carry the rupee sign. Needs a QGuiApplication; UI thread.
class AppFonts final {
public:
    AppFonts() = delete;

    static QString preferredFamily(); // "Plus Jakarta Sans"

    // The first of the preferred family, "Noto Sans" and "DejaVu Sans" that is installed and
    // draws "₹"; else the system's general font family. Chosen once.
    static QString family();

    // The interface font at a size in logical pixels.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    // `font` (a view's own, with its family and features) at another size and weight: the
    // fonts a delegate paints with.
    static QFont sized(QFont font, int pixelSize, QFont::Weight weight);

    // Whether the family's own font file (no fallback) has a glyph for the rupee sign.
    static bool drawsRupee(const QString& family);
};
