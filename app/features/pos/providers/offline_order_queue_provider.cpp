/*
 * Sends the locally queued orders and changes to the backend when connectivity returns.
 * makeOfflineOrderSyncService listens for connectivity changes, and going online starts
 * syncPendingOrders without awaiting it; syncPendingOrders lets only one pass run at a time and
 * folds extra calls into one more pass. Each pass reads both queues from the store, sends orders
 * before mutations, and rereads the mutations when an accepted order queued payment or status
 * follow-ups. When a created entity's server id arrives, its temporary id is rewritten in the
 * stored rows and in the rows still waiting in the pass. Failures are marked as blocked or failed
 * per row, and _closeRun publishes the outcome and refreshes the count providers.
 */
#include "features/pos/providers/offline_order_queue_provider.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QUuid>

#include "core/network/api_exception.h"
#include "core/network/api_paths.h"
#include "core/network/transport_failure.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_resource_cache.h"
#include "features/auth/providers/auth_provider.h"

// Texts stored against queued rows and published as the activity's last error;
// unsupportedMethodMessage is followed by the mutation's method as queued.
const QString OfflineOrderSyncService::orderSyncFailedMessage =
    QStringLiteral("Order sync failed.");
const QString OfflineOrderSyncService::mutationSyncFailedMessage = QStringLiteral("Sync failed.");
const QString OfflineOrderSyncService::unexpectedErrorMessage =
    QStringLiteral("Unexpected sync error. Retrying automatically.");
const QString OfflineOrderSyncService::ordersSessionExpiredMessage =
    QStringLiteral("Session expired. Sign in again to sync queued orders.");
const QString OfflineOrderSyncService::mutationsSessionExpiredMessage =
    QStringLiteral("Session expired. Sign in again to sync queued changes.");
const QString OfflineOrderSyncService::unsupportedMethodMessage =
    QStringLiteral("Unsupported offline mutation method: ");
const QString OfflineOrderSyncService::unreadableOrderMessage =
    QStringLiteral("This queued order could not be read and will not be sent.");
const QString OfflineOrderSyncService::unreadableMutationMessage =
    QStringLiteral("This queued change could not be read and will not be sent.");

OfflineSyncActivity
OfflineSyncActivity::copyWith(bool syncing, std::optional<std::optional<QString>> error,
                              std::optional<std::optional<QDateTime>> lastSuccess) const {
    // isSyncing is always replaced. error and lastSuccess are nested optionals: an empty outer
    // value keeps the old field, and an outer value holding an empty inner one clears it. For
    // example copyWith(false) keeps lastError, while copyWith(true, std::optional<QString>())
    // clears it, as _run does when a pass with work starts.
    OfflineSyncActivity next = *this;
    next.isSyncing = syncing;
    if (error) {
        next.lastError = *error;
    }
    if (lastSuccess) {
        next.lastSuccessfulSyncAt = *lastSuccess;
    }
    return next;
}

namespace {

// How a failed send is recorded: blocked rows are marked blocked rather than failed, unauthorized
// ends the current loop over orders or mutations, and message is what is stored and published.
struct Classified {
    bool blocked = false;
    bool unauthorized = false;
    QString message;
};

// Only a TransportFailure carrying a validation or forbidden ApiException blocks the row, with the
// backend's message. An unauthorized one gives the session-expired text for orders or for
// mutations. Any other transport failure gets failureMessageFor's text, and any other exception
// gets the generic retry text.
Classified classify(const std::exception_ptr& error, bool orders) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportFailure& failure) {
        const ApiException* api = failure.apiException();
        if (dynamic_cast<const ValidationException*>(api) ||
            dynamic_cast<const ForbiddenException*>(api)) {
            return {true, false, api->message()};
        }
        if (dynamic_cast<const UnauthorizedException*>(api)) {
            return {false, true,
                    orders ? OfflineOrderSyncService::ordersSessionExpiredMessage
                           : OfflineOrderSyncService::mutationsSessionExpiredMessage};
        }
        return {false, false, failureMessageFor(failure)};
    } catch (...) {
        return {false, false, OfflineOrderSyncService::unexpectedErrorMessage};
    }
}

bool isIntegral(const QJsonValue& value) {
    // True only for a JSON number that is held as a 64-bit integer, so 3 passes and 3.5 does not;
    // strings never pass, even when they hold digits.
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

// The text of a form value: an empty text for none, the shortest exact text for a number.
QString formText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (isIntegral(value)) {
            return QString::number(value.toInteger());
        }
        // A fractional number is written in the shortest text that reads back exactly, so 0.1
        // stays 0.1 rather than gaining digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        return value.toString();
    default:
        // Null and undefined become an empty field value.
        return QString();
    }
}

