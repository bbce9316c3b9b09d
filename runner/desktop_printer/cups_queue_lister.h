#pragma once

#include "runner/desktop_printer/printer_system.h"

// The print queues of the CUPS scheduler this process reaches (CUPS_SERVER, the client
// configuration, else the local scheduler), asked with one IPP request per call on a connection
// of its own, so that a scheduler that stops answering holds a call no longer than its limit.
// Nothing here browses the network for printers.
class CupsQueueLister final : public PrintQueueLister {
public:
    std::optional<QStringList> queueNames(Duration limit, const CancelFlag& cancel) const override;
    std::optional<QString> defaultQueueName(Duration limit,
                                            const CancelFlag& cancel) const override;
    QueueLookup queue(const QString& name, Duration limit, const CancelFlag& cancel) const override;
};
