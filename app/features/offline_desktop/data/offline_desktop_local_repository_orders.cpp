// Orders of the local repository: writes that keep each table's status in step, and the reads
// of the order history and the reports.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QUuid>

#include "core/utils/bounded_number.h"
#include "core/utils/detached_task.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/money.h"
#include "features/offline_desktop/data/local_order_listing.h"
#include "features/offline_desktop/data/local_order_rows.h"
#include "features/offline_desktop/data/local_range_tallies.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/orders/models/partial_order.h"
#include "features/orders/models/payment_settlement.h"
#include "features/orders/models/settled_order.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_executor.h"

using namespace offline_local;

namespace {

const QString kPaidMessage = QStringLiteral("Order already paid.");
const QString kCancelledMessage = QStringLiteral("Order is cancelled.");
const QString kNotFoundMessage = QStringLiteral("Order not found.");

// The order rows of a date range, newest first. Local dates are found only after the payload is
// read, so the SQL filter on the UTC text of created_at is widened by a day on each side: any
// row it leaves out lies outside the range in every time zone. Rows whose time that text cannot
// place (no time, one that cannot be read, another form) are all read and judged as the order
// reads them: an unreadable time is today's.
QCoro::Task<SqlRows> readOrderRows(std::shared_ptr<SqlDatabase> db, DateRange range) {
    QString sql = QStringLiteral("SELECT * FROM local_orders");
    QVariantList args;
    QStringList conditions;
    if (range.from) {
        conditions << QStringLiteral("created_at >= ?");
        args << range.from->addDays(-1).toString(Qt::ISODate);
    }
    if (range.to) {
        conditions << QStringLiteral("created_at < ?");
        args << range.to->addDays(2).toString(Qt::ISODate);
    }
    if (!conditions.isEmpty()) {
        // Two reads, each on its own index: the window, and the irregular rows outside it.
        const QString window = conditions.join(QStringLiteral(" AND "));
        sql = QStringLiteral("SELECT * FROM (SELECT * FROM local_orders WHERE %1 UNION ALL "
                             "SELECT * FROM local_orders WHERE (%2) AND NOT (%1))")
                  .arg(window, OfflineDesktopDatabase::kIrregularOrderCondition);
        args += args;
    }
    // The id settles orders placed within the same second.
    sql += QStringLiteral(" ORDER BY datetime(created_at) DESC, id DESC");
    co_return co_await db->rawQuery(sql, args);
}

// The orders of the rows that fall in the range; whole where `needsPayload` says so (or when
// there is no filter), else as their columns. Every write keeps the columns equal to the
// payload's values, so the columns decide the range, and a payload is read only where its
// lines or payment details are needed.
QList<OrderData> ordersInRange(const SqlRows& rows, const DateRange& range,
                               const OrderDetailFilter& needsPayload = {}) {
    QList<OrderData> orders;
    orders.reserve(rows.size());
    for (const SqlRow& row : rows) {
        if (std::optional<OrderData> order = _orderInRange(row, range, needsPayload)) {
            orders << std::move(*order);
        }
    }
    return orders;
}

// Whatever screen asks, a paid, completed or cancelled order keeps its lines and figures, and
// the lines of an order read in part are never replaced.
void refuseLineChange(const OrderData& order) {
    if (const std::optional<QString> refusal = SettledOrder::changeRefusal(order)) {
        throw SettledOrderError(refusal->toStdString());
    }
    if (const std::optional<QString> refusal = PartialOrder::editRefusal(order)) {
        throw PartialOrderError(refusal->toStdString());
    }
}

// Why the order's figures cannot be stored, or none. A figure that is not a number, or one far
// beyond any restaurant's bill, would be stored for good and shown as ₹0.00 or as hundreds of
// digits on every screen that lists the order. Prices may be negative: a zone may lower them.
std::optional<QString> figuresProblem(const OrderData& order) {
    // Each figure with its range; a discount value of 0 or less is kept as given and discounts
    // nothing.
    QList<std::pair<double, NumberBounds>> figures{
        {order.totalPrice, number_bounds::signedAmount},
        {order.paidAmount, number_bounds::signedAmount},
        {order.subtotal, number_bounds::signedAmount},
        {order.taxAmount, number_bounds::signedAmount},
        {order.discountTotal, number_bounds::signedAmount}};
    if (order.offlineAmountTendered) {
        figures.append({*order.offlineAmountTendered, number_bounds::amount});
    }
    if (order.offlinePaymentDiscountValue) {
        figures.append({*order.offlinePaymentDiscountValue, number_bounds::signedAmount});
    }
    for (const OrderItemData& item : order.items) {
        figures.append({item.price, number_bounds::signedAmount});
        figures.append({item.lineSubtotal, number_bounds::signedAmount});
        figures.append({double(item.quantity), number_bounds::quantity});
    }
    const auto notANumber = [](const auto& figure) { return std::isnan(figure.first); };
    if (std::any_of(figures.cbegin(), figures.cend(), notANumber)) {
        return QStringLiteral("The order was not saved: one of its amounts is not a number.");
    }
    const auto fits = [](const auto& figure) { return figure.second.contains(figure.first); };
    if (std::all_of(figures.cbegin(), figures.cend(), fits)) {
        return std::nullopt;
    }
    return QStringLiteral("The order was not saved: its amounts must lie within ₹1,00,00,000.00 "
                          "and its quantities within 10,00,000.");
}

// The active taxes an order is priced by, refused when one applies a rate its form would not
// accept (a file written before rates were bounded): such a tax would price the order beyond any
// bill.
QList<QJsonObject> pricingTaxes(SqlExecutor& executor) {
    const QList<QJsonObject> taxes = OfflineDesktopLocalRepository::_getActiveTaxes(executor);
    if (const auto tax = OfflineDesktopLocalRepository::taxOutOfRange(taxes)) {
        throw std::runtime_error((QStringLiteral("The order was not saved: ") +
                                  rateOutOfRangeClause(tax->name) + QStringLiteral(". ") +
                                  number_fields::taxRate(tax->rule.isPercentage).outOfRange)
                                     .toStdString());
    }
    return taxes;
}

std::optional<StoredOrder> readStoredOrderById(SqlExecutor& executor, qint64 orderId) {
    const SqlRows rows = executor.rawQuery(
        QStringLiteral("SELECT %1 FROM local_orders WHERE id = ? LIMIT 1").arg(kWholeOrderRow),
        {orderId});
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return offline_local::readStoredOrder(rows.first());
}

// A payload of this many bytes or more (some 1,500 lines) leaves its search text to be judged
// after the write (judgeSearchTextLater): judging reads and parses the whole order again, and
// inside the write's transaction it would hold every other write back that long. Unjudged, the
// text is read as one that may differ from the order's, which costs a search time, never a result.
constexpr qsizetype kLargestPayloadJudgedInWrite = 1024 * 1024;

// Writes the order over the row it was read from as `stored`, and gives `order` as JSON (what
// its payload was made from). Thrown inside the caller's transaction, a refusal leaves nothing
// of the write.
QJsonObject saveStoredOrder(SqlExecutor& executor, const OrderData& order,
                            const StoredOrder& stored) {
    if (const std::optional<QString> problem = figuresProblem(order)) {
        throw std::runtime_error(problem->toStdString());
    }
    QJsonObject json;
    const QVariantMap values = storedOrderValues(order, stored, &json);
    QStringList assignments;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << SqlExecutor::quoteIdentifier(it.key()) +
                           (it.key() == u"payload_json" ? QStringLiteral(" = CAST(? AS TEXT)")
                                                        : QStringLiteral(" = ?"));
        bound << it.value();
    }
    executor.rawUpdate(QStringLiteral("UPDATE local_orders SET %1 WHERE id = ?")
                           .arg(assignments.join(QStringLiteral(", "))),
                       bound << order.id);
    if (values.value(QStringLiteral("payload_json")).toByteArray().size() <
        kLargestPayloadJudgedInWrite) {
        offline_local::judgeOrderSearchTexts(executor, order.id);
    }
    return json;
}

