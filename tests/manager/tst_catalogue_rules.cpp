// The catalogue pages' rules that need no window: slugs, numbers, the visible lists, the card
// readings, the forms' start values, validation and what they save, and reading a menu file.
#include "support/test_environment.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/utils/decimal_text.h"
#include "features/manager/controllers/catalogue_rules.h"
#include "features/manager/controllers/category_management.h"
#include "features/manager/controllers/managed_menu_items_model.h"
#include "features/manager/controllers/menu_item_form.h"
#include "features/manager/controllers/menu_item_management.h"
#include "features/manager/controllers/table_management.h"
#include "features/manager/controllers/tax_management.h"
#include "features/offline_desktop/data/offline_menu_import.h"

namespace {

// Reads the key from each row as text through QVariant, so the numeric table number 12 comes out
// as "12" and a missing key as an empty string.
QStringList names(const QList<QJsonObject>& rows, const char* key) {
    QStringList list;
    for (const QJsonObject& row : rows) {
        list << row.value(QLatin1String(key)).toVariant().toString();
    }
    return list;
}

// What the slug field shows after the name is typed one character at a time.
QString typeName(const QString& name, QString slug = QString()) {
    // Calls the rule once per prefix, passing in the slug from the previous call: "Tea" goes
    // through "T", "Te" and "Tea".
    QString typed;
    for (const QChar c : name) {
        typed += c;
        slug = slugAfterNameChange(slug, typed);
    }
    return slug;
}

} // namespace

using namespace menu_item_management;

class TestCatalogueRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slugRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        // Runs of spaces and symbols become one hyphen, and hyphens at either end are kept: "(Veg)
        // Starters" gives "-veg-starters" and "Drinks!" gives "drinks-".
        QTest::newRow("words") << "Main Course"
                               << "main-course";
        QTest::newRow("runs") << "Soup & Salad"
                              << "soup-salad";
        QTest::newRow("leading") << "(Veg) Starters"
                                 << "-veg-starters";
        QTest::newRow("trailing") << "Drinks!"
                                  << "drinks-";
        // A non-ASCII letter is treated like a symbol, so "Café" ends in a hyphen.
        QTest::newRow("accent") << "Café"
                                << "caf-";
        // Outer blanks are dropped first, so all-blank text gives an empty slug, while "***" gives
        // a single hyphen.
        QTest::newRow("outer blanks") << "  Tea  "
                                      << "tea";
        QTest::newRow("symbols") << "***"
                                 << "-";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void slugRule() {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(toSlug(text), slug);
    }

    void slugFollowsTheNameOnlyWhileTypedAtTheEnd() {
        QCOMPARE(typeName(QStringLiteral("Veg Pizza")), QStringLiteral("veg-pizza"));
        QCOMPARE(typeName(QStringLiteral("Pizza!")), QStringLiteral("pizza-"));
        // Drinks -> drinks; deleting the s keeps it, typing it again keeps it, one more follows.
        QString slug = typeName(QStringLiteral("Drinks"));
        QCOMPARE(slug, QStringLiteral("drinks"));
        slug = slugAfterNameChange(slug, QStringLiteral("Drink"));
        QCOMPARE(slug, QStringLiteral("drinks"));
        slug = slugAfterNameChange(slug, QStringLiteral("Drinks"));
        QCOMPARE(slug, QStringLiteral("drinks"));
        slug = slugAfterNameChange(slug, QStringLiteral("Drinks2"));
        QCOMPARE(slug, QStringLiteral("drinks2"));
        // A slug written by hand stays; emptied, it follows again.
        QCOMPARE(slugAfterNameChange(QStringLiteral("house-special"), QStringLiteral("Thalis")),
                 QStringLiteral("house-special"));
        QCOMPARE(slugAfterNameChange(QString(), QStringLiteral("Thalis")),
                 QStringLiteral("thalis"));
        // Pasted whole into an empty name.
        QCOMPARE(slugAfterNameChange(QString(), QStringLiteral("Main Course")),
                 QStringLiteral("main-course"));

        // The forms: a new category follows, an edited one never does.
        category_management::CategoryForm fresh;
        // On a new form, setName fills in the slug as the name changes.
        fresh.setName(QStringLiteral("Starters"));
        QCOMPARE(fresh.slug, QStringLiteral("starters"));
        // A null slug on the row reads as empty. setName leaves it empty, and payload sends it as
        // "".
        category_management::CategoryForm edited = category_management::CategoryForm::forExisting(
            QJsonObject{{"id", 3}, {"name", "Mains"}, {"slug", QJsonValue()}});
        edited.setName(QStringLiteral("Main Dishes"));
        QCOMPARE(edited.slug, QString());
        QCOMPARE(edited.payload(), QJsonObject({{"name", "Main Dishes"}, {"slug", ""}}));
        // A form with no name has a validation error.
        QCOMPARE(category_management::CategoryForm().validationError().has_value(), true);
    }

    void numbersAreFiniteAndInUsualNotation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        // readDecimal trims blanks and accepts a sign, a leading point and an exponent. It refuses
        // a comma decimal, nan, infinity, a value that overflows a double such as 1e999, and hex.
        QTest::newRow("whole") << "18" << true << 18.0;
        QTest::newRow("blanks") << " 2.5 " << true << 2.5;
        QTest::newRow("sign") << "+5" << true << 5.0;
        QTest::newRow("negative") << "-5" << true << -5.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1e2" << true << 100.0;
        QTest::newRow("comma") << "12,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
    }
    void numbersAreFiniteAndInUsualNotation() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> read = readDecimal(text);
        QCOMPARE(read.has_value(), readable);
        if (readable) {
            QCOMPARE(*read, value);
        }
        // shortestDecimalText keeps one decimal place on a whole number, so 18 reads "18.0".
        // parseWholeNumber trims blanks and refuses any fraction. These checks run again in every
        // data row.
        QCOMPARE(shortestDecimalText(18), QStringLiteral("18.0"));
        QCOMPARE(shortestDecimalText(2.5), QStringLiteral("2.5"));
        QCOMPARE(parseWholeNumber(QStringLiteral(" -2 ")), std::optional<qint64>(-2));
        QCOMPARE(parseWholeNumber(QStringLiteral("20.5")), std::nullopt);
    }

    void menuListFiltersByNameAndCategory() {
        const QList<QJsonObject> rows{
            {{"id", 1}, {"name", "Pizza"}, {"category_id", 1}},
            {{"id", 2}, {"name", "Spicy Pizza"}, {"category_id", 2}},
            {{"id", 3}, {"name", "Tea "}, {"category_id", 2}, {"description", "pizza"}},
            {{"id", 4}, {"name", "Soda"}},
        };
        // Search is case-insensitive and looks at the name only: "Tea " has pizza in its
        // description but is not shown.
        QCOMPARE(names(visibleMenuItems(rows, QStringLiteral("piz"), std::nullopt), "name"),
                 QStringList({"Pizza", "Spicy Pizza"}));
        QCOMPARE(names(visibleMenuItems(rows, QStringLiteral("PIZ"), 2), "name"),
                 QStringList({"Spicy Pizza"}));
        QCOMPARE(names(visibleMenuItems(rows, QStringLiteral("a "), std::nullopt), "name"),
                 QStringList({"Tea "})); // blanks are not trimmed
        // A category no row has shows nothing, while no category shows all four rows, Soda
        // included even though it has no category.
        QCOMPARE(visibleMenuItems(rows, QString(), 99).size(), 0);
        QCOMPARE(visibleMenuItems(rows, QString(), std::nullopt).size(), 4);
        // Below 850 wide the page uses a list. The grid has 3 columns below 1100 and 4 from 1100.
        QCOMPARE(usesListLayout(849), true);
        QCOMPARE(usesListLayout(850), false);
        QCOMPARE(gridColumns(1099), 3);
        QCOMPARE(gridColumns(1100), 4);
    }

    // The page's model shows exactly the rows of the visible-list rule, for every search and
    // chip, however the rows carry their names and categories.
    void menuModelFiltersAsTheRule() {
        // Rows carry category ids as 2.0, "2", 2.7, -1 and null, and names as a number, absent,
        // null, non-ASCII and markup, so the model's reading must agree with the rule in each
        // case.
        const QList<QJsonObject> rows{
            {{"id", 1}, {"name", "Pizza"}, {"category_id", 1}},
            {{"id", 2}, {"name", "Spicy Pizza"}, {"category_id", 2.0}},
            {{"id", 3}, {"name", "Tea "}, {"category_id", 2}, {"description", "pizza"}},
            {{"id", 4}, {"name", "Soda"}},
            {{"id", 5}, {"name", 12}, {"category_id", "2"}},
            {{"id", 6}, {"category_id", 1}},
            {{"id", 7}, {"name", QJsonValue::Null}, {"category_id", QJsonValue::Null}},
            {{"id", 8}, {"name", "ÄPFEL Strudel"}, {"category_id", 2.7}},
            {{"id", 9}, {"name", "İstanbul Kebab"}, {"category_id", -1}},
            {{"id", 10}, {"name", "<b>Pizza</b>"}, {"category_id", 1}},
        };
        ManagedMenuItemsModel model;
        // Counts model resets; a first setRows resets once.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(rows);
        QCOMPARE(resets.size(), 1);
        // The searches include a blank, digits, upper and lower Ä, an i with a combining dot, a
        // markup fragment and an upper-case word.
        const QStringList searches{"",  "piz", "PIZ", "a ", " ",  "12",    "äp",   "ÄP",
                                   "i̇", "zz",  "<b>", "2",  "ea", "pizza", "KEBAB"};
        const QList<std::optional<qint64>> chips{std::nullopt, 1, 2, -1, 99};
        for (const std::optional<qint64>& chip : chips) {
            model.setCategory(chip);
            for (const QString& search : searches) {
                model.setSearch(search);
                // Every one of the 5 chips × 15 searches, 75 cases, must give the very rows the
                // rule gives, in the same order, since the lists are compared element by element.
                QVERIFY2(model.shownRows() == visibleMenuItems(rows, search, chip),
                         qPrintable(QStringLiteral("\"%1\" in %2")
                                        .arg(search)
                                        .arg(chip ? QString::number(*chip) : "All")));
                QCOMPARE(model.rowCount(), int(model.shownRows().size()));
            }
        }
        // New rows keep the search and the chip.
        model.setCategory(std::nullopt);
        model.setSearch(QStringLiteral("piz"));
        QList<QJsonObject> more = rows;
        more.append(QJsonObject{{"id", 11}, {"name", "Pizza Bianca"}});
        model.setRows(more);
        QCOMPARE(model.shownRows(), visibleMenuItems(more, QStringLiteral("piz"), std::nullopt));
        // Pizza is still the first shown row after new rows are added.
        QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("Pizza"));
        // A keystroke that shows the same rows leaves the cards alone.
        resets.clear();
        model.setSearch(QStringLiteral("pizz"));
        QCOMPARE(resets.size(), 0);
        model.setSearch(QStringLiteral("pizza b"));
        QCOMPARE(resets.size(), 1);
    }

    void menuCardReadsItsRowStrictly_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("prep");
        // Availability takes true or the number 1. A price prints with the rupee sign and two
        // decimals, and a nested category object supplies the name.
        QTest::newRow("flags as booleans")
            << QJsonObject{{"is_available", true},
                           {"price", 12.5},
                           {"prep_time_minutes", 15},
                           {"category", QJsonObject{{"name", "Mains"}}}}
            << true << "₹12.50"
            << "Mains"
            << "15m";
        // The text price "abc" shows as ₹0.00, a prep time of 0 still gets a "0m" badge, and a
        // missing category reads Uncategorized.
        QTest::newRow("number 1 counts")
            << QJsonObject{{"is_available", 1}, {"price", "abc"}, {"prep_time_minutes", 0}} << true
            << "₹0.00"
            << "Uncategorized"
            << "0m";
        // The text "1" does not count as available, an empty category object reads Uncategorized,
        // and a missing prep time gives no badge, which value_or turns into an empty string.
        QTest::newRow("text 1 does not")
            << QJsonObject{{"is_available", "1"}, {"category", QJsonObject{}}} << false << "₹0.00"
            << "Uncategorized"
            << "";
        QTest::newRow("absent is unavailable") << QJsonObject{} << false << "₹0.00"
                                               << "Uncategorized"
                                               << "";
    }
    void menuCardReadsItsRowStrictly() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, available);
        QFETCH(QString, price);
        QFETCH(QString, category);
        QFETCH(QString, prep);
        const MenuItemCardData card = menuItemCardData(row);
        QCOMPARE(card.available, available);
        QCOMPARE(card.priceText, price);
        QCOMPARE(card.categoryName, category);
        QCOMPARE(card.prepTimeBadge.value_or(QString()), prep);
    }

    void newMenuItemFormStartsAndSavesWithDefaults() {
        // A new item form with one category to choose: id 4, named Mains.
        MenuItemForm form = MenuItemForm::forNewItem({QJsonObject{{"id", 4}, {"name", "Mains"}}});
        QCOMPARE(form.available, true);
        QCOMPARE(form.addon, false);
        QCOMPARE(form.hasVariations, false);
        QCOMPARE(form.prepTimeText, QStringLiteral("15"));
        QCOMPARE(form.priceText, QString());
        // The name is checked before the category.
        QCOMPARE(form.validationError(), std::optional<QString>("Enter the item's name."));
        form.setName(QStringLiteral("Veg Thali"));
        QCOMPARE(form.validationError(), std::optional<QString>("Choose a category."));
        form.categoryId = 4;
        QCOMPARE(form.validationError(), std::nullopt);
        const ManagedMenuItemDraft draft = form.draft();
        // An empty price text drafts as 0, and the prep time keeps its default of 15. The category
        // name is found by id in the list given at creation.
        QCOMPARE(draft.price, 0.0);
        QCOMPARE(draft.prepTimeMinutes, 15);
        QCOMPARE(draft.slug, QStringLiteral("veg-thali"));
        QCOMPARE(draft.categoryName, std::optional<QString>("Mains"));
        QVERIFY(draft.addons.isEmpty());
        // With no category to choose from, the form says what to do first.
        QCOMPARE(MenuItemForm::forNewItem({}).validationError().has_value(), true);
    }

    void menuItemDraftRules() {
        // Option prices are 180 and 0, and the addons list holds one object and the bare number 3.
        const QJsonObject row{
            {"id", 7},
            {"name", "Pizza"},
            {"slug", QJsonValue()},
            {"price", 12.5},
            {"category_id", 9},
            {"is_available", 0},
            {"has_variations", true},
            {"variation_type_id", 3},
            {"variations", QJsonArray{QJsonObject{{"id", 1}, {"name", "Small"}, {"price", 180}},
                                      QJsonObject{{"id", 2}, {"name", "Large"}, {"price", 0}}}},
            {"addons", QJsonArray{QJsonObject{{"id", 5}, {"name", "Cheese"}, {"price", 40}}, 3}},
        };
        MenuItemForm form = MenuItemForm::forExisting(row, {});
        // The stored price shows with two decimals, 12.5 as "12.50", and is_available 0 reads as
        // false.
        QCOMPARE(form.priceText, QStringLiteral("12.50"));
        QCOMPARE(form.available, false);
        QCOMPARE(form.prepTimeText, QStringLiteral("15")); // absent
        // Option prices show in shortest form, 180 as "180.0", and a price of 0 shows as empty
        // text.
        QCOMPARE(form.variationPriceTexts, QList<QString>({"180.0", ""}));
        // One key per option row.
        QCOMPARE(form.rowKeys.size(), 2);
        // An existing item's slug never follows; a blank one is made from the name on save.
        form.setName(QStringLiteral("Pizza Napoli"));
        QCOMPARE(form.slug, QString());
        ManagedMenuItemDraft draft = form.draft();
        QCOMPARE(draft.slug, QStringLiteral("pizza-napoli"));
        // While variations are on, Small's 180 wins over the 12.5 in the price field.
        QCOMPARE(draft.effectivePrice(), 180.0); // the first option's
        QCOMPARE(draft.variationTypeId, std::optional<qint64>(3));
        QCOMPARE(draft.addons.size(), 1); // carried whole, non-maps dropped
        QCOMPARE(draft.addons.first().value("price").toDouble(), 40.0);
        // No category list was given, so no name is found for category 9.
        QCOMPARE(draft.categoryName, std::nullopt);

        // Variations off: no type is saved, the options go all the same.
        form.hasVariations = false;
        draft = form.draft();
        QCOMPARE(draft.variationTypeId, std::nullopt);
        // The options are still carried while variations are off, but the price field's 12.5
        // prices the item.
        QCOMPARE(draft.variations.size(), 2);
        QCOMPARE(draft.effectivePrice(), 12.5);
        // Variations on without options: the price field's value.
        form.hasVariations = true;
        // Removes both rows, at index 0 each time because the list shifts down.
        form.removeVariation(0);
        form.removeVariation(0);
        QCOMPARE(form.draft().effectivePrice(), 12.5);

        // An empty prep time drafts as the default of 15.
        form.prepTimeText = QStringLiteral("");
        QCOMPARE(form.draft().prepTimeMinutes, 15);
        form.prepTimeText = QStringLiteral("25");
        QCOMPARE(form.draft().prepTimeMinutes, 25);
        // Up to a day; a larger whole number is refused, never wrapped into another one.
        form.name = QStringLiteral("Pizza");
        form.categoryId = 9;
        form.prepTimeText = QStringLiteral("1440");
        QCOMPARE(form.validationError(), std::nullopt);
        QCOMPARE(form.draft().prepTimeMinutes, 1440);
        // Neither is a text that is no whole number, such as "2.5": it is not saved as 15.
        for (const char* minutes : {"1441", "99999999999", "-1", "2.5", "20.5", "abc"}) {
            // Each of these is too large, negative, fractional or not a number, and each gets the
            // same refusal.
            form.prepTimeText = QString::fromLatin1(minutes);
            QCOMPARE(
                form.validationError(),
                std::optional<QString>("Enter a prep time in whole minutes, from 0 to 1,440."));
        }
        // A blank prep time passes, like an empty one.
        form.prepTimeText = QStringLiteral(" ");
        QCOMPARE(form.validationError(), std::nullopt);
        form.prepTimeText = QStringLiteral("15");
        form.hasVariations = false;
        // Prices above 1,00,00,000 (ten million) or unreadable ones are refused with the price
        // field's message. The largest cent below the limit, 9,999,999.99, is kept exactly.
        for (const char* price : {"10000000.01", "1e308", "99999999999", "nan"}) {
            form.priceText = QString::fromLatin1(price);
            QCOMPARE(
                form.validationError(),
                std::optional<QString>("Enter a valid price: a number from 0 to 1,00,00,000."));
        }
        form.priceText = QStringLiteral("9999999.99");
        QCOMPARE(form.draft().price, 9999999.99);
    }

    void optionRowsKeepTheirKeysAndTextsAcrossEdits() {
        // No categories are given; the form's option rows are all that is checked here.
        MenuItemForm form = MenuItemForm::forNewItem({});
        for (const char* name : {"Half", "Full", "Family"}) {
            form.addVariation();
            // Each added row is named at its new last index.
            form.setVariationName(int(form.variations.size()) - 1, QString::fromLatin1(name));
        }
        form.setVariationPriceText(0, QStringLiteral("120"));
        // The unreadable "abc" leaves the option's price at 0 but keeps its text as typed.
        form.setVariationPriceText(2, QStringLiteral("abc"));
        QCOMPARE(form.variations.at(2).price, 0.0);
        // sortOrder follows the option's position.
        QCOMPARE(form.variations.at(1).sortOrder, 1);
        const QList<QString> keys = form.rowKeys;
        // Removing the middle row also removes its key and its text, so the remaining keys and
        // texts stay paired with Half and Family.
        form.removeVariation(1);
        QCOMPARE(form.rowKeys, QList<QString>({keys.at(0), keys.at(2)}));
        QCOMPARE(form.variations.at(1).name, QStringLiteral("Family"));
        QCOMPARE(form.variationPriceTexts, QList<QString>({"120", "abc"}));
        // An option added in the form has no id yet.
        QVERIFY(!form.variations.at(0).id.has_value());
        // An unreadable or negative price of a shown option keeps the form open with a reason;
        // hidden options never block the save.
        form.name = QStringLiteral("Thali");
        form.categoryId = 1;
        // With variations off, option 2's "abc" does not block the save.
        QCOMPARE(form.validationError(), std::nullopt);
        form.hasVariations = true;
        // Options are numbered from 1 in the message, so index 1 is "option 2".
        QCOMPARE(form.validationError(),
                 std::optional<QString>(
                     "Enter a valid price for option 2: a number from 0 to 1,00,00,000."));
        form.setVariationPriceText(1, QStringLiteral("-5"));
        QVERIFY(form.validationError().has_value());
        form.setVariationPriceText(1, QStringLiteral("1e308"));
        QVERIFY(form.validationError().has_value());
        // An out-of-range option price is stored as 0, just as the unreadable one was.
        QCOMPARE(form.variations.at(1).price, 0.0); // never carried out of range, even hidden
        // An empty option price passes.
        form.setVariationPriceText(1, QString());
        QCOMPARE(form.validationError(), std::nullopt);
        form.hasVariations = false;
        form.priceText = QStringLiteral("-1");
        QVERIFY(form.validationError().has_value()); // the price field counts without options
        form.hasVariations = true;
        QCOMPARE(form.validationError(), std::nullopt); // ... and not while options price it
        form.hasVariations = false;
        form.priceText = QStringLiteral("inf");
        QVERIFY(form.validationError().has_value());
    }

    void tableSearchAndStatusFilter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status"); // empty: "All"
        QTest::addColumn<QStringList>("shown");
        // The search is a case-insensitive substring of the table number only, and the numeric
        // number 12 is matched as text.
        QTest::newRow("digit matches any number holding it")
            << "1" << QString() << QStringList({"T1", "T10", "VIP1", "12"});
        QTest::newRow("search ignores case") << "t1" << QString() << QStringList({"T1", "T10"});
        QTest::newRow("zone is not searched") << "patio" << QString() << QStringList();
        // Status is compared case-sensitively, so "occupied" on T10 does not match "Occupied".
        QTest::newRow("status compared exactly") // "occupied" only under "All"
            << QString() << "Occupied" << QStringList({"12"});
    }
    void tableSearchAndStatusFilter() {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QStringList, shown);
        using namespace table_management;
        const QList<QJsonObject> rows{
            {{"id", 1}, {"table_number", "T1"}, {"status", "Available"}, {"zone", "Patio"}},
            {{"id", 2}, {"table_number", "T10"}, {"status", "occupied"}},
            {{"id", 3}, {"table_number", "VIP1"}, {"status", "Reserved"}},
            {{"id", 4}, {"table_number", 12}, {"status", "Occupied"}},
        };
        // An empty status column stands for no status filter.
        const std::optional<QString> filter =
            status.isEmpty() ? std::nullopt : std::optional<QString>(status);
        QCOMPARE(names(visibleTables(rows, query, filter), "table_number"), shown);
    }

    void tableGridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Five columns from 1100 wide, four from 700, three below 700.
        QTest::newRow("1100") << 1100 << 5;
        QTest::newRow("1099") << 1099 << 4;
        QTest::newRow("700") << 700 << 4;
        QTest::newRow("699") << 699 << 3;
    }
    void tableGridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(table_management::gridColumns(width), columns);
    }

    void newTableFormAndPayload() {
        using namespace table_management;
        // A row without table_number shows "?".
        QCOMPARE(tableCardData(QJsonObject{{"id", 9}}).number, QStringLiteral("?"));
        TableForm form = TableForm::forNewTable();
        QCOMPARE(form.capacityText, QStringLiteral("4"));
        QVERIFY(form.validationError().has_value());
        form.number = QStringLiteral(" T7 ");
        // An unreadable capacity falls back to the default of 4 in the payload. The number is
        // trimmed, a blank zone is saved as null, and status and shape take their defaults.
        form.capacityText = QStringLiteral("abc");
        form.zone = QStringLiteral("   ");
        QCOMPARE(form.validationError(), std::nullopt);
        QCOMPARE(form.payload(), QJsonObject({{"table_number", "T7"},
                                              {"capacity", 4},
                                              {"status", "Available"},
                                              {"shape", "square"},
                                              {"zone", QJsonValue()},
                                              {"pricing_zone_id", QJsonValue()}}));
        form.pricingZoneId = 3;
        // A chosen pricing zone goes into the payload as its id.
        QCOMPARE(form.payload().value("pricing_zone_id").toInteger(), 3);
    }

    // Seats from 0 to 1,000; a number outside is refused rather than stored or wrapped.
    void tableCapacityBounds_data() {
        QTest::addColumn<QString>("seats");
        QTest::addColumn<QString>("error"); // empty: accepted, stored as typed
        const QString refused = QStringLiteral("Enter a capacity from 0 to 1,000 seats.");
        QTest::newRow("0") << "0" << QString();
        QTest::newRow("1000") << "1000" << QString();
        QTest::newRow("12") << "12" << QString();
        QTest::newRow("-2") << "-2" << refused;
        QTest::newRow("1001") << "1001" << refused;
        // 99999999999 is beyond a 32-bit int, and it is refused rather than wrapped.
        QTest::newRow("99999999999") << "99999999999" << refused;
    }
    void tableCapacityBounds() {
        QFETCH(QString, seats);
        QFETCH(QString, error);
        table_management::TableForm form = table_management::TableForm::forNewTable();
        form.number = QStringLiteral("T7");
        form.capacityText = seats;
        if (error.isEmpty()) {
            QCOMPARE(form.validationError(), std::nullopt);
            // Accepted seats are saved as the number typed.
            QCOMPARE(form.payload().value("capacity").toInteger(), seats.toInt());
        } else {
            QCOMPARE(form.validationError(), std::optional<QString>(error));
        }
    }

    void existingTableFormAndDeleteText() {
        using namespace table_management;
        const TableForm edited = TableForm::forExisting(QJsonObject{{"id", 5},
                                                                    {"table_number", 12},
                                                                    {"capacity", 6},
                                                                    {"status", "Reserved"},
                                                                    {"pricing_zone_id", 8}});
        // A numeric table number becomes text and capacity 6 becomes "6". An absent shape defaults
        // to square, and pricing zone 8 is kept.
        QCOMPARE(edited.number, QStringLiteral("12"));
        QCOMPARE(edited.capacityText, QStringLiteral("6"));
        QCOMPARE(edited.shape, QStringLiteral("square"));
        QCOMPARE(edited.pricingZoneId, 8);
        // Active order ids are listed as OFF-<id>, joined by commas, after the confirmation text.
        QCOMPARE(deleteConfirmationText(QStringLiteral("T1"), {3, 7}),
                 QStringLiteral("Are you sure you want to delete this table? It will be removed "
                                "permanently.\n\nTable T1 has active orders: OFF-3, OFF-7. They "
                                "keep the table's number but no longer show on the floor."));
    }

    void taxRateValidation_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QString notANumber = QStringLiteral("Enter the rate as a number, such as 5 or 2.5.");
        const QString percentage = QStringLiteral("A percentage rate must be between 0 and 100.");
        const QString fixed =
            QStringLiteral("A fixed rate must be an amount from 0 to 1,00,00,000 rupees.");
        // An empty rate is not read as 0: it is asked for.
        QTest::newRow("empty") << "percentage"
                               << "" << notANumber;
        QTest::newRow("comma decimal") << "percentage"
                                       << "12,5" << notANumber;
        QTest::newRow("letters") << "percentage"
                                 << "abc" << notANumber;
        QTest::newRow("nan") << "percentage"
                             << "nan" << notANumber;
        // A percentage must lie from 0 to 100, so both -5 and 150 get the percentage message.
        QTest::newRow("percentage below 0") << "percentage"
                                            << "-5" << percentage;
        QTest::newRow("percentage above 100") << "percentage"
                                              << "150" << percentage;
        QTest::newRow("percentage 5") << "percentage"
                                      << "5" << QString();
        // A fixed amount has no 0-100 range.
        QTest::newRow("fixed 150") << "fixed"
                                   << "150" << QString();
        QTest::newRow("fixed below 0") << "fixed"
                                       << "-5" << fixed;
        // A fixed amount just 0.01 above 1,00,00,000 rupees is refused, as is 1e308.
        QTest::newRow("fixed above a crore") << "fixed"
                                             << "10000000.01" << fixed;
        QTest::newRow("fixed 1e308") << "fixed"
                                     << "1e308" << fixed;
    }
    void taxRateValidation() {
        QFETCH(QString, type);
        QFETCH(QString, rate);
        QFETCH(QString, error);
        tax_management::TaxForm form = tax_management::TaxForm::forNewTax();
        // The name has outer blanks but is not empty, so the rate is the only thing that can fail.
        form.name = QStringLiteral(" GST ");
        form.type = type;
        form.rateText = rate;
        QCOMPARE(form.validationError(),
                 error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    }

    void newTaxFormNameAndPayload() {
        using namespace tax_management;
        TaxForm form = TaxForm::forNewTax();
        // A new tax starts as percentage, active and exclusive, with an empty rate.
        QCOMPARE(form.type, QStringLiteral("percentage"));
        QCOMPARE(form.active, true);
        QCOMPARE(form.inclusive, false);
        QCOMPARE(form.rateText, QString());
        form.name = QStringLiteral("  ");
        QCOMPARE(form.validationError(), std::optional<QString>("Enter the tax's name."));
        form.name = QStringLiteral(" GST ");
        form.rateText = QStringLiteral("5");
        // The payload trims the name, sends the rate as a number and sends an empty description.
        QCOMPARE(form.payload(), QJsonObject({{"name", "GST"},
                                              {"rate", 5.0},
                                              {"type", "percentage"},
                                              {"is_active", true},
                                              {"is_inclusive", false},
                                              {"description", ""}}));
        // An empty name gets the same message as a blank one.
        form.name.clear();
        QCOMPARE(form.validationError(), std::optional<QString>("Enter the tax's name."));
    }

    void existingTaxFormAndCard() {
        using namespace tax_management;
        // Active and inclusive are stored as 0 and 1, and the description has outer blanks.
        const QJsonObject gst{{"id", 2},
                              {"name", "GST"},
                              {"rate", 18.0},
                              {"type", "percentage"},
                              {"is_active", 0},
                              {"is_inclusive", 1},
                              {"description", "  state  "}};
        const TaxForm edited = TaxForm::forExisting(gst);
        // The rate shows with two decimals, 18 as "18.00", and 0 and 1 read as false and true.
        QCOMPARE(edited.rateText, QStringLiteral("18.00"));
        QCOMPARE(edited.active, false);
        QCOMPARE(edited.inclusive, true);
        QCOMPARE(edited.payload().value("description").toString(), QStringLiteral("state"));
        // The card shows the rate in shortest form, adds a percent sign only for percentage, and
        // says Inclusive or Exclusive.
        QCOMPARE(taxCardSubtitle(gst), QStringLiteral("18.0% • Inclusive"));
        QCOMPARE(taxCardSubtitle(QJsonObject{{"rate", 2.5}, {"type", "fixed"}}),
                 QStringLiteral("2.5 • Exclusive"));
        // is_active 0 counts as inactive.
        QCOMPARE(taxIsActive(gst), false);
    }

    void menuFileIsReadAsUtf8OrRefusedWithAReason() {
        QTemporaryDir dir;
        // Writes the bytes to a file in the temporary dir and returns its path. The QFile closes
        // as the lambda returns, before readMenuFile opens the file.
        auto write = [&dir](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        // A whitespace-only file and a zero-byte file get the same empty-file message.
        QCOMPARE(readMenuFile(write("blank.json", " \n\t\r\n ")).error,
                 QStringLiteral("The selected JSON file is empty."));
        QCOMPARE(readMenuFile(write("empty.json", QByteArray())).error,
                 QStringLiteral("The selected JSON file is empty."));
        // A missing file gets some error.
        QVERIFY(!readMenuFile(dir.filePath("missing.json")).error.isEmpty());
        // The byte after "Caf" is not valid UTF-8 on its own, yet the read succeeds with one
        // replacement character and a count of 1.
        const MenuFileText broken = readMenuFile(write("latin1.json", "{\"name\": \"Caf\xe9\"}"));
        QVERIFY(broken.text);
        QVERIFY(broken.text->contains(QChar::ReplacementCharacter));
        QCOMPARE(broken.replacedCount, 1);
        // A replacement character the file itself holds is not counted.
        QCOMPARE(
            readMenuFile(write("mixed.json", "{\"name\": \"\xef\xbf\xbd Caf\xe9\"}")).replacedCount,
            1);
        // A file whose only odd character is a replacement character it already holds counts 0.
        QCOMPARE(readMenuFile(write("clean.json", "{\"name\": \"\xef\xbf\xbd\"}")).replacedCount,
                 0);
        // A byte-order mark names the encoding; UTF-16 without one is refused with the reason.
        const QString menu = QStringLiteral(R"({"items": [{"name": "Café ₹"}]})");
        // Encodes the menu as UTF-16 code units, two bytes each in the chosen byte order, with or
        // without a byte-order mark. Every character here fits in one unit.
        const auto utf16 = [&menu](bool bigEndian, bool marked) {
            QByteArray bytes;
            if (marked) {
                bytes += bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
            }
            for (const QChar c : menu) {
                const char high = char(c.unicode() >> 8);
                const char low = char(c.unicode() & 0xff);
                bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
            }
            return bytes;
        };
        // Both UTF-16 byte orders with a mark, and UTF-8 with its mark, read back as the same
        // text.
        QCOMPARE(readMenuFile(write("le.json", utf16(false, true))).text, menu);
        QCOMPARE(readMenuFile(write("be.json", utf16(true, true))).text, menu);
        QCOMPARE(readMenuFile(write("bom8.json", "\xef\xbb\xbf" + menu.toUtf8())).text, menu);
        // Without a mark, UTF-16 is refused with the not-UTF-8 message.
        const MenuFileText unmarked = readMenuFile(write("unmarked.json", utf16(false, false)));
        QVERIFY(!unmarked.text);
        QCOMPARE(unmarked.error, menu_item_management::kNotUtf8Message);
        // A file larger than the import takes is refused before it is read.
        QFile big(dir.filePath("big.json"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize makes the file one byte past the limit without writing any content.
        QVERIFY(big.resize(offline_menu_import::kMaxImportBytes + 1));
        big.close();
        // The oversized file is refused on its size alone and gives no text.
        const MenuFileText huge = readMenuFile(big.fileName());
        QVERIFY(!huge.text);
        QCOMPARE(huge.error, offline_menu_import::kTooLargeMessage);
    }
};

VANDRELL_TEST_MAIN(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
