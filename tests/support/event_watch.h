#pragma once

#include <functional>
#include <utility>

#include <QChildEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// Counts, from now on, the events of one widget that `counts` picks; `counts` may also note what
// it needs of them.
class EventWatch final : public QObject {
public:
    EventWatch(QWidget* widget, std::function<bool(QEvent*)> counts) : _counts(std::move(counts)) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += _counts(event) ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> _counts;
};

// A widget put into the watched one.
inline bool isWidgetAdded(QEvent* event) {
    return event->type() == QEvent::ChildAdded &&
           static_cast<QChildEvent*>(event)->child()->isWidgetType();
}

// How often a widget was painted, and the area those paints covered.
class PaintWatch final {
public:
    explicit PaintWatch(QWidget* widget)
        : _paints(widget, [this](QEvent* event) {
            if (event->type() != QEvent::Paint) {
                return false;
            }
            painted += static_cast<QPaintEvent*>(event)->region();
            return true;
        }) {}
    int count() const { return _paints.count; }
    QRegion painted;

private:
    EventWatch _paints;
};
