#pragma once

#include <QObject>

class QWidget;

// The width classes of the screens (core/utils/responsive.h gives their edges).
enum class WidthClass {
    mobile,        // below 700
    compactTablet, // from 700
    tablet,        // from 850: no longer mobile
    desktop,       // from 1100
};
WidthClass widthClassOf(double width);

// Tells a page which width class it is shown at, and when that changes. It looks at each
// resize and show of the page (a hidden page learns its size when it is shown), measuring the
// page's window or the page itself.
class BreakpointWatcher final : public QObject {
    Q_OBJECT
public:
    enum class Measure { window, widget };

    explicit BreakpointWatcher(QWidget* page, Measure measure = Measure::window);

    WidthClass widthClass() const { return _class; }
    // Tablet or wider: the pages' two-column layouts.
    bool isWide() const { return _class >= WidthClass::tablet; }

Q_SIGNALS:
    void widthClassChanged(WidthClass widthClass);
    // Only when the page crosses the mobile edge.
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WidthClass _measure() const;

    QWidget* _page;
    Measure _measureBy;
    WidthClass _class;
};
