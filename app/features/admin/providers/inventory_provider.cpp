/*
 * Provides the ingredient and low-stock data for the inventory screens, built on the catalogue
 * service's send, queue and cached-list helpers. Reads go through the resource cache under
 * branch-scoped keys, with their own answer check (_listPayload) and list decoding
 * (recordsFromPayload). Each write first calls _sendWrite, and only when that yields true is the
 * write queued and then mirrored into the cached lists, in that order. Writes to negative ids are
 * first offered to the queued create they belong to.
 */
#include "features/admin/providers/inventory_provider.h"

#include <stdexcept>

#include <QDebug>
#include <QJsonArray>

#include "core/network/api_client.h"
#include "core/network/api_paths.h"
#include "core/storage/offline_keys.h"
#include "core/storage/offline_order_store.h"
#include "core/storage/offline_resource_cache.h"
#include "core/utils/app_parser.h"
#include "core/utils/json_parse_error.h"
#include "features/admin/providers/branch_provider.h"
#include "platform/providers/exception_text.h"

namespace {
// Used for every read, write and cache edit here, so the ingredient and alert entries are always
// scoped the same way.
constexpr bool kInventoryBranchScoped = true;
// One key names both the cached ingredient list and the list that queued ingredient writes are
// tied to.
const QString& kIngredientsKey = OfflineResourceKeys::ingredients;

// Unlike _fetch, this checks the answer with _listPayload, so a missing "data" throws instead of
// reading as an empty list.
QCoro::Task<QJsonValue> fetchListPayload(std::shared_ptr<ApiClient> client, QString path,
                                         QVariantMap query, QString failureMessage) {
    auto sending = client->get(path, query);
    const ApiResponse response = co_await sending;
    co_return InventoryService::_listPayload(response.data, failureMessage);
}

// Example: unitCost 2.5 and quantity 10 give {"quantity":10,"unit_cost":2.5}. Without a cost,
// "unit_cost" is left out.
QJsonObject restockBody(std::optional<double> unitCost, double quantity) {
    QJsonObject body{{QStringLiteral("quantity"), quantity}};
    if (unitCost) {
        body.insert(QStringLiteral("unit_cost"), *unitCost);
    }
    return body;
}

// Cached rows and alert ingredient_ids are both read through _asInt before they are compared.
qint64 idOf(const QJsonObject& row) {
    return ManagedCatalogueService::_asInt(row.value(QStringLiteral("id")));
}

// Same rules as _decodeList, but the error message names the list that failed.
template <typename T> QList<T> recordsFromPayload(const QJsonValue& payload, const QString& what) {
    if (payload.isNull() || payload.isUndefined()) {
        return {};
    }
    if (!payload.isArray()) {
        throw JsonParseError(what + QStringLiteral(" are not a list"));
    }
    QList<T> records;
    for (const QJsonValue& entry : payload.toArray()) {
        if (entry.isObject()) {
            records.append(T::fromJson(entry.toObject()));
        }
    }
    return records;
}
} // namespace

InventoryService::InventoryService(Ref ref, std::shared_ptr<ApiClient> client)
    : ManagedCatalogueService(ref, std::move(client)) {}

InventoryService::~InventoryService() = default;

QList<Ingredient> InventoryService::_ingredientsFromPayload(const QJsonValue& payload) {
    return recordsFromPayload<Ingredient>(payload, QStringLiteral("The ingredients"));
}

QList<LowStockAlert> InventoryService::_alertsFromPayload(const QJsonValue& payload) {
    return recordsFromPayload<LowStockAlert>(payload, QStringLiteral("The low stock alerts"));
}

// Differs from _dataList: a null or absent "data" throws here. Only an inner "data" that is null
// or absent gives an empty list, and no other inner key is tried.
QJsonValue InventoryService::_listPayload(const QJsonValue& body, const QString& failureMessage) {
    const QJsonObject answer = body.toObject();
    if (!json_read::isTrue(answer.value(QStringLiteral("success")))) {
        throw std::runtime_error(failureMessage.toStdString());
    }
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (data.isArray()) {
        return data;
    }
    // Example: {"success":true,"data":"x"} throws, while {"success":true,"data":{}} gives an empty
    // list.
    if (!data.isObject()) {
        throw JsonParseError(QStringLiteral("The answer holds no data"));
    }
    const QJsonValue inner = data.toObject().value(QStringLiteral("data"));
    if (inner.isUndefined() || inner.isNull()) {
        return QJsonArray();
    }
    if (!inner.isArray()) {
        throw JsonParseError(QStringLiteral("The answer's data is not a list"));
    }
    return inner;
}

