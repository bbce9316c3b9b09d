#include "core/widgets/page_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/app_theme.h"

PageTitleBar::PageTitleBar(const QString& title, QWidget* parent)
    : QFrame(parent), _title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("pageTitleBar"));
    setFixedHeight(60);
    setStyleSheet(QStringLiteral("QFrame#pageTitleBar { background: transparent; border: none; "
                                 "border-bottom: 1px solid %1; }")
                      .arg(AppTheme::borderOverlay().name()));
    _title->setObjectName(QStringLiteral("pageTitle"));
    _title->setProperty("textStyle", QStringLiteral("titleLarge"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(_title);
    layout->addStretch(1);
}

QString PageTitleBar::title() const {
    return _title->text();
}
