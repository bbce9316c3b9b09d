#pragma once

#include <limits>
#include <optional>
#include <stdexcept>

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Reading a menu out of a JSON text: finding the payload (also inside a larger document, inside
// surrounding prose or wrapped in a JSON string) and normalising its items. Pure functions; the
// database write is OfflineDesktopLocalRepository::importMenuItemsFromJson.
namespace offline_menu_import {

inline const QString kEmptyFileMessage = QStringLiteral("The uploaded JSON file is empty.");
inline const QString kUnsupportedPayloadMessage =
    QStringLiteral("The uploaded file does not contain a supported menu JSON payload.");
inline const QString kNoItemsMessage =
    QStringLiteral("No menu items were found in the uploaded JSON file.");
inline const QString kTooLargeMessage =
    QStringLiteral("The uploaded JSON file is larger than 20 MB and cannot be imported.");
inline constexpr qsizetype kMaxImportBytes = 20 * 1024 * 1024;
// The deepest nesting Qt's JSON reader accepts.
inline constexpr int kJsonNestingLimit = 1024;

// A menu file that cannot be imported; what() is the message shown to the operator.
class MenuImportFormatError : public std::runtime_error {
public:
    explicit MenuImportFormatError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct _ImportedOfflineMenuItem {
    QString name;
    QString slug;           // as stored: the file's slug, else the slug of the name ("" = none)
    bool slugGiven = false; // only a slug from the file may match an existing row by slug
    QString categoryName;
    QString description;
    double price = 0;
    bool isAvailable = true;
    std::optional<qint64> prepTimeMinutes;
    std::optional<QString> variationTypeName;
    // The lists as stored, compact JSON text: a large menu's parsed lists would take several
    // times the file's size while it is written.
    QByteArray variations; // maps: id, name, price, is_available, sort_order
    QByteArray addons;     // maps: id, name, price, is_available, pivot{...}
    bool hasVariations = false;
};

// What an import changed in the values it read, or left out, for its message.
struct ImportChanges {
    int negativePriceCount = 0;   // prices below 0, imported as 0
    int unreadablePriceCount = 0; // prices with no number in them ("NaN", "abc"), imported as 0
    int rereadPriceCount = 0;     // prices not written as plain numbers ("1.200,50" as 1.2005)
    int unwholeNumberCount = 0;   // prep times and add-on quantities rounded down or left out
    int outOfRangeItemCount = 0;  // items left out for a value out of range
    int replacedTextCount = 0;    // stretches of the file that were not UTF-8, replaced
    ImportChanges& operator+=(const ImportChanges& other);
    // The sentences telling the operator what changed; "" when nothing did.
    QString notes() const;
};

// What reading one item noticed, and whether a value lies beyond what a restaurant ever enters
// (a price above ₹1,00,00,000, a preparation time outside a day, an add-on quantity above
// 10,00,000), which leaves the item out.
struct ImportedItemTally {
    ImportChanges changes; // counted only for an item that is imported
    bool outOfRange = false;
};

struct NormalizedMenuImport {
    QList<_ImportedOfflineMenuItem> items;
    // Of the items imported, what was changed; and the items left out for a value out of range.
    ImportChanges changes;
};

// A file's menu, decoded and normalised; throws MenuImportFormatError with one of the messages
// above, also when no item can be imported (with the note on the items left out, when values
// out of range left nothing). Pure: runs on any thread.
NormalizedMenuImport _readMenuImport(QString text);

// The payload object; throws MenuImportFormatError with one of the messages above.
QJsonObject _decodeMenuImportPayload(QString text);
// Index of the bracket that closes the one at `start`, skipping JSON strings; none when the
// brackets do not balance (a closer of the wrong kind, or the end of the text, comes first).
std::optional<qsizetype> _findBalancedJsonEnd(const QString& text, qsizetype start);

// A balanced stretch: the bracket at `start`, the one at `end` that closes it as
// _findBalancedJsonEnd finds it, and how deeply brackets nest in it (1 for "[]").
struct BalancedStretch {
    qsizetype start = 0;
    qsizetype end = 0;
    int depth = 0;
};
// Every balanced stretch of a UTF-8 text nested at most `deepest` deep, by start, found in one
// pass over the text.
QList<BalancedStretch> _findBalancedJsonStretches(QByteArrayView text,
                                                  int deepest = std::numeric_limits<int>::max());
// The candidates tried after the whole text: its balanced stretches by start, without those
// nested too deeply to decode and without repeats of long ones (of each other or of the whole
// text). Views into `text`.
QList<QByteArrayView> _extractMenuImportCandidates(QByteArrayView text);
std::optional<QJsonObject> _decodeMenuImportCandidate(const QString& candidate);
// A candidate of UTF-8 text that starts with a bracket.
std::optional<QJsonObject> _decodeMenuImportCandidate(QByteArrayView candidate);
QJsonObject _extractMenuImportRoot(const QJsonObject& object);
bool _looksLikeMenuImportPayload(const QJsonObject& object);
bool _looksLikeImportedCategoryList(const QList<QJsonObject>& entries);
bool _looksLikeImportedItemList(const QList<QJsonObject>& entries);

NormalizedMenuImport _normalizeImportedMenuItems(const QJsonObject& payload);
// The item, or none when it is not imported; `result` counts what was noticed.
std::optional<_ImportedOfflineMenuItem> _normalizeImportedMenuItem(const QJsonObject& entry,
                                                                   const QString& fallbackCategory,
                                                                   int index,
                                                                   NormalizedMenuImport& result);
QString _resolveImportedCategoryName(const QJsonObject& entry, const QString& fallback);
QJsonArray _normalizeImportedVariations(const QJsonValue& value, ImportedItemTally& tally);
QJsonArray _normalizeImportedAddons(const QJsonValue& value, int itemIndex,
                                    ImportedItemTally& tally);

QString _normalizeImportedString(const QJsonValue& value);
std::optional<QString> _normalizeImportedNullableString(const QJsonValue& value);
bool _normalizeImportedBool(const QJsonValue& value, bool fallback);
// The number in a price text: a currency prefix ("Rs.", "₹", "INR") is skipped, then every
// character but digits, "." and "-" is dropped. None for null, blank or no number.
std::optional<double> _normalizeImportedPrice(const QJsonValue& value);
// The same reading, and what it did to the value written.
struct ImportedPriceReading {
    std::optional<double> number;
    bool unreadable = false; // a value was written, but no number could be read from it
    // The number was read from text that is not a plain decimal (grouped by commas in threes
    // or the Indian way): characters inside it were dropped, as the comma of "1.200,50".
    bool reread = false;
};
ImportedPriceReading _readImportedPrice(const QJsonValue& value);
QString _slugifyImportedText(const QString& text);

} // namespace offline_menu_import
