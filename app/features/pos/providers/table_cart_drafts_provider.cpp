#include "features/pos/providers/table_cart_drafts_provider.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include "core/local_db/held_write.h"
#include "core/storage/table_cart_draft_store.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/order_service.h"

namespace {

qint64 draftBranchId(ProviderContainer& container) {
    const auto branch = container.read(currentBranchProvider);
    return branch ? branch->id : 1;
}

QCoro::Task<> persistInBackground(QCoro::Task<> save) {
    try {
        co_await std::move(save);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Persist Table Drafts Error:" << e.what();
    }
}

// Beside each stored line: the order identity of its draft.
const QString& orderUuidKey() {
    static const QString key = QStringLiteral("client_order_uuid");
    return key;
}

QString encodeDraft(const TableDraft& draft) {
    QJsonArray lines;
    for (const CartItem& item : draft.lines) {
        QJsonObject line = cartItemToJson(item);
        if (!draft.orderUuid.isEmpty()) {
            line.insert(orderUuidKey(), draft.orderUuid);
        }
        lines.append(line);
    }
    return QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact));
}

// Beside a line that a write is storing: that write's order identity and the units it took.
const QString& storingOrderUuidKey() {
    static const QString key = QStringLiteral("storing_order_uuid");
    return key;
}
const QString& storingQuantityKey() {
    static const QString key = QStringLiteral("storing_quantity");
    return key;
}
// Beside a line that an update is adding to its table's order: that order and the update's round.
const QString& storingOrderIdKey() {
    static const QString key = QStringLiteral("storing_order_id");
    return key;
}
const QString& storingRoundKey() {
    static const QString key = QStringLiteral("storing_round");
    return key;
}

TableDraft decodeDraft(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        throw JsonParseError(QStringLiteral("The stored draft is not a JSON list."));
    }
    TableDraft draft;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject()) {
            throw JsonParseError(QStringLiteral("A stored draft line is not an object."));
        }
        const QJsonObject line = element.toObject();
        draft.lines.append(cartItemFromJson(line));
        if (const QJsonValue uuid = line.value(orderUuidKey());
            draft.orderUuid.isEmpty() && uuid.isString()) {
            draft.orderUuid = uuid.toString();
        }
    }
    return draft;
}

} // namespace

TableCartDrafts withTableDraft(TableCartDrafts drafts, qint64 tableId,
                               const QList<CartItem>& lines) {
    if (lines.isEmpty()) {
        drafts.remove(tableId);
        return drafts;
    }
    TableDraft& draft = drafts[tableId];
    draft.lines = lines;
    if (draft.orderUuid.isEmpty()) {
        draft.orderUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return drafts;
}

void storeTableDraft(ProviderContainer& container, qint64 tableId, const QList<CartItem>& lines) {
    TableCartDrafts drafts =
        withTableDraft(container.read(tableCartDraftsProvider), tableId, lines);
    tableCartDraftsProvider.set(container, drafts);
    persistInBackground(persistTableDrafts(container, std::move(drafts), {tableId}));
}

QCoro::Task<> fileTableDraft(ProviderContainer& container, qint64 tableId, QList<CartItem> lines) {
    TableCartDrafts drafts =
        withTableDraft(container.read(tableCartDraftsProvider), tableId, lines);
    tableCartDraftsProvider.set(container, drafts);
    auto saving = persistTableDrafts(container, std::move(drafts), {tableId});
    co_await std::move(saving);
}

QCoro::Task<> persistTableDrafts(ProviderContainer& container, TableCartDrafts drafts,
                                 QList<qint64> tableIds) {
    if (!container.read(authStateProvider)) {
        co_return;
    }
    const qint64 branchId = draftBranchId(container);
    QMap<qint64, std::optional<QString>> rows;
    for (const qint64 tableId : tableIds) {
        const auto draft = drafts.constFind(tableId);
        rows.insert(tableId, draft == drafts.cend() || draft->lines.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QString>(encodeDraft(*draft)));
    }
    const std::shared_ptr<TableCartDraftStore> store = container.read(tableCartDraftStoreProvider);
    auto saving = heldWrite(QStringLiteral("save the table's cart"),
                            store->saveTableDraftRows(branchId, std::move(rows)));
    co_await saving;
}

void markTableDraftPlacing(ProviderContainer& container, qint64 tableId,
                           const QList<CartItem>& lines, const QString& orderUuid) {
    TableCartDrafts drafts = container.read(tableCartDraftsProvider);
    auto draft = drafts.find(tableId);
    if (draft == drafts.end()) {
        if (lines.isEmpty()) {
            return;
        }
        draft = drafts.insert(tableId, TableDraft{lines, orderUuid});
    }
    draft->lines = markedStoring(draft->lines, CartLineStoring{orderUuid});
    draft->orderUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tableCartDraftsProvider.set(container, std::move(drafts));
}

void keepTableDraftIdentity(ProviderContainer& container, qint64 tableId,
                            const QString& orderUuid) {
    TableCartDrafts drafts = container.read(tableCartDraftsProvider);
    const auto draft = drafts.find(tableId);
    if (draft == drafts.end() || draft->orderUuid == orderUuid) {
        return;
    }
    draft->orderUuid = orderUuid;
    tableCartDraftsProvider.set(container, drafts);
    persistInBackground(persistTableDrafts(container, std::move(drafts), {tableId}));
}

void settleTableDraftsStoring(ProviderContainer& container, const QString& writeId, bool stored) {
    TableCartDrafts drafts = container.read(tableCartDraftsProvider);
    QList<qint64> changed;
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        if (std::optional<QList<CartItem>> left = settledStoring(it->lines, writeId, stored)) {
            it->lines = std::move(*left);
            changed << it.key();
        }
    }
    if (changed.isEmpty()) {
        return;
    }
    drafts.removeIf([](const TableCartDrafts::iterator& it) { return it->lines.isEmpty(); });
    tableCartDraftsProvider.set(container, drafts);
    persistInBackground(persistTableDrafts(container, std::move(drafts), std::move(changed)));
}

