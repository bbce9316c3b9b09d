#pragma once

#include <chrono>

// The writes the program has accepted and not yet stored. A write whose steps resume through the
// event loop (one worked out on the background pool between two visits to the SQL worker) holds
// one from its start to its end, so that the program, once its event loop has ended, can turn the
// loop again until every accepted write is stored: closing the window loses none. UI thread.
class AcceptedWrites final {
public:
    class Hold final {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // Writes held now.
    static int count();
    // Turns the event loop until no write is held, or at most `limit`; false when some still is.
    static bool finish(std::chrono::milliseconds limit);
};
