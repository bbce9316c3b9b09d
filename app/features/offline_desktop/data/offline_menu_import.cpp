/*
 * Turns the text of a menu file into normalised menu items. _readMenuImport first decodes the text
 * to a payload object holding categories, items or menu_items arrays. It tries the whole text
 * first, then bracketed stretches within it. _normalizeImportedMenuItems then walks categories
 * before loose items and builds one _ImportedOfflineMenuItem for each usable entry. Each item is
 * read into its own ImportedItemTally. A kept item adds its changes to the shared
 * NormalizedMenuImport, while one that is out of range only raises that result's count.
 * ImportChanges::notes turns the counts into the sentences of the warning.
 */
#include "features/offline_desktop/data/offline_menu_import.h"

#include <algorithm>
#include <cmath>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include "core/utils/bounded_number.h"
#include "features/offline_desktop/data/local_value_readers.h"

namespace offline_menu_import {
namespace {

// Keeps only the object entries of the array, in their order; any other value is dropped without
// notice.
QList<QJsonObject> objectEntries(const QJsonArray& array) {
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (entry.isObject()) {
            objects << entry.toObject();
        }
    }
    return objects;
}

QJsonArray toArray(const QList<QJsonObject>& objects) {
    QJsonArray array;
    for (const QJsonObject& object : objects) {
        array.append(object);
    }
    return array;
}

std::optional<qint64> wholeNumber(const QJsonValue& value) {
    return offline_local::_asNullableInt(offline_local::fromJson(value));
}

// True alike for a key that is missing (undefined) and for an explicit null.
bool isAbsentOrNull(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// Parses one JSON value of any kind (QJsonDocument alone takes only objects and arrays).
std::optional<QJsonValue> parseJsonValue(const QByteArray& text) {
    QJsonParseError error{};
    // Objects and arrays go straight to QJsonDocument; any other text is wrapped in brackets, so
    // that a bare string, number, boolean or null parses as the one element of an array.
    if (text.startsWith('{') || text.startsWith('[')) {
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            return std::nullopt;
        }
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + text + ']', &error);
    // Exactly one element is required: text such as "1, 2" parses as a two-element array and is
    // refused.
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() ||
        wrapped.array().size() != 1) {
        return std::nullopt;
    }
    return wrapped.array().first();
}

std::optional<QJsonValue> parseJsonValue(const QString& text) {
    return parseJsonValue(text.toUtf8());
}

// Without the spare room the writer leaves: a large menu holds tens of thousands of these.
QByteArray compactJson(const QJsonArray& list) {
    QByteArray text = QJsonDocument(list).toJson(QJsonDocument::Compact);
    text.squeeze();
    return text;
}

// A price read from the file; below 0 it is imported as 0 and counted, above the amount range
// it marks the item as out of range. A value that gave no number, or one read from another form
// than written, is counted.
double importedPrice(const ImportedPriceReading& price, ImportedItemTally& tally) {
    // Counted before any early return, so a reread price is noted whatever becomes of it below.
    tally.changes.rereadPriceCount += price.reread ? 1 : 0;
    if (!price.number) {
        // Absent or blank prices give no number without being marked unreadable, so they become 0
        // without a note; only text that held no number is counted.
        tally.changes.unreadablePriceCount += price.unreadable ? 1 : 0;
        return 0;
    }
    if (*price.number < 0) {
        ++tally.changes.negativePriceCount;
        return 0;
    }
    // A price beyond the amount bounds leaves the whole item out, since outOfRange makes
    // _normalizeImportedMenuItem drop it; the 0 returned here is never kept.
    if (!number_bounds::amount.contains(*price.number)) {
        tally.outOfRange = true;
        return 0;
    }
    return *price.number;
}

// An add-on's price override: one that gives no number leaves the add-on's own price, as an
// absent one does.
std::optional<double> importedOptionalPrice(const ImportedPriceReading& price,
                                            ImportedItemTally& tally) {
    // No number here covers absent, blank and unreadable text alike, and nothing is counted for
    // it; the caller then uses the add-on's own price.
    if (!price.number) {
        return std::nullopt;
    }
    return importedPrice(price, tally);
}

