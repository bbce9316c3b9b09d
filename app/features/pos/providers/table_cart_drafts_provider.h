#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include "features/pos/models/cart_item.h"
#include "platform/providers/provider_container.h"

// The cart of every table that has one and no placed order yet, by table id. A table has an
// entry only while its draft is not empty. Whoever changes it sets a new map; the lists are
// copies, never the cart's own.
using TableCartDrafts = QMap<qint64, QList<CartItem>>;

extern const StateProvider<TableCartDrafts> tableCartDraftsProvider;

// `drafts` with the table's entry set to `lines`, or removed when `lines` is empty.
TableCartDrafts withTableDraft(TableCartDrafts drafts, qint64 tableId,
                               const QList<CartItem>& lines);

// Sets the table's entry (see withTableDraft) in tableCartDraftsProvider and starts saving the
// new map without waiting; a failed save is logged and the drafts in memory stay as set.
void storeTableDraft(ProviderContainer& container, qint64 tableId, const QList<CartItem>& lines);

// Saves every non-empty draft for the current branch (1 without one), replacing what the
// branch had stored. Does nothing while nobody is signed in. Hands the drafts to the store
// before its first suspension, so saves reach the store in the order they were started; the
// container is not touched after that. A store failure reaches the caller.
QCoro::Task<> persistTableDrafts(ProviderContainer& container, TableCartDrafts drafts);

// Reads the current branch's stored drafts into tableCartDraftsProvider, replacing its map.
// A stored draft that does not decode is logged and skipped; a store failure reaches the caller
// and leaves the map as it was. Does nothing while nobody is signed in.
QCoro::Task<> loadPersistedTableDrafts(ProviderContainer& container);

// The stored form of one cart line.
QJsonObject cartItemToJson(const CartItem& item);
// Reads a stored line; throws JsonParseError when an identifying field is missing or mistyped.
CartItem cartItemFromJson(const QJsonObject& json);
