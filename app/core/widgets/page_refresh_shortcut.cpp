/*
 * Binds F5 to a page's refresh callback through a QShortcut parented to the page, so the shortcut
 * and its connection go with the page.
 */
#include "core/widgets/page_refresh_shortcut.h"

#include <QShortcut>

QShortcut* addPageRefreshShortcut(QWidget* page, std::function<void()> refresh) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), page);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, std::move(refresh));
    return shortcut;
}
