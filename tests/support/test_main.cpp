#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Every test runs with an application object (signals, timers, queued calls) and with the
// standard paths in test mode, so nothing touches the real per-user directories.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vellora-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
