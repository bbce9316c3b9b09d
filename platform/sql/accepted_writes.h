#pragma once

#include <chrono>

#include <QObject>
#include <QString>

// The writes the program has accepted and not yet stored. A write the operator confirmed holds
// one from its start to its end, whatever steps it takes through the event loop (a picture
// narrowed on the background pool, a large order worked out between two visits to its
// database's lane). While any is held, closing the window must not end the program: it is finished
// in view, and a failure among them is reported here so that it reaches the operator even when the
// screen that asked is gone. UI thread.
class AcceptedWrites final : public QObject {
    Q_OBJECT
public:
    class Hold final {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // The write failed or was refused; `text` says so in the operator's words.
        void fail(const QString& text) const;
    };

    // The one instance, whose signals tell about every hold.
    static AcceptedWrites& instance();

    // Writes held now.
    static int count();
    // Turns the event loop until no write is held, or at most `limit`; false when some still is.
    static bool finish(std::chrono::milliseconds limit);

Q_SIGNALS:
    // A write began or ended. Sent on a later turn of the event loop, so that a write that ends
    // by starting the next (an order, then its table's cart) is not seen as the last.
    void countChanged();
    // A held write failed.
    void failed(const QString& text);

private:
    AcceptedWrites() = default;
    static void _changed();
};
