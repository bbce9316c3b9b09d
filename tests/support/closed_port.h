#pragma once

#include <QUrl>

// An address on the loopback where nothing answers: a connection to it is refused at once.
// The port stays bound, never listening, until the program ends, so no server started later
// (in this program, or in a test running beside it) can be handed the same port.
QUrl closedPortUrl();
