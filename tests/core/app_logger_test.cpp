/*
 * Tests AppLogger, which writes formatted entries to a sink made by its SinkFactory, or to its
 * DebugPrinter when it has no sink. Before initialize() and after close(), lines go to the
 * printer. initialize() runs the factory asynchronously and holds lines logged meanwhile; it then
 * passes them to the sink in call order, followed by an "app logger initialized" line. flush()
 * returns a future that finishes once earlier lines are written. The fixture counts sinks made and
 * collects printed lines under a mutex; its file sink writes logs/vellora.log inside a temporary
 * directory.
 */
#include "core/logging/app_logger.h"
#include "core/logging/file_app_log_sink.h"

#include "log_test_support.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Matches one written line. It expects a timestamp with milliseconds and optional microseconds,
// then a level label, then the category in group 3. Group 4 holds the rest: message, details and
// error.
const QRegularExpression linePattern(
    uR"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?Z \[(INFO|WARN|ERROR)\] \[([^\]]*)\] (.*)$)"_s);

class AppLoggerTest : public ::testing::Test
{
protected:
    QString logsFolder() const { return m_dir.filePath(u"logs"_s); }
    QString logPath() const { return m_dir.filePath(u"logs/vellora.log"_s); }

    // Each sink made increments m_sinksMade, so a test can prove that no sink, and so no logs
    // folder, exists before initialization.
    AppLogger::SinkFactory fileSinkFactory()
    {
        return [this] {
            ++m_sinksMade;
            return createDefaultAppLogFileSink(logsFolder());
        };
    }
    // The mutex lets the printer append from any thread while the test reads the list.
    AppLogger::DebugPrinter capturingPrinter()
    {
        return [this](const QString& line) {
            const std::lock_guard lock(m_printedMutex);
            m_printed.append(line);
        };
    }
    // Returns a copy taken under the lock, so the caller never reads the list while the printer
    // appends.
    QStringList printed()
    {
        const std::lock_guard lock(m_printedMutex);
        return m_printed;
    }
    QStringList linesContaining(const QString& text) const
    {
        return test::readLines(logPath()).filter(text);
    }

    test::TempDir m_dir;
    // Atomic because the factory may be called off the test thread.
    std::atomic<int> m_sinksMade = 0;
    std::mutex m_printedMutex;
    QStringList m_printed;
};

// Before initialize(), lines go straight to the printer. Details are still cut to 400 units plus
// "...", but the 500-unit error is printed whole and the stack trace's trailing line feed is
// dropped. The factory is never called, so no logs folder appears.
TEST_F(AppLoggerTest, BeforeInitializationLinesGoToTheDebugOutputUnsanitisedError)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    const QString longError(500, u'e');
    logger.error(u"early"_s, LogCategory::app, {{u"detail"_s, QString(401, u'd')}},
                 LogValue(longError), u"#0 here\n"_s);
    logger.info(u"plain"_s, LogCategory::window);

    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(u" [ERROR] [app] early {\"detail\":\""_s + QString(400, u'd') +
                                  u"...\"} error="_s + longError + u"\n#0 here"_s));
    EXPECT_TRUE(lines[0].endsWith(u"#0 here"_s)) << "trailing white space is removed";
    EXPECT_TRUE(linePattern.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u" [INFO] [window] plain"_s));
    EXPECT_EQ(m_sinksMade, 0);
    EXPECT_FALSE(QFileInfo::exists(logsFolder()));
}

// After initialization the file begins with the logger's own initialized line, which lists the
// configuration. The 100 info lines and the warning follow in call order, and nothing reaches the
// printer. The 401-unit error is cut to 400 units plus "...".
TEST_F(AppLoggerTest, InitializedLoggerWritesLinesInCallOrder)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    logger.initialize().waitForFinished();
    EXPECT_TRUE(logger.isInitialized());
    EXPECT_EQ(logger.configuration(), AppLogConfiguration::currentBuild());

    for (int i = 0; i < 100; ++i)
        logger.info(u"entry %1"_s.arg(i), LogCategory::storage, {{u"index"_s, i}});
    logger.warning(u"careful"_s, LogCategory::sync, {}, LogValue(QString(401, u'w')));
    logger.flush().waitForFinished();

    const QStringList lines = test::readLines(logPath());
    // One initialized line, 100 info lines and one warning make 102.
    ASSERT_EQ(lines.size(), 102);
    EXPECT_TRUE(
        lines[0].endsWith(u" [INFO] [app] app logger initialized {\"console\":false,\"file\":true,"
                          u"\"minimumLevel\":\"info\"}"_s))
        << lines[0].toStdString();
    for (int i = 0; i < 100; ++i) {
        const auto match = linePattern.match(lines[i + 1]);
        ASSERT_TRUE(match.hasMatch()) << lines[i + 1].toStdString();
        EXPECT_EQ(match.captured(3), u"storage"_s);
        // Group 4 carries the message and its details; entry 7 must read "entry 7 {"index":7}".
        EXPECT_EQ(match.captured(4), u"entry %1 {\"index\":%1}"_s.arg(i));
    }
    EXPECT_TRUE(
        lines[101].endsWith(u" [WARN] [sync] careful error="_s + QString(400, u'w') + u"..."_s));
    EXPECT_TRUE(printed().isEmpty());
}

