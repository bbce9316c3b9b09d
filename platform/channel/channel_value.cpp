/*
 * Turns any QVariant into the canonical channel form by walking it recursively: scalars are
 * narrowed or widened to one representative type, containers are rebuilt item by item through
 * copyChannelValue itself, and any other type ends in refuse(), which throws ChannelValueError
 * naming the type. integer() is the one place where the 32- or 64-bit choice is made, so every
 * integer case passes through it.
 */
#include "platform/channel/channel_value.h"

#include <QStringList>

#include <limits>

namespace {

// Picks int when the value fits 32 bits and keeps qlonglong otherwise: 2147483647 and -5 become
// int, while 2147483648 stays qlonglong.
QVariant integer(qlonglong v) {
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return QVariant(static_cast<int>(v));
    }
    return QVariant(v);
}

[[noreturn]] void refuse(const QVariant& value) {
    const char* name = value.metaType().name();
    throw ChannelValueError(std::string("Unsupported value on a method channel: ") +
                            (name ? name : "unknown type"));
}

} // namespace

QVariant copyChannelValue(const QVariant& value) {
    if (!value.isValid()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return integer(value.toLongLong());
    // An unsigned value above the qlonglong maximum, such as 2^63, cannot be held as a signed
    // integer, so it is refused rather than wrapped; smaller ones go through integer() like the
    // signed cases.
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            refuse(value);
        }
        return integer(static_cast<qlonglong>(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    // Rebuilt as a QVariantList of QString, so the receiver sees the same shape as any other list
    // of texts.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList()) {
            list.append(s);
        }
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        const QVariantList source = value.toList();
        list.reserve(source.size());
        for (const QVariant& item : source) {
            list.append(copyChannelValue(item));
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            map.insert(it.key(), copyChannelValue(it.value()));
        }
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            map.insert(it.key(), copyChannelValue(it.value()));
        }
        return map;
    }
    default:
        refuse(value);
    }
}
