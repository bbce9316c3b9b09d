#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include "core/local_db/offline_desktop_database.h"
#include "features/admin/models/inventory_models.h"
#include "features/admin/models/pricing_zone.h"
#include "features/manager/providers/managed_menu_item_draft.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "features/orders/models/order_data.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/category.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"
#include "features/pos/models/tax_calculation.h"
#include "platform/providers/provider_container.h"
#include "platform/sql/sql_executor.h"

class SqlDatabase;
class SqlExecutor;

namespace offline_insights {
struct _Tallies;
}
namespace offline_local {
struct RangeTallyQuery;
class RangeTallyCache;
} // namespace offline_local

// What a menu import did: the number of items inserted or updated, and what it changed in the
// values it read or left out.
struct MenuImportResult {
    int count = 0;
    offline_menu_import::ImportChanges changes;
    // "" when nothing needs saying; else sentences for the operator.
    QString warning() const { return changes.notes(); }
};

// One page of the order history: at most 20 orders, newest first.
struct LocalOrderPage {
    QList<OrderData> orders;
    int lastPage = 1;
    int total = 0; // orders matching the filters, on every page
};

// The filters of the order history; each one absent means "any".
struct LocalOrderQuery {
    std::optional<QString> status{};        // comma-separated statuses, any case
    std::optional<QString> paymentStatus{}; // comma-separated payment statuses, any case
    std::optional<QString> search{};        // within id ("OFF-12"), table, guest and line names
    std::optional<QString> dateFrom{};      // local dates (ISO-8601 text), inclusive
    std::optional<QString> dateTo{};
    int page = 1;
};

// Which orders a reader needs whole. Given an order as its columns tell it (status, payment
// status, totals, table, type, guest, time; no lines, no payment details), it answers whether the
// payload must be read for it.
using OrderDetailFilter = std::function<bool(const OrderData& columns)>;

// The one object through which the edition reads and writes its local database. Keeps no cache:
// every call reads the database. Call from the UI thread; database errors (SqlException) reach
// the caller unchanged. Maps handed in are read leniently (see local_value_readers.h); maps
// handed out carry the column names as keys.
class OfflineDesktopLocalRepository final {
public:
    explicit OfflineDesktopLocalRepository(std::shared_ptr<OfflineDesktopDatabase> database);
    OfflineDesktopLocalRepository(const OfflineDesktopLocalRepository&) = delete;
    OfflineDesktopLocalRepository& operator=(const OfflineDesktopLocalRepository&) = delete;

    const std::shared_ptr<OfflineDesktopDatabase>& holder() const { return _database; }

    static constexpr int kOrdersPageSize = 20;

    // ---- Taxes ----
    // Rows of "taxes" with is_active = 1, by id.
    QCoro::Task<QList<QJsonObject>> getActiveTaxes();
    // The same read inside a running transaction (worker thread).
    static QList<QJsonObject> _getActiveTaxes(SqlExecutor& executor);
    // A row of "taxes" as a tax rule: active and inclusive only for true or the number 1, the
    // rate as a number (0 when unreadable), a percentage only for the type "percentage" in any
    // case (the default). The rules of the rows, in their order.
    static TaxRule taxRuleFromRow(const QJsonObject& row);
    static QList<TaxRule> taxRulesFromRows(const QList<QJsonObject>& taxRows);
    // The taxes of a cart value, the same for the stored order and the cart's quote. A value of
    // 0 or less carries no tax at all, so a quote of 0 is what an order of 0 stores.
    static TaxTotals cartTaxTotals(double subtotal, const QList<QJsonObject>& taxRows);
    // The first of the tax rows whose rate is out of range (rateOutOfRange): its name and rule.
    // None when every rate may price an order.
    struct TaxOutOfRange {
        QString name;
        TaxRule rule;
    };
    static std::optional<TaxOutOfRange> taxOutOfRange(const QList<QJsonObject>& taxRows);

