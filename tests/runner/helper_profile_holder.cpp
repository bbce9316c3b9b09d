// Takes the profile of a data folder as the program does at its start and keeps it until it is
// killed. Prints "acquired", "held elsewhere" or "unavailable", then "forward" each time a
// refused start asks for its window.
//   helper_profile_holder <data folder>
#include <cstdio>

#include <QCoreApplication>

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
    case ProfileLock::Outcome::unavailable:
        say("unavailable");
        return 3;
    }
    QObject::connect(&profile, &ProfileLock::activationRequested, &app, [&say] { say("forward"); });
    say("acquired");
    return QCoreApplication::exec();
}
