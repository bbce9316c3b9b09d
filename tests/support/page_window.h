#pragma once

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

// A plain page to hold a screen, filling the window like the shell's pages; shown. The caller
// owns it.
inline QWidget* pageWindow(QWidget* content, QSize size) {
    auto* window = new QWidget;
    window->setProperty("page", true);
    window->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window->resize(size);
    window->show();
    return window;
}
