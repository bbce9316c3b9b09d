#include "features/pos/providers/table_cart_drafts_provider.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include "core/storage/table_cart_draft_store.h"
#include "core/utils/bounded_number.h"
#include "core/utils/json_parse_error.h"
#include "core/utils/json_values.h"
#include "features/admin/providers/branch_provider.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/order_service.h"
#include "features/pos/providers/saved_cart_writer.h"

namespace {

qint64 draftBranchId(ProviderContainer& container) {
    const auto branch = container.read(currentBranchProvider);
    return branch ? branch->id : 1;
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

// Units a stored line may hold: as many as an order's line may (a line that reads is one an order
// can store), and at least one.
constexpr NumberBounds kStoredLineQuantity{1, number_bounds::kMaxQuantity, true};

int storedQuantity(const QJsonValue& value) {
    if (!value.isDouble() || !kStoredLineQuantity.contains(value.toDouble())) {
        throw JsonParseError(QStringLiteral("Field \"quantity\" is not a whole number %1.")
                                 .arg(boundsText(kStoredLineQuantity)));
    }
    return int(value.toDouble());
}

// The round of an order's first lines: an update gives the lines it adds a later one.
constexpr int kFirstOrderRound = 1;

// The mark of the write storing a line of `quantity` units: its write's identity (text, not
// empty), the units it took (a whole number from 1 to the line's units) and, for an update, the
// order it adds to (an id from 1) and the round it gives them (after the first); a placement
// names neither. Anything else is no mark: a damaged one must neither add units to the line nor
// take more than it holds, nor pass for an update that landed (every order holds its first round).
std::optional<CartLineStoring> storingMark(const QJsonObject& json, int quantity) {
    const QJsonValue writeId = json.value(storingOrderUuidKey());
    const QJsonValue units = json.value(storingQuantityKey());
    if (!writeId.isString() || writeId.toString().isEmpty() || !units.isDouble() ||
        !NumberBounds{1, double(quantity), true}.contains(units.toDouble())) {
        return std::nullopt;
    }
    CartLineStoring mark{writeId.toString(), int(units.toDouble())};
    try {
        using namespace json_read;
        mark.orderId = optionalInteger(json.value(storingOrderIdKey()), storingOrderIdKey());
        const QJsonValue round = json.value(storingRoundKey());
        if (!json_values::isAbsent(round)) {
            mark.round = requireInt(round, storingRoundKey());
        }
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
    if (mark.orderId.has_value() != mark.round.has_value() ||
        (mark.orderId && (*mark.orderId < 1 || *mark.round <= kFirstOrderRound))) {
        return std::nullopt;
    }
    return mark;
}

// The lines of a stored draft that read; a line that does not is logged and passed over alone,
// so the table keeps the others. Throws JsonParseError when the text is no list of lines.
TableDraft decodeDraft(qint64 tableId, const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        throw JsonParseError(QStringLiteral("The stored draft is not a JSON list."));
    }
    TableDraft draft;
    const QJsonArray lines = document.array();
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const auto skip = [tableId, at](const QString& why) {
            qDebug().noquote() << "Load Table Drafts Error: table" << tableId << "line" << at + 1
                               << why;
        };
        const QJsonValue element = lines.at(at);
        if (!element.isObject()) {
            skip(QStringLiteral("A stored draft line is not an object."));
            continue;
        }
        const QJsonObject line = element.toObject();
        try {
            draft.lines.append(cartItemFromJson(line));
        } catch (const JsonParseError& e) {
            skip(QString::fromStdString(e.what()));
            continue;
        }
        const auto given = [&line](const QString& key) {
            return !json_values::isAbsent(line.value(key));
        };
        if (!draft.lines.last().storing &&
            (given(storingOrderUuidKey()) || given(storingQuantityKey()) ||
             given(storingOrderIdKey()) || given(storingRoundKey()))) {
            skip(QStringLiteral("Its storing mark is damaged and is ignored; the line is kept."));
        }
        if (const QJsonValue uuid = line.value(orderUuidKey());
            draft.orderUuid.isEmpty() && uuid.isString()) {
            draft.orderUuid = uuid.toString();
        }
    }
    return draft;
}

QString newOrderUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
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
        draft.orderUuid = newOrderUuid();
    }
    return drafts;
}

