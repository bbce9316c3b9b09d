#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

// Rules shared by the catalogue management screens (categories, menu items, tables, taxes).
// Pure functions.

// The URL slug of a text: lower-cased, trimmed, then every run of characters other than "a" to
// "z" and "0" to "9" replaced by one "-". Hyphens made at either end stay ("Drinks!" gives
// "drinks-"); a blank text gives "".
QString toSlug(const QString& text);

// The slug after the name changed to `newName`: it follows the name (the slug of `newName`)
// while it is empty or equals the slug of the name without its last character, so typing at
// the end of the name keeps it in step; a slug written by hand, or a name changed elsewhere,
// leaves it as it is.
QString slugAfterNameChange(const QString& slug, const QString& newName);

// A flag of a catalogue row: set for the boolean true and the number 1 only.
bool isTrueOrOne(const QJsonValue& value);

// A row value as the screens show it: text as is, whole numbers without decimals, other
// numbers in their shortest form, flags as "true"/"false"; none for absent or null.
std::optional<QString> jsonValueText(const QJsonValue& value);
// The same, or "" when absent or null.
QString jsonText(const QJsonValue& value);

// The shortest decimal text that reads back as `value`, with at least one digit after the
// point: 18 gives "18.0", 2.5 gives "2.5".
QString shortestDecimal(double value);

// A number typed in usual decimal notation (optional sign, digits with an optional point, an
// optional exponent; blanks around it ignored; a comma is not a decimal point). None when the
// text is not such a number or it is not finite.
std::optional<double> parseDecimal(const QString& text);
// A whole number typed with an optional leading sign, blanks around it ignored; none otherwise.
std::optional<qint64> parseWholeNumber(const QString& text);

// The delay before a card of a staggered entrance starts: `stepMs` per position, never more
// than maxEntranceDelayMs, so a long list does not keep its last cards hidden for seconds; 0
// when animations are reduced.
inline constexpr int maxEntranceDelayMs = 400;
int entranceDelayMs(int index, int stepMs, bool reduceAnimations);

// What a form's save came to: saved (the form closes and the screen shows `message`), or not
// (the form stays open with what was typed and shows `message`, the reason).
struct FormSaveOutcome {
    bool saved = false;
    QString message;
    bool operator==(const FormSaveOutcome&) const = default;
};