// Flattens a JSON value into bracket-named form fields. For example a value {"b":1} under "a"
// gives a[b]=1, and [2,{"d":true}] under "c" gives c=2 and c[1][d]=true.
void addFormFields(QList<MultipartForm::Field>& fields, const QString& name,
                   const QJsonValue& value) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            addFormFields(fields, name + QLatin1Char('[') + it.key() + QLatin1Char(']'),
                          it.value());
        }
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            // Only nested containers get their index in the name; plain elements repeat the
            // array's own name, so [1,2] under "x" gives two fields named x.
            if (element.isObject() || element.isArray()) {
                addFormFields(fields,
                              name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'),
                              element);
            } else {
                fields.append({name, formText(element)});
            }
        }
        return;
    }
    fields.append({name, formText(value)});
}

} // namespace

// ---- Rules ----

std::optional<qint64> OfflineOrderSyncService::_extractIdValue(const QJsonValue& value) {
    // Whole numbers pass through unchanged; a fractional number is truncated toward zero, so 12.9
    // gives 12.
    if (value.isDouble()) {
        return isIntegral(value) ? value.toInteger() : static_cast<qint64>(value.toDouble());
    }
    if (value.isString()) {
        bool ok = false;
        // Text such as " 42 " gives 42 after trimming; text that is not a whole decimal number
        // gives none.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

// Looks for data.id first and falls back to data.order.id; a body without an object data, or an id
// of any other type, gives none.
std::optional<qint64> OfflineOrderSyncService::_extractOrderId(const QJsonValue& body) {
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (!body.isObject() || !data.isObject()) {
        return std::nullopt;
    }
    const QJsonValue id = data.toObject().value(QStringLiteral("id"));
    // An id present as a number or text is used even when it cannot be parsed, so data.order.id is
    // then never consulted.
    if (id.isDouble() || id.isString()) {
        return _extractIdValue(id);
    }
    const QJsonValue order = data.toObject().value(QStringLiteral("order"));
    if (order.isObject()) {
        const QJsonValue orderId = order.toObject().value(QStringLiteral("id"));
        if (orderId.isDouble() || orderId.isString()) {
            return _extractIdValue(orderId);
        }
    }
    return std::nullopt;
}

// Ids of the created entities in answer order, taken from a data array or from data.splits.
// Elements that are not objects or have no readable id are dropped, which shifts the later ids one
// place to the left when _sendMutation pairs them by position.
QList<qint64> OfflineOrderSyncService::_extractEntityIds(const QJsonValue& body) {
    if (!body.isObject()) {
        return {};
    }
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    QJsonArray list;
    if (data.isArray()) {
        list = data.toArray();
    } else if (data.isObject() && data.toObject().value(QStringLiteral("splits")).isArray()) {
        list = data.toObject().value(QStringLiteral("splits")).toArray();
    }
    QList<qint64> ids;
    for (const QJsonValue& element : list) {
        if (!element.isObject()) {
            continue;
        }
        if (auto id = _extractIdValue(element.toObject().value(QStringLiteral("id")))) {
            ids << *id;
        }
    }
    return ids;
}

// Replaces the temporary id only as a whole path segment. With temporary 5 and server 90,
// /orders/5/items becomes /orders/90/items and /orders/5 becomes /orders/90, while /orders/55 is
// left as it is.
QString OfflineOrderSyncService::_replaceOfflineEntityIdInPath(const QString& path,
                                                               qint64 temporaryId,
                                                               qint64 serverId) {
    const QString temporary = QLatin1Char('/') + QString::number(temporaryId);
    const QString server = QLatin1Char('/') + QString::number(serverId);
    // When the id appears as an inner segment, every inner occurrence is replaced and the result
    // is returned at once, without the trailing check below.
    if (path.contains(temporary + QLatin1Char('/'))) {
        QString replaced = path;
        return replaced.replace(temporary + QLatin1Char('/'), server + QLatin1Char('/'));
    }
    if (path.endsWith(temporary)) {
        return path.left(path.size() - temporary.size()) + server;
    }
    return path;
}

// Walks a JSON value and replaces each integer equal to the temporary id with the server id, and
// each string equal to its decimal text with the server id's text; object keys are never changed.
// The flag tells whether anything changed, and an unchanged container is returned as it came.
std::pair<bool, QJsonValue>
OfflineOrderSyncService::_replaceOfflineEntityId(const QJsonValue& value, qint64 temporaryId,
                                                 qint64 serverId) {
    if (isIntegral(value) && value.toInteger() == temporaryId) {
        return {true, QJsonValue(serverId)};
    }
    if (value.isString() && value.toString() == QString::number(temporaryId)) {
        return {true, QJsonValue(QString::number(serverId))};
    }
    if (value.isArray()) {
        bool changed = false;
        QJsonArray next;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            auto [elementChanged, replaced] =
                _replaceOfflineEntityId(element, temporaryId, serverId);
            changed = changed || elementChanged;
            next.append(replaced);
        }
        return {changed, changed ? QJsonValue(next) : value};
    }
    if (value.isObject()) {
        bool changed = false;
        QJsonObject next;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto [entryChanged, replaced] =
                _replaceOfflineEntityId(it.value(), temporaryId, serverId);
            changed = changed || entryChanged;
            next.insert(it.key(), replaced);
        }
        return {changed, changed ? QJsonValue(next) : value};
    }
    return {false, value};
}