// A whole number as wholeNumber reads it (a real truncated, text of digits parsed), none when
// it is not one; one beyond `bounds` marks the item as out of range, whatever its size. A value
// that was not whole (truncated, or text left out) is counted.
std::optional<qint64> boundedWholeNumber(const QJsonValue& value, NumberBounds bounds,
                                         ImportedItemTally& tally) {
    double whole = 0;
    // A JSON number is truncated toward zero: 12.7 gives 12 and -2.5 gives -2, and each is counted
    // once as not whole.
    if (value.isDouble()) {
        whole = std::trunc(value.toDouble());
        tally.changes.unwholeNumberCount += whole != value.toDouble() ? 1 : 0;
    } else {
        // Any other value is read as text through readNumber with the same bounds; an absent value
        // gives empty text.
        const QString text = _normalizeImportedString(value);
        const NumberReading reading = readNumber(text, bounds);
        if (reading.isOutOfRange()) {
            tally.outOfRange = true;
        }
        if (!reading.isNumber()) {
            // Empty text is not counted, and text out of range is already reported through
            // outOfRange, so it is not counted again as not whole.
            tally.changes.unwholeNumberCount += !text.isEmpty() && !reading.isOutOfRange() ? 1 : 0;
            return std::nullopt;
        }
        whole = reading.value;
    }
    // Also bounds the truncated JSON number, which readNumber never saw.
    if (!bounds.contains(whole)) {
        tally.outOfRange = true;
        return std::nullopt;
    }
    return qint64(whole);
}

// Add-on quantities below 0 are read and then raised to 0, so only their size is bounded.
constexpr NumberBounds kAddonQuantity{-number_bounds::kMaxQuantity, number_bounds::kMaxQuantity,
                                      true};

} // namespace

// ---- Finding the payload ----

std::optional<qsizetype> _findBalancedJsonEnd(const QString& text, qsizetype start) {
    // Returns the index of the bracket that closes the first bracket opened from `start` on,
    // skipping double-quoted strings, where a backslash escapes the next character. For
    // `{"a":"]"}` from 0 the "]" inside the string is skipped and 8 is returned. A mismatched
    // pair, or text that runs out, gives none.
    QList<char16_t> openers;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == u'\\') {
                escaped = true;
            } else if (c == u'"') {
                inString = false;
            }
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            openers.append(c);
        } else if (c == u'}' || c == u']') {
            // A closer with nothing open ends the search rather than being skipped, so a stray "]"
            // before the first opener gives none.
            if (openers.isEmpty()) {
                return std::nullopt;
            }
            const char16_t opener = openers.takeLast();
            if ((c == u'}' && opener != u'{') || (c == u']' && opener != u'[')) {
                return std::nullopt;
            }
            // The stack empties only when the outermost bracket closes; nested closers keep the
            // scan going.
            if (openers.isEmpty()) {
                return i;
            }
        }
    }
    return std::nullopt;
}

// One of the three keys holding an array is enough; the arrays' contents are not looked at, so an
// empty "items" array qualifies.
bool _looksLikeMenuImportPayload(const QJsonObject& object) {
    for (const char* key : {"categories", "items", "menu_items"}) {
        if (object.value(QLatin1String(key)).isArray()) {
            return true;
        }
    }
    return false;
}

// An empty list never qualifies; each entry needs a non-blank name and an items array, so a single
// loose item makes the list fail this test.
bool _looksLikeImportedCategoryList(const QList<QJsonObject>& entries) {
    if (entries.isEmpty()) {
        return false;
    }
    return std::all_of(entries.cbegin(), entries.cend(), [](const QJsonObject& entry) {
        return !_normalizeImportedString(entry.value(QLatin1String("name"))).isEmpty() &&
               entry.value(QLatin1String("items")).isArray();
    });
}

// An entry with an items key of any kind is taken for a category, so a list holding one is not an
// item list.
bool _looksLikeImportedItemList(const QList<QJsonObject>& entries) {
    if (entries.isEmpty()) {
        return false;
    }
    return std::all_of(entries.cbegin(), entries.cend(), [](const QJsonObject& entry) {
        return !_normalizeImportedString(entry.value(QLatin1String("name"))).isEmpty() &&
               !entry.contains(QLatin1String("items"));
    });
}

