/*
 * Checks WebsiteUpdateService end to end against a local HTTP server whose handler records each
 * request's path and Accept header and answers with whatever FeedReply the test last set. The
 * fixture builds each service for the Windows platform with a running version of 2.0.0+4, talking
 * through m_plain, which wraps the QtHttpClient driven by a manual clock. Each test sets the reply
 * first, then calls checkForUpdates and waits for the future with awaitResult. The handler can
 * also stall until released, which lets a test advance the clock or destroy the client while a
 * request is in flight.
 */
#include "infrastructure/update/website_update_service.h"

#include "infrastructure/network/qt_http_client.h"
#include "support/future_wait.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/plain_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vellora {
namespace {

using test::awaitResult;

// One canned server answer: the HTTP status, the raw body bytes and the Content-Type header value.
struct FeedReply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// Builds a success feed whose files member is spliced in unquoted, so callers pass a ready JSON
// array or any other raw JSON text.
std::string feed(const std::string& version, const std::string& files)
{
    return R"({"status":"success","latestVersion":")" + version + R"(","files":)" + files + "}";
}

// A single .exe entry with a positive byte size, the minimum a Windows feed needs to count as
// offering an update.
const std::string windowsFile = R"([{"name":"Vellora-Setup.exe","sizeBytes":123}])";

class WebsiteUpdateServiceTest : public ::testing::Test
{
protected:
    WebsiteUpdateServiceTest()
    {
        // Matches every path, so any request is recorded rather than answered with a 404 by the
        // server.
        m_server.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            m_paths.push_back(req.path);
            m_accept = req.get_header_value("Accept");
            // The reply is copied and the lock released before any stall, so setReply and the
            // test's own locked reads never wait on a handler that is parked.
            const FeedReply reply = m_reply;
            lock.unlock();
            // Stalling sets m_arrived to tell the test the request has reached the server, then
            // polls m_release for at most 3000 × 5 ms, which is 15 s.
            if (m_stall) {
                m_arrived = true;
                for (int spin = 0; spin < 3000 && !m_release; ++spin)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType.c_str());
        });
        m_server.start();
    }
    // Runs before the members are destroyed, so a stalled handler leaves its loop before m_server
    // is torn down.
    ~WebsiteUpdateServiceTest() override { m_release = true; }

    // The default running version carries a build number; the not-ready test passes one without it
    // to make the configuration invalid.
    WebsiteUpdateService service(const QString& running = QStringLiteral("2.0.0+4"))
    {
        WebsiteUpdateConfiguration::BuildValues values{
            .siteBaseAddress = QStringLiteral("https://127.0.0.1:%1").arg(m_server.port()),
            .runningVersion = running,
            .intervalText = QStringLiteral("86400"),
            .enableText = QStringLiteral("true"),
            .channelText = QStringLiteral("stable")};
        return WebsiteUpdateService(WebsiteUpdateConfiguration(UpdateHostPlatform::windows, values),
                                    m_plain);
    }

    void setReply(FeedReply reply)
    {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }

    test::ManualClock m_clock;
    test::LocalHttpServer m_server;
    // Declared after m_clock, so the clock it holds a reference to is constructed first and
    // destroyed last.
    QtHttpClient m_http{m_clock};
    test::PlainHttpClient m_plain{m_http};
    std::mutex m_mutex;
    FeedReply m_reply;
    std::vector<std::string> m_paths;
    std::string m_accept;
    std::atomic<bool> m_stall = false;
    std::atomic<bool> m_arrived = false;
    std::atomic<bool> m_release = false;
};

TEST_F(WebsiteUpdateServiceTest, SendsOneJsonGetToThePlatformFeed)
{
    setReply({200, feed("2.1.0+7", windowsFile)});
    WebsiteUpdateService updates = service();
    const UpdateCheckResult result = awaitResult(updates.checkForUpdates(false));

    EXPECT_EQ(result.outcome, UpdateCheckOutcome::updateAvailable);
    std::lock_guard lock(m_mutex);
    // Exactly one request, to the platform's feed path, so the check neither retries nor follows
    // up with other requests.
    EXPECT_EQ(m_paths, std::vector<std::string>{"/php/windows_downloads.php"});
    EXPECT_EQ(m_accept, "application/json");
}

