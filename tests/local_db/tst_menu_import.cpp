/*
 * Exercises the offline menu import from raw text to stored rows. It covers the decoder that finds
 * a menu payload in JSON, prose or a JSON-encoded string, and the normaliser that turns a payload
 * into items with counted changes. It also covers the value readers for prices, slugs, strings and
 * flags, and the repository import that writes categories, variation types and menu items into a
 * LocalDbFixture database. Helpers in the anonymous namespace build inputs (a generated large
 * menu, random byte changes, a slow reference bracket scanner) and read results back as
 * "category/name" lists or JSON columns. Data-driven slots pair a `_data` table with a slot that
 * fetches each row; the other slots build their own fixture, and several also check timing or what
 * reads see while an import is pending.
 */
#include "features/offline_desktop/data/offline_desktop_local_repository.h"
#include "features/offline_desktop/data/offline_menu_import.h"
#include "local_db/local_db_fixture.h"
#include "platform/sql/sql_exception.h"
#include "support/task_runner.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

using namespace offline_menu_import;

namespace {

// QJsonDocument holds only an object or an array, so the text is wrapped as a one-element array
// and that element is returned: "12.5" parses as [12.5] and yields the number 12.5, and "null"
// yields a null value. Rows pass only valid JSON here.
QJsonValue parse(const QString& json) {
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().first();
}

// QJsonObject keeps its keys sorted, so the compact text lists keys alphabetically; the expected
// strings in the variation and add-on tests are written in that order.
QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The message of the format error `text` raises, or "<imported>".
QString importFailure(const QString& text) {
    // Runs decoding and normalisation without a database, so format errors can be compared by
    // their message alone.
    try {
        const QJsonObject payload = _decodeMenuImportPayload(text);
        // A payload that decodes but normalises to no items is reported with kNoItemsMessage; any
        // other outcome that does not throw, even one keeping a single item, reports "<imported>".
        if (_normalizeImportedMenuItems(payload).items.isEmpty()) {
            return kNoItemsMessage;
        }
    } catch (const MenuImportFormatError& e) {
        return e.message();
    }
    return QStringLiteral("<imported>");
}

// Renders each item as category/name in normalised order, so one QStringList comparison checks
// both which items were kept and where they were placed; an item without a usable category shows
// up under "Uncategorized".
QStringList names(const QList<_ImportedOfflineMenuItem>& items) {
    QStringList result;
    for (const auto& item : items) {
        result << item.categoryName + u'/' + item.name;
    }
    return result;
}

// The column name is spliced into the SQL text while the item name is bound, so callers pass only
// literal column names. A NULL or non-array value yields an empty QJsonArray.
QJsonArray jsonColumn(LocalDbFixture& f, const QString& column, const QString& name) {
    return QJsonDocument::fromJson(
               f.scalar(QStringLiteral("SELECT %1 FROM menu_items WHERE name = ?").arg(column),
                        {name})
                   .toString()
                   .toUtf8())
        .array();
}

// The stretches of `text` (ASCII) as the scan from each bracket finds them, with the deepest
// nesting each one reaches.
QList<BalancedStretch> stretchesByEveryScan(const QString& text) {
    QList<BalancedStretch> stretches;
    // Every opener is tried as a start, including ones that sit inside strings of a longer
    // stretch, so nested and overlapping stretches are all listed, ordered by start. This costs
    // one end search per bracket and serves only as the slow reference for the single scan.
    for (qsizetype start = 0; start < text.size(); ++start) {
        if (text.at(start) != u'{' && text.at(start) != u'[') {
            continue;
        }
        // A start with no balanced end, such as an opener at the very end of the text, adds
        // nothing.
        const std::optional<qsizetype> end = _findBalancedJsonEnd(text, start);
        if (!end) {
            continue;
        }
        // Depth is measured on a second pass over the stretch: quotes toggle the string state and
        // a backslash inside a string skips the next character, so brackets inside strings add no
        // depth. For [{"a":"]"}] the deepest nesting is 2.
        int depth = 0;
        int deepest = 0;
        bool inString = false;
        bool escaped = false;
        // The end index is inclusive, so the closing bracket itself is scanned.
        for (qsizetype i = start; i <= *end; ++i) {
            const QChar c = text.at(i);
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == u'\\') {
                    escaped = true;
                } else if (c == u'"') {
                    inString = false;
                }
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{' || c == u'[') {
                deepest = std::max(deepest, ++depth);
            } else if (c == u'}' || c == u']') {
                --depth;
            }
        }
        stretches << BalancedStretch{start, *end, deepest};
    }
    return stretches;
}

// A menu of `count` items in categories of 50, with variations and add-ons.
QString largeMenu(int count) {
    // Builds a JSON object with a categories list. Each item has a text price with the "Rs."
    // prefix, a long description, two variations and two add-ons, one add-on price given as text,
    // so each reader is exercised at scale.
    QJsonArray categories;
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{
            {"name", QStringLiteral("Dish %1").arg(i)},
            {"price", QStringLiteral("Rs. %1.50").arg(100 + i)},
            {"description", QStringLiteral("Slow-cooked, with a long description %1").arg(i)},
            {"variations", QJsonArray{QJsonObject{{"name", "Half"}, {"price", 80}},
                                      QJsonObject{{"name", "Full"}, {"price", 140}}}},
            {"addons", QJsonArray{QJsonObject{{"name", "Raita"}, {"price", 20}},
                                  QJsonObject{{"name", "Papad"}, {"price", "10"}}}}});
        // A category closes when it reaches 50 items or at the last index. For count 120 the
        // closing indexes 49, 99 and 119 give Section 0, Section 1 and Section 2, holding 50, 50
        // and 20 items. A count of 0 gives an empty categories list.
        if (items.size() == 50 || i == count - 1) {
            categories.append(
                QJsonObject{{"name", QStringLiteral("Section %1").arg(i / 50)}, {"items", items}});
            items = QJsonArray();
        }
    }
    // Indented output spreads the menu over many lines, with whitespace between tokens.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"categories", categories}}).toJson(QJsonDocument::Indented));
}

