/*
 * Derives an order's payment label, its pill colours and whether the payment pill shows, from
 * trimmed, lower-cased status texts; the paid test itself is SettledOrder's. It also finds the
 * table an order sits at. The table list is read from the provider container, or awaited when it
 * is not ready. Numbers are matched exactly first, then by tableNumberKey, and a placeholder built
 * from the order is the fallback.
 */
#include "features/orders/controllers/order_pills.h"

#include "core/theme/app_theme.h"
#include "core/theme/screen_colors.h"
#include "features/orders/models/settled_order.h"
#include "features/pos/providers/menu_provider.h"
#include "platform/providers/provider_container.h"

namespace {

QString trimmedPaymentStatus(const OrderData& order) {
    return order.paymentStatus.value_or(QString()).trimmed().toLower();
}

} // namespace

bool OrderPills::_isPaymentComplete(const OrderData& order) {
    return SettledOrder::isPaymentComplete(order);
}

QString OrderPills::_paymentStatusLabel(const OrderData& order) {
    const QString status = trimmedPaymentStatus(order);
    if (status == u"partial") {
        return QStringLiteral("PARTIAL");
    }
    if (status == u"paid") {
        return QStringLiteral("PAID");
    }
    return QStringLiteral("UNPAID");
}

QColor OrderPills::_paymentStatusColor(const OrderData& order) {
    return trimmedPaymentStatus(order) == u"partial" ? ScreenColors::materialOrange()
                                                     : ScreenColors::red();
}

QColor OrderPills::_statusColor(const QString& status) {
    // The status is only lower-cased here, not trimmed as in the payment and cancelled tests, so "
    // pending" takes the secondary text colour.
    const QString s = status.toLower();
    if (s == u"pending") {
        return ScreenColors::amber();
    }
    if (s == u"preparing") {
        return ScreenColors::blue();
    }
    if (s == u"served") {
        return ScreenColors::emerald();
    }
    if (s == u"completed") {
        return ScreenColors::indigo();
    }
    if (s == u"cancelled") {
        return ScreenColors::red();
    }
    return AppTheme::textSecondary();
}

bool OrderPills::_showsPaymentPill(const OrderData& order) {
    return !_isPaymentComplete(order) && order.status.trimmed().toLower() != u"cancelled";
}

RestaurantTable OrderPills::_fallbackOrderTable(const OrderData& order) {
    RestaurantTable table;
    table.id = 0;
    table.tableNumber = order.tableNumber.value_or(QString());
    table.capacity = 0;
    table.status = QStringLiteral("Occupied");
    table.positionX = 0;
    table.positionY = 0;
    table.width = 80;
    table.height = 80;
    table.shape = QStringLiteral("rectangle");
    return table;
}

QCoro::Task<RestaurantTable> OrderPills::_resolveOrderTable(ProviderContainer& container,
                                                            OrderData order) {
    // A missing or blank table number goes straight to the placeholder without touching the table
    // list.
    if (!order.tableNumber || order.tableNumber->trimmed().isEmpty()) {
        co_return _fallbackOrderTable(order);
    }
    QList<RestaurantTable> tables;
    // While the floor is read again (a table was renamed or deleted) the list held is the one
    // from before: a number would name the table it used to.
    const AsyncValue<QList<RestaurantTable>> current = container.read(tablesProvider);
    // The held list is used only when it has a value, is not reloading and is non-empty. Otherwise
    // the provider's future is awaited, so an empty held list is asked for again.
    if (current.hasValue() && !current.isLoading() && !current.value().isEmpty()) {
        tables = current.value();
    } else {
        try {
            auto loading = tablesProvider.future(container);
            tables = co_await std::move(loading);
        } catch (const std::exception&) {
            tables.clear(); // a failed list counts as an empty one
        }
    }
    // The number as written first: older files may hold both "T1" and "t1".
    for (const RestaurantTable& table : tables) {
        if (table.tableNumber == *order.tableNumber) {
            co_return table;
        }
    }
    // Both sides go through tableNumberKey, so a number written differently in a way the key
    // ignores still finds its table. The exact pass before it lets an exact match win over such a
    // match.
    for (const RestaurantTable& table : tables) {
        if (tableNumberKey(table.tableNumber) == tableNumberKey(*order.tableNumber)) {
            co_return table;
        }
    }
    co_return _fallbackOrderTable(order);
}