std::optional<QJsonObject>
OfflineOrderSyncService::_sanitizeQueuedMutationPayload(const std::optional<QJsonObject>& payload) {
    if (!payload) {
        return std::nullopt;
    }
    QJsonObject copy = *payload;
    for (const QString& key :
         {OfflinePayloadKeys::transport, OfflinePayloadKeys::filePaths, OfflinePayloadKeys::tempId,
          OfflinePayloadKeys::tempIds, OfflinePayloadKeys::localOrderUuid}) {
        copy.remove(key);
    }
    return copy;
}

// The text fields are the sanitized payload flattened by addFormFields; the files come from the
// filePaths object, whose keys are the form field names and whose values are local paths.
MultipartForm OfflineOrderSyncService::_buildMultipartFormData(const QJsonObject& payload) {
    MultipartForm form;
    // Always holds a value, because a present payload is passed in.
    const QJsonObject fields = *_sanitizeQueuedMutationPayload(payload);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        addFormFields(form.fields, it.key(), it.value());
    }
    const QJsonValue files = payload.value(OfflinePayloadKeys::filePaths);
    if (files.isObject()) {
        const QJsonObject paths = files.toObject();
        for (auto it = paths.begin(); it != paths.end(); ++it) {
            const QString path = it.value().toString().trimmed();
            // Entries with an empty name, an empty path or a path that is not an existing regular
            // file are skipped without error.
            if (it.key().isEmpty() || path.isEmpty() || !QFileInfo(path).isFile()) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                // A file that exists but cannot be opened fails the whole mutation; classify
                // treats this as an unexpected error, so the row is marked failed rather than
                // blocked.
                throw std::runtime_error("cannot read " + path.toStdString());
            }
            // The sent file name is the text after the last slash of the path.
            form.files.append(
                {it.key(), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), file.readAll()});
        }
    }
    return form;
}

// ---- Run ----

void OfflineOrderSyncService::_updateActivity(bool syncing,
                                              std::optional<std::optional<QString>> error,
                                              std::optional<std::optional<QDateTime>> lastSuccess) {
    // The change goes through the shared activity state; the nested optionals pass straight to
    // copyWith, which keeps or clears the error and last success.
    offlineSyncActivityProvider.update(_ref.container(), [&](const OfflineSyncActivity& activity) {
        return activity.copyWith(syncing, error, lastSuccess);
    });
}

// Going offline only clears the syncing flag; going online starts a pass that nobody awaits;
// unknown changes nothing. After stop() every status is ignored.
void OfflineOrderSyncService::handleConnectivityChanged(AppConnectivityStatus status) {
    if (_stopped) {
        return;
    }
    switch (status) {
    case AppConnectivityStatus::offline:
        _updateActivity(false);
        break;
    case AppConnectivityStatus::online: {
        // Not awaited, so it must keep its failures to itself.
        auto detached = [](std::shared_ptr<OfflineOrderSyncService> self) -> QCoro::Task<void> {
            try {
                co_await self->syncPendingOrders();
            } catch (const std::exception& error) {
                qDebug().noquote()
                    << QStringLiteral("Offline Sync Error: ") + QString::fromUtf8(error.what());
            }
        };
        // shared_from_this needs the service to be owned by a shared_ptr, as
        // makeOfflineOrderSyncService makes it; the pointer keeps the service alive for the whole
        // detached pass.
        detached(shared_from_this());
        break;
    }
    case AppConnectivityStatus::unknown:
        break;
    }
}