// Looks one level down only, under "data". An object there must itself look like a payload. An
// array there is wrapped whatever it holds: as categories when every entry qualifies, otherwise as
// items, even when no entry has a name. In any other case the object comes back unchanged, and
// payloadOf refuses it unless it already qualified.
QJsonObject _extractMenuImportRoot(const QJsonObject& object) {
    if (_looksLikeMenuImportPayload(object)) {
        return object;
    }
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isObject() && _looksLikeMenuImportPayload(data.toObject())) {
        return data.toObject();
    }
    if (data.isArray()) {
        const QList<QJsonObject> entries = objectEntries(data.toArray());
        if (_looksLikeImportedCategoryList(entries)) {
            return QJsonObject{{QStringLiteral("categories"), toArray(entries)}};
        }
        return QJsonObject{{QStringLiteral("items"), toArray(entries)}};
    }
    return object;
}

namespace {

// The payload a decoded candidate holds, if any.
std::optional<QJsonObject> payloadOf(std::optional<QJsonValue> value) {
    if (!value) {
        return std::nullopt;
    }
    // A string holding JSON is decoded once more, and a failed inner parse gives none; a string
    // that does not start with a bracket falls through and is refused below.
    if (value->isString()) {
        const QString inner = value->toString().trimmed();
        if (inner.startsWith(u'{') || inner.startsWith(u'[')) {
            value = parseJsonValue(inner);
            if (!value) {
                return std::nullopt;
            }
        }
    }
    // A top-level array is held to more than a "data" array: its entries must look like categories
    // or like named items, or the candidate is refused.
    if (value->isArray()) {
        const QList<QJsonObject> entries = objectEntries(value->toArray());
        if (_looksLikeImportedCategoryList(entries)) {
            return QJsonObject{{QStringLiteral("categories"), toArray(entries)}};
        }
        if (_looksLikeImportedItemList(entries)) {
            return QJsonObject{{QStringLiteral("items"), toArray(entries)}};
        }
        return std::nullopt;
    }
    if (value->isObject()) {
        const QJsonObject root = _extractMenuImportRoot(value->toObject());
        if (_looksLikeMenuImportPayload(root)) {
            return root;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QJsonObject> _decodeMenuImportCandidate(const QString& candidate) {
    return payloadOf(parseJsonValue(candidate));
}

// fromRawData makes the QByteArray point at the caller's bytes without copying them, so they must
// stay alive and unchanged during the parse. Only an object or array parses here, unlike with the
// QString overload.
std::optional<QJsonObject> _decodeMenuImportCandidate(QByteArrayView candidate) {
    QJsonParseError error{};
    // Read in place: a candidate may be most of a large file.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(candidate.data(), candidate.size()), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return payloadOf(document.isObject() ? QJsonValue(document.object())
                                         : QJsonValue(document.array()));
}

QJsonObject _decodeMenuImportPayload(QString text) {
    // Counted in UTF-8 bytes, as the file was on disk.
    if (text.size() > kMaxImportBytes) {
        throw MenuImportFormatError(kTooLargeMessage);
    }
    QByteArray bytes = text.toUtf8();
    // Every UTF-16 unit takes at least one UTF-8 byte, so the test above rejects early without
    // converting; this one catches text whose multi-byte characters push it over.
    if (bytes.size() > kMaxImportBytes) {
        throw MenuImportFormatError(kTooLargeMessage);
    }
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        throw MenuImportFormatError(kEmptyFileMessage);
    }
    // Re-encoded only when trimming removed something, so a file without surrounding space is
    // converted once.
    if (trimmed.size() != text.size()) {
        bytes = trimmed.toUtf8();
    }
    // Read as UTF-8 from here on: the text, twice the file's size, is let go before the parse.
    text = QString();
    // The whole text first: a well-formed file is parsed once. Only when it is no payload are
    // the bracketed stretches tried, one by one, in order of position. Brackets, quotes and
    // backslashes are single bytes in UTF-8, so the stretches are found in its bytes.
    if (auto payload = payloadOf(parseJsonValue(bytes))) {
        return *payload;
    }
    for (const QByteArrayView candidate : _extractMenuImportCandidates(bytes)) {
        if (auto payload = _decodeMenuImportCandidate(candidate)) {
            return *payload;
        }
    }
    // Reached when neither the whole text nor any bracketed stretch gave a payload.
    throw MenuImportFormatError(kUnsupportedPayloadMessage);
}

// Throws when no item is left. If some were left out for being out of range, the message is the
// note for that count alone; otherwise it is kNoItemsMessage. Other counted changes are not
// reported in that case.
NormalizedMenuImport _readMenuImport(QString text) {
    NormalizedMenuImport normalized =
        _normalizeImportedMenuItems(_decodeMenuImportPayload(std::move(text)));
    if (normalized.items.isEmpty()) {
        const int leftOut = normalized.changes.outOfRangeItemCount;
        throw MenuImportFormatError(
            leftOut > 0 ? ImportChanges{.outOfRangeItemCount = leftOut}.notes() : kNoItemsMessage);
    }
    return normalized;
}

ImportChanges& ImportChanges::operator+=(const ImportChanges& other) {
    negativePriceCount += other.negativePriceCount;
    unreadablePriceCount += other.unreadablePriceCount;
    rereadPriceCount += other.rereadPriceCount;
    unwholeNumberCount += other.unwholeNumberCount;
    outOfRangeItemCount += other.outOfRangeItemCount;
    replacedTextCount += other.replacedTextCount;
    return *this;
}

// Builds one sentence for each count above 0, in a fixed order with left-out items first, joined
// by single spaces; counts of 0 or below add nothing, so no changes give an empty string. For
// example, 1 negative price and 3 reread prices give the singular negative-price sentence, then
// the plural reread one with 3 in it.
QString ImportChanges::notes() const {
    QStringList notes;
    // The sentence for one, or for `count` (the count stands for %1).
    const auto note = [&notes](int count, const QString& one, const QString& many) {
        if (count == 1) {
            notes << one;
        } else if (count > 1) {
            notes << many.arg(count);
        }
    };
    note(outOfRangeItemCount,
         QStringLiteral("1 item was not imported: a price above ₹1,00,00,000, a preparation time "
                        "outside 0 to 1,440 minutes or an add-on quantity above 10,00,000."),
         QStringLiteral("%1 items were not imported: a price above ₹1,00,00,000, a preparation "
                        "time outside 0 to 1,440 minutes or an add-on quantity above 10,00,000."));
    note(negativePriceCount, QStringLiteral("1 negative price was imported as 0."),
         QStringLiteral("%1 negative prices were imported as 0."));
    note(unreadablePriceCount, QStringLiteral("1 price that is not a number was imported as 0."),
         QStringLiteral("%1 prices that are not numbers were imported as 0."));
    note(rereadPriceCount,
         QStringLiteral("1 price was not written as a plain number; check what it was read as."),
         QStringLiteral("%1 prices were not written as plain numbers; check what they were read "
                        "as."));
    note(unwholeNumberCount,
         QStringLiteral("1 preparation time or add-on quantity was not a whole number and was "
                        "rounded down or left out."),
         QStringLiteral("%1 preparation times or add-on quantities were not whole numbers and "
                        "were rounded down or left out."));
    note(replacedTextCount,
         QStringLiteral("1 stretch of the file that was not UTF-8 was imported as \"\uFFFD\"."),
         QStringLiteral("%1 stretches of the file that were not UTF-8 were imported as "
                        "\"\uFFFD\"."));
    return notes.join(u' ');
}

// ---- Value readers ----

QString _normalizeImportedString(const QJsonValue& value) {
    // The value's text as the shared reader gives it, trimmed; a value with no text gives an empty
    // string.
    return offline_local::_textOf(offline_local::fromJson(value)).value_or(QString()).trimmed();
}

std::optional<QString> _normalizeImportedNullableString(const QJsonValue& value) {
    const QString text = _normalizeImportedString(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

bool _normalizeImportedBool(const QJsonValue& value, bool fallback) {
    return offline_local::_asBool(offline_local::fromJson(value), fallback);
}

std::optional<double> _normalizeImportedPrice(const QJsonValue& value) {
    return _readImportedPrice(value).number;
}

ImportedPriceReading _readImportedPrice(const QJsonValue& value) {
    // Absent, null and blank prices give no number and are not marked unreadable.
    if (isAbsentOrNull(value)) {
        return {};
    }
    if (value.isDouble()) {
        // A JSON number is taken as it is, negatives included; importedPrice decides what becomes
        // of it.
        return {value.toDouble()};
    }
    const QString text = _normalizeImportedString(value);
    if (text.isEmpty()) {
        return {};
    }
    const ImportedPriceReading unreadable{std::nullopt, true};
    // Start at the first digit, so the dot of "Rs." is not read as a decimal point. A point
    // right before that digit counts unless it ends a word ("Rs.5"); a minus sign before it
    // makes the number negative.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // isDigit alone would also accept digits of other scripts, which the loop below does not
        // collect.
        if (text.at(i).isDigit() && text.at(i).unicode() < 128) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        return unreadable;
    }
    // A minus sign is looked for only after the point test: "-.5" starts at the point and then at
    // the minus.
    if (start > 0 && text.at(start - 1) == u'.' && (start == 1 || !text.at(start - 2).isLetter())) {
        --start;
    }
    if (start > 0 && text.at(start - 1) == u'-') {
        --start;
    }
    QString number;
    qsizetype end = start; // just after the last character kept
    // Every digit, point and minus from the start to the end of the text is kept and anything
    // between them is skipped, so "5 to 7" reads as 57; end stays just after the last character
    // kept.
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') {
            number.append(QChar(c));
            end = i + 1;
        }
    }
    bool ok = false;
    const double parsed = number.toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        return unreadable;
    }
    // What the number was read from, as written: plain, or grouped by commas in threes or the
    // Indian way (1,00,000).
    static const QRegularExpression plain(QStringLiteral(
        "^-?(?:\\d+|\\d{1,3}(?:,\\d{3})+|\\d{1,2}(?:,\\d{2})*,\\d{3})?(?:\\.\\d+)?$"));
    // Reread is set when the stretch from start to end, as written, is neither plain nor grouped:
    // "Rs. 1,250.50" gives 1250.5 from "1,250.50", which matches, while "5 to 7" gives 57 from a
    // stretch that does not match.
    return {parsed, false, !plain.match(QStringView(text).mid(start, end - start)).hasMatch()};
}

