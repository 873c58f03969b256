// Runs the pending restore-reset of a library once against a sync service, and kills itself
// (SIGKILL, nothing flushed or closed) when the run reaches a chosen step boundary for the
// chosen time. Exits 0 when the run completed, 1 when it failed.
//
// Usage: restore_reset_child <library root> <state url> <restore start url> <account> <device>
//        <step> <occurrence>

#include "application/services/restore_reset_run.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vellora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 8)
        return 2;
    const test::RestoreResetRunSetup setup{
        AppStorageLayout(QString::fromLocal8Bit(argv[1])),
        QUrl(QString::fromLocal8Bit(argv[2])),
        QUrl(QString::fromLocal8Bit(argv[3])),
        {QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), QStringLiteral("Child")},
    };
    const std::string killStep = argv[6];
    const int killOccurrence = std::atoi(argv[7]);
    int seen = 0;
    const std::string failure = test::runPendingRestoreReset(setup, [&](std::string_view step) {
        if (step == killStep && ++seen == killOccurrence)
            std::raise(SIGKILL);
    });
    if (failure != "no failure") {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
