#pragma once

#include "runner/notice_window.h"
#include "runner/profile_lock.h"

// What a start refused by a running program shows while it waits on that program: its answer,
// or its end. Shows itself when `profile` says it waits; cannot be closed, as the wait is
// bounded and its outcome is told. Main thread.
class StartWaitWindow final : public NoticeWindow {
    Q_OBJECT
public:
    explicit StartWaitWindow(ProfileLock& profile, QWidget* parent = nullptr);

    // Says what the start waits for, and shows the window in front.
    void say(ProfileLock::Wait wait);

protected:
    void closeEvent(QCloseEvent* event) override;
};
