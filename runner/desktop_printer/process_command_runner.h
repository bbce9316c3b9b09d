#pragma once

#include "runner/desktop_printer/printer_system.h"

// Runs programs with QProcess: an argument list, standard input closed, its own process group
// so that a program that overstays its time limit is killed with everything it started.
class ProcessCommandRunner final : public CommandRunner {
public:
    CommandOutcome run(const CommandRequest& request, const CancelFlag& cancel) const override;
};
