/*
 * Builds the pill as a fixed-height frame with an accent-coloured icon and an eliding label in one
 * horizontal row. Its style sheet is scoped by the statusPill property, so the fill and outline
 * stay on this frame. The ElidedLabel keeps the full text, so setLabel and label write and read
 * that text, not the possibly shortened text on screen.
 */
#include "core/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/elided_label.h"

namespace {

// Returns the colour with the given alpha as #AARRGGBB, a form style sheets accept. The colour
// comes in by value, so the caller's copy keeps its alpha.
QString rgba(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color.name(QColor::HexArgb);
}

} // namespace

StatusPill::StatusPill(const QString& iconName, const QString& label, QWidget* parent)
    : QFrame(parent), _label(new ElidedLabel(label, this)) {
    setProperty("statusPill", true);
    // A height of 26 with the 13px radius below makes both ends full half-circles.
    setFixedHeight(26);
    const QColor accent = AppTheme::primaryColor();
    // The selector matches only a frame whose statusPill property is true, so this frame's fill
    // and border do not reach other frames. The labels are made transparent so the fill shows
    // through them.
    setStyleSheet(QStringLiteral("QFrame[statusPill=\"true\"] { background-color: %1; "
                                 "border: 1px solid %2; border-radius: 13px; }"
                                 "QLabel { background: transparent; border: none; color: %3; "
                                 "font-size: 10px; font-weight: 800; }")
                      .arg(rgba(accent, 0.08), rgba(accent, 0.15), accent.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 12, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(this);
    // The icon is drawn at 12 pixels for the widget's device pixel ratio, so it stays sharp on
    // high-density screens.
    icon->setPixmap(AppIcons::pixmap(iconName, accent, 12, devicePixelRatioF()));
    layout->addWidget(icon);
    _label->setObjectName(QStringLiteral("statusPillLabel"));
    layout->addWidget(_label);
}

void StatusPill::setLabel(const QString& label) {
    _label->setFullText(label);
}

QString StatusPill::label() const {
    return _label->fullText();
}
