#pragma once

#include <QString>

// The backend's build-time configuration (CMake cache settings VANDRELL_BACKEND_ENDPOINT and
// VANDRELL_FRONTEND_ORIGIN). The default endpoint lies under ".invalid", so a build nobody
// configured never reaches a real server.
class EnvConfig final {
public:
    EnvConfig() = delete;

    static QString backendEndpoint();
    // The configured front-end address reduced to its origin (see originOf).
    static QString frontendOrigin();

    // The origin (scheme, host and a port that is not the scheme's default) of `address`;
    // the text unchanged when it has no scheme or no host.
    static QString originOf(const QString& address);
};