TEST_F(WebsiteUpdateServiceTest, FeedAcceptanceRules)
{
    struct Case
    {
        const char* name;
        FeedReply reply;
        UpdateCheckOutcome outcome;
        std::optional<QString> offeredVersion = std::nullopt;
    };
    const std::string versionOnly =
        R"({"status":"success","latestVersion":"2.0.1","files":)" + windowsFile + "}";
    // Running version 2.0.0+4: "2.0.0+5" is newer only by its build number; "02.1.0+07" and "
    // 2.0.1+1 " are normalised and trimmed before comparison and before being reported; a version
    // without "+build" fails.
    const Case cases[] = {
        {"newer build",
         {200, feed("2.0.0+5", windowsFile)},
         UpdateCheckOutcome::updateAvailable,
         QStringLiteral("2.0.0+5")},
        {"normalised",
         {200, feed("02.1.0+07", windowsFile)},
         UpdateCheckOutcome::updateAvailable,
         QStringLiteral("2.1.0+7")},
        {"blanks",
         {200, feed(" 2.0.1+1 ", windowsFile)},
         UpdateCheckOutcome::updateAvailable,
         QStringLiteral("2.0.1+1")},
        {"same", {200, feed("2.0.0+4", windowsFile)}, UpdateCheckOutcome::upToDate},
        {"older", {200, feed("1.9.9+99", windowsFile)}, UpdateCheckOutcome::upToDate},
        {"no build number", {200, versionOnly}, UpdateCheckOutcome::checkFailed},
        {"size zero",
         {200, feed("2.1.0+7", R"([{"name":"a.exe","sizeBytes":0}])")},
         UpdateCheckOutcome::checkFailed},
        {"only dmg",
         {200, feed("2.1.0+7", R"([{"name":"a.dmg","sizeBytes":5}])")},
         UpdateCheckOutcome::checkFailed},
        {"size as text",
         {200, feed("2.1.0+7", R"([{"name":"a.exe","sizeBytes":"5"}])")},
         UpdateCheckOutcome::checkFailed},
        {"one good file among others",
         {200, feed("2.1.0+7",
                    R"([1,{"name":"a.dmg","sizeBytes":5},{"name":"b.exe","sizeBytes":0.5}])")},
         UpdateCheckOutcome::updateAvailable,
         QStringLiteral("2.1.0+7")},
        {"status not success",
         {200, R"({"status":"error","latestVersion":"2.1.0+7","files":)" + windowsFile + "}"},
         UpdateCheckOutcome::checkFailed},
        {"not an object", {200, "[1,2]"}, UpdateCheckOutcome::checkFailed},
        {"not json", {200, "<html>"}, UpdateCheckOutcome::checkFailed},
        {"304", {304, feed("2.1.0+7", windowsFile)}, UpdateCheckOutcome::checkFailed},
        {"404", {404, feed("2.1.0+7", windowsFile)}, UpdateCheckOutcome::checkFailed},
        {"500", {500, feed("2.1.0+7", windowsFile)}, UpdateCheckOutcome::checkFailed},
        {"bad utf-8",
         {200, feed("2.1.0+7", windowsFile) + " \xff"},
         UpdateCheckOutcome::checkFailed},
        {"latin-1 by its charset",
         {200,
          R"({"status":"success","note":"caf)"
          "\xe9"
          R"(","latestVersion":"2.1.0+7","files":)" +
              windowsFile + "}",
          "application/json; charset=ISO-8859-1"},
         UpdateCheckOutcome::updateAvailable,
         QStringLiteral("2.1.0+7")},
        {"unknown charset",
         {200, feed("2.1.0+7", windowsFile), "application/json; charset=klingon"},
         UpdateCheckOutcome::checkFailed},
    };
    // One service serves every case in turn, so each outcome must follow from the current reply
    // alone.
    WebsiteUpdateService updates = service();
    for (const Case& c : cases) {
        setReply(c.reply);
        const UpdateCheckResult result = awaitResult(updates.checkForUpdates(false));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.offer.has_value(), c.offeredVersion.has_value()) << c.name;
        if (result.offer && c.offeredVersion) {
            EXPECT_EQ(result.offer->version, *c.offeredVersion) << c.name;
            // The offer points at the configured download URI rather than at any file named in the
            // feed.
            EXPECT_EQ(result.offer->downloadUri, *updates.configuration().downloadUri()) << c.name;
        }
    }
}

