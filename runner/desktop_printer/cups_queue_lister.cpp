#include "runner/desktop_printer/cups_queue_lister.h"

#include <cups/cups.h>

#include <QDebug>
#include <QLibrary>

namespace {

// The two calls of the CUPS client library this program makes. The library is opened on the
// first listing, not when the program starts: it brings a dozen libraries of its own (TLS,
// Kerberos, service discovery) that would otherwise be loaded before the window can show.
struct CupsCalls {
    decltype(&cupsGetDests) getDests = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
};

const CupsCalls& cups() {
    static const CupsCalls calls = [] {
        QLibrary library(QStringLiteral("cups"), 2);
        CupsCalls resolved;
        if (library.load()) {
            resolved.getDests =
                reinterpret_cast<decltype(&cupsGetDests)>(library.resolve("cupsGetDests"));
            resolved.freeDests =
                reinterpret_cast<decltype(&cupsFreeDests)>(library.resolve("cupsFreeDests"));
        }
        if (!resolved.getDests || !resolved.freeDests) {
            qWarning().noquote() << "[Printer] The CUPS client library could not be loaded:"
                                 << library.errorString();
            return CupsCalls{};
        }
        return resolved; // the library stays loaded for the life of the process
    }();
    return calls;
}

// Calls `visit` for each queue (instances of a queue are not queues of their own). None when
// the CUPS client library is missing.
template <typename Visit> void forEachQueue(Visit visit) {
    const CupsCalls& calls = cups();
    if (!calls.getDests) {
        return;
    }
    cups_dest_t* dests = nullptr;
    const int count = calls.getDests(&dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance == nullptr && dests[i].name != nullptr) {
            visit(QString::fromUtf8(dests[i].name), dests[i].is_default != 0);
        }
    }
    calls.freeDests(count, dests);
}

} // namespace

QStringList CupsQueueLister::queueNames() const {
    QStringList names;
    forEachQueue([&names](const QString& name, bool) { names.append(name); });
    return names;
}

std::optional<QString> CupsQueueLister::defaultQueueName() const {
    std::optional<QString> found;
    forEachQueue([&found](const QString& name, bool isDefault) {
        if (isDefault && !found) {
            found = name;
        }
    });
    return found;
}
