#pragma once

#include <QString>
#include <QWidget>

// The first child of `root` named `name` (of any name when null) that shows within `root`: pages
// and sheets keep hidden widgets of the same names.
template <typename T = QWidget> T* visibleChild(const QWidget* root, const QString& name = {}) {
    for (T* w : root->findChildren<T*>(name)) {
        if (w->isVisibleTo(root)) {
            return w;
        }
    }
    return nullptr;
}
