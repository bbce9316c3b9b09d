#pragma once

#include <chrono>
#include <optional>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QTimer;
class QWidget;

// What a snack bar's colour says: plain (the theme's inverse surface), green for success, red
// for failure, orange for warnings and queued work, blue for information, indigo (the accent)
// for a change the operator asked for.
enum class SnackBarTone { plain, success, error, warning, info, accent };

// Floating bars hover above the bottom edge with rounded corners; fixed ones span it.
enum class SnackBarBehavior { floating, fixed };

struct SnackBarRequest {
    QString message;
    SnackBarTone tone = SnackBarTone::plain;
    SnackBarBehavior behavior = SnackBarBehavior::floating;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    // A control the floating bar must not cover (the button whose action it reports, or the
    // row of buttons around it), while that control is shown in the same window: the bar
    // moves beside it, else above it.
    QPointer<const QWidget> keepClear{};
};

// The background of a tone (plain: the palette's tool-tip colour, the inverse surface).
QColor snackBarToneColor(SnackBarTone tone, const QPalette& palette);

// Queues `request` on the snack bar host of `anchor`'s window.
void showSnackBar(const QWidget* anchor, SnackBarRequest request);

// One per window: shows one snack bar at a time at the bottom of the window, the others wait
// their turn in the order they came. Survives the widget that asked for a bar, so a message
// can follow the closing of the sheet that sent it. A bar never covers the buttons of an open
// sheet or dialog, nor its request's keepClear control: it goes beside them, else above the
// sheet, else above them, else to the top of the window. UI thread only.
class SnackBarHost final : public QObject {
    Q_OBJECT
public:
    // The host of `anchor`'s window, created on first use.
    static SnackBarHost* of(const QWidget* anchor);
    // Places the bar shown in `window` again, above everything else there: a sheet opened,
    // changed its size or closed.
    static void placeAgainIn(QWidget* window);

    void enqueue(SnackBarRequest request);
    // The bar on screen, or none.
    const std::optional<SnackBarRequest>& current() const { return _current; }
    QList<SnackBarRequest> pending() const { return _pending; }
    QFrame* currentBar() const { return _bar; }
    // Hides the bar on screen at once; the next one, if any, follows.
    void dismissCurrent();

Q_SIGNALS:
    void shown(const SnackBarRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackBarHost(QWidget* window);
    void _showNext();
    void _place();
    int _heightFor(int width) const;
    // What a bar must leave clear: the request's control and the open sheets' buttons, and
    // the panels of those sheets, in the window's coordinates.
    struct KeptClear {
        QList<QRect> controls;
        QList<QRect> panels;
    };
    KeptClear _keptClear() const;
    // Where the bar goes when `usual` would cover a control it must leave clear.
    QRect _placedClear(const QRect& usual, bool floating) const;

    QPointer<QWidget> _window;
    QFrame* _bar = nullptr;
    QLabel* _label = nullptr;
    QTimer* _timer;
    std::optional<SnackBarRequest> _current;
    QList<SnackBarRequest> _pending;
};
