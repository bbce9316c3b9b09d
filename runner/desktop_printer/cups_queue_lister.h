#pragma once

#include "runner/desktop_printer/printer_system.h"

// The print queues of the CUPS server this process reaches (CUPS_SERVER, the client
// configuration, else the local scheduler).
class CupsQueueLister final : public PrintQueueLister {
public:
    QStringList queueNames() const override;
    std::optional<QString> defaultQueueName() const override;
};