TEST_F(WebsiteUpdateServiceTest, TheWholeExchangeIsLimitedToTenSeconds)
{
    setReply({200, feed("2.1.0+7", windowsFile)});
    m_stall = true;
    WebsiteUpdateService updates = service();
    QFuture<UpdateCheckResult> check = updates.checkForUpdates(true);
    // The manual clock does not move by itself, so the time spent waiting for the request to
    // arrive counts for nothing.
    while (!m_arrived)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // 9,999 ms in total is still within the limit; the extra 1 ms below reaches 10,000 ms and the
    // check fails.
    m_clock.advance(9'999);
    test::drainEvents();
    EXPECT_FALSE(check.isFinished());
    m_clock.advance(1);
    EXPECT_EQ(awaitResult(check).outcome, UpdateCheckOutcome::checkFailed);
}

TEST_F(WebsiteUpdateServiceTest, AClientGoneMidwayIsACheckFailure)
{
    setReply({200, feed("2.1.0+7", windowsFile)});
    m_stall = true;
    // The client and its wrapper are owned by the test so they can be destroyed while the request
    // is stalled; the wrapper goes first because it refers to the client.
    auto client = std::make_unique<QtHttpClient>(m_clock);
    auto plain = std::make_unique<test::PlainHttpClient>(*client);
    // An interval of "0" and an empty channel still give a usable configuration, because the
    // expected outcome is checkFailed rather than invalidConfiguration.
    WebsiteUpdateService updates(
        WebsiteUpdateConfiguration(
            UpdateHostPlatform::windows,
            {.siteBaseAddress = QStringLiteral("https://127.0.0.1:%1").arg(m_server.port()),
             .runningVersion = QStringLiteral("2.0.0+4"),
             .intervalText = QStringLiteral("0"),
             .enableText = QStringLiteral("true"),
             .channelText = {}}),
        *plain);
    QFuture<UpdateCheckResult> check = updates.checkForUpdates(false);
    while (!m_arrived)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    plain.reset();
    client.reset();
    EXPECT_EQ(awaitResult(check).outcome, UpdateCheckOutcome::checkFailed);
}

TEST_F(WebsiteUpdateServiceTest, ANotReadyServiceAnswersWithItsStatusWithoutARequest)
{
    // "2.0.0" has no build number, so the configuration is rejected at construction.
    WebsiteUpdateService updates = service(QStringLiteral("2.0.0"));
    EXPECT_EQ(updates.status(), UpdateServiceStatus::invalidConfiguration);
    EXPECT_FALSE(updates.isConfigured());
    EXPECT_EQ(awaitResult(updates.checkForUpdates(true)).outcome,
              UpdateCheckOutcome::invalidConfiguration);
    EXPECT_EQ(awaitResult(updates.startUpdate(true)).outcome,
              UpdateCheckOutcome::invalidConfiguration);
    std::lock_guard lock(m_mutex);
    // Both checkForUpdates and startUpdate answer from the status alone; the server saw nothing.
    EXPECT_TRUE(m_paths.empty());
}

} // namespace
} // namespace vellora
