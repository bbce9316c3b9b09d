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

// A whole number typed with an optional leading sign, blanks around it ignored; none otherwise.
std::optional<qint64> parseWholeNumber(const QString& text);

// What a form's save came to: saved (the form closes and the screen shows `message`), or not
// (the form stays open with what was typed and shows `message`, the reason).
struct FormSaveOutcome {
    bool saved = false;
    QString message;
    bool operator==(const FormSaveOutcome&) const = default;
};