// Lower-cases the text, keeps ASCII letters and digits, and turns each run of anything else into
// one hyphen, trimmed from both ends: "Paneer Tikka (Half)" gives "paneer-tikka-half", and a name
// with no ASCII letters or digits gives an empty slug.
QString _slugifyImportedText(const QString& text) {
    const QString lower = text.toLower().trimmed();
    QString slug;
    bool inRun = false;
    for (const QChar ch : lower) {
        const char16_t c = ch.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            slug.append(ch);
            inRun = false;
        } else if (!inRun) {
            slug.append(u'-');
            inRun = true;
        }
    }
    while (slug.startsWith(u'-')) {
        slug.remove(0, 1);
    }
    while (slug.endsWith(u'-')) {
        slug.chop(1);
    }
    return slug;
}

// ---- Normalising ----

QString _resolveImportedCategoryName(const QJsonObject& entry, const QString& fallback) {
    // Tried in order: category_name, then category (its name when an object, else its text), then
    // the caller's fallback, then "Uncategorized"; a blank value at any step falls through.
    const QString own = _normalizeImportedString(entry.value(QLatin1String("category_name")));
    if (!own.isEmpty()) {
        return own;
    }
    const QJsonValue category = entry.value(QLatin1String("category"));
    const QString nested =
        category.isObject()
            ? _normalizeImportedString(category.toObject().value(QLatin1String("name")))
            : _normalizeImportedString(category);
    if (!nested.isEmpty()) {
        return nested;
    }
    if (!fallback.trimmed().isEmpty()) {
        return fallback.trimmed();
    }
    return QStringLiteral("Uncategorized");
}