// Judges the order's search text if its write left it unjudged, in a transaction of its own
// queued after the writes already asked for.
void judgeSearchTextLater(std::shared_ptr<SqlDatabase> db, qint64 orderId) {
    runDetached(
        [](std::shared_ptr<SqlDatabase> db, qint64 orderId) -> QCoro::Task<> {
            auto judging = db->transaction(
                [orderId](SqlExecutor& executor) { judgeOrderSearchTexts(executor, orderId); });
            co_await judging;
        }(std::move(db), orderId),
        "Order search text");
}

} // namespace

std::optional<OrderData> offline_local::_orderInRange(const SqlRow& row, const DateRange& range,
                                                      const OrderDetailFilter& needsPayload) {
    OrderData columns = OfflineDesktopLocalRepository::_orderFromColumns(row);
    if (!range.contains(columns.createdAt.date())) {
        return std::nullopt;
    }
    if (needsPayload && !needsPayload(columns)) {
        return columns;
    }
    std::optional<OrderData> order = OfflineDesktopLocalRepository::_orderFromRow(row);
    if (order && range.contains(order->createdAt.date())) {
        return order;
    }
    return std::nullopt;
}

// ---- Worker-thread steps ----

std::optional<OrderData>
OfflineDesktopLocalRepository::_getOrderDetailWithExecutor(SqlExecutor& executor, qint64 orderId) {
    if (std::optional<StoredOrder> stored = readStoredOrderById(executor, orderId)) {
        return std::move(stored->order);
    }
    return std::nullopt;
}

