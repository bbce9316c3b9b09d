#pragma once

#include <chrono>

#include <QStringList>

#include "runner/notice_window.h"

class QPushButton;
class QTimer;

// What stays on screen once the main window is closed while writes the operator confirmed are
// still on their way: it says the program is finishing, takes no new work, and closes by itself
// when every write is stored, which ends the program. A write that fails meanwhile is listed, and
// the window then stays until the operator closes it. Past `limit` it says the writes are late
// and may be closed, losing them. Main thread.
class FinishingWindow final : public NoticeWindow {
    Q_OBJECT
public:
    explicit FinishingWindow(std::chrono::milliseconds limit, QWidget* parent = nullptr);

    // The operator let the program end with writes still on their way (after the limit).
    bool abandonedWrites() const { return _abandoned; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _update();

    QLabel* _failures;
    QPushButton* _closeButton;       // when everything left has ended
    QPushButton* _closeAnywayButton; // when writes are late
    QTimer* _limit;
    QStringList _failed;
    bool _late = false;
    bool _abandoned = false;
    bool _closing = false;
};
