#pragma once

#include <functional>

#include <QColor>
#include <QFrame>
#include <QString>

#include "core/theme/screen_colors.h"
#include "core/widgets/widget_style.h"

struct ScreenMessage;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// The colour of a table status: "Available" green, "Occupied" red, "Reserved" orange (exact),
// else the neutral grey.
QColor tableStatusColor(const QString& status);

// A label with one of the theme's text styles ("titleLarge", "bodyMedium"...).
QLabel* styledLabel(const QString& text, const char* textStyle, QWidget* parent);
// A label showing one icon of the icon font.
QLabel* iconLabel(const QString& iconName, const QColor& color, int size, QWidget* parent);
// A flat round icon button.
QToolButton* iconButton(const QString& iconName, const QColor& color, const QString& objectName,
                        QWidget* parent, int iconSize = 20);
// A small square stepper button: accent-tinted when enabled, grey and inert when not.
QToolButton* stepperButton(const QString& iconName, const QString& objectName, QWidget* parent,
                           int size = 32);

// A busy indicator for loading states, `diameter` logical pixels across.
QWidget* progressIndicator(QWidget* parent, int diameter = 36, const QColor& color = QColor());

// A frameless, vertically scrolling area that lets the page background show through. Not a tab
// stop: the controls in it take the keyboard.
QScrollArea* plainScroll(QWidget* parent);
void stylePlainScroll(QScrollArea* scroll);
// The vertical scroll bar of `scroll` takes its width from the right margin of the scrolled
// widget's layout rather than from its content, so that the content keeps its width and place
// as the bar comes and goes. That margin, as set when this is called (after setWidget, the
// widget's layout in place), holds the bar.
void keepScrollBarInMargin(QScrollArea* scroll);
// A part that comes and goes keeps its room while hidden, so that nothing around it moves.
void keepRoomWhenHidden(QWidget* widget);
// The states a data screen switches between while its data loads or fails: a centred spinner,
// and a centred red error text.
QWidget* loadingState(QWidget* parent);
QLabel* errorState(const QString& objectName, QWidget* parent);
// A scrolling placeholder: a large faded icon above `lines`, all centred.
QScrollArea* emptyState(const QString& objectName, const QString& iconName,
                        const QList<QLabel*>& lines, QWidget* parent);

// The short rounded bar at the top of a sheet.
QWidget* grabHandle(QWidget* parent);
// A one-point line in the border colour.
QFrame* divider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

// Shows a controller's message in a floating snack bar of its tone on `anchor`'s window; the
// bar leaves `keepClear` (the control that asked, when given) uncovered.
void showScreenMessage(const QWidget* anchor, const ScreenMessage& message,
                       const QWidget* keepClear = nullptr);

// The width of the widget's window; the width classes of the screens follow it.
int windowWidthOf(const QWidget* widget);

// Gives a page that has just been shown the keyboard focus, unless the focus is already in it
// or in a sheet, so that the page's own keys (F5 to refresh) work without a click first.
void focusShownPage(QWidget* page);

// Keeps the keyboard focus in place while the children of `area` are replaced. When a widget
// inside `area` has the focus, `holder` takes it meanwhile and restore() hands it to the new
// widget of the same object name. Without this, Qt passes the focus of a hidden widget on to
// the next one in the tab order (possibly behind a sheet) and the scroll area around that one
// scrolls to it.
class KeptFocus final {
public:
    KeptFocus(QWidget* area, QWidget* holder);
    void restore();

private:
    QWidget* _area;
    QString _name;
};

// A frame that acts as a button: clicked on a left-button release inside it, on Enter or
// Space while focused; long-pressed after 500 ms held, or on a right click. Tab gives it the
// keyboard, a tap does not: the focus mark shows for the keyboard, not after every tap.
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(QWidget* parent = nullptr);
    void setLongPressEnabled(bool enabled) { _longPressEnabled = enabled; }

Q_SIGNALS:
    void clicked();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int _pressTimer = 0;
    bool _longPressFired = false;
    bool _longPressEnabled = false;
};