QCoro::Task<> loadPersistedTableDrafts(ProviderContainer& container) {
    if (!container.read(authStateProvider)) {
        co_return;
    }
    const qint64 branchId = draftBranchId(container);
    const std::shared_ptr<TableCartDraftStore> store = container.read(tableCartDraftStoreProvider);
    QPointer<ProviderContainer> guard(&container);
    const QMap<qint64, QString> texts = co_await store->getTableDrafts(branchId);

    TableCartDrafts drafts;
    QSet<QString> orderUuids;   // of placements
    QSet<qint64> updatedOrders; // that updates were adding to
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // One bad row must not keep the other tables' drafts (or the program) from loading.
        try {
            TableDraft draft = decodeDraft(it.value());
            if (draft.lines.isEmpty()) {
                continue;
            }
            if (!draft.orderUuid.isEmpty()) {
                orderUuids << draft.orderUuid;
            }
            for (const CartItem& line : std::as_const(draft.lines)) {
                if (line.storing && line.storing->orderId) {
                    updatedOrders << *line.storing->orderId;
                } else if (line.storing) {
                    orderUuids << line.storing->writeId;
                }
            }
            drafts.insert(it.key(), std::move(draft));
        } catch (const std::exception& e) {
            qDebug().noquote() << "Load Table Drafts Error: table" << it.key() << e.what();
        }
    }
    if (!guard || guard->isDisposed()) {
        co_return;
    }
    if (!orderUuids.isEmpty() || !updatedOrders.isEmpty()) {
        // A cart whose order is stored was placed, though its removal never reached the file;
        // of a cart that grew while its order was stored (or its lines were added to its
        // table's order), what that write took was stored.
        const std::shared_ptr<OrderService> orders = guard->read(orderServiceProvider);
        QSet<QString> placed;
        if (!orderUuids.isEmpty()) {
            auto checking =
                orders->storedOrderUuids(QStringList(orderUuids.begin(), orderUuids.end()));
            placed = co_await std::move(checking);
        }
        QMap<qint64, int> rounds;
        if (guard && !guard->isDisposed() && !updatedOrders.isEmpty()) {
            auto reading = orders->storedOrderRounds(
                QList<qint64>(updatedOrders.begin(), updatedOrders.end()));
            rounds = co_await std::move(reading);
        }
        if (!guard || guard->isDisposed()) {
            co_return;
        }
        const auto stored = [&placed, &rounds](const CartLineStoring& mark) {
            if (!mark.orderId) {
                return placed.contains(mark.writeId);
            }
            const auto round = rounds.constFind(*mark.orderId);
            return round != rounds.cend() && mark.round && *round >= *mark.round;
        };
        for (TableDraft& draft : drafts) {
            draft.lines = settledMarks(draft.lines, stored);
        }
        drafts.removeIf([&placed](const TableCartDrafts::iterator& it) {
            return it->lines.isEmpty() || placed.contains(it->orderUuid);
        });
    }
    try {
        tableCartDraftsProvider.set(*guard, std::move(drafts));
    } catch (const std::exception&) {
        // The container is going away; there is nobody left to show the drafts to.
    }
}

