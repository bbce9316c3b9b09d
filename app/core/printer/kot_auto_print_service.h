#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "platform/providers/provider_container.h"

// Prints kitchen tickets without the operator asking: once for each placed order (by its
// order key), and, for a placed order it cannot print directly, a check over the kitchen
// orders that prints new pending orders whole and known ones with only their added lines.
// Works only while the printer is connected and auto-print is on. Nothing is persisted.
// Main thread only; owned through a shared pointer (see kotAutoPrintServiceProvider).
class KOTAutoPrintService final : public std::enable_shared_from_this<KOTAutoPrintService> {
public:
    explicit KOTAutoPrintService(Ref ref);

    // Takes the placed order's JSON map (or nothing); never fails.
    QCoro::Task<> printPlacedOrderIfEnabled(std::optional<QJsonObject> order);
    // Forgets everything; called when the provider is disposed.
    void dispose();
    void stopBackgroundPoll();

    // "<id>:<updated_at>", with 0 and "" for absent values.
    static QString orderKey(const QJsonObject& order);
    // "<menu item>:<variation>:<add-on id>:<quantity>,..." with the add-ons sorted as text.
    static QString itemKey(const QJsonObject& line);
    // The lines whose quantity per item key grew, each a copy of the first current line of its
    // key carrying the growth as "quantity"; in order of first appearance.
    static QList<QJsonObject> computeItemDiff(const QList<QJsonObject>& previous,
                                              const QList<QJsonObject>& current);

    bool isInitialized() const { return _initialized; }

private:
    void _scheduleCheck();
    QCoro::Task<> _runCheck();
    QCoro::Task<> _checkForNewOrders();
    bool _printingEnabled() const;
    void _forget();

    Ref _ref;
    QSet<QString> _printedOrderKeys;
    QHash<qint64, QList<QJsonObject>> _lastItemsByOrder;
    bool _initialized = false;
    bool _checkRunning = false;
    bool _checkRequested = false;
};

extern const ServiceProvider<KOTAutoPrintService> kotAutoPrintServiceProvider;
