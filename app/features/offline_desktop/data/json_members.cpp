/*
 * Reads and rewrites the top-level members of a JSON object held as text, without parsing the
 * whole document. JsonScanner steps forward over the bytes, skipping strings, nested containers
 * and bare values only far enough to find where each one ends. forEachJsonMember uses it to hand
 * each member's byte range and decoded key to a visitor. withJsonMembers and replaceJsonMember
 * build on those ranges: they copy untouched members' text byte for byte and write changed members
 * with QJsonDocument.
 */
#include "features/offline_desktop/data/json_members.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>

namespace offline_local {
namespace {

// A forward reader of JSON text that checks no more than it needs to find where values end.
class JsonScanner {
public:
    explicit JsonScanner(const QByteArray& text) : _data(text.constData()), _size(text.size()) {}

    qsizetype pos() const { return _pos; }
    bool atEnd() const { return _pos >= _size; }

    void skipSpace() {
        while (_pos < _size && (_data[_pos] == ' ' || _data[_pos] == '\t' || _data[_pos] == '\n' ||
                                _data[_pos] == '\r')) {
            ++_pos;
        }
    }

    // Leading space is skipped first, so callers never have to handle layout between tokens.
    bool take(char c) {
        skipSpace();
        if (_pos < _size && _data[_pos] == c) {
            ++_pos;
            return true;
        }
        return false;
    }

    bool peek(char c) {
        skipSpace();
        return _pos < _size && _data[_pos] == c;
    }

    // Past a string that starts here; false when it does not end.
    bool skipString() {
        if (_pos >= _size || _data[_pos] != '"') {
            return false;
        }
        for (++_pos; _pos < _size; ++_pos) {
            // A backslash skips the following byte, so an escaped quote does not end the string;
            // in "a\"b" only the last quote ends it.
            if (_data[_pos] == '\\') {
                ++_pos;
            } else if (_data[_pos] == '"') {
                ++_pos;
                return true;
            }
        }
        return false;
    }

    // Past the value that starts here (after any space).
    bool skipValue() {
        // Numbers, true, false and null are read up to the next delimiter without being checked.
        // The result is false only when nothing was read, for example when a comma comes right
        // away.
        skipSpace();
        if (_pos >= _size) {
            return false;
        }
        const char first = _data[_pos];
        if (first == '"') {
            return skipString();
        }
        if (first == '{' || first == '[') {
            return skipNested();
        }
        const qsizetype start = _pos;
        while (_pos < _size && !isDelimiter(_data[_pos])) {
            ++_pos;
        }
        return _pos > start;
    }

private:
    static bool isDelimiter(char c) {
        return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' ||
               c == '\r' || c == ':';
    }

    bool skipNested() {
        // Strings are skipped whole, so brackets inside them are not counted. For {"a":[1]} the
        // depth goes 1, 2, 1, 0, and the scan stops just after the final brace.
        int depth = 0;
        while (_pos < _size) {
            const char c = _data[_pos];
            if (c == '"') {
                if (!skipString()) {
                    return false;
                }
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                --depth;
            }
            ++_pos;
            if (depth == 0) {
                return true;
            }
        }
        return false;
    }

    const char* _data;
    qsizetype _size;
    qsizetype _pos = 0;
};

QString keyOf(const QByteArray& quoted) {
    // The argument still holds its quotes. Without escapes, the bytes between the quotes are the
    // key as UTF-8; with escapes, it is wrapped in an array so QJsonDocument can decode it.
    if (!quoted.contains('\\')) {
        return QString::fromUtf8(quoted.constData() + 1, quoted.size() - 2);
    }
    const QJsonDocument decoded = QJsonDocument::fromJson('[' + quoted + ']');
    return decoded.array().at(0).toString();
}

// `"key":value`, written as QJsonDocument writes it.
QByteArray memberText(const QString& key, const QJsonValue& value) {
    // Compact output is "{...}", so dropping the first and last byte leaves exactly the member
    // text.
    const QByteArray object =
        QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
    return object.mid(1, object.size() - 2);
}

} // namespace

// Returns false on broken structure met before the visitor stops. A visitor returning false ends
// the walk early with true, leaving the rest unchecked. "{}" returns true without any visit. Each
// span runs from the key's opening quote to the end of its value.
bool forEachJsonMember(const QByteArray& text,
                       const std::function<bool(const JsonMemberSpan&)>& visit) {
    JsonScanner scanner(text);
    if (!scanner.take('{')) {
        return false;
    }
    if (scanner.take('}')) {
        return true;
    }
    do {
        scanner.skipSpace();
        JsonMemberSpan span;
        span.start = scanner.pos();
        if (!scanner.skipString()) {
            return false;
        }
        span.key = keyOf(text.mid(span.start, scanner.pos() - span.start));
        if (!scanner.take(':') || !scanner.skipValue()) {
            return false;
        }
        span.end = scanner.pos();
        if (!visit(span)) {
            return true;
        }
    } while (scanner.take(','));
    return scanner.take('}');
}

std::optional<QByteArray> withJsonMembers(const QByteArray& text, const QJsonObject& set,
                                          const QStringList& remove) {
    QByteArray written;
    written.reserve(text.size() + 256);
    written += '{';
    QJsonObject toAdd = set;
    bool first = true;
    const auto append = [&](QByteArrayView member) {
        if (!first) {
            written += ',';
        }
        first = false;
        written += member;
    };
    // Keys in remove are checked first, so a key listed in both remove and set is dropped from its
    // place but still written at the end, since it stays in toAdd.
    const bool isObject = forEachJsonMember(text, [&](const JsonMemberSpan& span) {
        if (remove.contains(span.key)) {
            return true;
        }
        // The first occurrence of a set key is replaced in place, keeping the member order, and
        // later duplicates are dropped.
        if (set.contains(span.key)) {
            // A key written twice in the stored text is written once.
            if (toAdd.contains(span.key)) {
                append(memberText(span.key, set.value(span.key)));
                toAdd.remove(span.key);
            }
            return true;
        }
        append(QByteArrayView(text).sliced(span.start, span.end - span.start));
        return true;
    });
    // Text that is not a readable object yields nullopt rather than a partial rewrite.
    if (!isObject) {
        return std::nullopt;
    }
    // Keys from set that were not in the text are appended in QJsonObject's iteration order, which
    // is sorted by key.
    for (auto it = toAdd.constBegin(); it != toAdd.constEnd(); ++it) {
        append(memberText(it.key(), it.value()));
    }
    written += '}';
    return written;
}

bool replaceJsonMember(QByteArray& text, const QString& key, const QJsonValue& value) {
    std::optional<JsonMemberSpan> found;
    // The visitor stops at the first match, so only that member is replaced. A missing key, or
    // text that breaks before the key is reached, returns false and leaves the text unchanged.
    forEachJsonMember(text, [&](const JsonMemberSpan& span) {
        if (span.key == key) {
            found = span;
        }
        return !found;
    });
    if (!found) {
        return false;
    }
    text.replace(found->start, found->end - found->start, memberText(key, value));
    return true;
}

} // namespace offline_local
