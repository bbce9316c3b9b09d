/*
 * Remembers the last parsed orders by their exact payload text, behind one mutex, so a repeated
 * read of a large payload skips parsing. Both find and keep pass over payloads outside the size
 * window.
 */
#include "features/offline_desktop/data/parsed_order_cache.h"

#include <QMutexLocker>

ParsedOrderCache& ParsedOrderCache::instance() {
    static ParsedOrderCache cache;
    return cache;
}

std::optional<OrderData> ParsedOrderCache::find(const QByteArray& payload) const {
    if (payload.size() < kSmallestKept || payload.size() > kBudget) {
        return std::nullopt;
    }
    const QMutexLocker lock(&_mutex);
    for (const auto& [text, order] : _entries) {
        if (text == payload) {
            return order;
        }
    }
    return std::nullopt;
}

void ParsedOrderCache::keep(const QByteArray& payload, const OrderData& order) {
    if (payload.size() < kSmallestKept || payload.size() > kBudget) {
        return;
    }
    const QMutexLocker lock(&_mutex);
    _entries.removeIf([&payload](const auto& entry) { return entry.first == payload; });
    _entries.prepend({payload, order});
    qsizetype kept = 0;
    qsizetype bytes = 0;
    // Keeps the newest entries while they fit: a new 5 MB payload ahead of a kept 4 MB one leaves
    // only the new one, since 9 MB is past the budget.
    while (kept < _entries.size() && kept < kCapacity &&
           bytes + _entries.at(kept).first.size() <= kBudget) {
        bytes += _entries.at(kept).first.size();
        ++kept;
    }
    _entries.resize(kept);
}

void ParsedOrderCache::clear() {
    const QMutexLocker lock(&_mutex);
    _entries.clear();
}
