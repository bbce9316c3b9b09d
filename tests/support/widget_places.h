#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

// Where each widget whose name matches `names` and that shows within `root` lies, in `root`'s
// coordinates, as "x,y wxh" by name: for comparing a screen's controls before and after a change
// (the operator's next tap must land where the last one did).
using WidgetPlaces = QMap<QString, QString>;

inline WidgetPlaces widgetPlaces(const QWidget* root, const QRegularExpression& names) {
    WidgetPlaces places;
    for (const QWidget* w : root->findChildren<QWidget*>(names)) {
        if (w->isVisibleTo(root)) {
            const QPoint at = w->mapTo(root, QPoint(0, 0));
            places.insert(w->objectName(), QStringLiteral("%1,%2 %3x%4")
                                               .arg(at.x())
                                               .arg(at.y())
                                               .arg(w->width())
                                               .arg(w->height()));
        }
    }
    return places;
}

// What moved, came or went between two readings, "name: before -> after" each; empty when
// nothing did.
inline QString placeChanges(const WidgetPlaces& before, const WidgetPlaces& after) {
    QStringList changes;
    QStringList names = before.keys() + after.keys();
    names.removeDuplicates();
    for (const QString& name : names) {
        const QString was = before.value(name, QStringLiteral("none"));
        const QString is = after.value(name, QStringLiteral("none"));
        if (was != is) {
            changes << QStringLiteral("%1: %2 -> %3").arg(name, was, is);
        }
    }
    return changes.join(QStringLiteral("; "));
}

// Whether `widget` lies whole inside each of its parents up to `root`: no part of it is cut off
// by the window's edge or by a parent narrower than it.
inline bool liesWholeWithin(const QWidget* widget, const QWidget* root) {
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!parent->rect().contains(QRect(widget->mapTo(parent, QPoint()), widget->size()))) {
            return false;
        }
        if (parent == root) {
            return true;
        }
    }
    return false;
}
