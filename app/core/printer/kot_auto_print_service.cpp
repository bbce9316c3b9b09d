/*
 * Decides which kitchen tickets to print on its own and hands them to the printer service. A
 * placed order with an id and at least one map line is printed at once under its order key.
 * Otherwise a check reads the active kitchen orders. On its first run it only records every
 * pending order; after that it prints each order whose key is new: whole when its id is unknown,
 * or only its grown lines when the id is known. Two records tie both paths together: the printed
 * keys and the last lines per id. A failed direct print removes its entries so the order can be
 * printed again, and a request made during a check makes the running check loop once more instead
 * of starting a second one.
 */
#include "core/printer/kot_auto_print_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/printer/printer_exception.h"
#include "core/printer/printer_service.h"
#include "core/utils/app_parser.h"
#include "core/utils/json_values.h"
#include "features/kds/services/kds_service.h"

namespace {

// A key part: text as is, whole numbers without decimals, other values in JSON form.
QString keyText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole values below 1e15 are written as integers, so 1234567.0 gives "1234567" and not
        // the exponent form that the default number formatting would give.
        if (number == std::floor(number) && std::abs(number) < 1e15) {
            return QString::number(qint64(number));
        }
        // Fractions use the shortest text that reads back to the same double, so 0.1 gives "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    // Null and undefined give an empty string.
    return QString();
}

bool isWholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return false;
    }
    const double number = value.toDouble();
    // Below 9e15 every whole double converts to qint64 exactly, since doubles hold every integer
    // up to 2^53 without gaps.
    return std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9e15;
}

// The id of an order in a check: absent or null gives none, anything but an integer fails.
std::optional<qint64> strictId(const QJsonValue& value) {
    if (json_values::isAbsent(value)) {
        return std::nullopt;
    }
    if (!isWholeNumber(value)) {
        // The exception reaches the catch in _checkForNewOrders, which logs it and ends that pass
        // at this order.
        throw std::runtime_error("order \"id\" is not an integer: " + keyText(value).toStdString());
    }
    return qint64(value.toDouble());
}

// The id of a placed order: an integer, else its text read as an integer, else none.
std::optional<qint64> lenientId(const QJsonValue& value) {
    if (isWholeNumber(value)) {
        return qint64(value.toDouble());
    }
    bool ok = false;
    // Text such as " 42 " gives 42; a fraction such as 4.5 becomes "4.5", which does not parse, so
    // none; null gives empty text and so none.
    const qint64 id = keyText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The order's lines copied; absent means none; a non-list or a non-map entry fails.
QList<QJsonObject> strictLines(const QJsonObject& order) {
    QList<QJsonObject> lines;
    const QJsonValue items = order.value(QStringLiteral("items"));
    if (json_values::isAbsent(items)) {
        return lines;
    }
    if (!items.isArray()) {
        throw std::runtime_error("order \"items\" is not a list");
    }
    for (const QJsonValue& item : items.toArray()) {
        if (!item.isObject()) {
            throw std::runtime_error("order \"items\" holds an entry that is not a map");
        }
        lines.append(item.toObject());
    }
    return lines;
}

QJsonArray toArray(const QList<QJsonObject>& lines) {
    QJsonArray array;
    for (const QJsonObject& line : lines) {
        array.append(line);
    }
    return array;
}

qint64 lineQuantity(const QJsonObject& line) {
    const QJsonValue quantity = line.value(QStringLiteral("quantity"));
    // A line without a quantity counts as one.
    return json_values::isAbsent(quantity) ? 1 : AppParser::toInt(quantity);
}

void log(const QString& line) {
    printerLog(QStringLiteral("[KOTAutoPrint] ") + line);
}

} // namespace

KOTAutoPrintService::KOTAutoPrintService(Ref ref) : _ref(ref) {}

