/*
 * Builds a 60-pixel bar with the title label at the left and a stretch after it. Each button added
 * later lands after the stretch, so buttons gather at the right end in the order they were added.
 */
#include "core/widgets/page_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/widget_style.h"

PageTitleBar::PageTitleBar(const QString& title, QWidget* parent)
    : QFrame(parent), _title(new QLabel(title, this)), _layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("pageTitleBar"));
    setFixedHeight(60);
    _title->setObjectName(QStringLiteral("pageTitle"));
    setTextStyle(_title, TextStyle::titleLarge);
    // Side margins of 24 and no vertical margins; the fixed height sets the vertical room.
    _layout->setContentsMargins(24, 0, 24, 0);
    _layout->addWidget(_title);
    _layout->addStretch(1);
}

QToolButton* PageTitleBar::addAddButton(const QString& objectName, const QString& toolTip) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    // The "variant" property is what style rules match to paint the filled tile.
    setStyleProperty(button, "variant", QStringLiteral("filled"));
    _layout->addWidget(button);
    return button;
}

// Only the constructor sets the label's text, so this is the title given there.
QString PageTitleBar::title() const {
    return _title->text();
}