namespace {

// The drafts with the table's entry set to `lines` (see withTableDraft), set in
// tableCartDraftsProvider. Only that entry can differ. A free table's cart hands over the cart's
// own list, so lines that changed are another list than the entry's and are never compared one
// by one (thousands of lines would cost every change); an edit's New lines are a list of their
// own each time, and compared.
TableCartDrafts setTableDraft(ProviderContainer& container, qint64 tableId,
                              const QList<CartItem>& lines, bool* changed = nullptr) {
    const TableCartDrafts before = container.read(tableCartDraftsProvider);
    TableCartDrafts drafts = withTableDraft(before, tableId, lines);
    const auto was = before.constFind(tableId);
    const auto now = drafts.constFind(tableId);
    const bool same =
        was == before.cend() ? now == drafts.cend() : now != drafts.cend() && *was == *now;
    if (!same) {
        tableCartDraftsProvider.setChanged(container, drafts);
    }
    if (changed) {
        *changed = !same;
    }
    return drafts;
}

} // namespace

namespace {

// Hands the entries of `tableIds` in `drafts` to the writer; false while nobody is signed in.
bool handToWriter(ProviderContainer& container, const TableCartDrafts& drafts,
                  const QList<qint64>& tableIds) {
    if (!container.read(authStateProvider)) {
        return false;
    }
    const qint64 branchId = draftBranchId(container);
    const std::shared_ptr<SavedCartWriter> writer = container.read(savedCartWriterProvider);
    for (const qint64 tableId : tableIds) {
        const auto draft = drafts.constFind(tableId);
        if (draft == drafts.cend() || draft->lines.isEmpty()) {
            writer->save(branchId, tableId, std::nullopt);
        } else {
            // A copy that shares the lines: the store encodes it off the window's thread.
            writer->save(branchId, tableId,
                         TableDraftText([saved = *draft] { return encodeDraft(saved); }));
        }
    }
    return true;
}

} // namespace

void storeTableDraft(ProviderContainer& container, qint64 tableId, const QList<CartItem>& lines) {
    bool changed = false;
    const TableCartDrafts drafts = setTableDraft(container, tableId, lines, &changed);
    if (changed) {
        handToWriter(container, drafts, {tableId});
    }
}

QCoro::Task<> fileTableDraft(ProviderContainer& container, qint64 tableId, QList<CartItem> lines) {
    TableCartDrafts drafts = setTableDraft(container, tableId, lines);
    auto saving = persistTableDrafts(container, std::move(drafts), {tableId});
    co_await std::move(saving);
}

QCoro::Task<> persistTableDrafts(ProviderContainer& container, TableCartDrafts drafts,
                                 QList<qint64> tableIds) {
    if (!handToWriter(container, drafts, tableIds)) {
        co_return;
    }
    const qint64 branchId = draftBranchId(container);
    const std::shared_ptr<SavedCartWriter> writer = container.read(savedCartWriterProvider);
    for (const qint64 tableId : tableIds) {
        auto landing = writer->landed(branchId, tableId, true);
        co_await std::move(landing);
    }
}

QCoro::Task<> savedCartLanded(ProviderContainer& container, qint64 tableId) {
    if (!container.read(authStateProvider)) {
        co_return;
    }
    auto landing =
        container.read(savedCartWriterProvider)->landed(draftBranchId(container), tableId, true);
    co_await std::move(landing);
}

namespace {

// Sets the identity of the table's saved cart (none without one) and saves it.
void setTableDraftIdentity(ProviderContainer& container, qint64 tableId, const QString& orderUuid) {
    TableCartDrafts drafts = container.read(tableCartDraftsProvider);
    const auto draft = drafts.find(tableId);
    if (draft == drafts.end() || draft->orderUuid == orderUuid) {
        return;
    }
    draft->orderUuid = orderUuid;
    tableCartDraftsProvider.setChanged(container, drafts);
    handToWriter(container, drafts, {tableId});
}

} // namespace

QString tableDraftIdentity(ProviderContainer& container, qint64 tableId) {
    const QString known = container.read(tableCartDraftsProvider).value(tableId).orderUuid;
    if (!known.isEmpty()) {
        return known;
    }
    const QString made = newOrderUuid();
    setTableDraftIdentity(container, tableId, made);
    return made;
}

void renewTableDraftIdentity(ProviderContainer& container, qint64 tableId) {
    setTableDraftIdentity(container, tableId, newOrderUuid());
}

void keepTableDraftIdentity(ProviderContainer& container, qint64 tableId,
                            const QString& orderUuid) {
    setTableDraftIdentity(container, tableId, orderUuid);
}

void settleTableDraftsStoring(ProviderContainer& container, const QString& writeId, bool stored,
                              QHash<QString, int>* unitsHeld) {
    TableCartDrafts drafts = container.read(tableCartDraftsProvider);
    QList<qint64> changed;
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        if (std::optional<QList<CartItem>> left =
                settledStoring(it->lines, writeId, stored, unitsHeld)) {
            it->lines = std::move(*left);
            changed << it.key();
        }
    }
    if (changed.isEmpty()) {
        return;
    }
    drafts.removeIf([](const TableCartDrafts::iterator& it) { return it->lines.isEmpty(); });
    tableCartDraftsProvider.setChanged(container, drafts);
    handToWriter(container, drafts, changed);
}