// A new updated_at makes a new key for the same id, which is how an edited order comes up again in
// the check; for example id 42 with updated_at "t1" gives "42:t1", and an order with neither value
// gives "0:".
QString KOTAutoPrintService::orderKey(const QJsonObject& order) {
    const QJsonValue id = order.value(QStringLiteral("id"));
    const QJsonValue updatedAt = order.value(QStringLiteral("updated_at"));
    return (json_values::isAbsent(id) ? QStringLiteral("0") : keyText(id)) + u':' +
           (json_values::isAbsent(updatedAt) ? QString() : keyText(updatedAt));
}

QString KOTAutoPrintService::itemKey(const QJsonObject& line) {
    QJsonValue menuItemId = line.value(QStringLiteral("menu_item_id"));
    if (json_values::isAbsent(menuItemId)) {
        // When the line has no menu_item_id, the id of its nested menu_item map is used; when both
        // are missing, the key part is 0.
        menuItemId = line.value(QStringLiteral("menu_item")).toObject().value(QStringLiteral("id"));
    }
    const QJsonValue variationId = line.value(QStringLiteral("menu_item_variation_id"));
    QStringList addons;
    for (const QJsonValue& entry : line.value(QStringLiteral("addons")).toArray()) {
        const QJsonObject addon = entry.toObject();
        // Each add-on becomes "<id>:<quantity>", preferring menu_item_id and quantity_per_unit,
        // and using 0 and 1 for missing values; a non-list addons value gives no add-ons.
        QJsonValue id = addon.value(QStringLiteral("menu_item_id"));
        if (json_values::isAbsent(id)) {
            id = addon.value(QStringLiteral("id"));
        }
        QJsonValue quantity = addon.value(QStringLiteral("quantity_per_unit"));
        if (json_values::isAbsent(quantity)) {
            quantity = addon.value(QStringLiteral("quantity"));
        }
        addons.append((json_values::isAbsent(id) ? QStringLiteral("0") : keyText(id)) + u':' +
                      (json_values::isAbsent(quantity) ? QStringLiteral("1") : keyText(quantity)));
    }
    std::sort(addons.begin(), addons.end()); // code-unit order: "10:1" before "9:1"
    // Sorting makes the key independent of add-on order; for example menu item 7, no variation,
    // and add-ons 9 ×1 and 10 ×2 give "7::10:2,9:1".
    return (json_values::isAbsent(menuItemId) ? QStringLiteral("0") : keyText(menuItemId)) + u':' +
           (json_values::isAbsent(variationId) ? QString() : keyText(variationId)) + u':' +
           addons.join(u',');
}

QList<QJsonObject> KOTAutoPrintService::computeItemDiff(const QList<QJsonObject>& previous,
                                                        const QList<QJsonObject>& current) {
    // Quantities are summed per key on both sides, so splitting one line into two or merging two
    // lines is not growth, and a key whose total fell or that vanished yields nothing; for example
    // previous A×2 and current A×1, A×3, B×1 give A with 2 and B with 1, both copied from their
    // first line.
    QHash<QString, qint64> before;
    for (const QJsonObject& line : previous) {
        before[itemKey(line)] += lineQuantity(line);
    }
    QHash<QString, qint64> now;
    QList<QString> order;
    QHash<QString, QJsonObject> firstLine;
    for (const QJsonObject& line : current) {
        const QString key = itemKey(line);
        if (!now.contains(key)) {
            order.append(key);
            firstLine.insert(key, line);
        }
        now[key] += lineQuantity(line);
    }
    QList<QJsonObject> added;
    for (const QString& key : order) {
        const qint64 growth = now.value(key) - before.value(key, 0);
        if (growth > 0) {
            QJsonObject line = firstLine.value(key);
            // The copy's own quantity is replaced by the growth, so the ticket shows only what was
            // added.
            line.insert(QStringLiteral("quantity"), growth);
            added.append(line);
        }
    }
    return added;
}

bool KOTAutoPrintService::_printingEnabled() const {
    const PrinterState state = _ref.read(printerServiceProvider)->state();
    // Read from the printer service on each call, so a change in connection or setting takes
    // effect at the next call.
    return state.isConnected && state.autoPrintKOT;
}

