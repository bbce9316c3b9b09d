/*
 * Parses printer device URIs. splitDeviceUri checks the characters and splits the URI into a
 * scheme, a percent-decoded host and a path. displayName derives a readable name from those parts,
 * parseDirectUsbDevices uses it to turn the listing tool's output into direct USB devices, and
 * directBackendPath maps a URI's scheme to an executable backend program.
 */
#include "runner/desktop_printer/device_uri.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Value of one hexadecimal digit in either case, or -1 for any other character.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Nothing for a "%" without two hexadecimal digits, or bytes that are not UTF-8.
std::optional<QString> percentDecode(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype percent = text.indexOf(u'%', i);
        // Whole runs at once, so that a character outside the BMP keeps its surrogate pair.
        bytes += text.mid(i, percent < 0 ? -1 : percent - i).toUtf8();
        if (percent < 0) {
            break;
        }
        // Both digits must exist: in "ab%4" the percent sits at 2 and 2 + 2 < 4 fails, so the
        // result is nothing.
        const int high = percent + 2 < text.size() ? hexValue(text[percent + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[percent + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        // The two digits form one byte, for example "%4A" gives 4 * 16 + 10 = 74.
        bytes += static_cast<char>(high * 16 + low);
        i = percent + 3;
    }
    // The collected bytes are decoded in one call, so "%C3%A9" becomes "é", while a byte sequence
    // that is not UTF-8 sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

// Only printable ASCII other than space and the listed delimiters is allowed, so any control or
// non-ASCII character rejects the whole URI.
bool isUriCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u <= 0x20 || u >= 0x7F) {
        return false;
    }
    return QStringView(u"\"<>\\^`{|}").indexOf(c) < 0;
}

bool isValidScheme(QStringView scheme) {
    // isLetter also accepts non-ASCII letters, which the 0x80 test excludes.
    if (scheme.isEmpty() || !scheme[0].isLetter() || scheme[0].unicode() >= 0x80) {
        return false;
    }
    for (QChar c : scheme) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Strips only `ch` from both ends, so "//Model//" trimmed of '/' becomes "Model".
QString trimmedOf(QString text, QChar ch) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ch) {
        ++begin;
    }
    while (end > begin && text[end - 1] == ch) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// The part decoded once more and trimmed; empty when it does not decode.
QString decodedAgain(const QString& part) {
    return percentDecode(part).value_or(QString()).trimmed();
}

} // namespace

// Every character must be allowed, and every "%" must be followed by two hexadecimal digits. The
// fragment and query are then dropped before splitting.
std::optional<DeviceUriParts> splitDeviceUri(const QString& uri) {
    for (qsizetype i = 0; i < uri.size(); ++i) {
        if (!isUriCharacter(uri[i])) {
            return std::nullopt;
        }
        if (uri[i] == u'%' &&
            (i + 2 >= uri.size() || hexValue(uri[i + 1]) < 0 || hexValue(uri[i + 2]) < 0)) {
            return std::nullopt;
        }
    }

    DeviceUriParts parts;
    QStringView rest(uri);
    const qsizetype fragment = rest.indexOf(u'#');
    if (fragment >= 0) {
        rest = rest.left(fragment);
    }
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0) {
        rest = rest.left(query);
    }

    const qsizetype colon = rest.indexOf(u':');
    const qsizetype slash = rest.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        const QStringView scheme = rest.left(colon);
        if (!isValidScheme(scheme)) {
            return std::nullopt;
        }
        parts.scheme = scheme.toString();
        rest = rest.mid(colon + 1);
    }

    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype pathStart = rest.indexOf(u'/');
        QStringView authority = pathStart >= 0 ? rest.left(pathStart) : rest;
        rest = pathStart >= 0 ? rest.mid(pathStart) : QStringView();
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            authority = authority.mid(at + 1);
        }
        QStringView host = authority;
        QStringView port;
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0) {
                return std::nullopt;
            }
            host = authority.left(close + 1);
            port = authority.mid(close + 1);
            if (!port.isEmpty() && !port.startsWith(u':')) {
                return std::nullopt;
            }
            port = port.mid(1);
        } else if (const qsizetype portColon = authority.lastIndexOf(u':'); portColon >= 0) {
            host = authority.left(portColon);
            port = authority.mid(portColon + 1);
        }
        for (QChar c : port) {
            if (c.unicode() < u'0' || c.unicode() > u'9') {
                return std::nullopt;
            }
        }
        // Decoding can still fail on bytes that are not UTF-8; the host or path is then left
        // empty.
        parts.host = percentDecode(host).value_or(QString());
    }
    parts.path = percentDecode(rest).value_or(QString());
    return parts;
}

std::optional<QString> displayName(const QString& uri) {
    const std::optional<DeviceUriParts> parts = splitDeviceUri(uri);
    if (!parts) {
        return std::nullopt;
    }
    if (QString model = decodedAgain(trimmedOf(parts->path, u'/')); !model.isEmpty()) {
        return model;
    }
    if (QString maker = decodedAgain(parts->host); !maker.isEmpty()) {
        return maker;
    }
    return uri;
}

QList<DirectUsbDevice> parseDirectUsbDevices(const QString& listing) {
    static const QString prefix = QStringLiteral("direct usb://");
    QList<DirectUsbDevice> devices;
    const QStringList lines = listing.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(prefix)) {
            continue;
        }
        const QString uri = line.mid(line.indexOf(u' ') + 1);
        devices.append({displayName(uri).value_or(uri), uri});
    }
    return devices;
}

// The backend path is the folder plus the scheme, for example "/usr/lib/cups/backend/usb". It is
// returned only when the URI splits, has a scheme, and that path is an executable regular file.
std::optional<QString> directBackendPath(const QString& uri, const QString& backendDirectory) {
    const std::optional<DeviceUriParts> parts = splitDeviceUri(uri);
    if (!parts || parts->scheme.isEmpty()) {
        return std::nullopt;
    }
    const QString path = backendDirectory + u'/' + parts->scheme;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        return std::nullopt;
    }
    return path;
}
