// Takes the profile of a data folder as the program does at its start and keeps it until it is
// killed. Prints "acquired", "held elsewhere", "held without window" or "unavailable", then
// "forward" each time a refused start asks for its window. With "no-window" it answers that it
// has none, as a program whose windows are closed; with "ending" it also ends just after.
//   helper_profile_holder <data folder> [no-window|ending]
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include "runner/profile_lock.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: helper_profile_holder <data folder>\n");
        return 2;
    }
    ProfileLock profile(QString::fromLocal8Bit(argv[1]));
    const auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    switch (profile.acquire()) {
    case ProfileLock::Outcome::acquired:
        break;
    case ProfileLock::Outcome::heldElsewhere:
        say("held elsewhere");
        return 1;
    case ProfileLock::Outcome::heldWithoutWindow:
        say("held without window");
        return 1;
    case ProfileLock::Outcome::unavailable:
        say("unavailable");
        return 3;
    }
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    profile.setComeForward([&say, mode] {
        say("forward");
        if (mode == "ending") {
            QTimer::singleShot(300, qApp, &QCoreApplication::quit);
        }
        return mode.isEmpty();
    });
    say("acquired");
    return QCoreApplication::exec();
}
