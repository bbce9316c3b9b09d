/*
 * Builds a table's number badge as a FigureLabel. Its width is measured from the number in the
 * style's font, and its colours and radius come from a sheet scoped by the style's object name.
 */
#include "core/widgets/table_number_badge.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "core/widgets/figure_label.h"

FigureLabel* tableNumberBadge(const QString& number, const TableNumberBadgeStyle& style,
                              QWidget* parent) {
    auto* badge = new FigureLabel(number, parent);
    badge->setObjectName(style.objectName);
    badge->setAlignment(Qt::AlignCenter);
    // Measured in the font the style gives it, rounded up: a fraction short cuts the text.
    QFont font = badge->font();
    font.setPixelSize(style.pixelSize);
    font.setWeight(QFont::ExtraBold);
    const int needed =
        int(std::ceil(QFontMetricsF(font).horizontalAdvance(number))) + 2 * style.padding;
    // The width is the text plus padding on both sides, held between the height and twice the
    // height. Example: with height 40 and padding 6, a number 14.2px wide gives 15 + 12 = 27,
    // which is raised to 40 (a circle). One 80px wide gives 92, which is capped at 80.
    badge->setFixedSize(std::clamp(needed, style.height, 2 * style.height), style.height);
    badge->setContentsMargins(style.padding, 0, style.padding, 0);
    // Weight 800 in the sheet is the ExtraBold used in the measurement, so the drawn text matches
    // the width worked out above.
    badge->setStyleSheet(QStringLiteral("QLabel#%1 { background-color: %2; color: %3; "
                                        "border-radius: %4px; font-size: %5px; "
                                        "font-weight: 800; }")
                             .arg(style.objectName, style.fill.name(QColor::HexArgb),
                                  style.text.name(QColor::HexArgb))
                             .arg(style.radius)
                             .arg(style.pixelSize));
    return badge;
}