void KOTAutoPrintService::_forget() {
    _printedOrderKeys.clear();
    _lastItemsByOrder.clear();
    // With _initialized false, the next enabled check records the pending orders again instead of
    // printing them.
    _initialized = false;
}

QCoro::Task<> KOTAutoPrintService::printPlacedOrderIfEnabled(std::optional<QJsonObject> order) {
    // Keeps the service alive while the print is awaited.
    const auto self = shared_from_this();
    QString key;
    std::optional<qint64> id;
    QJsonObject copy;
    try {
        if (!_printingEnabled()) {
            co_return;
        }
        // Without an id the order cannot be placed directly, so the check over kitchen orders is
        // left to find it.
        if (!order || json_values::isAbsent(order->value(QStringLiteral("id")))) {
            _scheduleCheck();
            co_return;
        }
        QList<QJsonObject> lines;
        // Non-map entries are dropped; a non-list items value gives no lines and so also falls
        // back to the check.
        for (const QJsonValue& item : order->value(QStringLiteral("items")).toArray()) {
            if (item.isObject()) {
                lines.append(item.toObject());
            }
        }
        if (lines.isEmpty()) {
            _scheduleCheck();
            co_return;
        }
        // The copy carries only the map lines, and it is what gets printed.
        copy = *order;
        copy.insert(QStringLiteral("items"), toArray(lines));
        key = orderKey(copy);
        // Printed already, either by an earlier call or by the check under the same id and
        // updated_at.
        if (_printedOrderKeys.contains(key)) {
            co_return;
        }
        id = lenientId(copy.value(QStringLiteral("id")));
        // Recorded before the print is awaited, so a check that runs meanwhile does not print the
        // same order; the removal below undoes this on failure.
        _printedOrderKeys.insert(key);
        if (id) {
            // These lines become the baseline against which an edited version of the order is
            // printed as a difference.
            _lastItemsByOrder.insert(*id, lines);
        }
        log(QStringLiteral("Auto-printing placed order #") +
            (id ? QString::number(*id) : QStringLiteral("null")));
    } catch (...) {
        log(QStringLiteral("Error printing placed order: ") +
            printerErrorText(std::current_exception()));
        co_return;
    }

    std::exception_ptr error;
    try {
        auto printing = _ref.read(printerServiceProvider)->printKOTFromMap(copy);
        co_await printing;
    } catch (...) {
        error = std::current_exception();
    }
    // A failed print removes the key and the lines again, so a later call or check can print the
    // order.
    if (error) {
        _printedOrderKeys.remove(key);
        if (id) {
            _lastItemsByOrder.remove(*id);
        }
        log(QStringLiteral("Error printing placed order: ") + printerErrorText(error));
    }
}

void KOTAutoPrintService::_scheduleCheck() {
    // The task that _runCheck returns is not awaited; the check runs by itself and logs its own
    // errors.
    _runCheck();
}

QCoro::Task<> KOTAutoPrintService::_runCheck() {
    // A request made while a check runs only sets _checkRequested; the running loop then makes one
    // more pass, so several requests in a row cost at most one extra pass.
    if (_checkRunning) {
        _checkRequested = true;
        co_return;
    }
    const auto self = shared_from_this();
    _checkRunning = true;
    try {
        do {
            _checkRequested = false;
            co_await _checkForNewOrders();
        } while (_checkRequested);
    } catch (...) {
        // Nobody waits for the runner; its error only reaches the log.
        log(QStringLiteral("Error checking orders: ") + printerErrorText(std::current_exception()));
    }
    // Reset after the loop whether it ended normally or by an error, so a later request can start
    // a new run.
    _checkRunning = false;
}

