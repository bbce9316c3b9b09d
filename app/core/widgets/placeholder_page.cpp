/*
 * A page holding only a PageTitleBar, with a stretch below it that leaves the rest empty.
 */
#include "core/widgets/placeholder_page.h"

#include <QVBoxLayout>

#include "core/widgets/page_title_bar.h"

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholderPage"));
    setProperty("page", true);
    // Lets the style sheet paint this plain QWidget's background, matched through the "page"
    // property set above.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageTitleBar(title, this));
    layout->addStretch(1);
}
