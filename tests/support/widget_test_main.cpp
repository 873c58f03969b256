#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Tests of widgets run with a full QApplication (offscreen in CTest) and with the standard paths
// in test mode, so nothing touches the real per-user directories.
int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellora-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