namespace {

// The order identities that stored drafts name (a draft's own, a placement's mark), each with
// the tables naming it.
using NamedIdentities = QHash<QString, QSet<qint64>>;

QSet<QString> sharedIdentities(const NamedIdentities& named) {
    QSet<QString> shared;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (it->size() > 1) {
            shared << it.key();
        }
    }
    return shared;
}

// Gives each draft whose identity another table names too an identity of its own, so that each
// cart becomes an order of its own; the tables given one. The table of the lowest id keeps an
// identity that no stored order holds: the choice rests on what the file holds, not on which row
// was saved last, so every start makes it alike until the new identities are written. A stored
// one stays with none of them, as its order may have come from any of them.
QList<qint64> separateSharedIdentities(TableCartDrafts& drafts, const QSet<QString>& shared,
                                       const QSet<QString>& stored) {
    QSet<QString> kept;
    QList<qint64> separated;
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        const QString& uuid = it->orderUuid;
        if (!shared.contains(uuid)) {
            continue;
        }
        if (!stored.contains(uuid) && !kept.contains(uuid)) {
            kept << uuid;
            continue;
        }
        qDebug().noquote() << "Load Table Drafts Error: table" << it.key()
                           << "shares its order identity with another table; it is given its own.";
        it->orderUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        separated << it.key();
    }
    return separated;
}

} // namespace

QCoro::Task<> loadPersistedTableDrafts(ProviderContainer& container) {
    if (!container.read(authStateProvider)) {
        co_return;
    }
    const qint64 branchId = draftBranchId(container);
    const std::shared_ptr<TableCartDraftStore> store = container.read(tableCartDraftStoreProvider);
    QPointer<ProviderContainer> guard(&container);
    // Filled where the store reads the file (a large cart is read back off the window's
    // thread); used here once the store is done with it.
    struct Read {
        TableCartDrafts drafts;
        NamedIdentities identities; // of drafts and placements
        QSet<qint64> updatedOrders; // that updates were adding to
    };
    const auto read = std::make_shared<Read>();
    const TableDraftReader decode = [read](qint64 tableId, const QString& text) {
        // One bad row must not keep the other tables' drafts (or the program) from loading.
        try {
            TableDraft draft = decodeDraft(tableId, text);
            if (draft.lines.isEmpty()) {
                return;
            }
            if (!draft.orderUuid.isEmpty()) {
                read->identities[draft.orderUuid] << tableId;
            }
            for (const CartItem& line : std::as_const(draft.lines)) {
                if (line.storing && line.storing->orderId) {
                    read->updatedOrders << *line.storing->orderId;
                } else if (line.storing) {
                    read->identities[line.storing->writeId] << tableId;
                }
            }
            read->drafts.insert(tableId, std::move(draft));
        } catch (const std::exception& e) {
            qDebug().noquote() << "Load Table Drafts Error: table" << tableId << e.what();
        }
    };
    auto reading = store->readTableDrafts(branchId, decode);
    co_await reading;
    if (!guard || guard->isDisposed()) {
        co_return;
    }
    TableCartDrafts drafts = std::move(read->drafts);
    const NamedIdentities identities = std::move(read->identities);
    const QSet<qint64> updatedOrders = std::move(read->updatedOrders);
    const QSet<QString> shared = sharedIdentities(identities);
    QSet<QString> sharedAndStored;
    if (!identities.isEmpty() || !updatedOrders.isEmpty()) {
        // A cart whose order is stored was placed, though its removal never reached the file;
        // of a cart that grew while its order was stored (or its lines were added to its
        // table's order), what that write took was stored.
        const std::shared_ptr<OrderService> orders = guard->read(orderServiceProvider);
        QSet<QString> placed;
        if (!identities.isEmpty()) {
            auto checking = orders->storedOrderUuids(identities.keys());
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
        // An order stored under an identity that several tables name may have come from any of
        // them: none is taken as placed, so no dish goes.
        sharedAndStored = placed & shared;
        placed.subtract(shared);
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
    const QList<qint64> separated = separateSharedIdentities(drafts, shared, sharedAndStored);
    try {
        tableCartDraftsProvider.set(*guard, drafts);
        if (!separated.isEmpty()) {
            // So that the file stops sharing them; the start does not wait for it.
            handToWriter(*guard, drafts, separated);
        }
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
    item.quantity = json_values::isAbsent(quantity) ? 1 : storedQuantity(quantity);
    item.isLocked = isTrue(field("is_locked"));
    item.storing = storingMark(json, item.quantity);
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
