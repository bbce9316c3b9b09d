/*
 * Shows what a start that a running program refused is waiting for. The profile lock's waiting()
 * signal picks a title and message for the wait, and the window then refits and comes to the
 * front. Closing is ignored, so the window stays until its owner takes it down.
 */
#include "runner/start_wait_window.h"

#include <QCloseEvent>
#include <QLabel>

#include "runner/bring_window_forward.h"

StartWaitWindow::StartWaitWindow(ProfileLock& profile, QWidget* parent)
    : NoticeWindow(QStringLiteral("startWait"), parent) {
    connect(&profile, &ProfileLock::waiting, this, [this](ProfileLock::Wait wait) { say(wait); });
}

void StartWaitWindow::say(ProfileLock::Wait wait) {
    if (wait == ProfileLock::Wait::answer) {
        _title->setText(QStringLiteral("Vandrell is already running"));
        _message->setText(QStringLiteral("Another Vandrell is running with this profile and has "
                                         "not answered yet. Waiting for it to bring its window "
                                         "to the front."));
    } else {
        _title->setText(QStringLiteral("Waiting for Vandrell to close"));
        _message->setText(QStringLiteral("The Vandrell running with this profile is closing. "
                                         "This one starts as soon as it has closed."));
    }
    // The two texts differ in length, so the size is fitted again to the wrapped message before
    // the window is raised.
    adjustSize();
    bringWindowForward(*this);
}

void StartWaitWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}
