#pragma once

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTest>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "core/widgets/shown_picture.h"
#include "core/widgets/theme_applier.h"
#include "features/pos/models/cart_item.h"
#include "features/pos/models/menu_item.h"
#include "features/pos/models/restaurant_table.h"

// Installs the light or dark theme on the application, as the root view does.
inline void applyPosTheme(ThemeMode mode) {
    AppTheme::setThemeMode(mode);
    ThemeApplier::apply(*qApp);
}

// Folder in the build tree where the screenshot tests leave their PNG files.
inline QString posScreenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// Saves what `window` shows as screenshots/<name>.png, once the pictures it asked for have come
// (or failed); false when they did not within 10 s or the file cannot be written.
inline bool savePosScreenshot(QWidget& window, const QString& name) {
    const bool settled = QTest::qWaitFor(
        [&window] {
            const QList<ShownPicture*> pictures = window.findChildren<ShownPicture*>();
            return std::none_of(pictures.begin(), pictures.end(),
                                [](const ShownPicture* p) { return p->loading(); });
        },
        10000);
    // A text or list changed just before is laid out on the next turn of the loop, as on screen.
    QTest::qWait(20);
    return settled && window.grab().toImage().save(posScreenshotFolder() + u'/' + name +
                                                   QStringLiteral(".png"));
}

// Small catalogue and floor records for the screens.
inline MenuItem posMenuItem(qint64 id, const QString& name, double price, qint64 categoryId = 1) {
    MenuItem item;
    item.id = id;
    item.name = name;
    item.price = price;
    item.categoryId = categoryId;
    return item;
}

inline AddonItem posAddon(qint64 id, const QString& name, double price, int min = 0, int max = 5,
                          int defaultQuantity = 0) {
    AddonItem addon;
    addon.id = id;
    addon.name = name;
    addon.price = price;
    addon.minQuantity = min;
    addon.maxQuantity = max;
    addon.defaultQuantity = defaultQuantity;
    return addon;
}

inline MenuItem posPizza() {
    MenuItem pizza = posMenuItem(3, QStringLiteral("Margherita Pizza"), 250);
    pizza.hasVariations = true;
    pizza.variations = {MenuItemVariation{31, QStringLiteral("Regular"), 250, true, 0},
                        MenuItemVariation{32, QStringLiteral("Large"), 390, true, 1}};
    pizza.addons = {posAddon(41, QStringLiteral("Extra Cheese"), 40),
                    posAddon(42, QStringLiteral("Jalapeños"), 25, 0, 3, 1),
                    posAddon(43, QStringLiteral("Garlic Dip"), 30, 1, 2)};
    pizza.addons[2].isRequired = true;
    return pizza;
}

inline RestaurantTable posTable(qint64 id, const QString& number, const QString& status,
                                int capacity = 4) {
    RestaurantTable table;
    table.id = id;
    table.tableNumber = number;
    table.status = status;
    table.capacity = capacity;
    return table;
}

// A name of 300 characters: `first`, then `word` again and again, cut at 300.
inline QString posLongName(const QString& first, const QString& word) {
    QString name = first;
    while (name.size() < 300) {
        name += u' ' + word;
    }
    name.truncate(300);
    return name;
}

// Units by dish name: what a cart, an order or a saved cart holds, as a count a test compares.
using Units = QMap<QString, int>;

inline Units unitsOf(const QList<CartItem>& lines) {
    Units units;
    for (const CartItem& line : lines) {
        units[line.menuItem.name] += line.quantity;
    }
    return units;
}

// The units of a saved cart's text, as the saved-carts file holds it.
inline Units unitsOfSavedCart(const QString& text) {
    Units units;
    for (const QJsonValue line : QJsonDocument::fromJson(text.toUtf8()).array()) {
        units[line[QLatin1String("menu_item")][QLatin1String("name")].toString()] +=
            line[QLatin1String("quantity")].toInt();
    }
    return units;
}
