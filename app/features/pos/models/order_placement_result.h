#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

// The outcome of placing an order. `queuedOffline` means the order was kept on this machine
// and queued for sending instead of being placed; the point of sale prints a kitchen ticket
// only for a success that was not queued, from `order`.
struct OrderPlacementResult {
    bool success = false;
    bool queuedOffline = false;
    QString message;
    std::optional<QJsonObject> order; // the placed order in its JSON form

    bool operator==(const OrderPlacementResult&) const = default;
};
