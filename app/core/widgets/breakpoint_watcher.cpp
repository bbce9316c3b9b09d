/*
 * Maps a width to a width class and keeps a page's class current. The watcher filters the page's
 * events, measures again on every resize or show, and emits widthClassChanged on any change, then
 * wideChanged only when the tablet edge is crossed.
 */
#include "core/widgets/breakpoint_watcher.h"

#include <QEvent>
#include <QWidget>

#include "core/utils/responsive.h"
#include "core/widgets/screen_ui.h"

// Checks the widest edge first, so a width exactly on an edge falls in the wider class.
WidthClass widthClassOf(double width) {
    if (width >= Responsive::desktopMinWidth) {
        return WidthClass::desktop;
    }
    if (width >= Responsive::tabletMinWidth) {
        return WidthClass::tablet;
    }
    if (width >= Responsive::compactTabletMinWidth) {
        return WidthClass::compactTablet;
    }
    return WidthClass::mobile;
}

BreakpointWatcher::BreakpointWatcher(QWidget* page, Measure measure)
    : QObject(page), _page(page), _measureBy(measure), _class(_measure()) {
    page->installEventFilter(this);
}

bool BreakpointWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _page && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const WidthClass now = _measure();
        if (now != _class) {
            // Read before _class moves, so that a crossing of the tablet edge can be told.
            const bool wasWide = isWide();
            _class = now;
            Q_EMIT widthClassChanged(now);
            if (isWide() != wasWide) {
                Q_EMIT wideChanged(isWide());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

WidthClass BreakpointWatcher::_measure() const {
    return widthClassOf(_measureBy == Measure::window ? windowWidthOf(_page) : _page->width());
}