void OfflineOrderSyncService::stop() {
    // Stops new passes and ends the running order and mutation loops before their next row; a
    // request already awaiting the backend still completes.
    _stopped = true;
}

// A pass needs the service running, its Ref mounted, connectivity not offline and a signed-in
// user; an unknown status still lets it start. Failing on connectivity or sign-in also clears the
// syncing flag.
bool OfflineOrderSyncService::_mayStart() {
    if (_stopped || !_ref.mounted()) {
        return false;
    }
    if (_ref.read(connectivityStatusProvider) == AppConnectivityStatus::offline ||
        !_ref.read(authStateProvider)) {
        _updateActivity(false);
        return false;
    }
    return true;
}

// Only one pass runs at a time: a call during a pass just sets _runAgain and returns, and the
// running loop then makes one more pass, so any number of calls during a pass give one extra pass.
QCoro::Task<void> OfflineOrderSyncService::syncPendingOrders() {
    // Holds a strong reference when the service is owned by a shared_ptr, so it stays alive across
    // the awaits below.
    const std::shared_ptr<OfflineOrderSyncService> keepAlive = weak_from_this().lock();
    if (_inFlight) {
        _runAgain = true;
        co_return;
    }
    std::exception_ptr escaped;
    do {
        _runAgain = false;
        escaped = nullptr;
        // When a pass may not start the loop ends without an error, even if a rerun was asked for.
        if (!_mayStart()) {
            break;
        }
        _inFlight = true;
        try {
            // The error is held rather than left to propagate so that _inFlight is cleared first;
            // otherwise every later call would only set _runAgain and no pass would ever run
            // again.
            co_await _run();
        } catch (...) {
            escaped = std::current_exception();
        }
        _inFlight = false;
    } while (_runAgain && !_stopped);
    if (escaped) {
        // Only the last pass's error reaches the caller; an earlier pass's error is dropped when
        // the rerun ends without one.
        std::rethrow_exception(escaped);
    }
}

