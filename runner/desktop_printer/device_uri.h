#pragma once

#include <QList>
#include <QString>

#include <optional>

// Device URIs as the CUPS tools write them ("usb://EPSON/TM-T20III?serial=0123"), split by our
// own rules: QUrl lower-cases hosts and refuses some of these URIs.

struct DeviceUriParts {
    QString scheme; // as the URI spells it; empty when the URI has none
    QString host;   // percent-decoded; empty when absent or when it does not decode
    QString path;   // percent-decoded; empty when absent or when it does not decode
};

// Nothing when the text is not a URI: a character no URI may hold, a "%" not followed by two
// hexadecimal digits, a bad scheme or a port that is not a number.
std::optional<DeviceUriParts> splitDeviceUri(const QString& uri);

// The name an operator knows a device by: the model (the path without its slashes), else the
// maker (the host), else the whole URI; each part percent-decoded once more. Nothing when the
// URI does not split.
std::optional<QString> displayName(const QString& uri);

// A directly attached USB printer found by the device listing.
struct DirectUsbDevice {
    QString name; // the display name, or the URI when it has none
    QString uri;
};

// The "direct usb://..." lines of the device listing's output, in order.
QList<DirectUsbDevice> parseDirectUsbDevices(const QString& listing);

// `backendDirectory` + "/" + the URI's scheme, when an executable file for this user stands
// there. Nothing for a URI without a scheme.
std::optional<QString> directBackendPath(const QString& uri, const QString& backendDirectory);
