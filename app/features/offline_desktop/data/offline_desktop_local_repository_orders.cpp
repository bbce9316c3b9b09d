// Orders of the local repository: writes that keep each table's status in step, and the reads
// of the order history and the reports.
#include "features/offline_desktop/data/offline_desktop_local_repository.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDateTime>
#include <QUuid>

#include "core/local_db/order_payload_text.h"
#include "core/utils/bounded_number.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/money.h"
#include "features/offline_desktop/data/json_members.h"
#include "features/offline_desktop/data/local_order_listing.h"
#include "features/offline_desktop/data/local_order_rows.h"
#include "features/offline_desktop/data/local_range_tallies.h"
#include "features/offline_desktop/data/local_value_readers.h"
#include "features/orders/models/partial_order.h"
#include "features/orders/models/payment_settlement.h"
#include "features/orders/models/settled_order.h"
#include "platform/sql/prepared_transaction.h"
#include "platform/sql/sql_database.h"
#include "platform/sql/sql_executor.h"
#include "platform/threads/background_task.h"
#include "platform/threads/off_thread_release.h"

using namespace offline_local;

namespace {

const QString kPaidMessage = QStringLiteral("Order already paid.");
const QString kCancelledMessage = QStringLiteral("Order is cancelled.");
const QString kNotFoundMessage = QStringLiteral("Order not found.");
const QString kNoOrderNumberLeft =
    QStringLiteral("The order was not saved: this data file has no order number left to give.");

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

QString totalChangedMessage(double total) {
    return QStringLiteral("The order's total changed to %1: check the amount and confirm again.")
        .arg(formatRupees(total));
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
const QList<QJsonObject>& pricingTaxes(const QList<QJsonObject>& taxes) {
    if (const auto tax = OfflineDesktopLocalRepository::taxOutOfRange(taxes)) {
        throw std::runtime_error((QStringLiteral("The order was not saved: ") +
                                  rateOutOfRangeClause(tax->name) + QStringLiteral(". ") +
                                  number_fields::taxRate(tax->rule.isPercentage).outOfRange)
                                     .toStdString());
    }
    return taxes;
}

// The id the next order stored gets: above every id stored and every id ever given (the table
// keeps them with AUTOINCREMENT, in sqlite_sequence). Like AUTOINCREMENT, it refuses rather than
// wrap round past the largest id, and it never gives an id below 1.
qint64 nextOrderId(SqlExecutor& executor) {
    const QString stored = QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM local_orders");
    qint64 highest = _firstIntFromRow(executor.rawQuery(stored), QStringLiteral("id"));
    if (!executor
             .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name "
                                      "= 'sqlite_sequence'"))
             .isEmpty()) {
        highest =
            std::max(highest, _firstIntFromRow(executor.rawQuery(QStringLiteral(
                                                   "SELECT COALESCE(MAX(seq), 0) AS id FROM "
                                                   "sqlite_sequence WHERE name = 'local_orders'")),
                                               QStringLiteral("id")));
    }
    if (highest >= std::numeric_limits<qint64>::max()) {
        throw std::runtime_error(kNoOrderNumberLeft.toStdString());
    }
    return std::max<qint64>(highest, 0) + 1;
}

// What a change of an order is worked out from: its row as stored (none when there is no such
// order) and, for a change of its lines, the active taxes.
struct OrderInputs {
    std::optional<SqlRow> row;
    QList<QJsonObject> taxes;

    bool operator==(const OrderInputs&) const = default;
};

// The write of `order`, worked out off the SQL worker: a large order's payload takes a good part
// of a second to read, settle and write out, and every other write would wait for it.
struct PreparedOrder {
    OrderData order;
    QJsonObject json;   // order.toJson(), which the payload is made from
    QVariantMap values; // the columns and payload written
    // The order's search text as the program makes it from the row once written: the verdict on
    // the text the database makes, given without reading the order again.
    QByteArray searchText;
};

// `order`, a change of the order read as `stored` from `row` (empty for a new order), as it is
// written. A refusal is thrown.
PreparedOrder prepareOrder(const OrderData& order, const StoredOrder& stored, const SqlRow& row,
                           OrderLines lines) {
    if (const std::optional<QString> problem = figuresProblem(order)) {
        throw std::runtime_error(problem->toStdString());
    }
    PreparedOrder prepared;
    prepared.order = order;
    prepared.values = storedOrderValues(order, stored, lines, &prepared.json);
    SqlRow written = row;
    written.insert(prepared.values);
    written.insert(QStringLiteral("id"), order.id);
    prepared.searchText = orderSearchText(readStoredOrder(written).order).toUtf8();
    return prepared;
}