QJsonArray _normalizeImportedVariations(const QJsonValue& value, ImportedItemTally& tally) {
    QJsonArray variations;
    if (!value.isArray()) {
        return variations;
    }
    const QJsonArray entries = value.toArray();
    // Entries that are not objects or have a blank name are dropped, but sort_order defaults to
    // the position in the original array, so gaps remain: a third entry after a dropped one gets
    // 2.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject()) {
            continue;
        }
        const QJsonObject entry = entries.at(i).toObject();
        const QString name = _normalizeImportedString(entry.value(QLatin1String("name")));
        if (name.isEmpty()) {
            continue;
        }
        // A missing or non-whole id is stored as null, not generated as add-on ids are.
        const std::optional<qint64> id = wholeNumber(entry.value(QLatin1String("id")));
        const std::optional<qint64> sortOrder =
            wholeNumber(entry.value(QLatin1String("sort_order")));
        variations.append(QJsonObject{
            {QStringLiteral("id"), id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("name"), name},
            {QStringLiteral("price"),
             importedPrice(_readImportedPrice(entry.value(QLatin1String("price"))), tally)},
            {QStringLiteral("is_available"),
             _normalizeImportedBool(entry.value(QLatin1String("is_available")), true)},
            {QStringLiteral("sort_order"), sortOrder.value_or(i)},
        });
    }
    return variations;
}

