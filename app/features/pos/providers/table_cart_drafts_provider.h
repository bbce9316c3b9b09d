#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include "features/pos/models/cart_item.h"
#include "platform/providers/provider_container.h"

// A table's cart with the identity of the order it becomes. The order placed from it stores
// that identity, so a saved cart whose order is stored is known as placed also when its removal
// never reached the file (the program ended between the two writes, or the file was held).
struct TableDraft {
    QList<CartItem> lines;
    QString orderUuid; // empty for a cart read from an older file, until it next changes
    // What is saved: the lines' marks count too.
    bool operator==(const TableDraft& other) const {
        return orderUuid == other.orderUuid &&
               (lines.isSharedWith(other.lines) ||
                (lines == other.lines && sameMarks(lines, other.lines)));
    }
};

// The saved cart of every table that has one, by table id: the lines tapped for it that no
// stored order holds (its whole cart while it has no order, the New lines of its order's edit
// otherwise). A takeaway order's edit keeps its New lines under the order's negated id. A table
// has an entry only while it is not empty. Whoever changes it sets a new map.
using TableCartDrafts = QMap<qint64, TableDraft>;

extern const StateProvider<TableCartDrafts> tableCartDraftsProvider;

// `drafts` with the table's entry set to `lines`, or removed when `lines` is empty. An entry
// keeps its order identity while it lives; a new one (or one without) is given a new identity.
TableCartDrafts withTableDraft(TableCartDrafts drafts, qint64 tableId,
                               const QList<CartItem>& lines);

// Sets the table's entry (see withTableDraft) in tableCartDraftsProvider and, when it changed,
// hands it to the SavedCartWriter without waiting: written as soon as it can be, and again until
// it lands. The lines are turned into text by the store, off the window's thread.
void storeTableDraft(ProviderContainer& container, qint64 tableId, const QList<CartItem>& lines);

// Sets the table's entry (see withTableDraft) in tableCartDraftsProvider and saves it; a store
// failure reaches the caller, the entry in memory stays as set.
QCoro::Task<> fileTableDraft(ProviderContainer& container, qint64 tableId, QList<CartItem> lines);

// Saves the entries of `tableIds` in `drafts` for the current branch (1 without one): each
// table's stored draft becomes its entry, or goes when it has none; other tables' drafts stay.
// Each stored line also carries its draft's order identity ("client_order_uuid"), which older
// readers pass over, and a line that a write is storing carries that write's identity and units.
// Does nothing while nobody is signed in. Hands the drafts to the writer before its first
// suspension, so saves are written in the order they were started; the container is not
// touched after that. Completes once they (or newer ones) are in the file; the first failed
// attempt meanwhile reaches the caller (the writer still tries again).
QCoro::Task<> persistTableDrafts(ProviderContainer& container, TableCartDrafts drafts,
                                 QList<qint64> tableIds);

// Completes once the table's saved cart as handed over last (or a newer one) is in the file; the
// first failed attempt meanwhile reaches the caller.
QCoro::Task<> savedCartLanded(ProviderContainer& container, qint64 tableId);

// The identity of the order the table's saved cart becomes (given one and saved if it had none).
QString tableDraftIdentity(ProviderContainer& container, qint64 tableId);
// Gives the table's saved cart a new identity, and saves it: what is added once its order is on
// its way is no part of that order.
void renewTableDraftIdentity(ProviderContainer& container, qint64 tableId);

// After a placement that failed: the table's draft takes back the identity the write used, so a
// retry is known as the same order.
void keepTableDraftIdentity(ProviderContainer& container, qint64 tableId, const QString& orderUuid);

// Ends the marks of the write `writeId` in every draft (settledStoring, with `unitsHeld`), and
// hands the drafts that changed to the writer.
void settleTableDraftsStoring(ProviderContainer& container, const QString& writeId, bool stored,
                              QHash<QString, int>* unitsHeld = nullptr);

// Reads the current branch's stored drafts into tableCartDraftsProvider, replacing its map.
// A draft whose order the order service has stored was placed and is left out; of a line that
// a write was storing, the units it took go when that write was stored (a placement: its order
// is stored; an update: its order holds a line of the update's round or a later one). An order
// identity that several tables name (a draft's own or a placement's mark) tells no table it was
// placed: their lines stay, the table of the lowest id keeps the identity unless an order is
// stored under it, and the others get new ones, saved without waiting. A line that does not read
// is logged and passed over alone; a row that is no list of lines is logged and skipped. A
// failure of the store or of the order service reaches the caller and leaves the map as it was.
// Does nothing while nobody is signed in.
QCoro::Task<> loadPersistedTableDrafts(ProviderContainer& container);

// The stored form of one cart line.
QJsonObject cartItemToJson(const CartItem& item);
// Reads a stored line; throws JsonParseError when a field is missing or mistyped, or the line's
// quantity is not a whole number from 1 to 10,00,000. A storing mark that does not name a write
// (non-empty text) and a whole number of units from 1 to the line's, or that names an order
// without a round after the first (or a round without an order, or an order id below 1), is no
// mark.
CartItem cartItemFromJson(const QJsonObject& json);