void OfflineDesktopLocalRepository::_saveOrderWithExecutor(SqlExecutor& executor,
                                                           const OrderData& order) {
    StoredOrder whole;
    whole.payloadIsObject = true;
    saveStoredOrder(executor, order, whole);
}

void OfflineDesktopLocalRepository::_syncTableOccupancy(SqlExecutor& executor,
                                                        const std::optional<QString>& tableNumber) {
    const QString key = tableNumberKey(tableNumber.value_or(QString()));
    if (key.isEmpty()) {
        return; // takeaway
    }
    const bool active = _hasActiveOrder(executor, *tableNumber);
    // Tables are few; the key is compared here, as uniqueness compares it.
    for (const SqlRow& row :
         executor.rawQuery(QStringLiteral("SELECT id, table_number FROM restaurant_tables"))) {
        if (tableNumberKey(
                _textOf(row.value(QStringLiteral("table_number"))).value_or(QString())) == key) {
            executor.rawUpdate(
                QStringLiteral("UPDATE restaurant_tables SET status = ? WHERE id = ?"),
                {active ? QStringLiteral("Occupied") : QStringLiteral("Available"),
                 row.value(QStringLiteral("id"))});
        }
    }
}

OrderItemData OfflineDesktopLocalRepository::_orderItemFromCart(const CartItem& line,
                                                                int position) {
    OrderItemData item;
    item.id = line.sourceOrderItemId.value_or(position + 1);
    item.menuItemId = line.menuItem.id;
    item.menuItem = line.menuItem;
    item.name = line.menuItem.name;
    item.quantity = line.quantity;
    item.price = line.unitPrice;
    item.lineSubtotal = line.quantity * line.unitPrice;
    item.menuItemVariationId = line.variationId;
    item.variationName = line.variationName;
    for (const CartAddon& addon : line.addons) {
        item.addons << QJsonObject{{QStringLiteral("id"), addon.id},
                                   {QStringLiteral("name"), addon.name},
                                   {QStringLiteral("price"), addon.price},
                                   {QStringLiteral("quantity"), addon.quantity},
                                   {QStringLiteral("menu_item_id"), addon.id},
                                   {QStringLiteral("unit_price"), addon.price}};
    }
    item.round = line.sourceRound.value_or(1);
    item.lineId = line.lineId;
    item.sourceOrderItemId = line.sourceOrderItemId.value_or(item.id);
    item.isLocked = line.isLocked;
    return item;
}

// ---- Writes ----

