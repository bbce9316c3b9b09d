#include "support/closed_port.h"

#include <QString>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QUrl closedPortUrl() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        qFatal("closedPortUrl: no socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Without SO_REUSEADDR, and never listening: connections are refused and no other socket
    // can bind the port while this one holds it. It is left open on purpose.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket);
        qFatal("closedPortUrl: could not bind a loopback port");
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port)));
}