    // ---- Orders ----
    // Stores a new "Pending", "Unpaid" order of the lines and marks its table "Occupied". The
    // order's local UUID is `localUuid` (the identity its cart carries), else a new one; a UUID
    // some order already has is refused by the database.
    QCoro::Task<OrderData> createOrderFromCart(QList<CartItem> items, QString orderType,
                                               std::optional<QString> tableNumber,
                                               std::optional<QString> localUuid = std::nullopt);
    // The same, answering the stored order in its JSON form (its toJson()). The order is worked
    // out, written out and freed away from the caller's thread, which a large order would stop
    // for a good part of a second.
    QCoro::Task<QJsonObject>
    createOrderFromCartAsJson(QList<CartItem> items, QString orderType,
                              std::optional<QString> tableNumber,
                              std::optional<QString> localUuid = std::nullopt);
    // Of `uuids`, those a stored order has as its local UUID.
    QCoro::Task<QSet<QString>> storedOrderUuids(QStringList uuids);
    // Of `orderIds`, those of stored orders, each with its highest line round (0 when none can
    // be read).
    QCoro::Task<QMap<qint64, int>> storedOrderRounds(QList<qint64> orderIds);
    // Replaces the order's lines and totals; a table, guest name or phone that is given replaces
    // the order's own. False when no order has the id. Throws SettledOrderError for a settled
    // order and PartialOrderError for one read in part, changing nothing.
    QCoro::Task<bool> updateOrderFromCart(qint64 orderId, QList<CartItem> items,
                                          std::optional<QString> tableNumber = std::nullopt,
                                          std::optional<QString> guestName = std::nullopt,
                                          std::optional<QString> guestPhone = std::nullopt);
    QCoro::Task<bool> updateOrderStatus(qint64 orderId, QString status);
    // {"success": true, "order": the paid order's JSON, "change": amount} or
    // {"success": false, "message": ...} for a missing, paid or cancelled order. With a
    // `confirmedTotal` (the total the operator saw), an order whose total is another when the
    // payment is stored is refused too, its answer holding the order as it is ("order").
    QCoro::Task<QJsonObject>
    completePayment(qint64 orderId, QString paymentMethod,
                    std::optional<double> amountTendered = std::nullopt,
                    std::optional<QString> transactionId = std::nullopt,
                    std::optional<QString> paymentDiscountType = std::nullopt,
                    std::optional<double> paymentDiscountValue = std::nullopt,
                    std::optional<double> confirmedTotal = std::nullopt);
    QCoro::Task<LocalOrderPage> getOrders(LocalOrderQuery query = {});
    // None when no row has the id or the row cannot be read.
    QCoro::Task<std::optional<OrderData>> getOrderDetail(qint64 orderId);
    // The order as its columns give it (status, payment status, figures; no lines), without
    // reading its payload; none when no row has the id.
    QCoro::Task<std::optional<OrderData>> getOrderState(qint64 orderId);
    // Every readable order created on a local date in the range (each end inclusive, an absent
    // or unreadable end leaves that side open), newest first. Orders for which `needsPayload`
    // answers false are given as their columns alone; without a filter every order is whole.
    QCoro::Task<QList<OrderData>> getAllOrders(std::optional<QString> startDate = std::nullopt,
                                               std::optional<QString> endDate = std::nullopt,
                                               OrderDetailFilter needsPayload = {});

    // The grouped figures of a range of local days (see LocalRangeTallies), read in one hop on
    // the SQL worker; with a cache, parts read before on the same database state are reused.
    QCoro::Task<offline_insights::_Tallies>
    getRangeTallies(offline_local::RangeTallyQuery query,
                    std::shared_ptr<offline_local::RangeTallyCache> cache = {});

    // Worker-thread steps of the order writes, public for the benchmarks and tests.
    static void _saveOrderWithExecutor(SqlExecutor& executor, const OrderData& order);
    // Stores the tables named by the number (tableNumberKey) "Occupied" while an active order
    // carries that number, else "Available". A blank number is a takeaway: nothing changes.
    static void _syncTableOccupancy(SqlExecutor& executor,
                                    const std::optional<QString>& tableNumber);
    // The active (pending, preparing or served) orders of one table: their running total and
    // their ids, ascending.
    struct _ActiveOrders {
        double total = 0;
        QList<qint64> ids;
    };
    // The active orders by the key of their table number (tableNumberKey); takeaway orders left
    // out. Grouped in SQL by the number as written, then merged by key: the few groups are read,
    // not every open order.
    static QHash<QString, _ActiveOrders> _activeOrdersByTable(SqlExecutor& executor);
    // Whether an active order carries the table number (tableNumberKey).
    static bool _hasActiveOrder(SqlExecutor& executor, const QString& tableNumber);
    // The order of a row, each field of its payload read on its own (see local_order_rows.h);
    // never none.
    static std::optional<OrderData> _orderFromRow(const SqlRow& row);
    // The order as the row's columns tell it: no lines, no bill splits, no payment details; an
    // unreadable creation time reads as unreadableOrderTime().
    static OrderData _orderFromColumns(const SqlRow& row);
    static OrderItemData _orderItemFromCart(const CartItem& line, int position);
    // Stores a new order of the cart's lines (createOrderFromCart); on the database's lane,
    // `answer(order, json)` picks what of the stored order reaches the caller.
    template <typename Answer>
    QCoro::Task<std::invoke_result_t<Answer&, OrderData&&, QJsonObject&&>>
    _createOrderFromCart(QList<CartItem> items, QString orderType,
                         std::optional<QString> tableNumber, std::optional<QString> localUuid,
                         Answer answer);

