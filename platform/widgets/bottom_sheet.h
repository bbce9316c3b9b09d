#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "platform/widgets/panel_shadow.h"

class QFrame;
class QVBoxLayout;

// How a bottom sheet is sized inside its window.
struct BottomSheetOptions {
    // Widest the panel may be; none gives the default of 640. Never wider than the window.
    std::optional<int> maxWidth{};
    // The panel's height as a share of the window's height, capped by maxHeight. Without it the
    // panel takes its content's height, capped at 9/16 of the window's height unless
    // scrollControlled, which lets it grow to the window's full height.
    std::optional<double> heightFactor{};
    std::optional<int> maxHeight{};
    bool scrollControlled = false;
    // A tap on the dimmed area or Escape closes the sheet.
    bool dismissible = true;
    // A dialog instead of a sheet: the panel stands in the middle of the window, rounded all
    // round, at least `sideInset` from its sides and `verticalInset` from its top and bottom;
    // its height is its content's (scroll inside the content when it may be taller). Once shown,
    // its top stays where it is while its content grows or shrinks (a line that appears must
    // not move the fields under the pointer), moving up only as far as the window needs.
    bool centered = false;
    int sideInset = 24;
    int verticalInset = 24;
};

// A modal panel anchored to the bottom centre of a window (or, as a dialog, in its middle), over
// a dimmed veil that takes every click meant for the window below. Tab and Shift+Tab go round
// the panel's controls, never to the window below. The sheet is a child of the window, so
// grabbing the window shows it. UI thread only.
class BottomSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultMaxWidth = 640;

    // Opens `content` in a new sheet over `anchor`'s window and returns at once. The sheet
    // owns the content and deletes itself (and the content) once closed. The keyboard goes to
    // the child the content focused while it was built (its first field), else to the content.
    static BottomSheet* open(QWidget* anchor, QWidget* content, BottomSheetOptions options = {});

    // The innermost sheet holding `widget`, or null.
    static BottomSheet* of(const QWidget* widget);
    // Closes the sheet holding `widget`; false when it is in none.
    static bool closeSheetOf(const QWidget* widget);

    QWidget* content() const { return _content; }
    QFrame* panel() const { return _panel; }
    const BottomSheetOptions& options() const { return _options; }
    bool isClosing() const { return _closing; }

public Q_SLOTS:
    // Closes the sheet: emits closed() once and deletes the sheet on the next event-loop turn.
    void close();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    BottomSheet(QWidget* window, QWidget* content, BottomSheetOptions options);
    void _layoutPanel();
    void _layoutDialogPanel();
    // Moves the panel, and its shadow with it.
    void _placePanel(const QRect& geometry);
    // Tells the window's snack bar that the sheets changed.
    void _announce();
    // Takes the keyboard back when it went nowhere while this is the top sheet.
    void _keepFocus();

    QPointer<QWidget> _window;
    QFrame* _panel;
    QWidget* _content;
    BottomSheetOptions _options;
    PanelShadow _shadow; // painted under the panel, so that a repaint inside it blurs nothing
    std::optional<int> _dialogTop; // kept until the window is resized
    bool _closing = false;
};
