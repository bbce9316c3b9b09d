#pragma once

#include <QString>
#include <QWidget>

#include "support/widget_lookup.h"

// Drives a screen by its widgets' object names, as an operator would: waits for a control to
// show (screens load and rebuild asynchronously), then clicks, taps, types or reads it. Only
// widgets that show within the root count: pages and sheets keep hidden widgets of the same
// names. A test class derives from it beside QObject and names its root:
//
//     class TestOrders : public QObject, public ScreenDriver {
//         QWidget* screenRoot() const override { return _window.get(); }
//
// The actions check with QTRY_VERIFY2, so a control that never shows fails the test function
// that called them, naming the control.
class ScreenDriver {
public:
    virtual ~ScreenDriver() = default;

    // The first widget named `name` (of any name when empty) that shows within the root.
    template <typename T = QWidget> T* find(const QString& name = {}) const {
        QWidget* root = screenRoot();
        return root ? visibleChild<T>(root, name) : nullptr;
    }

    // Waits until the button shows and is enabled, then clicks it.
    void click(const QString& name) const;
    // Waits until the widget shows, then clicks the left mouse button on it.
    void tap(const QString& name) const;
    // Waits until the field shows, then types into it key by key (cleared first unless told).
    void type(const QString& name, const QString& text, bool clearFirst = true) const;
    // The whole text of the label (an elided label's full text) or field that shows as `name`,
    // or "<name not shown>", which no screen shows.
    QString text(const QString& name) const;

protected:
    virtual QWidget* screenRoot() const = 0;
};