// Example: fields {"name":"Flour"} with id -3 give name "Flour", sku null, unit fallback "pcs",
// stock and threshold fallback 0, and cost_per_unit null. A sku or cost that is present is copied
// as sent, even when it is null.
QJsonObject InventoryService::_offlineIngredientRow(const QJsonObject& fields, qint64 id) {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), _valueOr(fields, QStringLiteral("name"), QString())},
        {QStringLiteral("sku"), fields.value(QStringLiteral("sku")).isUndefined()
                                    ? QJsonValue(QJsonValue::Null)
                                    : fields.value(QStringLiteral("sku"))},
        {QStringLiteral("unit"), _valueOr(fields, QStringLiteral("unit"), QStringLiteral("pcs"))},
        {QStringLiteral("stock_quantity"), _valueOr(fields, QStringLiteral("stock_quantity"), 0)},
        {QStringLiteral("low_stock_threshold"),
         _valueOr(fields, QStringLiteral("low_stock_threshold"), 0)},
        {QStringLiteral("cost_per_unit"),
         fields.value(QStringLiteral("cost_per_unit")).isUndefined()
             ? QJsonValue(QJsonValue::Null)
             : fields.value(QStringLiteral("cost_per_unit"))}};
}

QJsonObject InventoryService::_restockedRow(QJsonObject row, std::optional<double> unitCost,
                                            double quantity) {
    // The backend may send numbers as texts; the stock is read as the record reads it.
    row.insert(QStringLiteral("stock_quantity"),
               AppParser::toDouble(row.value(QStringLiteral("stock_quantity"))) + quantity);
    // Without a cost, the row keeps whatever cost_per_unit it had.
    if (unitCost) {
        row.insert(QStringLiteral("cost_per_unit"), *unitCost);
    }
    return row;
}

QCoro::Task<QList<Ingredient>> InventoryService::getIngredients() {
    // Holds the service alive until the read ends, when it is owned by a shared pointer. Otherwise
    // lock gives null and nothing is held.
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    std::shared_ptr<ApiClient> client = _client;
    auto fetch = [client]() {
        return fetchListPayload(client, ApiPaths::ingredients(),
                                {{QStringLiteral("per_page"), QStringLiteral("-1")}},
                                QStringLiteral("Failed to load ingredients"));
    };
    // The decoder goes first and the fetch second, the same order _readThrough uses.
    auto reading = cache->readThrough<QList<Ingredient>>(
        &InventoryService::_ingredientsFromPayload, fetch, kIngredientsKey, kInventoryBranchScoped);
    co_return co_await reading;
}

QCoro::Task<QList<LowStockAlert>> InventoryService::getLowStockAlerts() {
    auto keepAlive = weak_from_this().lock();
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    std::shared_ptr<ApiClient> client = _client;
    auto fetch = [client]() {
        return fetchListPayload(client, ApiPaths::lowStockAlerts(), {},
                                QStringLiteral("Failed to load low stock alerts"));
    };
    auto reading = cache->readThrough<QList<LowStockAlert>>(
        &InventoryService::_alertsFromPayload, fetch, OfflineResourceKeys::lowStockAlerts,
        kInventoryBranchScoped);
    co_return co_await reading;
}

