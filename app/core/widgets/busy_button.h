#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

#include "core/theme/style_vocabulary.h"

class QLabel;

// A push button that shows a spinner while its work runs. Centred (the default), the spinner
// takes the place of the text and icon, which come back when the work ends; leading, it sits
// at the left of the text. Whether the button is enabled meanwhile is the caller's choice.
class BusyButton final : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr, int spinnerDiameter = 20,
                        const QColor& spinnerColor = Qt::white);

    // Puts the spinner `inset` pixels from the left edge, beside the text it leaves in place.
    void placeSpinnerLeading(int inset);
    // A text shown beside a centred spinner ("Processing..."), in `style` and `tone`.
    void setBusyText(const QString& text, TextStyle style, Tone tone);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // The text (and icon) to show when not busy: at once, or when the work ends.
    void setIdleText(const QString& text);
    void setIdleIcon(const QIcon& icon);

    QWidget* spinner() const { return _spinner; }
    QLabel* busyLabel() const { return _busyLabel; }

private:
    QWidget* _spinner;
    QLabel* _busyLabel = nullptr;
    bool _leading = false;
    bool _busy = false;
    QString _idleText;
    QIcon _idleIcon;
};
