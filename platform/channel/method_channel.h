#pragma once

#include "platform/channel/method_messenger.h"

#include <QCoro/QCoroTask>
#include <QPointer>

// A named method channel on a messenger: the application invokes methods on it and a plug-in
// sets the handler that answers them. A cheap value; use it on the main thread.
class MethodChannel final {
public:
    // Without a messenger the channel uses MethodMessenger::defaultMessenger() as it is at the
    // time of each call.
    explicit MethodChannel(QString name, MethodMessenger* messenger = nullptr);

    const QString& name() const { return _name; }
    // nullptr when the messenger given at construction has been destroyed.
    MethodMessenger* messenger() const;

    // Sends the call and waits for its answer, which always arrives through the event loop.
    // `arguments` must be a channel value (see copyChannelValue) and is copied.
    // Gives the success value (null for none). Throws PlatformException for an error answer,
    // MissingPluginException when nothing handles the call, and ChannelValueError for
    // arguments the channel cannot carry.
    QCoro::Task<QVariant> invokeMethod(const QString& method, const QVariant& arguments = {}) const;

    // Installs the handler that answers this channel's calls; nullptr removes it.
    void setMethodCallHandler(MethodMessenger::Handler handler) const;

private:
    QString _name;
    QPointer<MethodMessenger> _messenger;
    bool _usesDefault = true;
};
