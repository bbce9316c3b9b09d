#include "runner/finishing_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/widget_style.h"
#include "platform/sql/accepted_writes.h"
#include "platform/widgets/circular_progress_indicator.h"

FinishingWindow::FinishingWindow(std::chrono::milliseconds limit, QWidget* parent)
    : NoticeWindow(QStringLiteral("finishing"), parent)
    , _failures(noticeLabel(QStringLiteral("finishingFailures"), this))
    , _closeButton(new QPushButton(QStringLiteral("Close"), this))
    , _closeAnywayButton(new QPushButton(QStringLiteral("Close Anyway"), this))
    , _limit(new QTimer(this)) {
    setTextStyle(_failures, TextStyle::semibold14, Tone::red);
    _closeButton->setObjectName(QStringLiteral("finishingCloseButton"));
    _closeAnywayButton->setObjectName(QStringLiteral("finishingCloseAnywayButton"));
    _closeAnywayButton->setProperty("variant", QStringLiteral("text"));
    setTextTone(_closeAnywayButton, Tone::red);
    // Enter presses the Close that has focus, as Space does; Close Anyway, which may lose
    // writes, only takes Space.
    _closeButton->setAutoDefault(true);
    _closeAnywayButton->setAutoDefault(false);
    for (QPushButton* button : {_closeButton, _closeAnywayButton}) {
        connect(button, &QPushButton::clicked, this, &QWidget::close);
    }

    _layout->addWidget(_failures);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_closeAnywayButton);
    buttons->addWidget(_closeButton);
    _layout->addLayout(buttons);

    AcceptedWrites& writes = AcceptedWrites::instance();
    connect(&writes, &AcceptedWrites::failed, this, [this](const QString& text) {
        _failed << text;
        _update();
    });
    connect(&writes, &AcceptedWrites::countChanged, this, &FinishingWindow::_update);
    _limit->setSingleShot(true);
    connect(_limit, &QTimer::timeout, this, [this] {
        _late = true;
        _update();
    });
    _limit->start(limit);
    _update();
}

void FinishingWindow::_update() {
    const bool working = AcceptedWrites::count() > 0;
    if (!working && _failed.isEmpty() && !_closing) {
        // Everything is stored: the program may end.
        _closing = true;
        QTimer::singleShot(0, this, [this] {
            _closing = false;
            // A write may have begun meanwhile (its end comes back here), or failed already:
            // then the window stays.
            if (AcceptedWrites::count() == 0 && _failed.isEmpty()) {
                close();
            }
        });
    }
    _spinner->setVisible(working);
    if (working) {
        _title->setText(QStringLiteral("Finishing up"));
        _message->setText(
            _late ? QStringLiteral("Vandrell is still storing what you confirmed, and it is taking "
                                   "longer than it should. Closing now may lose what is not "
                                   "stored yet.")
                  : QStringLiteral("Vandrell is storing what you confirmed. This window closes by "
                                   "itself once everything is stored."));
    } else {
        _title->setText(QStringLiteral("Not everything was stored"));
        _message->setText(QStringLiteral("What is listed here was not stored; everything else "
                                         "you confirmed was. Start Vandrell again to redo it."));
    }
    _failures->setText(_failed.join(u'\n'));
    _failures->setVisible(!_failed.isEmpty());
    // Closing is offered only when it loses nothing more, or when the writes are late.
    _closeButton->setVisible(!working);
    _closeAnywayButton->setVisible(working && _late);
    if (!working) {
        // Where Close is the one thing to do, Enter and Space press it without a Tab first.
        _closeButton->setFocus(Qt::OtherFocusReason);
    }
    adjustSize();
}

void FinishingWindow::closeEvent(QCloseEvent* event) {
    const bool working = AcceptedWrites::count() > 0;
    if (working && !_late) {
        // Closing would lose what is being stored; the window goes by itself once it is.
        event->ignore();
        return;
    }
    _abandoned = working;
    event->accept();
}
