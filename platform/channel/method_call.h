#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

// One call on a method channel, as the handler receives it.
struct MethodCall {
    QString method;
    QVariant arguments; // already a channel value (see copyChannelValue); null when none
};

// The answer a handler gave, as it travels back to the caller.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QVariant value; // Success
    QString code;   // Error
    QString message;
    QVariant details;

    static MethodReply success(QVariant value);
    static MethodReply error(QString code, QString message, QVariant details);
    static MethodReply notImplemented();
};

// Thrown by MethodChannel::invokeMethod when the handler answered with an error.
class PlatformException final : public std::exception {
public:
    explicit PlatformException(QString code, QString message = {}, QVariant details = {});

    const QString& code() const noexcept { return _code; }
    // A null QString when the handler gave no message.
    const QString& message() const noexcept { return _message; }
    const QVariant& details() const noexcept { return _details; }
    // "PlatformException(code, message, details)".
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _code;
    QString _message;
    QVariant _details;
    std::string _what;
};

// Thrown by MethodChannel::invokeMethod when nothing handles the call: no handler on the
// channel, a handler that answered notImplemented(), or a messenger that no longer exists.
class MissingPluginException final : public std::exception {
public:
    MissingPluginException(QString channel, QString method);

    const QString& channel() const noexcept { return _channel; }
    const QString& method() const noexcept { return _method; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _channel;
    QString _method;
    std::string _what;
};