QJsonObject cartItemToJson(const CartItem& item) {
    QJsonArray addons;
    for (const CartAddon& addon : item.addons) {
        addons.append(QJsonObject{{QStringLiteral("id"), addon.id},
                                  {QStringLiteral("name"), addon.name},
                                  {QStringLiteral("price"), addon.price},
                                  {QStringLiteral("quantity"), addon.quantity}});
    }
    QJsonObject json{
        {QStringLiteral("line_id"), item.lineId},
        {QStringLiteral("menu_item"), item.menuItem.toJson()},
        {QStringLiteral("variation_id"), json_values::orNull(item.variationId)},
        {QStringLiteral("variation_name"),
         item.variationName ? QJsonValue(*item.variationName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("unit_price"), item.unitPrice},
        {QStringLiteral("base_price"), item.basePrice},
        {QStringLiteral("quantity"), item.quantity},
        {QStringLiteral("source_order_item_id"), json_values::orNull(item.sourceOrderItemId)},
        {QStringLiteral("source_round"),
         item.sourceRound ? QJsonValue(*item.sourceRound) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("is_locked"), item.isLocked},
        {QStringLiteral("addons"), addons}};
    if (item.storing) {
        json.insert(storingOrderUuidKey(), item.storing->writeId);
        json.insert(storingQuantityKey(), item.storing->quantity);
        if (item.storing->orderId) {
            json.insert(storingOrderIdKey(), *item.storing->orderId);
        }
        if (item.storing->round) {
            json.insert(storingRoundKey(), *item.storing->round);
        }
    }
    return json;
}

CartItem cartItemFromJson(const QJsonObject& json) {
    using namespace json_read;
    auto field = [&json](const char* key) { return json.value(QLatin1String(key)); };
    CartItem item;
    item.lineId = requireText(field("line_id"), QStringLiteral("line_id"));
    const QJsonValue menuItem = field("menu_item");
    if (!menuItem.isObject()) {
        throw JsonParseError(QStringLiteral("Field \"menu_item\" is not an object."));
    }
    item.menuItem = MenuItem::fromJson(menuItem.toObject());
    item.unitPrice = requireNumber(field("unit_price"), QStringLiteral("unit_price"));
    item.basePrice = requireNumber(field("base_price"), QStringLiteral("base_price"));
    item.variationId = optionalInteger(field("variation_id"), QStringLiteral("variation_id"));
    item.variationName = optionalText(field("variation_name"), QStringLiteral("variation_name"));
    item.sourceOrderItemId =
        optionalInteger(field("source_order_item_id"), QStringLiteral("source_order_item_id"));
    const QJsonValue round = field("source_round");
    if (!round.isNull() && !round.isUndefined()) {
        item.sourceRound = requireInt(round, QStringLiteral("source_round"));
    }
    const QJsonValue quantity = field("quantity");
    item.quantity = quantity.isNull() || quantity.isUndefined()
                        ? 1
                        : requireInt(quantity, QStringLiteral("quantity"));
    item.isLocked = isTrue(field("is_locked"));
    if (const std::optional<QString> writeId =
            optionalText(json.value(storingOrderUuidKey()), storingOrderUuidKey())) {
        item.storing = CartLineStoring{
            *writeId, requireInt(json.value(storingQuantityKey()), storingQuantityKey()),
            optionalInteger(json.value(storingOrderIdKey()), storingOrderIdKey())};
        const QJsonValue round = json.value(storingRoundKey());
        if (!round.isNull() && !round.isUndefined()) {
            item.storing->round = requireInt(round, storingRoundKey());
        }
    }
    for (const QJsonObject& addon : objectList(field("addons"), QStringLiteral("addons"))) {
        item.addons.append(CartAddon{
            requireInteger(addon.value(QLatin1String("id")), QStringLiteral("addons.id")),
            requireText(addon.value(QLatin1String("name")), QStringLiteral("addons.name")),
            requireNumber(addon.value(QLatin1String("price")), QStringLiteral("addons.price")),
            requireInt(addon.value(QLatin1String("quantity")), QStringLiteral("addons.quantity"))});
    }
    return item;
}

const StateProvider<TableCartDrafts> tableCartDraftsProvider{"tableCartDraftsProvider",
                                                             [](Ref) { return TableCartDrafts(); }};
