/*
 * Builds a fixed catalogue for the point-of-sale view tests and hands it to the app through
 * provider overrides. The constructor fills seven dishes, each set up for a case a card must show:
 * a locally drawn picture, a path to no file, variations, the variation flag with none, add-ons,
 * an unavailable dish and the shared pizza. It also fills three categories and seven tables, five
 * of them given a pricing zone. overrides() is called after construction and serves copies of the
 * three lists.
 */
#pragma once

#include <memory>
#include <vector>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "features/pos/providers/menu_provider.h"
#include "features/pos/providers/order_service.h"
#include "pos_views_fixture.h"

// A small menu, its categories and a floor of tables in three zones, served by provider
// overrides; `imageFolder` receives one generated picture so that a card shows a local file.
struct PosCatalogue {
    QList<MenuItem> menu;
    QList<Category> categories;
    QList<RestaurantTable> tables;

    // With an empty folder no file is written, and the tikka keeps the default image path, since
    // posMenuItem sets none.
    explicit PosCatalogue(const QString& imageFolder = QString()) {
        categories = {Category{1, QStringLiteral("Starters"), std::nullopt},
                      Category{2, QStringLiteral("Mains"), std::nullopt},
                      Category{3, QStringLiteral("Drinks"), std::nullopt}};
        MenuItem tikka = posMenuItem(1, QStringLiteral("Paneer Tikka"), 220, 1);
        if (!imageFolder.isEmpty()) {
            QImage picture(320, 240, QImage::Format_RGB32);
            QPainter painter(&picture);
            QLinearGradient gradient(0, 0, 320, 240);
            gradient.setColorAt(0, QColor(0xF5, 0x9E, 0x0B));
            gradient.setColorAt(1, QColor(0xDC, 0x26, 0x26));
            painter.fillRect(picture.rect(), gradient);
            // The painter is ended before saving, so the gradient is complete in the file.
            painter.end();
            const QString file = QDir(imageFolder).filePath(QStringLiteral("tikka.png"));
            picture.save(file);
            tikka.imagePath = file;
        }
        MenuItem soup = posMenuItem(2, QStringLiteral("Tomato Soup"), 120, 1);
        // This path points at no existing file, so the soup's card gets a picture that cannot be
        // loaded.
        soup.imagePath = QStringLiteral("/no/such/picture.png");
        MenuItem biryani = posMenuItem(4, QStringLiteral("Chicken Biryani"), 320, 2);
        biryani.hasVariations = true;
        biryani.variations = {MenuItemVariation{51, QStringLiteral("Half"), 320, true, 0},
                              MenuItemVariation{52, QStringLiteral("Full"), 480, true, 1}};
        MenuItem dal = posMenuItem(5, QStringLiteral("Dal Makhani"), 260, 2);
        dal.isAvailable = false;
        MenuItem lassi = posMenuItem(6, QStringLiteral("Mango Lassi"), 90, 3);
        lassi.addons = {posAddon(61, QStringLiteral("Extra Mango"), 20)};
        MenuItem chai = posMenuItem(7, QStringLiteral("Masala Chai"), 40, 3);
        chai.hasVariations = true; // the flag without variations: added directly
        MenuItem pizza = posPizza();
        pizza.categoryId = 2;
        // Pizza sits third, so the list is not in id order, and the providers serve it in exactly
        // this order.
        menu = {tikka, soup, pizza, biryani, dal, lassi, chai};

        // Every zoned table gets pricing zone id 1, so Main Hall and patio differ only by their
        // names.
        const auto zoned = [](RestaurantTable t, const char* zone) {
            PricingZoneSnapshot snapshot;
            snapshot.id = 1;
            snapshot.name = QString::fromUtf8(zone);
            t.pricingZone = snapshot;
            return t;
        };
        RestaurantTable t2 = posTable(2, QStringLiteral("2"), QStringLiteral("Occupied"));
        t2.activeOrderTotal = 1234.5;
        // t2 carries both this plain zone text and, further down, a Main Hall pricing zone.
        t2.zone = QStringLiteral("Window");
        RestaurantTable t10 = posTable(10, QStringLiteral("10"), QStringLiteral("Available"), 6);
        RestaurantTable a1 = posTable(11, QStringLiteral("A1"), QStringLiteral("Reserved"), 2);
        RestaurantTable p1 = posTable(21, QStringLiteral("P1"), QStringLiteral("Occupied"), 4);
        p1.activeOrderTotal = 560;
        RestaurantTable p2 = posTable(22, QStringLiteral("P2"), QStringLiteral("Available"), 4);
        RestaurantTable b1 = posTable(31, QStringLiteral("B1"), QStringLiteral("Available"), 2);
        RestaurantTable b2 = posTable(32, QStringLiteral("B2"), QStringLiteral("Cleaning"), 2);
        // B1 and B2 are left without a pricing zone.
        tables = {zoned(t10, "Main Hall"),
                  zoned(t2, "Main Hall"),
                  zoned(a1, "Main Hall"),
                  zoned(p1, "patio"),
                  zoned(p2, "patio"),
                  b1,
                  b2};
    }

    // The lists are copied into the lambdas, so later changes to the fixture do not reach the
    // providers; each call returns the lists as they were at this point.
    std::vector<Override> overrides() const {
        auto m = menu;
        auto c = categories;
        auto t = tables;
        return {allMenuItemsProvider.overrideWith(
                    [m](Ref) -> QCoro::Task<QList<MenuItem>> { co_return m; }),
                categoriesProvider.overrideWith(
                    [c](Ref) -> QCoro::Task<QList<Category>> { co_return c; }),
                tablesProvider.overrideWith(
                    [t](Ref) -> QCoro::Task<QList<RestaurantTable>> { co_return t; })};
    }
};
