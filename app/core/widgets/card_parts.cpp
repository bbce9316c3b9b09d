#include "core/widgets/card_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include "core/widgets/screen_ui.h"

QWidget* tintedIconTile(const QString& iconName, const QColor& color, QWidget* parent, int size) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setFixedSize(size, size);
    tile->setStyleSheet(
        QStringLiteral("QFrame#iconTile { background-color: %1; border-radius: %2px; }")
            .arg(ScreenColors::withAlpha(color, 0.12).name(QColor::HexArgb))
            .arg(size * 12 / 44));
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iconLabel(iconName, color, size / 2, tile), 0, Qt::AlignCenter);
    return tile;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}