// Reads both queues, then sends orders before mutations, so that the follow-ups queued by accepted
// orders go out in the same pass.
QCoro::Task<void> OfflineOrderSyncService::_run() {
    RunState run;
    std::exception_ptr escaped;
    try {
        std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
        auto readingOrders = store->getPendingOrderEntries();
        const OrderEntries orders = co_await readingOrders;
        auto readingMutations = store->getPendingMutationEntries();
        MutationEntries mutations = co_await readingMutations;
        if (!orders.isEmpty() || !mutations.isEmpty()) {
            // A pass with work marks syncing and clears the previous error; an empty queue leaves
            // the activity alone until _closeRun.
            _updateActivity(true, std::optional<QString>());
            auto syncingOrders = _syncOrders(store, orders, run);
            if (co_await syncingOrders) {
                // Follow-ups of accepted orders were queued: they go out in this run too.
                auto rereading = store->getPendingMutationEntries();
                mutations = co_await rereading;
            }
            auto syncingMutations = _syncMutations(store, mutations, run);
            co_await syncingMutations;
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    // The run's outcome is published even when reading or sending threw, except after stop() or
    // once the Ref is no longer mounted.
    if (!_stopped && _ref.mounted()) {
        _closeRun(run);
    }
    if (escaped) {
        std::rethrow_exception(escaped);
    }
}

void OfflineOrderSyncService::_closeRun(const RunState& run) {
    // The error and last success change only when this run set them, so an empty run keeps the
    // error of an earlier one.
    std::optional<std::optional<QString>> error;
    if (run.lastError) {
        error = run.lastError;
    }
    std::optional<std::optional<QDateTime>> lastSuccess;
    if (run.synced) {
        lastSuccess = std::optional<QDateTime>(QDateTime::currentDateTime());
    }
    _updateActivity(false, error, lastSuccess);
    ProviderContainer& container = _ref.container();
    // The pending counts are recomputed after every run, since rows may have been deleted, blocked
    // or marked failed.
    container.invalidate(offlinePendingOrderCountProvider);
    container.invalidate(offlinePendingMutationCountProvider);
    container.invalidate(offlinePendingSyncItemCountProvider);
    // Only a run that delivered at least one row bumps the tick and invalidates the listed
    // providers, so they reload from the backend.
    if (run.synced) {
        offlineOrderSyncTickProvider.update(container, [](int tick) { return tick + 1; });
        for (const char* name : offlineSyncRefreshedProviders) {
            container.invalidateNamed(name);
        }
    }
}

// ---- Orders ----

QCoro::Task<bool> OfflineOrderSyncService::_syncOrders(std::shared_ptr<OfflineOrderStore> store,
                                                       OrderEntries orders, RunState& run) {
    // Sends the orders in queue order and returns whether any accepted order queued follow-up
    // mutations. An order that could not be decoded is blocked with the generic text and the loop
    // moves on.
    bool queuedFollowUps = false;
    for (const auto& entry : orders) {
        if (_stopped) {
            break;
        }
        if (!entry.record) {
            qDebug().noquote() << QStringLiteral("Offline Order Sync Error: ") + entry.decodeError;
            auto marking = store->markBlocked(entry.localUuid, unreadableOrderMessage);
            co_await marking;
            run.lastError = unreadableOrderMessage;
            continue;
        }
        std::exception_ptr error;
        try {
            auto sending = _sendOrder(store, *entry.record, run, queuedFollowUps);
            co_await sending;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            continue;
        }
        // Validation and forbidden answers block the order and anything else marks it failed. An
        // expired session ends the order loop, but _run still goes on to the mutations.
        const Classified outcome = classify(error, true);
        auto marking = outcome.blocked ? store->markBlocked(entry.localUuid, outcome.message)
                                       : store->markFailed(entry.localUuid, outcome.message);
        co_await marking;
        run.lastError = outcome.message;
        if (outcome.unauthorized) {
            break;
        }
    }
    co_return queuedFollowUps;
}

QCoro::Task<void> OfflineOrderSyncService::_sendOrder(std::shared_ptr<OfflineOrderStore> store,
                                                      OfflineQueuedOrder order, RunState& run,
                                                      bool& queuedFollowUps) {
    auto marking = store->markSyncing(order.localUuid);
    co_await marking;

    QJsonObject body = order.payload;
    // The order meta is taken out of the body, so it is not posted with the order and only shapes
    // the follow-ups below.
    const QJsonValue metaValue = body.take(OfflinePayloadKeys::orderMeta);
    const QJsonObject meta = metaValue.toObject();
    // The branch header comes from the queued order, not from the branch now selected.
    const QByteArray branchHeader = QByteArray::number(order.branchId);

    ApiRequestOptions request;
    request.method = "POST";
    request.path = ApiPaths::orders();
    request.headers = {{"X-Branch-ID", branchHeader}};
    request.body = QJsonValue(body);
    std::shared_ptr<ApiClient> api = _ref.read(ApiClient::provider);
    auto posting = api->send(request);
    const ApiResponse response = co_await posting;

    const QJsonObject answer = response.data.toObject();
    // Unlike a mutation, an order counts as accepted only when the answer says success: true; the
    // backend's message, when it is text, becomes the failure text.
    if (!response.data.isObject() || answer.value(QStringLiteral("success")) != QJsonValue(true)) {
        const QJsonValue message = answer.value(QStringLiteral("message"));
        const QString text = message.isString() ? message.toString() : orderSyncFailedMessage;
        auto failing = store->markFailed(order.localUuid, text);
        co_await failing;
        run.lastError = text;
        co_return;
    }

    // The backend holds the order now: whatever follows must never post it again.
    const std::optional<qint64> orderId = _extractOrderId(response.data);
    const QJsonValue statusValue = meta.value(QStringLiteral("status"));
    // A meta without a text status counts as Pending, which needs no status update.
    const QString storedStatus =
        statusValue.isString() ? statusValue.toString() : QStringLiteral("Pending");
    const QString status = storedStatus.trimmed().toLower();
    const QJsonValue paymentMethod = meta.value(QStringLiteral("payment_method"));
    // A payment method counts only when present and not null; payment follow-ups also need an
    // order id from the answer.
    const bool hasPaymentMethod = !paymentMethod.isUndefined() && !paymentMethod.isNull();
    auto present = [&meta](const char* key) {
        const QJsonValue value = meta.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };

    QList<OfflineMutationRequest> followUps;
    auto followUp = [&](QString method, QString path, QJsonObject payload) {
        // Each follow-up gets a fresh uuid and the order's branch, and is filed under the orders
        // resource key.
        followUps.append({order.branchId, QUuid::createUuid().toString(QUuid::WithoutBraces),
                          std::move(method), std::move(path), std::move(payload),
                          OfflineResourceKeys::orders});
    };
    // For example meta {payment_method: "cash", amount_tendered: 50, status: "Completed"} with
    // order id 7 queues only a POST to the payment completion path with method and amount, because
    // a paid completion needs no separate status change.
    if (hasPaymentMethod && orderId) {
        QJsonObject payment{{QStringLiteral("payment_method"), paymentMethod}};
        if (present("amount_tendered")) {
            payment.insert(QStringLiteral("amount_tendered"),
                           meta.value(QStringLiteral("amount_tendered")));
        }
        const QJsonValue transactionId = meta.value(QStringLiteral("transaction_id"));
        // A non-empty transaction id is sent under both transaction_id and reference_number.
        if (transactionId.isString() && !transactionId.toString().isEmpty()) {
            payment.insert(QStringLiteral("transaction_id"), transactionId);
            payment.insert(QStringLiteral("reference_number"), transactionId);
        }
        // The payment discount is sent only as a pair; either key alone is dropped.
        if (present("payment_discount_type") && present("payment_discount_value")) {
            payment.insert(QStringLiteral("payment_discount_type"),
                           meta.value(QStringLiteral("payment_discount_type")));
            payment.insert(QStringLiteral("payment_discount_value"),
                           meta.value(QStringLiteral("payment_discount_value")));
        }
        followUp(QStringLiteral("POST"), ApiPaths::completePayment(*orderId), payment);
    }
    const bool paidCompletion = status == QLatin1String("completed") && hasPaymentMethod;
    // Any other non-pending status, or a completed order without a payment method, is sent as a
    // kitchen status PATCH in its stored spelling, not the lowered one used for the checks.
    if (orderId && !status.isEmpty() && status != QLatin1String("pending") && !paidCompletion) {
        followUp(QStringLiteral("PATCH"), ApiPaths::kdsOrderStatus(*orderId),
                 QJsonObject{{QStringLiteral("status"), storedStatus}});
    }

    // The follow-ups replace the queued order before success is recorded; without an order id the
    // list is empty and the order is replaced by nothing.
    auto resolving = store->replaceQueuedOrderWithMutations(order.localUuid, followUps);
    co_await resolving;
    run.synced = true;
    queuedFollowUps = queuedFollowUps || !followUps.isEmpty();
    auto dropping = store->deleteLocalOrderByUuid(order.localUuid);
    co_await dropping;
}

// ---- Mutations ----

QCoro::Task<void> OfflineOrderSyncService::_syncMutations(std::shared_ptr<OfflineOrderStore> store,
                                                          MutationEntries mutations,
                                                          RunState& run) {
    // Takes mutations from the front of the list, so that _sendMutation can rewrite ids in those
    // still waiting; stop() ends the loop before the next mutation.
    while (!mutations.isEmpty() && !_stopped) {
        const OfflineQueueEntry<OfflineQueuedMutation> entry = mutations.takeFirst();
        if (!entry.record) {
            qDebug().noquote() << QStringLiteral("Offline Mutation Sync Error: ") +
                                      entry.decodeError;
            auto marking = store->markMutationBlocked(entry.localUuid, unreadableMutationMessage);
            co_await marking;
            run.lastError = unreadableMutationMessage;
            continue;
        }
        std::exception_ptr error;
        try {
            auto sending = _sendMutation(store, *entry.record, run, mutations);
            co_await sending;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            continue;
        }
        // Same classification as for orders; an expired session ends the mutation loop and leaves
        // the rest queued for a later pass.
        const Classified outcome = classify(error, false);
        auto marking = outcome.blocked
                           ? store->markMutationBlocked(entry.localUuid, outcome.message)
                           : store->markMutationFailed(entry.localUuid, outcome.message);
        co_await marking;
        run.lastError = outcome.message;
        if (outcome.unauthorized) {
            break;
        }
    }
}

QCoro::Task<void> OfflineOrderSyncService::_sendMutation(std::shared_ptr<OfflineOrderStore> store,
                                                         OfflineQueuedMutation mutation,
                                                         RunState& run,
                                                         MutationEntries& remaining) {
    auto marking = store->markMutationSyncing(mutation.localUuid);
    co_await marking;

    ApiRequestOptions request;
    request.path = mutation.requestPath;
    // A branch id of 0 or less sends no branch header.
    if (mutation.branchId > 0) {
        request.headers = {{"X-Branch-ID", QByteArray::number(mutation.branchId)}};
    }
    const QJsonObject payload = mutation.payload.value_or(QJsonObject());
    // A multipart transport sends form fields and files; otherwise a present payload goes as
    // sanitized JSON, and an absent one sends no body.
    if (payload.value(OfflinePayloadKeys::transport).toString() ==
        OfflinePayloadKeys::multipartFormData) {
        request.body = _buildMultipartFormData(payload);
    } else if (mutation.payload) {
        request.body = QJsonValue(*_sanitizeQueuedMutationPayload(mutation.payload));
    }
    // The method is checked only after the row is marked syncing; an unknown one blocks the row
    // with the method as queued, and the run records neither an error nor a success for it.
    const QString method = mutation.method.toUpper();
    if (method != QLatin1String("POST") && method != QLatin1String("PUT") &&
        method != QLatin1String("PATCH") && method != QLatin1String("DELETE")) {
        auto blocking = store->markMutationBlocked(mutation.localUuid,
                                                   unsupportedMethodMessage + mutation.method);
        co_await blocking;
        co_return;
    }
    request.method = method.toLatin1();
    std::shared_ptr<ApiClient> api = _ref.read(ApiClient::provider);
    auto sending = api->send(request);
    const ApiResponse response = co_await sending;

    // Only a JSON object that does not say "success": false counts as done.
    const QJsonObject answer = response.data.toObject();
    // An answer with no success key passes here; a failure is recorded against the row and the
    // run.
    if (!response.data.isObject() || answer.value(QStringLiteral("success")) == QJsonValue(false)) {
        const QJsonValue message = answer.value(QStringLiteral("message"));
        const QString text = message.isString() ? message.toString() : mutationSyncFailedMessage;
        auto failing = store->markMutationFailed(mutation.localUuid, text);
        co_await failing;
        run.lastError = text;
        co_return;
    }

    // One created entity: data.id replaces the temporary id in every pending row and in the rows
    // still to be sent this run. For example tempId 5 and data.id 90 turn a waiting PATCH on
    // /tables/5 into /tables/90.
    const QJsonValue tempId = payload.value(OfflinePayloadKeys::tempId);
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (isIntegral(tempId) && data.isObject()) {
        if (auto serverId = _extractIdValue(data.toObject().value(QStringLiteral("id")))) {
            auto remapping =
                _remapQueuedMutationReferences(store, *serverId, tempId.toInteger(), remaining);
            co_await remapping;
        }
    }
    const QJsonValue tempIds = payload.value(OfflinePayloadKeys::tempIds);
    // Several created entities pair by position with the temporary ids: temporary [5, 6] and
    // answer ids [40, 41] map 5 to 40 and 6 to 41; extra entries on either side are ignored.
    if (tempIds.isArray()) {
        QList<qint64> temporary;
        const QJsonArray values = tempIds.toArray();
        for (const QJsonValue& value : values) {
            if (auto id = _extractIdValue(value)) {
                temporary << *id;
            }
        }
        const QList<qint64> created = _extractEntityIds(response.data);
        for (qsizetype i = 0; i < std::min(temporary.size(), created.size()); ++i) {
            auto remapping =
                _remapQueuedMutationReferences(store, created[i], temporary[i], remaining);
            co_await remapping;
        }
    }
    const QJsonValue snapshot = payload.value(OfflinePayloadKeys::localOrderUuid);
    // The local copy of an order is deleted only when no other active mutation still names it;
    // undecodable rows and this mutation itself do not count.
    if (snapshot.isString() && !snapshot.toString().isEmpty()) {
        auto reading = store->getActiveMutationEntries();
        const MutationEntries active = co_await reading;
        bool stillNamed = false;
        for (const auto& other : active) {
            if (other.record && other.localUuid != mutation.localUuid && other.record->payload &&
                other.record->payload->value(OfflinePayloadKeys::localOrderUuid) == snapshot) {
                stillNamed = true;
                break;
            }
        }
        if (!stillNamed) {
            auto dropping = store->deleteLocalOrderByUuid(snapshot.toString());
            co_await dropping;
        }
    }
    // A failure in the remapping or order cleanup throws before this delete, and _syncMutations
    // then marks the row failed.
    auto deleting = store->deleteQueuedMutation(mutation.localUuid);
    co_await deleting;
    run.synced = true;
}

QCoro::Task<void>
OfflineOrderSyncService::_remapQueuedMutationReferences(std::shared_ptr<OfflineOrderStore> store,
                                                        qint64 serverId, qint64 temporaryId,
                                                        MutationEntries& remaining) {
    // Rewrites the stored pending rows first, then the in-memory copies still waiting in this run,
    // since those were read before the server id was known.
    auto reading = store->getPendingMutationEntries();
    const MutationEntries rows = co_await reading;
    for (const auto& row : rows) {
        if (!row.record) {
            continue;
        }
        const OfflineQueuedMutation& mutation = *row.record;
        const QString path =
            _replaceOfflineEntityIdInPath(mutation.requestPath, temporaryId, serverId);
        bool payloadChanged = false;
        std::optional<QJsonObject> payload;
        if (mutation.payload) {
            auto [changed, replaced] =
                _replaceOfflineEntityId(QJsonValue(*mutation.payload), temporaryId, serverId);
            payloadChanged = changed && replaced.isObject();
            if (payloadChanged) {
                payload = replaced.toObject();
            }
        }
        const bool pathChanged = path != mutation.requestPath;
        if (!pathChanged && !payloadChanged) {
            continue;
        }
        // Only the changed parts are passed: the path is empty when unchanged, and so is the
        // payload.
        auto updating = store->updateQueuedMutation(
            mutation.localUuid, pathChanged ? std::optional<QString>(path) : std::nullopt, payload);
        co_await updating;
    }
    // The rows still to be sent in this run go out with the replaced ids too.
    for (auto& entry : remaining) {
        if (!entry.record) {
            continue;
        }
        OfflineQueuedMutation& mutation = *entry.record;
        mutation.requestPath =
            _replaceOfflineEntityIdInPath(mutation.requestPath, temporaryId, serverId);
        if (mutation.payload) {
            auto [changed, replaced] =
                _replaceOfflineEntityId(QJsonValue(*mutation.payload), temporaryId, serverId);
            if (changed && replaced.isObject()) {
                mutation.payload = replaced.toObject();
            }
        }
    }
}

// ---- This edition ----

QCoro::Task<void> OfflineDesktopNoSyncOrderService::syncPendingOrders() {
    // This edition never sends queued rows: each call returns at once without touching the queue
    // or the activity state.
    co_return;
}

// ---- Provider ----

std::shared_ptr<OfflineOrderSyncService> makeOfflineOrderSyncService(Ref ref) {
    // Owned by a shared_ptr so that shared_from_this works in handleConnectivityChanged.
    auto service = std::make_shared<OfflineOrderSyncService>(ref);
    std::weak_ptr<OfflineOrderSyncService> weak = service;
    // The last seen status is shared with the listener, so a repeated notification of the same
    // status starts no extra pass.
    auto lastStatus = std::make_shared<AppConnectivityStatus>(ref.read(connectivityStatusProvider));
    const int listening = ref.container().listen(connectivityStatusProvider, nullptr,
                                                 [weak, lastStatus](AppConnectivityStatus status) {
                                                     if (status == *lastStatus) {
                                                         return;
                                                     }
                                                     *lastStatus = status;
                                                     // The listener holds only a weak reference and never
                                                     // keeps the service alive.
                                                     if (auto kept = weak.lock()) {
                                                         kept->handleConnectivityChanged(status);
                                                     }
                                                 });
    ProviderContainer* container = &ref.container();
    // On dispose the listener is removed unless the container is already gone, and the service is
    // stopped so an open pass ends before its next row.
    ref.onDispose([weak, container, listening] {
        if (!container->isDisposed()) {
            container->unlisten(connectivityStatusProvider, listening);
        }
        if (auto kept = weak.lock()) {
            kept->stop();
        }
    });
    // The status at creation is applied at once, so a service made while online starts a pass
    // without waiting for a change.
    service->handleConnectivityChanged(*lastStatus);
    return service;
}

const StateProvider<OfflineSyncActivity> offlineSyncActivityProvider{
    "offlineSyncActivityProvider", [](Ref) { return OfflineSyncActivity(); }};
// Counts the runs in this container that delivered something; _closeRun adds one for each.
const StateProvider<int> offlineOrderSyncTickProvider{"offlineOrderSyncTickProvider",
                                                      [](Ref) { return 0; }};
const Provider<std::shared_ptr<OfflineOrderSyncService>> offlineOrderSyncServiceProvider{
    "offlineOrderSyncServiceProvider", [](Ref ref) { return makeOfflineOrderSyncService(ref); }};
