/*
 * Builds the leading icon tiles of cards and a two-card layout that follows the window width. Both
 * tile helpers go through one builder that styles a QLabel by object name with a translucent tint
 * of the icon colour. cardPair returns a new layout for the caller to install.
 */
#include "core/widgets/card_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/utils/responsive.h"
#include "core/widgets/screen_ui.h"

namespace {

QLabel* iconTile(const QString& iconName, const QColor& color, int iconSize, int tileSize,
                 int radius, double opacity, QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setPixmap(AppIcons::pixmap(iconName, color, iconSize, tile->devicePixelRatioF()));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(tileSize, tileSize);
    // HexArgb keeps the alpha that withAlpha set, which the default colour name would drop.
    tile->setStyleSheet(
        QStringLiteral(
            "QLabel#iconTile { background-color: %1; border: none; border-radius: %2px; }")
            .arg(ScreenColors::withAlpha(color, opacity).name(QColor::HexArgb))
            .arg(radius));
    return tile;
}

} // namespace

QWidget* tintedIconTile(const QString& iconName, const QColor& color, QWidget* parent, int size) {
    // The icon is half the tile and the radius scales from 12 at 44: the default 44 gives a 22
    // icon and radius 12; size 32 gives 16 and 32*12/44 = 8 in integer division.
    return iconTile(iconName, color, size / 2, size, size * 12 / 44, 0.12, parent);
}

QLabel* accentIconTile(const QString& iconName, const QColor& accent, int iconSize, int inset,
                       double opacity, QWidget* parent) {
    // The tile side is the icon plus the inset on both sides: icon 24 with inset 8 gives 40.
    return iconTile(iconName, accent, iconSize, iconSize + 2 * inset, 10, opacity, parent);
}

bool isWide(const QWidget* widget) {
    return !Responsive::isMobile(windowWidthOf(widget));
}

QLayout* cardPair(QWidget* first, QWidget* second, bool wide, int firstStretch, int secondStretch) {
    const bool both = first && second;
    if (wide) {
        auto* row = new QHBoxLayout;
        // Without both cards there is no gap, so a lone card sits flush.
        row->setSpacing(both ? 16 : 0);
        if (first) {
            row->addWidget(first, firstStretch, Qt::AlignTop);
        }
        if (second) {
            row->addWidget(second, secondStretch, Qt::AlignTop);
        }
        return row;
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(both ? 16 : 0);
    if (first) {
        column->addWidget(first);
    }
    if (second) {
        column->addWidget(second);
    }
    return column;
}
