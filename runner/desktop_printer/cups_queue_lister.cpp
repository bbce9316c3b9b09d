#include "runner/desktop_printer/cups_queue_lister.h"

#include <cups/cups.h>

namespace {

// Calls `visit` for each queue (instances of a queue are not queues of their own).
template <typename Visit> void forEachQueue(Visit visit) {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance == nullptr && dests[i].name != nullptr) {
            visit(QString::fromUtf8(dests[i].name), dests[i].is_default != 0);
        }
    }
    cupsFreeDests(count, dests);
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