    // ---- Catalogue ----
    // The sellable items (add-on-only items left out), priced for the table's zone.
    QCoro::Task<QList<MenuItem>> getMenuItems(std::optional<RestaurantTable> table = std::nullopt);
    // Every item, add-on-only items included, so that management can find and change them.
    QCoro::Task<QList<QJsonObject>> getManagedMenuItems();
    // Inserts a new item or updates the draft's; add-ons are never written here. Throws
    // std::runtime_error("Menu item not found.") when the draft's item no longer exists.
    // A copy the program made of a picked picture goes once no item refers to it (here and in
    // deleteMenuItem and deleteCategory); a picture that cannot be shown is not stored, and the
    // save throws std::runtime_error saying so.
    QCoro::Task<void> saveMenuItem(ManagedMenuItemDraft draft);
    QCoro::Task<void> deleteMenuItem(qint64 id);
    // The category of every sellable item (add-on-only items left out), by item id: what the
    // reports need of the menu, without reading each item whole.
    QCoro::Task<QHash<qint64, qint64>> getMenuItemCategoryIds();
    QCoro::Task<QList<Category>> getCategories();
    QCoro::Task<QList<QJsonObject>> getManagedCategories();
    QCoro::Task<void> createCategory(QJsonObject values);
    QCoro::Task<void> updateCategory(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteCategory(qint64 id);
    QCoro::Task<QList<QJsonObject>> getVariationTypes();
    QCoro::Task<void> createVariationType(QString name);
    QCoro::Task<QList<PricingZone>> getPricingZones();
    QCoro::Task<void> createPricingZone(QJsonObject values);
    QCoro::Task<void> updatePricingZone(qint64 id, QJsonObject values);
    // The zone with its item prices, in one transaction; its tables lose their zone.
    QCoro::Task<void> deletePricingZone(qint64 id);
    // The zone's item overrides by menu item id.
    QCoro::Task<QMap<qint64, PricingZoneItemPrice>> getPricingZoneItemPrices(qint64 zoneId);
    QCoro::Task<std::optional<PricingZoneSnapshot>> getPricingZoneSnapshot(qint64 zoneId);

    static std::optional<MenuItem> _menuItemFromRow(const SqlRow& row);
    static QJsonObject _managedMenuItemFromRow(const SqlRow& row);
    // The map entries of a JSON list text; throws JsonParseError for text that is no JSON.
    static QList<QJsonObject> _decodeJsonMapList(const QVariant& value);
    static MenuItem
    _applyPricingZoneToMenuItem(const MenuItem& item,
                                const std::optional<PricingZoneItemPrice>& itemOverride,
                                const PricingZoneSnapshot& zone);
    QCoro::Task<QList<QJsonObject>> getTaxes();
    QCoro::Task<void> createTax(QJsonObject values);
    QCoro::Task<void> updateTax(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteTax(qint64 id);

    // ---- Tables ----
    QCoro::Task<QList<RestaurantTable>> getTables();
    // The floor plan with each table's zone and, for a table with active orders, their running
    // total ("active_order_total") and their ids ("active_order_ids", ascending).
    QCoro::Task<QList<QJsonObject>> _loadTableRows();
    // Table writes refuse, with CatalogueRequestError and a sentence for the operator, a number
    // that another table has and a pricing zone that does not exist. A table that active orders
    // carry is stored "Occupied" whatever status is given, in the same transaction.
    QCoro::Task<void> createTable(QJsonObject values);
    // Keeps the stored position and size when the values lack them. Refuses to rename a table
    // while active orders carry its number (naming them). An id without a row changes nothing.
    QCoro::Task<void> updateTable(qint64 id, QJsonObject values);
    // Deletes whatever its status and orders.
    QCoro::Task<void> deleteTable(qint64 id);

    // ---- Ingredients ----
    QCoro::Task<QList<Ingredient>> getIngredients();
    QCoro::Task<void> createIngredient(QJsonObject values);
    QCoro::Task<void> updateIngredient(qint64 id, QJsonObject values);
    QCoro::Task<void> deleteIngredient(qint64 id);
    // Adds `quantity` to the stored stock in one statement; the cost only when given.
    QCoro::Task<void> restockIngredient(qint64 id, std::optional<double> unitCost, double quantity);

    // ---- Menu import ----
    // Throws offline_menu_import::MenuImportFormatError for a file that holds no menu; the whole
    // write is one transaction. A menu read while it runs waits for it and returns the imported
    // menu. Nothing is read before the event loop turns, so a caller that lets go of the old menu
    // right after starting the import does so before the file is read.
    QCoro::Task<MenuImportResult> importMenuItemsFromJson(QString text);
    static int
    _writeImportedMenuItems(SqlExecutor& executor,
                            const QList<offline_menu_import::_ImportedOfflineMenuItem>& items);

private:
    QCoro::Task<std::shared_ptr<SqlDatabase>> _db();
    QCoro::Task<void> _afterMenuImport();
    // Removes the program's own copies among `paths` that no item refers to any longer.
    QCoro::Task<void> _removeUnusedMenuImages(QStringList paths);

    std::shared_ptr<OfflineDesktopDatabase> _database;
    QFuture<void> _menuImport; // finished while no import runs
};

extern const ServiceProvider<OfflineDesktopLocalRepository> offlineDesktopLocalRepositoryProvider;
