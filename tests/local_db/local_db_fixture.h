#pragma once

#include <memory>

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/local_db/offline_desktop_database.h"
#include "core/utils/iso_date_time.h"
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/pos/models/cart_item.h"
#include "platform/sql/sql_database.h"
#include "support/task_runner.h"

// A fresh local database in its own temporary folder, with the repository over it.
struct LocalDbFixture {
    QTemporaryDir dir;
    std::shared_ptr<OfflineDesktopDatabase> holder =
        std::make_shared<OfflineDesktopDatabase>(dir.path());
    OfflineDesktopLocalRepository repository{holder};

    ~LocalDbFixture() {
        // Closed before the folder goes, so the worker is not deleting the journal meanwhile.
        // A close that fails is reported; thrown from here it would end the program and hide
        // the failure that may have brought the test here.
        try {
            runTask(holder->close());
        } catch (const std::exception& e) {
            qWarning("The test database did not close: %s", e.what());
        }
    }

    std::shared_ptr<SqlDatabase> db() { return runTask(holder->database()); }

    SqlRows rows(const QString& sql, const QVariantList& args = {}) {
        return runTask(db()->rawQuery(sql, args));
    }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) {
        const SqlRows result = rows(sql, args);
        return result.isEmpty() ? QVariant() : result.first().first();
    }
    qint64 insert(const QString& table, const QVariantMap& values) {
        return runTask(db()->insert(table, values));
    }

    // Moves an order to another creation time, in its column and its payload alike.
    void setCreatedAt(qint64 orderId, const QDateTime& time) {
        const QString text = toIsoUtcString(time);
        runTask(db()->rawUpdate(QStringLiteral("UPDATE local_orders SET created_at = ?, "
                                               "payload_json = json_set(payload_json, "
                                               "'$.created_at', ?) WHERE id = ?"),
                                {text, text, orderId}));
    }

    // An active tax "GST" of 5 %, the tax most order tests price with.
    void addGst() {
        runTask(repository.createTax(QJsonObject{{"name", "GST"}, {"rate", 5}, {"is_active", 1}}));
    }

    // The table of that number as the repository lists it; an empty record when none has it.
    RestaurantTable table(const QString& number) {
        for (const RestaurantTable& t : runTask(repository.getTables())) {
            if (t.tableNumber == number) {
                return t;
            }
        }
        return {};
    }

    QString tableStatus(const QString& number) {
        return scalar(QStringLiteral("SELECT status FROM restaurant_tables WHERE table_number = ?"),
                      {number})
            .toString();
    }
};

inline MenuItem testMenuItem(qint64 id, const QString& name, double price, qint64 categoryId = 1) {
    MenuItem item;
    item.id = id;
    item.name = name;
    item.price = price;
    item.categoryId = categoryId;
    return item;
}

// A cart line of `quantity` units at `unitPrice`.
inline CartItem testLine(const MenuItem& item, int quantity, double unitPrice,
                         const QList<CartAddon>& addons = {}) {
    CartItem line;
    line.menuItem = item;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.basePrice = unitPrice;
    line.addons = addons;
    line.lineId = buildLineId(item.id, addons, std::nullopt);
    return line;
}

inline CartItem testLine(qint64 id, const QString& name, int quantity, double unitPrice) {
    return testLine(testMenuItem(id, name, unitPrice), quantity, unitPrice);
}

// A banquet's cart: `count` lines, "Banquet dish 1" onwards, one each at ₹40.
inline QList<CartItem> banquetLines(int count) {
    QList<CartItem> lines;
    for (int i = 1; i <= count; ++i) {
        lines << testLine(i, QStringLiteral("Banquet dish %1").arg(i), 1, 40);
    }
    return lines;
}
