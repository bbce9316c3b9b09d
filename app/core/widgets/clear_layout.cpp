/*
 * Empties a layout from the front, deleting every item and either deleting its widget at once or
 * hiding it for deferred deletion.
 */
#include "core/widgets/clear_layout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout, Retire retire) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            if (retire == Retire::now) {
                delete w;
            } else {
                w->hide();
                w->deleteLater();
            }
        }
        delete item;
    }
}
