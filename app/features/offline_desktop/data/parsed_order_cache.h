#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QMutex>

#include "features/orders/models/order_data.h"

// The orders last read from large payloads, each kept with its exact stored text. Opening a
// table reads its open order twice in a row (the order history's first page, then the table's
// lookup), and a payload of a few thousand lines takes tens of milliseconds to parse. A payload
// that differs in any way is parsed anew, so a kept order is never stale. Any thread.
class ParsedOrderCache final {
public:
    // Smaller payloads parse in a millisecond or two: they are not kept.
    static constexpr qsizetype kSmallestKept = 128 * 1024;
    // At most this many orders, and this much payload text in all (a parsed order takes a few
    // times its text): an order larger than that is parsed each time.
    static constexpr qsizetype kCapacity = 2;
    static constexpr qsizetype kBudget = 8 * 1024 * 1024;

    // The one cache of the process: a payload gives the same order whichever database holds it.
    static ParsedOrderCache& instance();

    std::optional<OrderData> find(const QByteArray& payload) const;
    void keep(const QByteArray& payload, const OrderData& order);
    void clear();

private:
    mutable QMutex _mutex;
    QList<std::pair<QByteArray, OrderData>> _entries; // the most recent first
};