QCoro::Task<> KOTAutoPrintService::_checkForNewOrders() {
    const auto self = shared_from_this();
    // While printing is off, the records are dropped, so turning it back on starts from a fresh
    // baseline instead of printing what came meanwhile.
    if (!_printingEnabled()) {
        if (_initialized) {
            _forget();
        }
        co_return;
    }
    std::exception_ptr error;
    try {
        const std::shared_ptr<KDSService> kds = _ref.read(kdsServiceProvider);
        auto reading = kds->getActiveOrders();
        const QList<QJsonObject> active = co_await reading;
        QList<QJsonObject> pending;
        for (const QJsonObject& order : active) {
            // Only orders whose status is exactly the string "Pending" are considered.
            if (order.value(QStringLiteral("status")).toString() == QStringLiteral("Pending") &&
                order.value(QStringLiteral("status")).isString()) {
                pending.append(order);
            }
        }

        // The first enabled pass only records what is already pending, so turning auto-print on
        // does not print the existing backlog.
        if (!_initialized) {
            for (const QJsonObject& order : pending) {
                _printedOrderKeys.insert(orderKey(order));
                // A non-integer id throws here, before _initialized is set, so the next pass
                // builds the baseline again.
                if (const auto id = strictId(order.value(QStringLiteral("id")))) {
                    _lastItemsByOrder.insert(*id, strictLines(order));
                }
            }
            _initialized = true;
            log(QStringLiteral("Initialized with %1 existing orders")
                    .arg(_printedOrderKeys.size()));
            co_return;
        }

        for (const QJsonObject& order : pending) {
            const QString key = orderKey(order);
            if (_printedOrderKeys.contains(key)) {
                continue;
            }
            // Marked before printing and not removed when the print fails, so an order that fails
            // here is printed again only after its updated_at changes.
            _printedOrderKeys.insert(key);
            const std::optional<qint64> id = strictId(order.value(QStringLiteral("id")));
            const QList<QJsonObject> lines = strictLines(order);
            // A known id means this key is a newer version of an order already seen; for example
            // stored lines A×1 and current lines A×3 print A×2.
            const auto known = id ? _lastItemsByOrder.constFind(*id) : _lastItemsByOrder.constEnd();
            const std::shared_ptr<PrinterService> printer = _ref.read(printerServiceProvider);
            if (known != _lastItemsByOrder.constEnd()) {
                const QList<QJsonObject> added = computeItemDiff(*known, lines);
                // An edit that only removed or reduced lines prints nothing, but its lines still
                // become the stored ones below.
                if (!added.isEmpty()) {
                    log(QStringLiteral("Auto-printing KOT (update) for order #%1 with %2 new items")
                            .arg(*id)
                            .arg(added.size()));
                    QJsonObject update = order;
                    update.insert(QStringLiteral("items"), toArray(added));
                    auto printing = printer->printKOTFromMap(update);
                    co_await printing;
                }
            } else {
                log(QStringLiteral("Auto-printing KOT for order #") +
                    (id ? QString::number(*id) : QStringLiteral("null")));
                // An unknown id, or none, prints the whole order.
                auto printing = printer->printKOTFromMap(order);
                co_await printing;
            }
            if (id) {
                // The current lines become the baseline for the next version of this order.
                _lastItemsByOrder.insert(*id, lines);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        log(QStringLiteral("Error checking orders: ") + printerErrorText(error));
    }
}

void KOTAutoPrintService::stopBackgroundPoll() {
    // Only logs; this service holds no poll timer of its own.
    log(QStringLiteral("Background poll stopped"));
}

void KOTAutoPrintService::dispose() {
    stopBackgroundPoll();
    _forget();
}

const ServiceProvider<KOTAutoPrintService> kotAutoPrintServiceProvider{
    "kotAutoPrintServiceProvider", [](Ref ref) {
        auto service = std::make_shared<KOTAutoPrintService>(ref);
        // The hook holds a weak pointer, so it does not keep the service alive, and it does
        // nothing once the service is gone.
        ref.onDispose([weak = std::weak_ptr<KOTAutoPrintService>(service)] {
            if (auto alive = weak.lock()) {
                alive->dispose();
            }
        });
        return service;
    }};