// One random change of the kinds a broken file shows.
QByteArray mutated(QByteArray bytes, QRandomGenerator& random) {
    // The inserted pieces are JSON punctuation, an escaped quote, null, non-ASCII byte sequences
    // and the start of an items list; each can unbalance or reshape the text.
    static const QByteArrayList inserts{"{",           "}", "[",    "]",    "\"",           "\\",
                                        ",",           ":", "\\\"", "\xc3", "\xe2\x82\xb9", "null",
                                        "{\"items\":["};
    // Picks a position from 0 to size inclusive, which is valid for insert and truncate. The byte
    // flip takes it modulo size, so position size wraps to 0.
    const auto at = [&] { return qsizetype(random.bounded(int(bytes.size()) + 1)); };
    switch (random.bounded(5)) {
    case 0: // a byte flipped
        // Guarded because an empty array would make the modulo divide by zero.
        if (!bytes.isEmpty()) {
            bytes[at() % bytes.size()] = char(random.bounded(256));
        }
        break;
    case 1: // cut short
        bytes.truncate(at());
        break;
    case 2: // a bracket or quote inserted
        bytes.insert(at(), inserts.at(random.bounded(int(inserts.size()))));
        break;
    case 3: { // a string doubled
        // Finds the first quoted run at or after a random position and inserts a copy of it,
        // quotes included, right after its closing quote: "a" becomes "a""a".
        const qsizetype open = bytes.indexOf('"', at());
        const qsizetype close = open < 0 ? -1 : bytes.indexOf('"', open + 1);
        // With no opening quote both indexes stay at -1, and with an unclosed one close is -1; in
        // both cases the text is left unchanged.
        if (close > open) {
            bytes.insert(close + 1, bytes.mid(open, close - open + 1));
        }
        break;
    }
    default: { // a stretch removed
        // QByteArray::remove truncates at the end when the stretch runs past it, and removing zero
        // bytes or starting at the end leaves the text as it was.
        const qsizetype from = at();
        bytes.remove(from, random.bounded(40));
        break;
    }
    }
    return bytes;
}

} // namespace