QJsonArray _normalizeImportedAddons(const QJsonValue& value, int itemIndex,
                                    ImportedItemTally& tally) {
    QJsonArray addons;
    if (!value.isArray()) {
        return addons;
    }
    const QJsonArray entries = value.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject()) {
            continue;
        }
        const QJsonObject entry = entries.at(i).toObject();
        const QString name = _normalizeImportedString(entry.value(QLatin1String("name")));
        if (name.isEmpty()) {
            continue;
        }
        const QJsonValue pivotValue = entry.value(QLatin1String("pivot"));
        const QJsonObject pivot = pivotValue.isObject() ? pivotValue.toObject() : QJsonObject();
        // The entry's own rule wins; the pivot's is used when the entry has none.
        auto rule = [&](const char* key) {
            const QJsonValue own = entry.value(QLatin1String(key));
            return isAbsentOrNull(own) ? pivot.value(QLatin1String(key)) : own;
        };

        // Add-ons without an id get a negative one made from the item and entry positions: item
        // 0's first add-on gets -1001 and item 2's fifth gets -3005. These stay apart from each
        // other while an item has fewer than 1000 add-on entries.
        const qint64 id = wholeNumber(entry.value(QLatin1String("id")))
                              .value_or(-((qint64(itemIndex) + 1) * 1000 + i + 1));
        const double price =
            importedPrice(_readImportedPrice(entry.value(QLatin1String("price"))), tally);
        // price_override is read only from the pivot; without a number there it equals the
        // add-on's price.
        const double priceOverride =
            importedOptionalPrice(_readImportedPrice(pivot.value(QLatin1String("price_override"))),
                                  tally)
                .value_or(price);
        const auto quantity = [&](const char* key) {
            return boundedWholeNumber(rule(key), kAddonQuantity, tally);
        };
        // Quantities are read through rule, so an entry's own value wins over its pivot's; a
        // negative minimum becomes 0.
        const qint64 minQuantity = std::max<qint64>(0, quantity("min_quantity").value_or(0));
        // A missing maximum defaults to 3, and a maximum of 0 or below becomes 1.
        qint64 maxQuantity = quantity("max_quantity").value_or(3);
        if (maxQuantity <= 0) {
            maxQuantity = 1;
        }
        // A rule set the cart could not honour (a maximum below the minimum, a default outside
        // them) is made consistent here.
        maxQuantity = std::max(maxQuantity, minQuantity);
        // After the line above, minQuantity is at most maxQuantity, as std::clamp requires: min 2,
        // max 1 and default 5 give max 2 and default 2.
        const qint64 defaultQuantity =
            std::clamp<qint64>(std::max<qint64>(0, quantity("default_quantity").value_or(0)),
                               minQuantity, maxQuantity);

        addons.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("price"), price},
            {QStringLiteral("is_available"),
             _normalizeImportedBool(entry.value(QLatin1String("is_available")), true)},
            {QStringLiteral("pivot"),
             QJsonObject{
                 {QStringLiteral("price_override"), priceOverride},
                 {QStringLiteral("min_quantity"), minQuantity},
                 {QStringLiteral("max_quantity"), maxQuantity},
                 {QStringLiteral("is_required"),
                  _normalizeImportedBool(rule("is_required"), false)},
                 {QStringLiteral("default_quantity"), defaultQuantity},
             }},
        });
    }
    return addons;
}

