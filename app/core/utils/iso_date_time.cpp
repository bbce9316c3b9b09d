/*
 * Converts between QDateTime and ISO-8601 text with milliseconds, writing in UTC and reading into
 * local time; invalid text gives none.
 */
#include "core/utils/iso_date_time.h"

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toLocalTime();
}

QString toIsoUtcString(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}
