#include "runner/finishing_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/app_flavor_config.h"
#include "core/widgets/widget_style.h"
#include "platform/sql/accepted_writes.h"
#include "platform/widgets/circular_progress_indicator.h"

namespace {

QLabel* wrappedLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

FinishingWindow::FinishingWindow(std::chrono::milliseconds limit, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , _spinner(new CircularProgressIndicator(this))
    , _title(wrappedLabel(QStringLiteral("finishingTitle"), this))
    , _message(wrappedLabel(QStringLiteral("finishingMessage"), this))
    , _failures(wrappedLabel(QStringLiteral("finishingFailures"), this))
    , _closeButton(new QPushButton(QStringLiteral("Close"), this))
    , _closeAnywayButton(new QPushButton(QStringLiteral("Close Anyway"), this))
    , _limit(new QTimer(this)) {
    setObjectName(QStringLiteral("finishingWindow"));
    setWindowTitle(AppFlavorConfig::appTitle());
    setFixedWidth(460);

    _spinner->setDiameter(28);
    _spinner->setStrokeWidth(3);
    setTextStyle(_title, TextStyle::titleLarge);
    setTextStyle(_message, TextStyle::bodyMedium, Tone::secondary);
    setTextStyle(_failures, TextStyle::semibold14, Tone::red);
    _closeButton->setObjectName(QStringLiteral("finishingCloseButton"));
    _closeAnywayButton->setObjectName(QStringLiteral("finishingCloseAnywayButton"));
    _closeAnywayButton->setProperty("variant", QStringLiteral("text"));
    setTextTone(_closeAnywayButton, Tone::red);
    for (QPushButton* button : {_closeButton, _closeAnywayButton}) {
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &QWidget::close);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(_spinner, 0, Qt::AlignVCenter);
    head->addWidget(_title, 1);
    layout->addLayout(head);
    layout->addWidget(_message);
    layout->addWidget(_failures);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_closeAnywayButton);
    buttons->addWidget(_closeButton);
    layout->addLayout(buttons);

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
            close(); // refused if a write began meanwhile; its end comes back here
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
