/*
 * Puts a spinner in the button's own horizontal layout and toggles it against the text and icon.
 * setBusy shows the spinner and any busy label and, when centred, stores the idle text and icon
 * and puts them back afterwards. placeSpinnerLeading and setBusyText rearrange that same layout,
 * which they cast back from layout().
 */
#include "core/widgets/busy_button.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/widgets/screen_ui.h"
#include "core/widgets/widget_style.h"

BusyButton::BusyButton(const QString& text, QWidget* parent, int spinnerDiameter,
                       const QColor& spinnerColor)
    : QPushButton(text, parent), _spinner(progressIndicator(this, spinnerDiameter, spinnerColor)) {
    auto* inside = new QHBoxLayout(this);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(_spinner, 0, Qt::AlignCenter);
    _spinner->hide();
}

void BusyButton::placeSpinnerLeading(int inset) {
    _leading = true;
    auto* inside = static_cast<QHBoxLayout*>(layout());
    inside->setContentsMargins(inset, 0, inset, 0);
    inside->setAlignment(_spinner, Qt::AlignLeft | Qt::AlignVCenter);
    inside->addStretch(1);
}

void BusyButton::setBusyText(const QString& text, TextStyle style, Tone tone) {
    if (!_busyLabel) {
        // spinner and text side by side, centred together
        auto* inside = static_cast<QHBoxLayout*>(layout());
        inside->setSpacing(10);
        inside->setAlignment(_spinner, Qt::Alignment());
        // Stretches before the spinner and after the label centre the pair together; the spinner's
        // own centring is cleared so the stretches place it.
        inside->insertStretch(0);
        _busyLabel = new QLabel(this);
        _busyLabel->setTextFormat(Qt::PlainText);
        inside->addWidget(_busyLabel);
        inside->addStretch();
        // A label created mid-work shows at once.
        _busyLabel->setVisible(_busy);
    }
    _busyLabel->setText(text);
    setTextStyle(_busyLabel, style, tone);
}

void BusyButton::setBusy(bool busy) {
    if (busy == _busy) {
        return;
    }
    _busy = busy;
    _spinner->setVisible(busy);
    if (_busyLabel) {
        _busyLabel->setVisible(busy);
    }
    // Leading mode leaves the text and icon in place, so nothing is stored or restored.
    if (_leading) {
        return;
    }
    if (busy) {
        _idleText = text();
        _idleIcon = icon();
        setText(QString());
        setIcon(QIcon());
    } else {
        setText(_idleText);
        setIcon(_idleIcon);
    }
}

void BusyButton::setIdleText(const QString& text) {
    _idleText = text;
    // While busy in centred mode the text is only stored; setBusy(false) shows it later.
    if (!_busy || _leading) {
        setText(text);
    }
}

void BusyButton::setIdleIcon(const QIcon& icon) {
    _idleIcon = icon;
    if (!_busy || _leading) {
        setIcon(icon);
    }
}