// Four threads each log 50 lines. The file must hold 201 lines, the initialized line plus 200,
// with no line split or mixed with another. Each thread's lines must keep the order that thread
// logged them.
TEST_F(AppLoggerTest, LinesFromManyThreadsStayWhole)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    logger.initialize().waitForFinished();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 50; ++i)
                logger.info(u"thread %1 line %2"_s.arg(t).arg(i), LogCategory::app);
        });
    }
    for (auto& thread : threads)
        thread.join();
    logger.flush().waitForFinished();

    const QStringList lines = test::readLines(logPath());
    ASSERT_EQ(lines.size(), 201);
    for (int t = 0; t < 4; ++t) {
        // filter keeps file order, so own[i] ending with line i proves per-thread order.
        const QStringList own = lines.filter(u"] thread %1 line "_s.arg(t));
        ASSERT_EQ(own.size(), 50);
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(own[i].endsWith(u" line %1"_s.arg(i))) << own[i].toStdString();
    }
}

// The factory blocks on the semaphore, so the second initialize() arrives while the first run is
// still going. It must share that run, giving one factory call and one initialized line.
TEST_F(AppLoggerTest, ConcurrentInitializationsShareOneRun)
{
    QSemaphore release;
    std::atomic<int> factoryCalls = 0;
    AppLogger logger(
        [&] {
            ++factoryCalls;
            release.acquire();
            return createDefaultAppLogFileSink(logsFolder());
        },
        capturingPrinter());

    QFuture<void> first = logger.initialize();
    QFuture<void> second = logger.initialize();
    // One permit, enough for exactly one factory call to proceed.
    release.release();
    first.waitForFinished();
    second.waitForFinished();
    logger.flush().waitForFinished();
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(linesContaining(u"app logger initialized"_s).size(), 1);

    // Once the run has ended, a new call starts over with a new sink on the same file.
    release.release();
    // The second permit, released just above, lets the new run's factory proceed. The new sink
    // writes to the same file without emptying it, so both initialized lines are found.
    logger.initialize().waitForFinished();
    logger.flush().waitForFinished();
    EXPECT_EQ(factoryCalls, 2);
    EXPECT_EQ(linesContaining(u"app logger initialized"_s).size(), 2);
}

// Lines logged while the factory is blocked are held and written in their order before the
// initialized line. A line logged after the run ends follows it, and the held warning's 450-unit
// error is cut like any other.
TEST_F(AppLoggerTest, LinesLoggedWhileTheFirstInitializationRunsReachTheFileInOrder)
{
    QSemaphore release;
    AppLogger logger(
        [&] {
            release.acquire();
            return createDefaultAppLogFileSink(logsFolder());
        },
        capturingPrinter());

    QFuture<void> initialization = logger.initialize();
    logger.info(u"held one"_s, LogCategory::app);
    logger.warning(u"held two"_s, LogCategory::window, {}, LogValue(QString(450, u'x')));
    release.release();
    initialization.waitForFinished();
    logger.info(u"after"_s, LogCategory::app);
    logger.flush().waitForFinished();

    const QStringList lines = test::readLines(logPath());
    // Two held lines, the initialized line and "after".
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(u" [INFO] [app] held one"_s)) << lines[0].toStdString();
    // Held lines are cut like any other line of the file.
    EXPECT_TRUE(
        lines[1].endsWith(u" [WARN] [window] held two error="_s + QString(400, u'x') + u"..."_s))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u"app logger initialized"_s));
    EXPECT_TRUE(lines[3].endsWith(u" [INFO] [app] after"_s));
    EXPECT_TRUE(printed().isEmpty());
}

// When the factory throws after a line was held, the printer first gets the failure report and
// then the held line, so the line is not lost.
TEST_F(AppLoggerTest, LinesHeldForAnInitializationWithoutSinkGoToTheDebugOutput)
{
    QSemaphore release;
    AppLogger logger(
        [&]() -> std::shared_ptr<AppLogSink> {
            release.acquire();
            throw std::runtime_error("no application-support directory");
        },
        capturingPrinter());

    QFuture<void> initialization = logger.initialize();
    logger.error(u"held"_s, LogCategory::storage);
    release.release();
    initialization.waitForFinished();

    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(u"app log file sink initialization failed"_s));
    EXPECT_TRUE(lines[1].endsWith(u" [ERROR] [storage] held"_s)) << lines[1].toStdString();
}

