#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// Times travel as ISO-8601 text: written in UTC with milliseconds and a trailing "Z"
// (2024-05-01T10:00:00.000Z), read back into local time.

// Parses ISO-8601 text (a date alone, a space or "T" before the time, fractions of any length,
// "Z" or an offset); text without a zone is local time. None when the text is no date.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// The instant in UTC as ISO-8601 text with milliseconds and "Z".
QString toIsoUtcString(const QDateTime& time);