QCoro::Task<OrderData>
OfflineDesktopLocalRepository::createOrderFromCart(QList<CartItem> items, QString orderType,
                                                   std::optional<QString> tableNumber) {
    OrderData order;
    order.localUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.isOffline = true;
    order.tableNumber = tableNumber;
    order.status = QStringLiteral("Pending");
    order.paymentStatus = QStringLiteral("Unpaid");
    order.subtotal = cartValue(items);
    order.orderType = orderType;
    order.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < items.size(); ++i) {
        order.items << _orderItemFromCart(items.at(i), i);
    }

    auto db = co_await _db();
    auto saving = db->transaction([order](SqlExecutor& executor) mutable {
        // Taxes are read inside the write, so the order is priced by the taxes in force when
        // it is stored.
        const TaxTotals totals = cartTaxTotals(order.subtotal, pricingTaxes(executor));
        order.totalPrice = totals.total;
        order.taxAmount = totals.taxAmount;
        // Checked before the row is made: a figure that is no number would be stored as NULL.
        if (const std::optional<QString> problem = figuresProblem(order)) {
            throw std::runtime_error(problem->toStdString());
        }
        QVariantMap columns = storedOrderValues(order, StoredOrder{});
        columns.insert(QStringLiteral("payload_json"), QStringLiteral("{}"));
        order.id = executor.insert(QStringLiteral("local_orders"), columns);
        _saveOrderWithExecutor(executor, order);
        _syncTableOccupancy(executor, order.tableNumber);
        return order;
    });
    OrderData stored = co_await saving;
    judgeSearchTextLater(db, stored.id);
    co_return stored;
}

QCoro::Task<bool> OfflineDesktopLocalRepository::updateOrderFromCart(
    qint64 orderId, QList<CartItem> items, std::optional<QString> tableNumber,
    std::optional<QString> guestName, std::optional<QString> guestPhone) {
    auto db = co_await _db();
    auto saving = db->transaction(
        [orderId, items, tableNumber, guestName, guestPhone](SqlExecutor& executor) {
            const std::optional<StoredOrder> stored = readStoredOrderById(executor, orderId);
            if (!stored) {
                return false;
            }
            const OrderData& found = stored->order;
            refuseLineChange(found);
            const double subtotal = cartValue(items);
            const TaxTotals totals = cartTaxTotals(subtotal, pricingTaxes(executor));
            OrderData order = found;
            order.tableNumber = tableNumber ? tableNumber : found.tableNumber;
            order.guestName = guestName ? guestName : found.guestName;
            order.guestPhone = guestPhone ? guestPhone : found.guestPhone;
            order.subtotal = subtotal;
            order.taxAmount = totals.taxAmount;
            order.totalPrice = totals.total;
            order.discountTotal = 0;
            order.items.clear();
            for (int i = 0; i < items.size(); ++i) {
                order.items << _orderItemFromCart(items.at(i), i);
            }
            saveStoredOrder(executor, order, *stored);
            _syncTableOccupancy(executor, found.tableNumber);
            if (tableNumberKey(order.tableNumber.value_or(QString())) !=
                tableNumberKey(found.tableNumber.value_or(QString()))) {
                _syncTableOccupancy(executor, order.tableNumber);
            }
            return true;
        });
    const bool updated = co_await saving;
    judgeSearchTextLater(db, orderId);
    co_return updated;
}

QCoro::Task<bool> OfflineDesktopLocalRepository::updateOrderStatus(qint64 orderId, QString status) {
    auto db = co_await _db();
    auto saving = db->transaction([orderId, status](SqlExecutor& executor) {
        std::optional<StoredOrder> stored = readStoredOrderById(executor, orderId);
        if (!stored) {
            return false;
        }
        OrderData order = stored->order;
        order.status = status;
        saveStoredOrder(executor, order, *stored);
        _syncTableOccupancy(executor, order.tableNumber);
        return true;
    });
    const bool updated = co_await saving;
    judgeSearchTextLater(db, orderId);
    co_return updated;
}