// Each private slot is one test case; a slot with a _data twin runs once per row and fetches that
// row's columns by name with QFETCH.
class TestMenuImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an input text with the items expected after decoding and normalising, written
    // as category/name in output order.
    void payloadsAreFoundInEveryAcceptedShape_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("categories")
            << R"({"categories": [{"name": "Drinks", "items": [{"name": "Tea"}]}]})"
            << QStringList{"Drinks/Tea"};
        // The lists are read categories first, then items, then menu_items, whatever order the
        // object gives them. Entries of the two flat lists land under Uncategorized.
        QTest::newRow("all three lists, in order")
            << R"({"menu_items": [{"name": "C"}], "items": [{"name": "B"}],
                  "categories": [{"name": "K", "items": [{"name": "A"}]}]})"
            << QStringList{"K/A", "Uncategorized/B", "Uncategorized/C"};
        // A top-level list whose objects carry items lists reads as categories; the stray number 5
        // is skipped.
        QTest::newRow("bare category list")
            << R"([{"name": "Food", "items": [{"name": "Rice"}]}, 5])" << QStringList{"Food/Rice"};
        QTest::newRow("bare item list") << R"([{"name": "Rice"}, {"name": "Dal"}])"
                                        << QStringList{"Uncategorized/Rice", "Uncategorized/Dal"};
        // A data member is unwrapped, whether it holds an object with lists or a list of
        // categories.
        QTest::newRow("backend envelope")
            << R"({"success": true, "data": {"items": [{"name": "Tea"}]}})"
            << QStringList{"Uncategorized/Tea"};
        QTest::newRow("envelope with a list")
            << R"({"data": [{"name": "Hot", "items": [{"name": "Tea"}]}]})"
            << QStringList{"Hot/Tea"};
        // Brackets that do not pair up are kept out of raw strings: moc counts them.
        QTest::newRow("nested deeper")
            << QStringLiteral("{\"meta\": {\"v\": [1, {\"x\": \"}\"}]}, "
                              "\"result\": {\"menu\": {\"items\": [{\"name\": \"Tea\"}]}}}")
            << QStringList{"Uncategorized/Tea"};
        // Text before and after the JSON is skipped by looking for a balanced stretch inside the
        // text.
        QTest::newRow("inside prose")
            << "Here is the menu you asked for:\n{\"items\": [{\"name\": \"Tea\"}]}\nThanks!"
            << QStringList{"Uncategorized/Tea"};
        // The whole file is one JSON string whose content is a menu, so it is decoded a second
        // time; the spaces before the inner object are accepted.
        QTest::newRow("encoded as a JSON string")
            << QStringLiteral("\"  {\\\"items\\\": [{\\\"name\\\": \\\"Tea\\\"}]}\"")
            << QStringList{"Uncategorized/Tea"};
        // Brackets inside string values and the stray ] before the object do not throw off the
        // bracket matching. The ] inside the item name survives into the result.
        QTest::newRow("brackets inside strings")
            << QStringLiteral("text ] { \"note\": \"a { b [ c\", \"items\": "
                              "[{\"name\": \"T]ea\"}]} end")
            << QStringList{"Uncategorized/T]ea"};
    }
    void payloadsAreFoundInEveryAcceptedShape() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        // Decoding throws on any text without a menu, so a row that finds nothing fails the test
        // instead of comparing an empty list.
        QCOMPARE(names(_normalizeImportedMenuItems(_decodeMenuImportPayload(text)).items), items);
    }

    void filesWithoutAMenuFailWithTheirMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Text made only of whitespace counts as an empty file.
        QTest::newRow("empty") << "  \n\t " << kEmptyFileMessage;
        QTest::newRow("not JSON") << "hello there" << kUnsupportedPayloadMessage;
        QTest::newRow("other shape") << R"({"orders": [1, 2]})" << kUnsupportedPayloadMessage;
        // No stretch closes, so there is nothing to decode.
        QTest::newRow("unbalanced")
            << QStringLiteral("{\"name\": \"Tea\"") << kUnsupportedPayloadMessage;
        // The whole text is broken, but a stretch inside it is a menu.
        QTest::newRow("list inside broken text")
            << QStringLiteral("{\"items\": [{\"name\": \"Tea\"}]") << "<imported>";
        // The decoder accepts this shape; only normalisation finds that nothing is left.
        QTest::newRow("empty lists") << R"({"items": [], "categories": []})" << kNoItemsMessage;
        // Each entry is dropped for its own reason: a skip action, an add-on flag given as the
        // text "true", a blank name, a number instead of an object, a missing name, and a category
        // whose items field is not a list.
        QTest::newRow("nothing importable")
            << R"({"items": [{"name": "X", "import_action": "skip"}, {"name": "Y", "is_addon": "true"},
                             {"name": "  "}, 7, {"price": 5}],
                  "categories": [{"name": "C", "items": "none"}]})"
            << kNoItemsMessage;
        // The skip action is compared exactly, so " Skip " with spaces and a capital keeps the
        // item.
        QTest::newRow("skip is exact") << R"({"items": [{"name": "X", "import_action": " Skip "}]})"
                                       << "<imported>";
    }
    void filesWithoutAMenuFailWithTheirMessage() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(importFailure(text), message);
    }

    void aFileAboveTwentyMegabytesIsRefused() {
        QString big = QStringLiteral("{\"items\": [{\"name\": \"Tea\", \"description\": \"");
        // Filling a description with kMaxImportBytes characters keeps the JSON valid while pushing
        // the whole text past the limit.
        big += QString(kMaxImportBytes, u'x');
        big += QStringLiteral("\"}]}");
        QCOMPARE(importFailure(big), kTooLargeMessage);
        // Just under the limit imports.
        QString fits = QStringLiteral("{\"items\": [{\"name\": \"Tea\"}]}");
        // Padding with spaces makes the text exactly kMaxImportBytes characters, all ASCII, so
        // bytes and characters agree and the limit is shown to include its own value.
        fits += QString(kMaxImportBytes - fits.size(), u' ');
        QCOMPARE(importFailure(fits), QStringLiteral("<imported>"));
    }

    void pricesAreReadFromLooseText_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<double>>("price");
        QTest::newRow("number") << "12.5" << std::optional<double>(12.5);
        QTest::newRow("number text") << "\" 120 \"" << std::optional<double>(120);
        // The currency sign and the thousands comma are dropped before the number is read.
        QTest::newRow("rupee sign, comma") << "\"₹1,299.50\"" << std::optional<double>(1299.5);
        QTest::newRow("Rs. prefix") << "\"Rs. 120\"" << std::optional<double>(120);
        QTest::newRow("Rs. without space") << "\"Rs.99.5\"" << std::optional<double>(99.5);
        QTest::newRow("INR prefix") << "\"INR 99\"" << std::optional<double>(99);
        // A number may start with its decimal point.
        QTest::newRow("leading point") << "\".75\"" << std::optional<double>(0.75);
        QTest::newRow("negative") << "\"-5\"" << std::optional<double>(-5);
        // A minus after the currency sign still makes the price negative.
        QTest::newRow("negative after sign") << "\"₹-40\"" << std::optional<double>(-40);
        // Text without digits, blank text, null and a flag give no price. "10-20" holds two
        // numbers and also gives none.
        QTest::newRow("words") << "\"abc\"" << std::optional<double>();
        QTest::newRow("blank") << "\"  \"" << std::optional<double>();
        QTest::newRow("null") << "null" << std::optional<double>();
        QTest::newRow("two numbers") << "\"10-20\"" << std::optional<double>();
        QTest::newRow("flag") << "true" << std::optional<double>();
    }
    void pricesAreReadFromLooseText() {
        QFETCH(QString, json);
        QFETCH(std::optional<double>, price);
        // parse turns each row's JSON text into the value the reader receives.
        QCOMPARE(_normalizeImportedPrice(parse(json)), price);
    }

    void slugsAndTextsAreNormalised_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        // Letters outside ASCII are dropped, not transliterated, so "Café" gives "caf".
        QTest::newRow("accent") << "Café Latte"
                                << "caf-latte";
        // Each run of characters that are not ASCII letters or digits becomes one hyphen, the ends
        // are trimmed, and the result is lower case.
        QTest::newRow("runs and edges") << "  --Paneer  Tikka (Large)!! "
                                        << "paneer-tikka-large";
        // With no ASCII letter or digit the slug is empty.
        QTest::newRow("only symbols") << "₹ & *"
                                      << "";
        QTest::newRow("digits") << "7 Up 500ml"
                                << "7-up-500ml";
    }
    void slugsAndTextsAreNormalised() {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(_slugifyImportedText(text), slug);
    }

    void valueReadersFollowTheirRules() {
        // Numbers become their shortest text: 12 rather than 12.0.
        QCOMPARE(_normalizeImportedString(parse("12")), QStringLiteral("12"));
        QCOMPARE(_normalizeImportedString(parse("12.5")), QStringLiteral("12.5"));
        // null gives a null QString, while the nullable reader gives nullopt for blank text.
        QCOMPARE(_normalizeImportedString(parse("null")), QString());
        QCOMPARE(_normalizeImportedNullableString(parse("\"  \"")), std::nullopt);
        // Text flags are matched without regard to case but without trimming, so " true" falls to
        // false.
        QCOMPARE(_normalizeImportedBool(parse("\"TRUE\""), false), true);
        QCOMPARE(_normalizeImportedBool(parse("\" true\""), false), false); // not trimmed
        // Numbers are not read as nonzero-is-true: 1.9 gives true and 2 gives false, even when the
        // default is true.
        QCOMPARE(_normalizeImportedBool(parse("1.9"), false), true);
        QCOMPARE(_normalizeImportedBool(parse("2"), true), false);
        // Unrecognised text gives false, not the default; values of another kind, such as a list
        // or null, return the default.
        QCOMPARE(_normalizeImportedBool(parse("\"yes\""), true), false);
        QCOMPARE(_normalizeImportedBool(parse("[1]"), true), true); // another kind: the default
        QCOMPARE(_normalizeImportedBool(parse("null"), true), true);
    }

    void aListMixingCategoriesAndItemsIsNoPayload() {
        // A list with one category-shaped object and one item-shaped object is neither a category
        // list nor an item list, so no candidate comes back.
        QCOMPARE(_decodeMenuImportCandidate(QStringLiteral(
                     R"([{"name": "Food", "items": [{"name": "Rice"}]}, {"name": "Tea"}])")),
                 std::nullopt);
        // An empty items list still marks an object as a category, so this list is a candidate.
        QVERIFY(_decodeMenuImportCandidate(
            QStringLiteral(R"([{"name": "Food", "items": []}, {"name": "Tea", "items": []}])")));
    }

    void categoriesResolveFromTheItemFirst() {
        // Within a category, an item's own category_name wins over its category. A category given
        // as text, or as an object with a name, is used trimmed; an object without a name falls
        // back to the enclosing category, and a blank enclosing name gives Uncategorized.
        const QJsonObject payload = _decodeMenuImportPayload(R"({"categories": [
            {"name": "Beverages", "items": [
                {"name": "A", "category": "Drinks"},
                {"name": "B", "category": {"name": " Juices "}},
                {"name": "C", "category": {"id": 4}},
                {"name": "D", "category_name": "Shakes", "category": "Drinks"}]},
            {"name": "  ", "items": [{"name": "E"}, {"name": "F", "category": {}}]}]})");
        QCOMPARE(names(_normalizeImportedMenuItems(payload).items),
                 QStringList({"Drinks/A", "Juices/B", "Beverages/C", "Shakes/D", "Uncategorized/E",
                              "Uncategorized/F"}));
    }

    void itemFieldsAreNormalised() {
        // One item exercises the fallbacks and type coercions; the other exercises a given slug
        // and a negative price.
        const NormalizedMenuImport result = _normalizeImportedMenuItems(_decodeMenuImportPayload(
            R"({"items": [
                {"name": " Café Latte ", "base_price": null, "price": 99, "description": 5,
                 "is_available": 0, "prep_time_minutes": "12.5",
                 "variations": [{"name": "S", "price": "abc"}, "junk", {"name": ""},
                                {"id": "7", "name": "L", "price": "Rs. 150", "is_available": "false",
                                 "sort_order": 9}]},
                {"name": "Tea", "slug": "  Masala-Tea ", "price": "-5", "variation_type": "Size",
                 "prep_time_minutes": 4.9}
            ]})"));
        QCOMPARE(result.items.size(), 2);
        const _ImportedOfflineMenuItem latte = result.items.at(0);
        QCOMPARE(latte.name, QStringLiteral("Café Latte"));
        // Without a slug, the name is slugified and slugGiven stays false.
        QCOMPARE(latte.slug, QStringLiteral("caf-latte"));
        QVERIFY(!latte.slugGiven);
        // "base_price" is present, though null: the first variation's price is used.
        QCOMPARE(latte.price, 0.0);
        // A number description is kept as its text.
        QCOMPARE(latte.description, QStringLiteral("5"));
        // The number 0 reads as false.
        QCOMPARE(latte.isAvailable, false);
        // A prep time given as the text "12.5" is not a whole number, so it is left unset.
        QCOMPARE(latte.prepTimeMinutes, std::nullopt);
        // Variations without a type name get the type "Options".
        QCOMPARE(latte.variationTypeName, std::optional<QString>(QStringLiteral("Options")));
        // Variations are stored as JSON bytes. The "junk" entry and the one with an empty name are
        // dropped, leaving S and L.
        const QJsonArray variations = QJsonDocument::fromJson(latte.variations).array();
        // Missing fields get defaults: id null, available, sort order 0. The unreadable price
        // "abc" becomes 0.
        QCOMPARE(compact(variations.at(0).toObject()),
                 QStringLiteral(
                     R"({"id":null,"is_available":true,"name":"S","price":0,"sort_order":0})"));
        // The id given as the text "7" becomes a number, "false" is read as a flag, and the "Rs.
        // 150" price is read as 150.
        QCOMPARE(compact(variations.at(1).toObject()),
                 QStringLiteral(
                     R"({"id":7,"is_available":false,"name":"L","price":150,"sort_order":9})"));
        QCOMPARE(variations.size(), 2);

        const _ImportedOfflineMenuItem tea = result.items.at(1);
        // A given slug is trimmed but keeps its case and punctuation.
        QCOMPARE(tea.slug, QStringLiteral("Masala-Tea"));
        QVERIFY(tea.slugGiven);
        QCOMPARE(tea.price, 0.0); // negative, imported as 0
        QCOMPARE(tea.variationTypeName, std::optional<QString>(QStringLiteral("Size")));
        // 4.9 minutes is rounded down to 4.
        QCOMPARE(tea.prepTimeMinutes, std::optional<qint64>(4));
        // The count is 1, from Tea's -5; the latte had no negative price.
        QCOMPARE(result.changes.negativePriceCount, 1);
    }

    void addonRulesAreNormalisedAndMadeConsistent() {
        const NormalizedMenuImport result = _normalizeImportedMenuItems(_decodeMenuImportPayload(
            R"({"items": [{"name": "First"},
                {"name": "Second", "addons": [
                    {"name": "Cheese", "price": 20},
                    {"name": "Mayo", "price": "10", "max_quantity": 0, "is_required": "1",
                     "pivot": {"price_override": "-2", "min_quantity": 2, "is_required": false}},
                    "junk",
                    {"id": "55", "name": "Olives", "min_quantity": 3, "max_quantity": 1,
                     "default_quantity": 9, "pivot": {"max_quantity": 8}},
                    {"name": "Sauce", "min_quantity": null, "default_quantity": -4,
                     "pivot": {"min_quantity": 1, "default_quantity": 5, "max_quantity": 4,
                               "price_override": 3}}
                ]}]})"));
        // Add-ons are stored as JSON bytes; "junk" is dropped, leaving four entries.
        const QJsonArray addons = QJsonDocument::fromJson(result.items.at(1).addons).array();
        QCOMPARE(addons.size(), 4);
        // When nothing is given, the defaults are maximum 3, minimum and default 0, not required,
        // and a price override equal to the add-on price. Generated ids are -(2001 + index in the
        // original list), so Cheese at index 0 gets -2001 and Sauce at index 4 gets -2005.
        QCOMPARE(
            compact(addons.at(0).toObject()),
            QStringLiteral(
                R"({"id":-2001,"is_available":true,"name":"Cheese","pivot":{"default_quantity":0,"is_required":false,"max_quantity":3,"min_quantity":0,"price_override":20},"price":20})"));
        // Minimum from the pivot (the entry has none), maximum 0 stored as at least 2.
        QCOMPARE(
            compact(addons.at(1).toObject()),
            QStringLiteral(
                R"({"id":-2002,"is_available":true,"name":"Mayo","pivot":{"default_quantity":2,"is_required":true,"max_quantity":2,"min_quantity":2,"price_override":0},"price":10})"));
        // Index 3 (the junk entry counts): the entry's own rules win over the pivot's.
        QCOMPARE(
            compact(addons.at(2).toObject()),
            QStringLiteral(
                R"({"id":55,"is_available":true,"name":"Olives","pivot":{"default_quantity":3,"is_required":false,"max_quantity":3,"min_quantity":3,"price_override":0},"price":0})"));
        // Sauce's null minimum counts as absent, so the pivot's 1 is used, and the entry's default
        // of -4 ends at that minimum. The pivot's maximum of 4 and override of 3 apply because the
        // entry gives neither.
        QCOMPARE(
            compact(addons.at(3).toObject()),
            QStringLiteral(
                R"({"id":-2005,"is_available":true,"name":"Sauce","pivot":{"default_quantity":1,"is_required":false,"max_quantity":4,"min_quantity":1,"price_override":3},"price":0})"));
        // Mayo's override of -2 is the one negative price, stored as 0.
        QCOMPARE(result.changes.negativePriceCount, 1);
    }

    // Each item carries one value at the edge of its range or just beyond it; beyond, the
    // item is left out, counted, and its negative prices are not counted.
    void valuesOutOfRangeLeaveTheirItemOut_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("imported");
        // The top price of 10,000,000 is allowed; one paisa more is not.
        QTest::newRow("price at the top") << R"("price": 10000000)" << true;
        QTest::newRow("price a paisa over") << R"("price": 10000000.01)" << false;
        QTest::newRow("price 1e308") << R"("price": 1e308)" << false;
        QTest::newRow("price as long text") << R"("price": "₹ 99999999999")" << false;
        // An out-of-range variation drops the whole item, including its own -1 option, which is
        // then not counted.
        QTest::newRow("variation price")
            << R"("variations": [{"name": "N", "price": -1}, {"name": "L", "price": 2e7}])"
            << false;
        QTest::newRow("add-on price")
            << R"("addons": [{"name": "Cheese", "price": 1e300}])" << false;
        QTest::newRow("add-on override")
            << R"("addons": [{"name": "Cheese", "pivot": {"price_override": "10000001"}}])"
            << false;
        // Add-on quantities may reach 1,000,000 and no more.
        QTest::newRow("add-on quantity at the top")
            << R"("addons": [{"name": "Cheese", "max_quantity": 1000000}])" << true;
        QTest::newRow("add-on quantity over")
            << R"("addons": [{"name": "Cheese", "max_quantity": "1000001"}])" << false;
        QTest::newRow("add-on quantity of 30 digits")
            << R"("addons": [{"name": "Cheese", "default_quantity": "999999999999999999999999999999"}])"
            << false;
        // 1,440 minutes is the largest preparation time kept.
        QTest::newRow("prep time a day") << R"("prep_time_minutes": 1440)" << true;
        QTest::newRow("prep time wrapping in 32 bits")
            << R"("prep_time_minutes": "4294967311")" << false;
        QTest::newRow("prep time 1e300") << R"("prep_time_minutes": 1e300)" << false;
        QTest::newRow("prep time negative") << R"("prep_time_minutes": -5)" << false;
        // A prep time given as non-whole text is left out of the field, not out of the item.
        QTest::newRow("prep time not whole text") << R"("prep_time_minutes": "20.5")" << true;
    }
    void valuesOutOfRangeLeaveTheirItemOut() {
        QFETCH(QString, fields);
        QFETCH(bool, imported);
        // Each item has one negative price; the edge one in an option, unless the row gives
        // options of its own.
        const QString negative =
            fields.contains(QStringLiteral("variations"))
                ? QString()
                : QStringLiteral(R"("variations": [{"name": "N", "price": -1}],)");
        // Tea's -5 counts once. The edge item's negative option adds a second only when that item
        // is imported, which is what the two counts below check.
        const NormalizedMenuImport result =
            _readMenuImport(QStringLiteral(R"({"items": [{"name": "Tea", "price": -5},
                {"name": "Edge", %1 %2}]})")
                                .arg(negative, fields));
        QCOMPARE(names(result.items), imported
                                          ? QStringList({"Uncategorized/Tea", "Uncategorized/Edge"})
                                          : QStringList({"Uncategorized/Tea"}));
        QCOMPARE(result.changes.outOfRangeItemCount, imported ? 0 : 1);
        QCOMPARE(result.changes.negativePriceCount, imported ? 2 : 1);
    }

    void importNotesReachTheResultAndAFileOfOnlyHugeValuesSaysWhy() {
        LocalDbFixture f;
        // Two negative prices and two out-of-range items in one file. The warning puts the
        // dropped-item note before the negative-price note.
        const MenuImportResult result = runTask(f.repository.importMenuItemsFromJson(
            QStringLiteral(R"({"items": [{"name": "Tea", "price": "₹ -1,200.50"},
                {"name": "Coffee", "price": -3}, {"name": "Gold", "price": 1e12},
                {"name": "Slow", "prep_time_minutes": 99999999999}]})")));
        QCOMPARE(result.count, 2);
        QCOMPARE(result.warning(),
                 QStringLiteral("2 items were not imported: a price above ₹1,00,00,000, a "
                                "preparation time outside 0 to 1,440 minutes or an add-on "
                                "quantity above 10,00,000. 2 negative prices were imported as "
                                "0."));
        // Only the two kept items are written.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM menu_items")).toInt(), 2);

        const QString onlyHuge = QStringLiteral(R"({"items": [{"name": "Gold", "price": 1e12}]})");
        try {
            // When every item is out of range, the reader throws with the notes text as its
            // message instead of reporting an empty file.
            _readMenuImport(onlyHuge);
            QFAIL("a file of only out-of-range items was read");
        } catch (const MenuImportFormatError& e) {
            QCOMPARE(e.message(), ImportChanges{.outOfRangeItemCount = 1}.notes());
        }
        // No changes give no notes, and one negative price uses the singular wording.
        QCOMPARE(ImportChanges{}.notes(), QString());
        QCOMPARE(ImportChanges{.negativePriceCount = 1}.notes(),
                 QStringLiteral("1 negative price was imported as 0."));
    }

    // The parsing rules stay, and every value they changed or replaced is counted and told.
    void valuesTheImportChangedAreCounted_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("note");
        // Three kinds of note: a price with no readable number, a price read in a way the text may
        // not have meant, and a whole number taken from a fractional one.
        const QString unreadable =
            QStringLiteral("1 price that is not a number was imported as 0.");
        const QString reread =
            QStringLiteral("1 price was not written as a plain number; check what it was read as.");
        const QString unwhole =
            QStringLiteral("1 preparation time or add-on quantity was not a whole number and was "
                           "rounded down or left out.");
        // NaN and Infinity written as text are not taken as numbers.
        QTest::newRow("NaN") << R"("price": "NaN")" << 0.0 << unreadable;
        QTest::newRow("Infinity") << R"("price": "Infinity")" << 0.0 << unreadable;
        QTest::newRow("abc") << R"("price": "abc")" << 0.0 << unreadable;
        QTest::newRow("a flag") << R"("price": true)" << 0.0 << unreadable;
        // An option's unreadable price is counted, while the item keeps its own price of 5.
        QTest::newRow("option abc")
            << R"("price": 5, "variations": [{"name": "L", "price": "abc"}])" << 5.0 << unreadable;
        // The comma is dropped as a thousands separator, so "1.200,50" reads as 1.20050, that is
        // 1.2005, and "12,5" reads as 125. Both are flagged for checking.
        QTest::newRow("European decimals") << R"("price": "1.200,50")" << 1.2005 << reread;
        QTest::newRow("decimal comma") << R"("price": "12,5")" << 125.0 << reread;
        // A space inside an add-on price is flagged the same way, while the item's own price stays
        // 0.
        QTest::newRow("add-on price")
            << R"("addons": [{"name": "C", "price": "1 000"}])" << 0.0 << reread;
        // A fraction in a prep time or an add-on quantity, given as a number or as text, is
        // counted.
        QTest::newRow("prep time 2.5") << R"("prep_time_minutes": 2.5)" << 0.0 << unwhole;
        QTest::newRow("prep time as text") << R"("prep_time_minutes": "20.5")" << 0.0 << unwhole;
        QTest::newRow("add-on quantity 2.5")
            << R"("addons": [{"name": "C", "max_quantity": 2.5}])" << 0.0 << unwhole;
        // Read as written: nothing to tell.
        QTest::newRow("thousands") << R"("price": "1,250.50")" << 1250.5 << QString();
        // Lakh grouping reads ₹1,00,000 as 100000 with no note.
        QTest::newRow("lakhs") << R"("price": "₹1,00,000")" << 100000.0 << QString();
        // Words after the number are ignored without a note.
        QTest::newRow("currency") << R"("price": "Rs. 250 only")" << 250.0 << QString();
        // Blank text gives 0 silently, unlike "abc".
        QTest::newRow("blank") << R"("price": " ")" << 0.0 << QString();
        // 20.0 is a whole number, so nothing is counted.
        QTest::newRow("whole prep time") << R"("prep_time_minutes": 20.0)" << 0.0 << QString();
    }
    void valuesTheImportChangedAreCounted() {
        QFETCH(QString, fields);
        QFETCH(double, price);
        QFETCH(QString, note);
        // Each row's fields become the fields of one item named Tea.
        const NormalizedMenuImport result =
            _readMenuImport(QStringLiteral(R"({"items": [{"name": "Tea", %1}]})").arg(fields));
        QCOMPARE(result.items.size(), 1);
        // An absent price reads as 0.
        QCOMPARE(result.items.first().price, price);
        QCOMPARE(result.changes.notes(), note);
    }

    void importWritesCategoriesTypesAndItemsInOrder() {
        // Starts from one stored category, one variation type and one item, to show that new rows
        // are numbered after them.
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Drinks"}, {"sort_order", 5}});
        f.insert(QStringLiteral("variation_types"), {{"id", 1}, {"name", "Size"}});
        f.insert(QStringLiteral("menu_items"),
                 {{"name", "Old"}, {"base_price", 1}, {"category_id", 1}, {"sort_order", 3}});
        const QString file = QStringLiteral(R"({"categories": [
            {"name": "Starters", "items": [
                {"name": "Soup", "price": "₹120", "variations": [{"name": "Cup", "price": 80}]},
                {"name": "Salad", "variation_type": "size", "addons": [{"name": "Feta", "price": 30}]}]},
            {"name": "Mains", "items": [
                {"name": "Curry", "price": 250, "variation_type_name": "Spice",
                 "variations": [{"name": "Mild", "price": 250}]}]},
            {"name": "DRINKS", "items": [{"name": "Lassi", "price": -60, "is_available": "0"}]}]})");
        const MenuImportResult result = runTask(f.repository.importMenuItemsFromJson(file));
        // All four items are written; Lassi's -60 is the negative that is counted.
        QCOMPARE(result.count, 4);
        QCOMPARE(result.changes.negativePriceCount, 1);
        QCOMPARE(result.warning(), QStringLiteral("1 negative price was imported as 0."));

        // New categories get sort orders after the highest stored one, 5, and slugs from their
        // names. DRINKS matches the stored Drinks without regard to case, so no row is added and
        // its slug stays null.
        QCOMPARE(
            f.rows(QStringLiteral("SELECT name, slug, sort_order FROM categories ORDER BY id")),
            SqlRows({{{"name", "Drinks"}, {"slug", QVariant()}, {"sort_order", qlonglong(5)}},
                     {{"name", "Starters"}, {"slug", "starters"}, {"sort_order", qlonglong(6)}},
                     {{"name", "Mains"}, {"slug", "mains"}, {"sort_order", qlonglong(7)}}}));
        // Soup's variations without a type create Options, and Curry's type creates Spice. Salad
        // names a type but has no variations, so it stores no type id and adds no row.
        QCOMPARE(f.rows(QStringLiteral("SELECT id, name FROM variation_types ORDER BY id")),
                 SqlRows({{{"id", qlonglong(1)}, {"name", "Size"}},
                          {{"id", qlonglong(2)}, {"name", "Options"}},
                          {{"id", qlonglong(3)}, {"name", "Spice"}}}));
        // Item sort orders continue from the stored item's 3 across all categories, 4 to 7 in file
        // order. Soup keeps its own price of 120 though it has variations, and Lassi is stored
        // unavailable with price 0.
        QCOMPARE(
            f.rows(QStringLiteral(
                "SELECT m.name, m.slug, m.base_price, c.name AS category, m.is_available, "
                "m.has_variations, m.variation_type_id, m.sort_order FROM menu_items m "
                "JOIN categories c ON c.id = m.category_id WHERE m.name != 'Old' ORDER BY m.id")),
            SqlRows({{{"name", "Soup"},
                      {"slug", "soup"},
                      {"base_price", 120.0},
                      {"category", "Starters"},
                      {"is_available", qlonglong(1)},
                      {"has_variations", qlonglong(1)},
                      {"variation_type_id", qlonglong(2)},
                      {"sort_order", qlonglong(4)}},
                     {{"name", "Salad"},
                      {"slug", "salad"},
                      {"base_price", 0.0},
                      {"category", "Starters"},
                      {"is_available", qlonglong(1)},
                      {"has_variations", qlonglong(0)},
                      {"variation_type_id", QVariant()},
                      {"sort_order", qlonglong(5)}},
                     {{"name", "Curry"},
                      {"slug", "curry"},
                      {"base_price", 250.0},
                      {"category", "Mains"},
                      {"is_available", qlonglong(1)},
                      {"has_variations", qlonglong(1)},
                      {"variation_type_id", qlonglong(3)},
                      {"sort_order", qlonglong(6)}},
                     {{"name", "Lassi"},
                      {"slug", "lassi"},
                      {"base_price", 0.0},
                      {"category", "Drinks"},
                      {"is_available", qlonglong(0)},
                      {"has_variations", qlonglong(0)},
                      {"variation_type_id", QVariant()},
                      {"sort_order", qlonglong(7)}}}));
        // Salad's add-on gets the first generated id.
        QCOMPARE(jsonColumn(f, QStringLiteral("addons_json"), QStringLiteral("Salad"))
                     .first()
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 -2001);
        QCOMPARE(jsonColumn(f, QStringLiteral("variations_json"), QStringLiteral("Soup")).size(),
                 1);
    }

    void importingTheSameFileAgainUpdatesTheSameRows() {
        LocalDbFixture f;
        // The second CRÈME BRÛLÉE repeats the first within the same category, and "₹ & *" has no
        // usable slug.
        const QString file = QStringLiteral(R"({"items": [
            {"name": "Paneer Tikka", "slug": "paneer-tikka", "category": "Starters", "price": 200,
             "variations": [{"name": "Half", "price": 200}]},
            {"name": "CRÈME BRÛLÉE", "category": "Desserts", "price": 150},
            {"name": "₹ & *", "category": "Desserts", "price": 1},
            {"name": "CRÈME BRÛLÉE", "category": "Desserts", "price": 160}]})");
        QCOMPARE(runTask(f.repository.importMenuItemsFromJson(file)).count, 4);
        runTask(f.db()->execute(QStringLiteral(
            "UPDATE menu_items SET image_path = '/img/p.png' WHERE slug = 'paneer-tikka'")));
        const SqlRows before = f.rows(QStringLiteral("SELECT * FROM menu_items ORDER BY id"));
        QCOMPARE(before.size(), 3); // the item listed twice is one row, written twice
        // The later listing wins, with a price of 160.
        QCOMPARE(before.at(1).value(QStringLiteral("base_price")).toDouble(), 160.0);
        // An empty slug is stored as NULL.
        QVERIFY(before.at(2).value(QStringLiteral("slug")).isNull());

        // Running the file again changes no row: ids, sort orders and the image path set in
        // between all stay, and no category or variation type is added.
        QCOMPARE(runTask(f.repository.importMenuItemsFromJson(file)).count, 4);
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM menu_items ORDER BY id")), before);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM categories")).toInt(), 2);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM variation_types")).toInt(), 1);

        // Matched by its slug, the item moves to the category the file names now, keeping its
        // image and its place.
        runTask(f.repository.importMenuItemsFromJson(QStringLiteral(
            R"({"items": [{"name": "Paneer Tikka Roll", "slug": "PANEER-TIKKA", "category": "Rolls", "price": 220}]})")));
        // The slug is compared without regard to case. The name and category follow the file, and
        // a Rolls category is created for it.
        QCOMPARE(f.rows(QStringLiteral(
                     "SELECT m.id, m.name, m.image_path, m.sort_order, c.name AS category "
                     "FROM menu_items m JOIN categories c ON c.id = m.category_id "
                     "WHERE m.image_path IS NOT NULL")),
                 SqlRows({{{"id", before.at(0).value(QStringLiteral("id"))},
                           {"name", "Paneer Tikka Roll"},
                           {"image_path", "/img/p.png"},
                           {"sort_order", before.at(0).value(QStringLiteral("sort_order"))},
                           {"category", "Rolls"}}}));
    }

    void menusReadWhileAnImportRunsWaitForIt() {
        LocalDbFixture f;
        runTask(f.repository.importMenuItemsFromJson(
            QStringLiteral(R"({"items": [{"name": "Tea", "category": "Hot", "price": 20}]})")));
        // Read while the next import runs: the menu it writes, never the one it replaces.
        auto importing = f.repository.importMenuItemsFromJson(QStringLiteral(
            R"({"items": [{"name": "Tea", "category": "Hot", "price": 25},
                          {"name": "Coffee", "category": "Hot", "price": 40}]})"));
        auto managed = f.repository.getManagedMenuItems();
        auto sellable = f.repository.getMenuItems();
        QCOMPARE(runTask(std::move(importing)).count, 2);
        QCOMPARE(runTask(std::move(managed)).size(), 2);
        const QList<MenuItem> items = runTask(std::move(sellable));
        QCOMPARE(items.size(), 2);
        // The first sellable item carries the new price of 25.
        QCOMPARE(items.first().price, 25.0);

        // After a failed import the reads find the menu as it was.
        auto failing = f.repository.importMenuItemsFromJson(QStringLiteral(R"({"items": []})"));
        auto after = f.repository.getManagedMenuItems();
        // The failed import throws, and the read issued after it still finds the two items.
        QVERIFY_THROWS_EXCEPTION(MenuImportFormatError, runTask(std::move(failing)));
        QCOMPARE(runTask(std::move(after)).size(), 2);
    }

    void withoutASlugItemsAreMatchedByNameWithinTheirCategory() {
        // The stored add-on named tea is not matched. The file's items carry no slug, so the
        // stored slug tea is not used to match either.
        LocalDbFixture f;
        f.insert(QStringLiteral("categories"), {{"id", 1}, {"name", "Hot"}});
        f.insert(QStringLiteral("menu_items"),
                 {{"name", "Tea"}, {"slug", "tea"}, {"base_price", 20}, {"category_id", 1}});
        f.insert(QStringLiteral("menu_items"),
                 {{"name", "tea"}, {"base_price", 5}, {"category_id", 1}, {"is_addon", 1}});
        // Tea in Cold finds no Tea in that new category and is added. TEA in hot matches Hot and
        // the stored Tea without regard to case, taking the file's name and price.
        runTask(f.repository.importMenuItemsFromJson(
            QStringLiteral(R"({"items": [{"name": "Tea", "category": "Cold", "price": 30},
                                         {"name": "TEA", "category": "hot", "price": 25}]})")));
        QCOMPARE(
            f.rows(QStringLiteral("SELECT m.name, m.base_price, m.is_addon, c.name AS category "
                                  "FROM menu_items m JOIN categories c ON c.id = m.category_id "
                                  "ORDER BY m.id")),
            SqlRows({{{"name", "TEA"},
                      {"base_price", 25.0},
                      {"is_addon", qlonglong(0)},
                      {"category", "Hot"}},
                     {{"name", "tea"},
                      {"base_price", 5.0},
                      {"is_addon", qlonglong(1)},
                      {"category", "Hot"}},
                     {{"name", "Tea"},
                      {"base_price", 30.0},
                      {"is_addon", qlonglong(0)},
                      {"category", "Cold"}}}));
    }

    void oneScanFindsWhatTheScanFromEveryBracketFinds() {
        QRandomGenerator random(1789);
        // Brackets, quotes and backslashes dominate the alphabet, with two of each opener, two
        // quotes and two backslashes, so strings, escapes and nesting mix often.
        const QString alphabet = QStringLiteral("{}[]\"\\\\a \"{[");
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = random.bounded(1, 60);
            for (int i = 0; i < length; ++i) {
                text += alphabet.at(random.bounded(int(alphabet.size())));
            }
            const QList<BalancedStretch> expected = stretchesByEveryScan(text);
            // The text is ASCII, so UTF-8 byte offsets equal character offsets and the two lists
            // can be compared index by index.
            const QList<BalancedStretch> found = _findBalancedJsonStretches(text.toUtf8());
            // On a mismatch the text is printed, so the case can be replayed.
            QVERIFY2(found.size() == expected.size(), qPrintable(text));
            for (qsizetype i = 0; i < found.size(); ++i) {
                QVERIFY2(
                    found.at(i).start == expected.at(i).start &&
                        found.at(i).end == expected.at(i).end &&
                        found.at(i).depth == expected.at(i).depth,
                    qPrintable(QStringLiteral("%1 at %2").arg(text).arg(expected.at(i).start)));
            }
        }
    }

    // Each row is built so that trying every bracket as a start would rescan most of the text
    // again, and none holds a menu.
    void malformedFilesAreAnsweredQuickly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("unbalanced openers") << QString(200 * 1024, u'{');
        QTest::newRow("unbalanced mixed") << QStringLiteral("[{\"a\": [").repeated(20000);
        QTest::newRow("a quote, then openers") << u'"' + QString(200 * 1024, u'[');
        // Balanced but holding no menu, and far deeper than the nested-menu test below.
        QTest::newRow("deeply nested lists")
            << QString(100 * 1024, u'[') + QString(100 * 1024, u']');
        QTest::newRow("deeply nested objects") << QStringLiteral("{\"a\":").repeated(40000) +
                                                      QStringLiteral("1") + QString(40000, u'}');
        // Scans that start inside strings and meet again, over and over.
        QTest::newRow("scans meeting again") << QStringLiteral("[\"[\\\"").repeated(40000);
        QTest::newRow("escaped quotes inside strings")
            << QStringLiteral("\"[\\\"{").repeated(40000);
    }
    void malformedFilesAreAnsweredQuickly() {
        QFETCH(QString, text);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(importFailure(text), kUnsupportedPayloadMessage);
        // The limit is stretched by kBuildSlowdown, giving slower builds more time.
        QVERIFY2(timer.elapsed() < 5000 * kBuildSlowdown,
                 qPrintable(QString::number(timer.elapsed())));
    }

    void aMenuNestedDeepInsideOtherJsonIsStillFound() {
        // 1,000 levels: the menu is a candidate the JSON reader can take.
        const QString text = QStringLiteral("{\"a\":[").repeated(500) +
                             QStringLiteral(R"({"items": [{"name": "Tea"}]})") +
                             QStringLiteral("]}").repeated(500);
        // The menu is found at the innermost level.
        QCOMPARE(names(_normalizeImportedMenuItems(_decodeMenuImportPayload(text)).items),
                 QStringList{"Uncategorized/Tea"});
    }

    void brokenCopiesOfMenusEndInAResultOrAMessage() {
        // Four starting texts in different shapes: a generated menu, a backend envelope, a
        // category list inside prose, and a menu encoded as a JSON string.
        const QList<QByteArray> menus{
            largeMenu(3).toUtf8(),
            R"({"success": true, "data": {"items": [{"name": "Tea", "price": "₹20",
                "category": {"name": "Hot"}, "addons": [{"name": "Sugar", "pivot": {"max_quantity": 0}}]}]}})",
            R"(Menu export: [{"name": "Drinks", "items": [{"name": "Lassi", "slug": "lassi",
                "variations": [{"name": "Sweet", "price": 60}]}]}] -- end)",
            "\"{\\\"items\\\": [{\\\"name\\\": \\\"Tea\\\", \\\"is_available\\\": \\\"0\\\"}]}\""};
        const QStringList messages{kEmptyFileMessage, kUnsupportedPayloadMessage, kNoItemsMessage};
        LocalDbFixture f;
        QRandomGenerator random(20240615);
        int imported = 0;
        int refused = 0;
        for (int n = 0; n < 2500; ++n) {
            // The starting texts are taken in turn, and each copy gets one to four changes.
            QByteArray bytes = menus.at(n % menus.size());
            const int changes = random.bounded(1, 5);
            for (int i = 0; i < changes; ++i) {
                bytes = mutated(bytes, random);
            }
            // Invalid UTF-8 left by flipped or cut bytes becomes replacement characters; the
            // conversion itself does not fail.
            const QString text = QString::fromUtf8(bytes);
            try {
                const MenuImportResult result = runTask(f.repository.importMenuItemsFromJson(text));
                // Any import that succeeds has written at least one item.
                QVERIFY(result.count > 0);
                ++imported;
            } catch (const MenuImportFormatError& e) {
                // Any failure must be a format error with one of the known messages; any other
                // exception ends the test.
                QVERIFY2(messages.contains(e.message()), qPrintable(e.message()));
                ++refused;
            }
        }
        // Both ends are reached, so the changes neither always nor never break a file.
        QVERIFY(imported > 100);
        QVERIFY(refused > 100);
    }

    void theWindowKeepsTurningWhileALargeFileIsRead() {
        // A menu behind objects that are not one: each of them is tried first. The file grows
        // until reading it takes long enough to tell a frozen window from a turning one.
        const QString menu = largeMenu(2000);
        QString text;
        qint64 readingTime = 0;
        // The number of junk objects doubles from 4,000, up to at most 256,000, until reading
        // alone takes 200 ms. readingTime keeps the last measurement, which serves as the
        // yardstick below.
        for (int junk = 4000; readingTime < 200 && junk <= 256000; junk *= 2) {
            text = QStringLiteral("Export of 2024-06-15\n");
            for (int i = 0; i < junk; ++i) {
                // Each junk object is balanced JSON without a menu, so the reader has to try it
                // and reject it.
                text += QStringLiteral(R"({"order": %1, "lines": [{"dish": "Dish %1"}]} )").arg(i);
            }
            text += menu;
            QElapsedTimer timer;
            timer.start();
            // The reader finds the whole menu behind the junk on every round.
            QCOMPARE(_readMenuImport(text).items.size(), 2000);
            readingTime = timer.elapsed();
        }

        LocalDbFixture f;
        // A 5 ms timer stands in for the window's own events; its timeouts arrive only while the
        // event loop runs.
        QTimer ticker;
        ticker.setInterval(5);
        qint64 longestGap = 0;
        qint64 lastTick = 0;
        int ticks = 0;
        QElapsedTimer clock;
        // Records the longest time between two ticks, measured from the clock's start.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
            ++ticks;
        });
        clock.start();
        ticker.start();
        // A 60-second wait is given for the large file.
        QCOMPARE(
            runTask(f.repository.importMenuItemsFromJson(text), std::chrono::seconds(60)).count,
            2000);
        ticker.stop();
        // At least five ticks, and no gap as long as half the reading time, show that the event
        // loop kept running while the file was read.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY2(longestGap < readingTime / 2,
                 qPrintable(
                     QStringLiteral("gap %1 ms, reading %2 ms").arg(longestGap).arg(readingTime)));
    }

    void aFailedImportStoresNothing() {
        LocalDbFixture f;
        // The trigger aborts inserting the item named Boom, which comes after Tea in the file.
        runTask(f.db()->execute(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON menu_items WHEN NEW.name = 'Boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        try {
            runTask(f.repository.importMenuItemsFromJson(QStringLiteral(
                R"({"items": [{"name": "Tea", "category": "Hot", "variations": [{"name": "S"}]},
                              {"name": "Boom"}]})")));
            QFAIL("the import succeeded");
        } catch (const SqlException& e) {
            // The trigger's message reaches the caller inside the SqlException.
            QVERIFY2(e.message().contains(QStringLiteral("refused")), qPrintable(e.message()));
        }
        // All three tables are empty, so the rows for Tea, its category and its variation type
        // were rolled back along with the failure.
        for (const char* table : {"menu_items", "categories", "variation_types"}) {
            QCOMPARE(
                f.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(),
                0);
        }
        // A file without items never reaches the database.
        QVERIFY_THROWS_EXCEPTION(
            MenuImportFormatError,
            runTask(f.repository.importMenuItemsFromJson(QStringLiteral(R"({"items": []})"))));
    }
};

VANDRELL_TEST_MAIN(TestMenuImport)
#include "tst_menu_import.moc"