QCoro::Task<void> InventoryService::createIngredient(QJsonObject fields) {
    auto keepAlive = weak_from_this().lock();
    auto sending = _sendWrite("POST", ApiPaths::ingredients(), fields,
                              QStringLiteral("Failed to create ingredient"));
    // A false result ends the call here. Only a true result goes on to the queue and the cache
    // edits.
    if (!co_await sending) {
        co_return;
    }
    // updateIngredient and restockIngredient treat a negative id as a row that exists only as a
    // queued create.
    const qint64 tempId = nextOfflineEntityId();
    QJsonObject queued = fields;
    // Lets the sync put the backend's id into later writes of this ingredient.
    queued.insert(OfflinePayloadKeys::tempId, tempId);
    auto queueing = _queueWrite(QStringLiteral("POST"), ApiPaths::ingredients(), kIngredientsKey,
                                queued, kInventoryBranchScoped);
    // The queue's UUID is stored on the cached row; _foldRestockIntoQueuedCreate finds the queued
    // create through it.
    const QString uuid = co_await queueing;
    QJsonObject row = _offlineIngredientRow(fields, tempId);
    row.insert(OfflinePayloadKeys::localUuid, uuid);
    // Prepending puts the new ingredient first in the cached list.
    auto editing =
        _editCachedList(kIngredientsKey, kInventoryBranchScoped, [row](QList<QJsonObject> rows) {
            return _prependRow(std::move(rows), row);
        });
    co_await editing;
}

QCoro::Task<void> InventoryService::updateIngredient(qint64 id, QJsonObject fields) {
    auto keepAlive = weak_from_this().lock();
    // A negative id is tried against its queued create first. When the fold returns false, the
    // normal send below still runs with that id.
    if (id < 0) {
        // Created offline and still queued: the create carries the change, no update is sent.
        auto folding =
            _updateLocalQueuedCreateMutation({kIngredientsKey}, kInventoryBranchScoped, id,
                                             _offlineIngredientRow(fields, id), fields);
        if (co_await folding) {
            co_return;
        }
    }
    auto sending = _sendWrite("PUT", ApiPaths::ingredient(id), fields,
                              QStringLiteral("Failed to update ingredient"));
    if (!co_await sending) {
        co_return;
    }
    // The fields are queued exactly as they were sent.
    auto queueing = _queueWrite(QStringLiteral("PUT"), ApiPaths::ingredient(id), kIngredientsKey,
                                fields, kInventoryBranchScoped);
    co_await queueing;
    // The cached row with this id takes in the changed fields, so the list shows the update before
    // any sync.
    auto editing = _editCachedList(kIngredientsKey, kInventoryBranchScoped,
                                   [id, fields](QList<QJsonObject> rows) {
                                       return _mergeIntoRows(std::move(rows), id, fields);
                                   });
    co_await editing;
}

QCoro::Task<void> InventoryService::deleteIngredient(qint64 id) {
    auto keepAlive = weak_from_this().lock();
    // Sending, queueing and removing the row from the ingredient list are all left to
    // _deleteEntity.
    auto deleting =
        _deleteEntity(ApiPaths::ingredient(id), {kIngredientsKey}, kInventoryBranchScoped, id,
                      QStringLiteral("Failed to delete ingredient"));
    co_await deleting;
}

QCoro::Task<void> InventoryService::restockIngredient(qint64 ingredientId,
                                                      std::optional<double> unitCost,
                                                      double quantity) {
    auto keepAlive = weak_from_this().lock();
    const qint64 id = ingredientId;
    // Same path as updateIngredient: a restock of a queued create is folded into that create when
    // it can be.
    if (id < 0) {
        auto folding = _foldRestockIntoQueuedCreate(id, unitCost, quantity);
        if (co_await folding) {
            co_return;
        }
    }
    // Built once, so the sent body and the queued body are the same.
    const QJsonObject body = restockBody(unitCost, quantity);
    auto sending = _sendWrite("POST", ApiPaths::restockIngredient(id), body,
                              QStringLiteral("Failed to restock"));
    if (!co_await sending) {
        co_return;
    }
    auto queueing = _queueWrite(QStringLiteral("POST"), ApiPaths::restockIngredient(id),
                                kIngredientsKey, body, kInventoryBranchScoped);
    co_await queueing;
    // The restock is queued and will be sent: a cached copy that cannot be edited must not make
    // the operator restock twice.
    try {
        auto editing = _editCachedList(kIngredientsKey, kInventoryBranchScoped,
                                       [id, unitCost, quantity](QList<QJsonObject> rows) {
                                           // Every row with this id is restocked, not only the
                                           // first one.
                                           for (QJsonObject& row : rows) {
                                               if (idOf(row) == id) {
                                                   row = _restockedRow(row, unitCost, quantity);
                                               }
                                           }
                                           return rows;
                                       });
        co_await editing;
        // Drops every cached alert for this ingredient, whatever the new stock is.
        auto dropping = _editCachedList(
            OfflineResourceKeys::lowStockAlerts, kInventoryBranchScoped,
            [id](QList<QJsonObject> alerts) {
                alerts.removeIf([id](const QJsonObject& alert) {
                    return _asInt(alert.value(QStringLiteral("ingredient_id"))) == id;
                });
                return alerts;
            });
        co_await dropping;
    } catch (...) {
        // The failure is only logged; the restock stays queued and the call still succeeds.
        qDebug().noquote() << QStringLiteral("Restock Ingredient Error: ") +
                                  exceptionText(std::current_exception());
    }
}

