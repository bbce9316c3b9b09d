#pragma once

#include <QApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Whether `widget` looks otherwise with the keyboard's focus than without it: it is drawn once
// focused and once not, and the two must differ. Leaves the focus on `widget`.
inline bool showsFocus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    const QImage focused = widget->grab().toImage();
    widget->clearFocus();
    const QImage plain = widget->grab().toImage();
    widget->setFocus(Qt::TabFocusReason);
    return widget->hasFocus() && focused != plain;
}

// The controls that Tab visits from the focused one, in order, until it comes back to it (at most
// `limit` presses): empty when the focus is on nothing.
inline QList<QWidget*> tabRound(int limit = 40) {
    QList<QWidget*> stops;
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        return stops;
    }
    stops << start;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(1); // what answers a focus change later (a sheet taking the keyboard back)
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start) {
            break;
        }
        stops << now;
    }
    return stops;
}

// "name (Class)" of each stop, to name them in a failure.
inline QString stopNames(const QList<QWidget*>& stops) {
    QStringList names;
    for (const QWidget* w : stops) {
        names << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                               QLatin1String(w->metaObject()->className()));
    }
    return names.join(QStringLiteral(", "));
}
