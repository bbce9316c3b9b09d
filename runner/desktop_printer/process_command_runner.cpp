/*
 * Starts one program through QProcess in a process group of its own. It then waits in slices of at
 * most 50 ms, so that a cancel flag set from another thread is seen promptly, until the program
 * ends, the deadline passes or the flag is set. Each kill goes to the whole group, so that
 * children the program started die with it.
 */
#include "runner/desktop_printer/process_command_runner.h"

#include <QProcess>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting run looks at its cancel flag.
constexpr std::chrono::milliseconds pollInterval{50};

// A negative pid sends the signal to the whole process group the child created with setpgid. The
// short wait that follows lets QProcess see the killed process end.
void killGroup(QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0) {
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    }
    process.waitForFinished(1000);
}

} // namespace

CommandOutcome ProcessCommandRunner::run(const CommandRequest& request,
                                         const CancelFlag& cancel) const {
    CommandOutcome outcome;
    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (!request.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it) {
            environment.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(environment);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    if (request.captureOutput) {
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // Runs in the child before the program: setpgid(0, 0) starts a new group whose id is the
    // child's pid, which killGroup relies on.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    const Clock::time_point deadline = Clock::now() + request.timeLimit;
    process.start();
    // A start that fails outright leaves the process NotRunning and the outcome FailedToStart. One
    // still starting when the limit passes is killed and counted as timed out.
    if (!process.waitForStarted(static_cast<int>(request.timeLimit.count()))) {
        if (process.state() != QProcess::NotRunning) {
            killGroup(process);
            outcome.end = CommandOutcome::End::TimedOut;
        }
        return outcome;
    }

    while (process.state() != QProcess::NotRunning) {
        if (cancel && cancel->load()) {
            killGroup(process);
            outcome.end = CommandOutcome::End::Cancelled;
            return outcome;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            killGroup(process);
            outcome.end = CommandOutcome::End::TimedOut;
            return outcome;
        }
        // Waits min(left, 50 ms) + 1. With 3000 ms left that is 51 ms, after which the cancel flag
        // and the deadline are checked again.
        process.waitForFinished(static_cast<int>(std::min(left, pollInterval).count()) + 1);
    }

    outcome.output = request.captureOutput ? process.readAllStandardOutput() : QByteArray();
    outcome.end = process.exitStatus() == QProcess::NormalExit ? CommandOutcome::End::Exited
                                                               : CommandOutcome::End::Crashed;
    outcome.exitCode = process.exitCode();
    return outcome;
}
