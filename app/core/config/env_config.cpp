/*
 * Gives the backend endpoint and front-end origin that BuildConfig fixes at build time; originOf
 * parses the front-end address strictly and rebuilds it from its scheme, host and port.
 */
#include "core/config/env_config.h"

#include <QUrl>

#include "core/config/build_config.h"

QString EnvConfig::backendEndpoint() {
    return QString::fromUtf8(BuildConfig::backendEndpoint);
}

QString EnvConfig::frontendOrigin() {
    return originOf(QString::fromUtf8(BuildConfig::frontendOrigin));
}

QString EnvConfig::originOf(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return address;
    }
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    }
    QString origin = url.scheme() + QStringLiteral("://") + host;
    const int port = url.port();
    const int defaultPort = url.scheme() == QLatin1String("https")  ? 443
                            : url.scheme() == QLatin1String("http") ? 80
                                                                    : -1;
    if (port != -1 && port != defaultPort) {
        origin += QLatin1Char(':') + QString::number(port);
    }
    return origin;
}