QCoro::Task<bool> InventoryService::_foldRestockIntoQueuedCreate(qint64 id,
                                                                 std::optional<double> unitCost,
                                                                 double quantity) {
    std::shared_ptr<OfflineResourceCacheService> cache =
        _ref.read(offlineResourceCacheServiceProvider);
    auto reading = cache->getCachedMapList(kIngredientsKey, kInventoryBranchScoped);
    const QList<QJsonObject> rows = co_await reading;
    std::optional<QJsonObject> cachedRow;
    // Only rows carrying a queue UUID count, and the last matching row wins.
    for (const QJsonObject& row : rows) {
        if (idOf(row) == id && row.value(OfflinePayloadKeys::localUuid).isString()) {
            cachedRow = row;
        }
    }
    if (!cachedRow) {
        co_return false;
    }
    std::shared_ptr<OfflineOrderStore> store = _ref.read(offlineOrderStoreProvider);
    auto finding =
        store->getQueuedMutationByUuid(cachedRow->value(OfflinePayloadKeys::localUuid).toString());
    const std::optional<OfflineQueuedMutation> create = co_await finding;
    // With no queued create, or one without a payload, false is returned and the caller sends an
    // ordinary restock.
    if (!create || !create->payload) {
        co_return false;
    }
    // The queued create is sent with the new stock, so no restock of an unknown id is queued.
    QJsonObject payload = _restockedRow(*create->payload, unitCost, quantity);
    // Example: a queued create with stock_quantity 5, restocked by 3 at cost 2, becomes
    // stock_quantity 8 with cost_per_unit 2. The row and the payload then have the same shape that
    // updateIngredient passes on: a row without localUuid and a payload without tempId.
    payload.remove(OfflinePayloadKeys::tempId);
    QJsonObject row = _restockedRow(*cachedRow, unitCost, quantity);
    row.remove(OfflinePayloadKeys::localUuid);
    auto folding = _updateLocalQueuedCreateMutation({kIngredientsKey}, kInventoryBranchScoped, id,
                                                    row, payload);
    co_return co_await folding;
}

std::shared_ptr<InventoryService> makeInventoryService(Ref ref) {
    return std::make_shared<InventoryService>(ref, ref.watch(ApiClient::provider));
}

QCoro::Task<QList<Ingredient>> loadIngredients(Ref ref) {
    // Watched before the service, so setting a branch reads the ingredients again.
    ref.watch(currentBranchProvider);
    std::shared_ptr<InventoryService> service = ref.watch(inventoryServiceProvider);
    auto loading = service->getIngredients();
    co_return co_await loading;
}

QCoro::Task<QList<LowStockAlert>> loadLowStockAlerts(Ref ref) {
    // Same branch dependency as loadIngredients.
    ref.watch(currentBranchProvider);
    std::shared_ptr<InventoryService> service = ref.watch(inventoryServiceProvider);
    auto loading = service->getLowStockAlerts();
    co_return co_await loading;
}

const ServiceProvider<InventoryService> inventoryServiceProvider{
    "inventoryServiceProvider", [](Ref ref) { return makeInventoryService(ref); }};
const FutureProvider<QList<Ingredient>> ingredientsProvider{
    "ingredientsProvider", [](Ref ref) { return loadIngredients(ref); }};
const FutureProvider<QList<LowStockAlert>> lowStockAlertsProvider{
    "lowStockAlertsProvider", [](Ref ref) { return loadLowStockAlerts(ref); }};
