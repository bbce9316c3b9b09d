#pragma once

#include <QCoro/QCoroTask>

// Lets `task` run to its end with nobody waiting for it; a failure is logged as
// "<label> Error: <what>" instead of being lost.
void runDetached(QCoro::Task<> task, const char* label);
