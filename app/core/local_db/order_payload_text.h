#pragma once

#include <QByteArray>
#include <QString>

// The JSON text of a stored order payload. Another tool may have written the payload with
// whitespace around it or a byte-order mark in front; the program's reader, its writes and the
// texts SQL makes of the payload (the search texts, the reports) all take the JSON from it by
// this one rule, so that what one of them reads as an object, every other reads as one too.

// `stored` without the whitespace and byte-order marks before its first other character and
// the whitespace after its last: the text a JSON reader is given. Whitespace is ASCII's (space,
// tab, line feed, vertical tab, form feed, carriage return).
QByteArray orderPayloadJson(const QByteArray& stored);

// The same in SQL, over the payload the SQL expression `payload` gives.
QString orderPayloadJsonSql(const QString& payload);
