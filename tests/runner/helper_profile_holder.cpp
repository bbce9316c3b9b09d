// Takes the profile of a data folder as the program does at its start and keeps it until it is
// killed. Prints "acquired", "held elsewhere", "held without window", "not answering" or
// "unavailable", then "forward" each time a refused start asks for its window. While it waits on
// another holder it prints "waiting for an answer" or "waiting for the end". With "no-window" it
// answers that it has none, as a program whose windows are closed; with "ending" it also ends
// just after; with "slow-start" it starts answering only once a line comes on its input, as a
// program whose start takes long, and prints "answering" then. With "slow-setup" it spends
// <set-up ms> before it asks, as a start on a busy machine, and waits <answer ms> for an answer,
// counted from its start as the program counts it.
//   helper_profile_holder <data folder> [no-window|ending|slow-start]
//   helper_profile_holder <data folder> slow-setup <set-up ms> <answer ms>
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "runner/profile_lock.h"

int main(int argc, char* argv[]) {
    const auto started = std::chrono::steady_clock::now();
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
    QObject::connect(&profile, &ProfileLock::waiting, &app, [&say](ProfileLock::Wait wait) {
        say(wait == ProfileLock::Wait::answer ? "waiting for an answer" : "waiting for the end");
    });
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    ProfileLock::Waits waits{.since = started};
    if (mode == "slow-setup" && argc > 4) {
        QThread::msleep(QByteArray(argv[3]).toULong());
        waits.answer = std::chrono::milliseconds(QByteArray(argv[4]).toLongLong());
    }
    switch (profile.acquire(waits)) {
    case ProfileLock::Outcome::acquired:
        break;
    case ProfileLock::Outcome::heldElsewhere:
        say("held elsewhere");
        return 1;
    case ProfileLock::Outcome::heldWithoutWindow:
        say("held without window");
        return 1;
    case ProfileLock::Outcome::notAnswering:
        say("not answering");
        return 1;
    case ProfileLock::Outcome::unavailable:
        say("unavailable");
        return 3;
    }
    const auto answer = [&] {
        profile.setComeForward([&say, mode] {
            say("forward");
            if (mode == "ending") {
                QTimer::singleShot(300, qApp, &QCoreApplication::quit);
            }
            return mode.isEmpty() || mode == "slow-start";
        });
    };
    if (mode == "slow-start") {
        say("acquired");
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) {
            return 4;
        }
        answer();
        say("answering");
    } else {
        answer();
        say("acquired");
    }
    return QCoreApplication::exec();
}
