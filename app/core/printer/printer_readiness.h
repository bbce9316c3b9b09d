#pragma once

#include <QString>

// Whether the connected printer can print now, as the print system last said.
struct PrinterReadiness {
    enum class State {
        ready,
        stopped,      // the queue keeps new jobs but prints none until it is started again
        rejecting,    // the queue refuses new jobs
        notAnswering, // the print system did not answer within its time limit
    };
    State state = State::ready;
    QString message; // the print system's own words on the state; may be empty

    // A job sent now is taken (a stopped queue keeps it until it is started again).
    bool takesJobs() const { return state == State::ready || state == State::stopped; }

    bool operator==(const PrinterReadiness&) const = default;
};

// "not answering", "stopped", "not accepting jobs"; "ready".
QString printerReadinessPhrase(const PrinterReadiness& readiness);
// "Printer Not Answering", "Printer Stopped", "Printer Not Accepting Jobs"; "Printer Ready".
QString printerReadinessTitle(const PrinterReadiness& readiness);