std::optional<_ImportedOfflineMenuItem> _normalizeImportedMenuItem(const QJsonObject& entry,
                                                                   const QString& fallbackCategory,
                                                                   int index,
                                                                   NormalizedMenuImport& result) {
    // Entries marked import_action "skip" and add-ons listed among items are left out and counted
    // nowhere.
    if (_normalizeImportedString(entry.value(QLatin1String("import_action"))) == u"skip") {
        return std::nullopt;
    }
    if (_normalizeImportedBool(entry.value(QLatin1String("is_addon")), false)) {
        return std::nullopt;
    }
    const QString name = _normalizeImportedString(entry.value(QLatin1String("name")));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // Counted apart so that a skipped item adds nothing to the warning.
    ImportedItemTally tally;
    _ImportedOfflineMenuItem item;
    item.name = name;
    const QJsonArray variations =
        _normalizeImportedVariations(entry.value(QLatin1String("variations")), tally);
    // Variations are kept for the price fallback below before being stored compacted.
    item.variations = compactJson(variations);
    item.hasVariations = !variations.isEmpty();
    item.addons =
        compactJson(_normalizeImportedAddons(entry.value(QLatin1String("addons")), index, tally));
    item.categoryName = _resolveImportedCategoryName(entry, fallbackCategory);

    // base_price wins whenever the key exists, even when null or blank, and price is then ignored.
    const QJsonValue priceValue = entry.contains(QLatin1String("base_price"))
                                      ? entry.value(QLatin1String("base_price"))
                                      : entry.value(QLatin1String("price"));
    const ImportedPriceReading price = _readImportedPrice(priceValue);
    // With no price number but with variations, the item takes its first variation's price,
    // already normalised, and an unreadable price is not counted. Otherwise the reading goes
    // through importedPrice and is counted as it says.
    if (price.number || !item.hasVariations) {
        item.price = importedPrice(price, tally);
    } else {
        item.price = variations.first().toObject().value(QLatin1String("price")).toDouble();
    }

    const QJsonValue typeName = entry.value(QLatin1String("variation_type_name"));
    const QString variationType = _normalizeImportedString(
        isAbsentOrNull(typeName) ? entry.value(QLatin1String("variation_type")) : typeName);
    // variation_type_name wins unless absent or null; an item with variations but no type name
    // gets "Options", and one without variations leaves the field as it was.
    if (!variationType.isEmpty()) {
        item.variationTypeName = variationType;
    } else if (item.hasVariations) {
        item.variationTypeName = QStringLiteral("Options");
    }

    const QString slug = _normalizeImportedString(entry.value(QLatin1String("slug")));
    // Records whether the file gave the slug, as opposed to one made from the name.
    item.slugGiven = !slug.isEmpty();
    item.slug = item.slugGiven ? slug : _slugifyImportedText(name);
    item.description = _normalizeImportedString(entry.value(QLatin1String("description")));
    item.isAvailable = _normalizeImportedBool(entry.value(QLatin1String("is_available")), true);
    item.prepTimeMinutes = boundedWholeNumber(entry.value(QLatin1String("prep_time_minutes")),
                                              number_bounds::prepMinutes, tally);
    // An out-of-range value anywhere above, in a price, an add-on quantity or the prep time, drops
    // the whole item. Its other changes are then discarded, so it adds only to
    // outOfRangeItemCount.
    if (tally.outOfRange) {
        ++result.changes.outOfRangeItemCount;
        return std::nullopt;
    }
    result.changes += tally.changes;
    return item;
}

// Reads categories first, then items, then menu_items, keeping that order in the result. index
// counts every object entry read, skipped ones included, so generated add-on ids do not repeat
// across items.
NormalizedMenuImport _normalizeImportedMenuItems(const QJsonObject& payload) {
    NormalizedMenuImport result;
    int index = 0;
    const QJsonValue categories = payload.value(QLatin1String("categories"));
    if (categories.isArray()) {
        for (const QJsonValue& categoryValue : categories.toArray()) {
            if (!categoryValue.isObject()) {
                continue;
            }
            const QJsonObject category = categoryValue.toObject();
            // A blank category name is passed on as it is; _resolveImportedCategoryName then falls
            // back to "Uncategorized".
            const QString categoryName =
                _normalizeImportedString(category.value(QLatin1String("name")));
            const QJsonValue items = category.value(QLatin1String("items"));
            // A category without an items array adds nothing, not even its name.
            if (!items.isArray()) {
                continue;
            }
            for (const QJsonValue& itemValue : items.toArray()) {
                if (!itemValue.isObject()) {
                    continue;
                }
                if (auto item = _normalizeImportedMenuItem(itemValue.toObject(), categoryName,
                                                           index, result)) {
                    result.items << std::move(*item);
                }
                ++index;
            }
        }
    }
    for (const char* key : {"items", "menu_items"}) {
        const QJsonValue items = payload.value(QLatin1String(key));
        if (!items.isArray()) {
            continue;
        }
        for (const QJsonValue& itemValue : items.toArray()) {
            if (!itemValue.isObject()) {
                continue;
            }
            if (auto item = _normalizeImportedMenuItem(
                    itemValue.toObject(), QStringLiteral("Uncategorized"), index, result)) {
                result.items << std::move(*item);
            }
            ++index;
        }
    }
    return result;
}

} // namespace offline_menu_import
