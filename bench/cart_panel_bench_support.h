// The POS page's cart panel for the window benchmarks: its list of lines and a click on a line's
// stepper as the operator's mouse delivers it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include "features/pos/views/cart_lines_view.h"
#include "menu_screens_bench_support.h"

namespace menu_screens {

inline CartLinesView* cartLines(MenuScreens& s) {
    return s.find<CartLinesView>(QStringLiteral("cartLines"));
}

// The inspector's order button (the table tap), until the cart lists `lines` lines.
inline void orderFromInspector(MenuScreens& s, int lines) {
    s.find<QAbstractButton>(QStringLiteral("inspectorOrderButton"))->click();
    waitUntil([&s, lines] {
        CartLinesView* list = cartLines(s);
        return list && list->model()->rowCount() == lines;
    });
}

// A press and a release of the left button on the row's stepper, as a click delivers them.
inline void clickStepper(MenuScreens& s, int row, CartLineDelegate::Stepper stepper) {
    CartLinesView* list = cartLines(s);
    QWidget* viewport = list->viewport();
    const QPointF at = list->stepperRect(row, stepper).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

} // namespace menu_screens