// A throwing factory does not make initialize() throw, and the logger still counts as initialized.
// It reports the failure once through the printer, with the exception text as the error.
TEST_F(AppLoggerTest, FailingSinkFactoryIsReportedAndLinesAreDropped)
{
    AppLogger logger(
        []() -> std::shared_ptr<AppLogSink> {
            throw std::runtime_error("no application-support directory");
        },
        capturingPrinter());
    EXPECT_NO_THROW(logger.initialize().waitForFinished());
    EXPECT_TRUE(logger.isInitialized());

    QStringList lines = printed();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u" [ERROR] [app] app log file sink initialization failed "
                                  u"error=no application-support directory"_s))
        << lines[0].toStdString();

    // The printed count stays at 1: with no sink after a failed initialization, the line is
    // neither printed nor written.
    logger.error(u"dropped"_s, LogCategory::app);
    EXPECT_EQ(printed().size(), 1);
}

// close() ends initialization, and later lines go to the printer again; there a 450-unit error is
// printed uncut. The file keeps only what was logged before close.
TEST_F(AppLoggerTest, CloseReturnsToTheDebugOutput)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    logger.initialize().waitForFinished();
    logger.info(u"to file"_s, LogCategory::app);
    logger.close().waitForFinished();
    EXPECT_FALSE(logger.isInitialized());

    logger.error(u"after close"_s, LogCategory::app, {}, QString(450, u'x'));
    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"after close error="_s + QString(450, u'x')));
    EXPECT_EQ(linesContaining(u"to file"_s).size(), 1);
    EXPECT_EQ(linesContaining(u"after close"_s).size(), 0);
}

// After the logs folder is removed between flushes, the next line recreates it, and the new file
// holds only that line.
TEST_F(AppLoggerTest, DeletedLogsFolderIsCreatedAgain)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    logger.initialize().waitForFinished();
    logger.flush().waitForFinished();
    ASSERT_TRUE(QDir(logsFolder()).removeRecursively());

    logger.info(u"after removal"_s, LogCategory::storage);
    logger.flush().waitForFinished();
    const QStringList lines = test::readLines(logPath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"after removal"_s));
}

// A sink that fails every way it can.
class BrokenSink final : public AppLogSink
{
public:
    // Each method throws from the call itself instead of returning a failed future, so the logger
    // must guard the calls, not only their futures.
    QFuture<void> write(const AppLogEntry&) override { throw std::runtime_error("write"); }
    QFuture<void> flush() override { throw std::runtime_error("flush"); }
    QFuture<void> close() override { throw std::runtime_error("close"); }
};

// Every logging call must absorb the sink's exceptions, including a call with details, an error
// and a stack trace. A second initialize() must still leave the logger initialized.
TEST_F(AppLoggerTest, LoggingNeverThrowsIntoTheCaller)
{
    AppLogger logger([] { return std::make_shared<BrokenSink>(); }, capturingPrinter());
    logger.initialize().waitForFinished();
    EXPECT_NO_THROW(logger.info(u"a"_s, LogCategory::app));
    EXPECT_NO_THROW(logger.warning(u"b"_s, LogCategory::app, {{u"k"_s, 1}}, LogValue(u"e"_s)));
    EXPECT_NO_THROW(
        logger.error(u"c"_s, LogCategory::app, {}, std::runtime_error("boom"), u"trace"_s));
    // A later initialisation starts over even though the old sink cannot be closed.
    EXPECT_NO_THROW(logger.initialize().waitForFinished());
    EXPECT_TRUE(logger.isInitialized());
}

// 300 lines of 300 units each are queued. flush() must not finish until the last one, i = 299, is
// in the file; together with the initialized line that makes 301 lines.
TEST_F(AppLoggerTest, FlushWaitsForEverythingLoggedBefore)
{
    AppLogger logger(fileSinkFactory(), capturingPrinter());
    logger.initialize().waitForFinished();
    const QString bulk(300, u'b');
    for (int i = 0; i < 300; ++i)
        logger.info(bulk, LogCategory::app, {{u"i"_s, i}});
    logger.flush().waitForFinished();
    const QStringList lines = test::readLines(logPath());
    ASSERT_EQ(lines.size(), 301);
    EXPECT_TRUE(lines.last().endsWith(u"{\"i\":299}"_s));
}

} // namespace
} // namespace vellora
