/*
 * Builds the three kinds of reply a handler can give and the two exceptions a caller can receive.
 * Each exception composes its what() text once, at construction, so what() can be noexcept and
 * return a stable pointer.
 */
#include "platform/channel/method_call.h"

#include <QDebug>

#include <utility>

MethodReply MethodReply::success(QVariant value) {
    MethodReply reply;
    reply.kind = Kind::Success;
    reply.value = std::move(value);
    return reply;
}

MethodReply MethodReply::error(QString code, QString message, QVariant details) {
    MethodReply reply;
    reply.kind = Kind::Error;
    reply.code = std::move(code);
    reply.message = std::move(message);
    reply.details = std::move(details);
    return reply;
}

// A default-constructed reply already has kind NotImplemented, so nothing else needs setting.
MethodReply MethodReply::notImplemented() {
    return MethodReply{};
}

namespace {

QString describe(const QVariant& value) {
    if (!value.isValid()) {
        return QStringLiteral("null");
    }
    QString text;
    QDebug(&text).nospace().noquote() << value;
    return text;
}

} // namespace

PlatformException::PlatformException(QString code, QString message, QVariant details)
    : _code(std::move(code)), _message(std::move(message)), _details(std::move(details)) {
    // A null message and invalid details both print as null, so PlatformException("x") reads
    // PlatformException(x, null, null).
    const QString text =
        QStringLiteral("PlatformException(%1, %2, %3)")
            .arg(_code, _message.isNull() ? QStringLiteral("null") : _message, describe(_details));
    _what = text.toStdString();
}

MissingPluginException::MissingPluginException(QString channel, QString method)
    : _channel(std::move(channel)), _method(std::move(method)) {
    _what = QStringLiteral("MissingPluginException(No implementation found for method %1 on "
                           "channel %2)")
                .arg(_method, _channel)
                .toStdString();
}