QCoro::Task<QJsonObject> OfflineDesktopLocalRepository::completePayment(
    qint64 orderId, QString paymentMethod, std::optional<double> amountTendered,
    std::optional<QString> transactionId, std::optional<QString> paymentDiscountType,
    std::optional<double> paymentDiscountValue) {
    auto db = co_await _db();
    auto paying = db->transaction([=](SqlExecutor& executor) {
        const auto failure = [](const QString& message) {
            return QJsonObject{{QStringLiteral("success"), false},
                               {QStringLiteral("message"), message}};
        };
        std::optional<StoredOrder> stored = readStoredOrderById(executor, orderId);
        if (!stored) {
            return failure(kNotFoundMessage);
        }
        OrderData order = stored->order;
        // A second payment would take the discount again from the already reduced total.
        if (order.paymentStatus.value_or(QString()).trimmed().toLower() == u"paid") {
            return failure(kPaidMessage);
        }
        if (order.status.trimmed().toLower() == u"cancelled") {
            return failure(kCancelledMessage);
        }
        // The sheet's rule: a percentage beyond 100 is refused, not taken as 100.
        if (paymentDiscountType.value_or(QString()) == u"percentage" &&
            paymentDiscountValue.value_or(0) > 100) {
            return failure(PaymentSettlement::percentageTooHighMessage);
        }
        // The payment sheet's rule, so what is stored is what was shown.
        const PaymentSettlement settlement =
            PaymentSettlement::ofOrder(order, paymentDiscountType, paymentDiscountValue);
        const double discount = settlement.discount;
        const double payable = settlement.payable;
        const double change = amountTendered && *amountTendered > payable
                                  ? roundMoney(*amountTendered - payable)
                                  : 0.0;

        order.status = QStringLiteral("Completed");
        order.paymentStatus = QStringLiteral("Paid");
        const double paidAfter = settlement.paidAfter(order);
        order.totalPrice = settlement.totalAfter(order);
        order.paidAmount = paidAfter;
        order.discountTotal = roundMoney(order.discountTotal + discount);
        order.offlinePaymentMethod = paymentMethod;
        order.offlineAmountTendered = amountTendered;
        order.offlineTransactionId = transactionId;
        order.offlinePaymentDiscountType = paymentDiscountType;
        order.offlinePaymentDiscountValue = paymentDiscountValue;
        if (const std::optional<QString> problem = figuresProblem(order)) {
            return failure(*problem);
        }
        const QJsonObject paid = saveStoredOrder(executor, order, *stored);
        _syncTableOccupancy(executor, order.tableNumber);
        return QJsonObject{{QStringLiteral("success"), true},
                           {QStringLiteral("order"), paid},
                           {QStringLiteral("change"), change}};
    });
    const QJsonObject result = co_await paying;
    judgeSearchTextLater(db, orderId);
    co_return result;
}

// ---- Reads ----

QCoro::Task<LocalOrderPage> OfflineDesktopLocalRepository::getOrders(LocalOrderQuery query) {
    auto db = co_await _db();
    // Filters, count and page are read in one hop, so no write comes between them.
    auto reading = db->read([listing = LocalOrderListing(query)](SqlExecutor& executor) {
        return listing.run(executor);
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<OrderData>>
OfflineDesktopLocalRepository::getOrderDetail(qint64 orderId) {
    auto db = co_await _db();
    const QVariantList args{orderId};
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT %1 FROM local_orders WHERE id = ? LIMIT 1").arg(kWholeOrderRow),
        args);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return _orderFromRow(rows.first());
}

QCoro::Task<std::optional<OrderData>> OfflineDesktopLocalRepository::getOrderState(qint64 orderId) {
    auto db = co_await _db();
    const QVariantList args{orderId};
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral(
            "SELECT id, local_uuid, table_number, status, payment_status, total_price, "
            "paid_amount, subtotal, tax_amount, discount_total, order_type, guest_name, "
            "guest_phone, created_at, is_offline FROM local_orders WHERE id = ? LIMIT 1"),
        args);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return _orderFromColumns(rows.first());
}

QCoro::Task<QList<OrderData>>
OfflineDesktopLocalRepository::getAllOrders(std::optional<QString> startDate,
                                            std::optional<QString> endDate,
                                            OrderDetailFilter needsPayload) {
    const DateRange range{_parseDateOnly(startDate), _parseDateOnly(endDate)};
    auto db = co_await _db();
    const SqlRows rows = co_await readOrderRows(db, range);
    co_return ordersInRange(rows, range, needsPayload);
}

QCoro::Task<offline_insights::_Tallies>
OfflineDesktopLocalRepository::getRangeTallies(RangeTallyQuery query,
                                               std::shared_ptr<RangeTallyCache> cache) {
    auto db = co_await _db();
    auto reading =
        db->read([tallies = LocalRangeTallies(std::move(query)), cache = std::move(cache)](
                     SqlExecutor& executor) { return tallies.read(executor, cache.get()); });
    co_return co_await reading;
}
