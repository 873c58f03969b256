#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

namespace vellora {
namespace {

#ifdef Q_OS_UNIX
// The session's stop signals end the event loop through quit(), the path that flushes.
class TerminationSignalsTest : public testing::TestWithParam<int>
{};

TEST_P(TerminationSignalsTest, ASignalEndsTheEventLoopThroughQuit)
{
    TerminationSignals watch;
    ASSERT_TRUE(watch.isWatching());
    int quits = 0;
    const auto connection =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&quits] { ++quits; });
    QTimer::singleShot(0, qApp, [] { std::raise(GetParam()); });
    // A loop that does not end would time the test out.
    QCoreApplication::exec();
    QObject::disconnect(connection);
    EXPECT_EQ(quits, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::Values(SIGTERM, SIGHUP));

TEST(TerminationSignalsLifetimeTest, TheDefaultActionComesBackWithTheWatch)
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignals watch;
        struct sigaction during = {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
#endif

} // namespace
} // namespace vellora