// A new order is worked out under id 0 and given its id as it is stored, so that another order
// stored meanwhile does not make it be worked out again.
void giveId(PreparedOrder& prepared, qint64 id) {
    const QByteArray unnumbered = _normalizeText(prepared.order.displayId()).toUtf8();
    prepared.order.id = id;
    prepared.json.insert(QStringLiteral("id"), id);
    prepared.searchText.replace(0, unnumbered.size(),
                                _normalizeText(prepared.order.displayId()).toUtf8());
    QByteArray payload = prepared.values.value(QStringLiteral("payload_json")).toByteArray();
    if (!replaceJsonMember(payload, QStringLiteral("id"), id)) {
        throw std::logic_error("A new order's payload holds no id");
    }
    prepared.values.insert(QStringLiteral("payload_json"), payload);
}

QString payloadPlaceholder(const QString& column) {
    return column == u"payload_json" ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

// Writes the prepared order over its row, or as a new row of its id.
void storeOrder(SqlExecutor& executor, const PreparedOrder& prepared, bool isNew) {
    QStringList columns;
    QStringList assignments;
    QStringList placeholders;
    QVariantList bound;
    for (auto it = prepared.values.cbegin(); it != prepared.values.cend(); ++it) {
        columns << SqlExecutor::quoteIdentifier(it.key());
        placeholders << payloadPlaceholder(it.key());
        assignments << columns.last() + QStringLiteral(" = ") + placeholders.last();
        bound << it.value();
    }
    if (isNew) {
        executor.rawInsert(
            QStringLiteral("INSERT INTO local_orders (id, %1) VALUES (?, %2)")
                .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
            QVariantList{prepared.order.id} + bound);
    } else {
        executor.rawUpdate(QStringLiteral("UPDATE local_orders SET %1 WHERE id = ?")
                               .arg(assignments.join(QStringLiteral(", "))),
                           bound << prepared.order.id);
    }
    judgeOrderSearchText(executor, prepared.order.id, prepared.searchText);
}

// An order as stored, with its row.
struct FoundOrder {
    StoredOrder stored;
    SqlRow row;
};

// About as many lines as make a payload of kLargePayload.
constexpr qsizetype kLinesPreparedAside = 400;

// Reads the order `orderId` (with the active taxes when `withTaxes`), works its change out with
// `change(found, taxes)` and writes it with `write(executor, changed)`, off the SQL worker for a
// large order or when `manyLines`: see preparedTransaction. `found` is none for an order that
// does not exist.
template <typename Change, typename Write>
auto changeOrder(std::shared_ptr<SqlDatabase> db, qint64 orderId, bool withTaxes, bool manyLines,
                 Change change, Write write) {
    return preparedTransaction(
        std::move(db),
        [orderId, withTaxes](SqlExecutor& executor) {
            OrderInputs inputs{readOrderRow(executor, orderId), {}};
            if (withTaxes) {
                inputs.taxes = OfflineDesktopLocalRepository::_getActiveTaxes(executor);
            }
            return inputs;
        },
        [manyLines](const OrderInputs& inputs) {
            return manyLines || (inputs.row && hasLargePayload(*inputs.row));
        },
        [change](const OrderInputs& inputs) {
            std::optional<FoundOrder> found;
            if (inputs.row) {
                found = FoundOrder{readStoredOrder(*inputs.row), *inputs.row};
            }
            return change(found, inputs.taxes);
        },
        std::move(write));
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

void OfflineDesktopLocalRepository::_saveOrderWithExecutor(SqlExecutor& executor,
                                                           const OrderData& order) {
    StoredOrder whole;
    whole.payloadIsObject = true;
    storeOrder(executor, prepareOrder(order, whole, {}, OrderLines::replaced), false);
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

template <typename Answer>
QCoro::Task<std::invoke_result_t<Answer&, OrderData&&, QJsonObject&&>>
OfflineDesktopLocalRepository::_createOrderFromCart(QList<CartItem> items, QString orderType,
                                                    std::optional<QString> tableNumber,
                                                    std::optional<QString> localUuid,
                                                    Answer answer) {
    OrderData order;
    order.localUuid = localUuid.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    order.isOffline = true;
    order.tableNumber = tableNumber;
    order.status = QStringLiteral("Pending");
    order.paymentStatus = QStringLiteral("Unpaid");
    order.orderType = orderType;
    order.createdAt = QDateTime::currentDateTime();
    // The order is priced by the taxes in force when it is stored: they are read again then. Its
    // lines are made from the cart's where it is worked out, and its id is given as it is stored.
    const bool manyLines = items.size() >= kLinesPreparedAside;
    auto db = co_await _db();
    auto saving = preparedTransaction(
        db, [](SqlExecutor& executor) { return _getActiveTaxes(executor); },
        [manyLines](const QList<QJsonObject>&) { return manyLines; },
        [order, lines = shareReleasedOffThread(std::move(items))](const QList<QJsonObject>& taxes) {
            OrderData priced = order;
            priced.subtotal = cartValue(*lines);
            priced.items.reserve(lines->size());
            for (int i = 0; i < lines->size(); ++i) {
                priced.items << _orderItemFromCart(lines->at(i), i);
            }
            const TaxTotals totals = cartTaxTotals(priced.subtotal, pricingTaxes(taxes));
            priced.totalPrice = totals.total;
            priced.taxAmount = totals.taxAmount;
            StoredOrder whole;
            whole.payloadIsObject = true;
            return prepareOrder(priced, whole, {}, OrderLines::replaced);
        },
        [answer](SqlExecutor& executor, PreparedOrder prepared) {
            giveId(prepared, nextOrderId(executor));
            storeOrder(executor, prepared, true);
            _syncTableOccupancy(executor, prepared.order.tableNumber);
            return answer(std::move(prepared.order), std::move(prepared.json));
        });
    co_return co_await saving;
}

QCoro::Task<OrderData>
OfflineDesktopLocalRepository::createOrderFromCart(QList<CartItem> items, QString orderType,
                                                   std::optional<QString> tableNumber,
                                                   std::optional<QString> localUuid) {
    auto creating = _createOrderFromCart(
        std::move(items), std::move(orderType), std::move(tableNumber), std::move(localUuid),
        [](OrderData&& order, QJsonObject&&) { return std::move(order); });
    co_return co_await creating;
}

QCoro::Task<QJsonObject>
OfflineDesktopLocalRepository::createOrderFromCartAsJson(QList<CartItem> items, QString orderType,
                                                         std::optional<QString> tableNumber,
                                                         std::optional<QString> localUuid) {
    auto creating = _createOrderFromCart(
        std::move(items), std::move(orderType), std::move(tableNumber), std::move(localUuid),
        [](OrderData&&, QJsonObject&& json) { return std::move(json); });
    co_return co_await creating;
}

QCoro::Task<QSet<QString>> OfflineDesktopLocalRepository::storedOrderUuids(QStringList uuids) {
    auto db = co_await _db();
    auto reading = db->read([uuids = std::move(uuids)](SqlExecutor& executor) {
        QSet<QString> stored;
        for (const QString& uuid : uuids) {
            if (!executor
                     .rawQuery(QStringLiteral("SELECT 1 FROM local_orders WHERE local_uuid = ?"),
                               {uuid})
                     .isEmpty()) {
                stored.insert(uuid);
            }
        }
        return stored;
    });
    co_return co_await reading;
}

QCoro::Task<QMap<qint64, int>>
OfflineDesktopLocalRepository::storedOrderRounds(QList<qint64> orderIds) {
    auto db = co_await _db();
    auto reading = db->read([orderIds = std::move(orderIds)](SqlExecutor& executor) {
        const QString payload = orderPayloadJsonSql(QStringLiteral("o.payload_json"));
        // A line's round is read from the line itself; a payload of another shape has none.
        const QString sql =
            QStringLiteral("SELECT (SELECT MAX(CAST(j.value ->> 'round' AS INTEGER)) "
                           "FROM json_each(CASE WHEN json_valid(%1) AND json_type(%1, '$.items') "
                           "= 'array' THEN %1 ELSE '[]' END, '$.items') AS j "
                           "WHERE j.type = 'object') AS round "
                           "FROM local_orders AS o WHERE o.id = ?")
                .arg(payload);
        QMap<qint64, int> rounds;
        for (const qint64 id : orderIds) {
            const SqlRows rows = executor.rawQuery(sql, {id});
            if (!rows.isEmpty()) {
                rounds.insert(id, rows.first().value(QStringLiteral("round")).toInt());
            }
        }
        return rounds;
    });
    co_return co_await reading;
}

QCoro::Task<bool> OfflineDesktopLocalRepository::updateOrderFromCart(
    qint64 orderId, QList<CartItem> items, std::optional<QString> tableNumber,
    std::optional<QString> guestName, std::optional<QString> guestPhone) {
    struct Update {
        std::optional<PreparedOrder> prepared;
        std::optional<QString> previousTable;
    };
    const bool manyLines = items.size() >= kLinesPreparedAside;
    auto db = co_await _db();
    auto saving = changeOrder(
        db, orderId, true, manyLines,
        [lines = shareReleasedOffThread(std::move(items)), tableNumber, guestName,
         guestPhone](const std::optional<FoundOrder>& stored, const QList<QJsonObject>& taxes) {
            if (!stored) {
                return Update{};
            }
            const OrderData& found = stored->stored.order;
            refuseLineChange(found);
            const double subtotal = cartValue(*lines);
            const TaxTotals totals = cartTaxTotals(subtotal, pricingTaxes(taxes));
            OrderData order = found;
            order.tableNumber = tableNumber ? tableNumber : found.tableNumber;
            order.guestName = guestName ? guestName : found.guestName;
            order.guestPhone = guestPhone ? guestPhone : found.guestPhone;
            order.subtotal = subtotal;
            order.taxAmount = totals.taxAmount;
            order.totalPrice = totals.total;
            order.discountTotal = 0;
            order.items.clear();
            for (int i = 0; i < lines->size(); ++i) {
                order.items << _orderItemFromCart(lines->at(i), i);
            }
            return Update{prepareOrder(order, stored->stored, stored->row, OrderLines::replaced),
                          found.tableNumber};
        },
        [](SqlExecutor& executor, Update update) {
            if (!update.prepared) {
                return false;
            }
            storeOrder(executor, *update.prepared, false);
            const std::optional<QString>& table = update.prepared->order.tableNumber;
            _syncTableOccupancy(executor, update.previousTable);
            if (tableNumberKey(table.value_or(QString())) !=
                tableNumberKey(update.previousTable.value_or(QString()))) {
                _syncTableOccupancy(executor, table);
            }
            return true;
        });
    co_return co_await saving;
}

QCoro::Task<bool> OfflineDesktopLocalRepository::updateOrderStatus(qint64 orderId, QString status) {
    auto db = co_await _db();
    auto saving = changeOrder(
        db, orderId, false, false,
        [status](const std::optional<FoundOrder>& stored,
                 const QList<QJsonObject>&) -> std::optional<PreparedOrder> {
            if (!stored) {
                return std::nullopt;
            }
            OrderData order = stored->stored.order;
            order.status = status;
            return prepareOrder(order, stored->stored, stored->row, OrderLines::kept);
        },
        [](SqlExecutor& executor, std::optional<PreparedOrder> prepared) {
            if (!prepared) {
                return false;
            }
            storeOrder(executor, *prepared, false);
            _syncTableOccupancy(executor, prepared->order.tableNumber);
            return true;
        });
    co_return co_await saving;
}

QCoro::Task<QJsonObject> OfflineDesktopLocalRepository::completePayment(
    qint64 orderId, QString paymentMethod, std::optional<double> amountTendered,
    std::optional<QString> transactionId, std::optional<QString> paymentDiscountType,
    std::optional<double> paymentDiscountValue, std::optional<double> confirmedTotal) {
    // The answer, and the order to write when the payment is taken.
    struct Payment {
        QJsonObject answer;
        std::optional<PreparedOrder> prepared;
    };
    auto db = co_await _db();
    auto paying = changeOrder(
        db, orderId, false, false,
        [=](const std::optional<FoundOrder>& stored, const QList<QJsonObject>&) {
            const auto failure = [](const QString& message) {
                return Payment{QJsonObject{{QStringLiteral("success"), false},
                                           {QStringLiteral("message"), message}},
                               std::nullopt};
            };
            if (!stored) {
                return failure(kNotFoundMessage);
            }
            OrderData order = stored->stored.order;
            // A second payment would take the discount again from the already reduced total.
            if (order.paymentStatus.value_or(QString()).trimmed().toLower() == u"paid") {
                return failure(kPaidMessage);
            }
            if (order.status.trimmed().toLower() == u"cancelled") {
                return failure(kCancelledMessage);
            }
            // The operator confirmed the figures shown: a total changed meanwhile (an edit stored
            // while the sheet was open) is not settled in their place.
            if (confirmedTotal && roundMoney(*confirmedTotal) != roundMoney(order.totalPrice)) {
                Payment refused = failure(totalChangedMessage(order.totalPrice));
                refused.answer.insert(QStringLiteral("order"), order.toJson());
                return refused;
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
            Payment payment{{}, prepareOrder(order, stored->stored, stored->row, OrderLines::kept)};
            payment.answer = QJsonObject{{QStringLiteral("success"), true},
                                         {QStringLiteral("order"), payment.prepared->json},
                                         {QStringLiteral("change"), change}};
            return payment;
        },
        [](SqlExecutor& executor, Payment payment) {
            if (payment.prepared) {
                storeOrder(executor, *payment.prepared, false);
                _syncTableOccupancy(executor, payment.prepared->order.tableNumber);
            }
            return payment.answer;
        });
    co_return co_await paying;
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
    auto reading =
        db->read([orderId](SqlExecutor& executor) { return readOrderRow(executor, orderId); });
    std::optional<SqlRow> row = co_await reading;
    if (!row) {
        co_return std::nullopt;
    }
    if (!hasLargePayload(*row)) {
        co_return _orderFromRow(*row);
    }
    // Parsing a large payload takes a long moment: never on the caller's (the window's) thread.
    auto parsing = runInBackground([row = std::move(*row)] { return _orderFromRow(row); });
    co_return co_await parsing;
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
