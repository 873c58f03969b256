/*
 * Tests QtHttpClient against a local httplib server that handles requests on its own thread, with
 * time limits driven by a manual clock. The fixture can register a handler that stalls until the
 * test ends, and an atomic flag tells the test thread when that request has arrived. Cases cover
 * sending the method, headers and body, returning any status as a response, clock-driven timeouts,
 * body size limits and redirect limits. They also cover refused and cut-off connections, a POST
 * whose lost reply must not be resent, and cancellation of in-flight requests when the client is
 * destroyed.
 */
#include "infrastructure/network/qt_http_client.h"

#include "support/commit_then_drop_server.h"
#include "support/future_wait.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vellora {
namespace {

using test::awaitResult;
using test::LocalHttpServer;
using test::ManualClock;

class QtHttpClientTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so a stalled handler is released before the server
    // shuts down.
    ~QtHttpClientTest() override { m_release = true; }

    // A handler that holds its response until the test ends.
    void serveStalled(const std::string& path)
    {
        // Runs on the server thread, hence the atomic flags; if release never comes, the loop caps
        // the stall at 3000 × 5 ms, about 15 seconds.
        m_server.server().Get(path, [this](const httplib::Request&, httplib::Response& res) {
            m_arrived = true;
            for (int spin = 0; spin < 3000 && !m_release; ++spin)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
    }

    // Runs the event loop until the stalled request reached the server; false when it never did.
    [[nodiscard]] bool requestArrived()
    {
        return test::waitUntil([this] { return m_arrived.load(); });
    }

    ManualClock m_clock;
    LocalHttpServer m_server;
    std::atomic<bool> m_arrived = false;
    std::atomic<bool> m_release = false;
};

TEST_F(QtHttpClientTest, SendsMethodHeadersAndBodyAndReturnsAnyStatusAsResponse)
{
    std::string seenAccept;
    std::string seenBody;
    // The handler writes the captured strings on the server thread, and the test reads them only
    // after awaitResult returns.
    m_server.server().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        seenAccept = req.get_header_value("Accept");
        seenBody = req.body;
        // A 404 must come back as an ordinary response rather than an exception.
        res.status = 404;
        res.set_header("X-Answer", "42");
        res.set_content("missing", "text/plain");
    });
    m_server.start();
    QtHttpClient client(m_clock);

    HttpRequest request;
    request.method = "POST";
    request.url = m_server.url(QStringLiteral("/echo"));
    request.headers = {{"Accept", "application/json"}};
    request.body = "payload";
    const HttpResponse response = awaitResult(client.send(request));

    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.body, "missing");
    // The header was set as X-Answer, so this lookup shows names are matched without regard to
    // case.
    EXPECT_EQ(response.header("x-answer"), QByteArray("42"));
    EXPECT_FALSE(response.bodyTruncated);
    EXPECT_EQ(seenAccept, "application/json");
    EXPECT_EQ(seenBody, "payload");
}

TEST_F(QtHttpClientTest, TimeLimitOnTheClockAbortsTheExchange)
{
    serveStalled("/slow");
    m_server.start();
    QtHttpClient client(m_clock);
    HttpRequest request;
    request.url = m_server.url(QStringLiteral("/slow"));
    request.timeout = std::chrono::milliseconds(10'000);
    QFuture<HttpResponse> future = client.send(request);
    ASSERT_TRUE(requestArrived()) << "the request never reached the server";

    // Only the manual clock counts: at 9999 ms of a 10000 ms limit the exchange is still open, and
    // one more millisecond ends it.
    m_clock.advance(9'999);
    EXPECT_FALSE(future.isFinished());
    m_clock.advance(1);
    ASSERT_TRUE(future.isFinished());
    try {
        future.result();
        FAIL() << "a timed-out exchange must fail";
    } catch (const HttpException& error) {
        EXPECT_EQ(error.kind(), HttpException::Kind::Timeout);
    }
    // The timer that fired does not stay registered on the clock.
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(QtHttpClientTest, BodyLimitKeepsTheFirstBytesAndMarksTheRestDropped)
{
    const std::string big(200'000, 'x');
    m_server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    m_server.start();
    QtHttpClient client(m_clock);

    struct Case
    {
        std::optional<qint64> limit;
        qsizetype expectedSize;
        bool truncated;
    };
    // A limit below the 200000-byte body keeps 65536 bytes and sets the truncated flag. No limit,
    // or a limit equal to the size, returns the whole body unflagged.
    for (const Case& c : {Case{65'536, 65'536, true}, Case{std::nullopt, 200'000, false},
                          Case{200'000, 200'000, false}}) {
        HttpRequest request;
        request.url = m_server.url(QStringLiteral("/big"));
        request.maxBodyBytes = c.limit;
        const HttpResponse response = awaitResult(client.send(request));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body.size(), c.expectedSize);
        EXPECT_EQ(response.bodyTruncated, c.truncated);
    }
}

TEST_F(QtHttpClientTest, RedirectsAreFollowedUpToTheLimitOrHandedBack)
{
    // Each hop n redirects to n - 1 until hop 0 answers, so /hop/3 needs three redirects.
    m_server.server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const int hop = std::stoi(req.matches[1]);
        if (hop == 0)
            res.set_content("arrived", "text/plain");
        else
            res.set_redirect("/hop/" + std::to_string(hop - 1));
    });
    m_server.start();
    QtHttpClient client(m_clock);
    HttpRequest request;

    request.url = m_server.url(QStringLiteral("/hop/3"));
    EXPECT_EQ(awaitResult(client.send(request)).body, "arrived");

    request.maxRedirects = 0;
    // With no redirects allowed, the 302 itself is the result.
    EXPECT_EQ(awaitResult(client.send(request)).statusCode, 302);

    request.maxRedirects = 2;
    // Allowing two redirects when three are needed is an error, not the intermediate 302.
    EXPECT_THROW(awaitResult(client.send(request)), HttpException);
}

TEST_F(QtHttpClientTest, NoServerIsANetworkFailure)
{
    // A port the system just handed out and took back: nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    probe.close();
    QtHttpClient client(m_clock);
    HttpRequest request;
    request.url = url;
    try {
        awaitResult(client.send(request));
        FAIL() << "a refused connection must fail";
    } catch (const HttpException& error) {
        EXPECT_EQ(error.kind(), HttpException::Kind::Network);
    }
}

TEST_F(QtHttpClientTest, AConnectionClosedBeforeTheWholeBodyIsANetworkFailure)
{
    // The part that arrives is a whole JSON value: only the connection tells that more was due.
    m_server.server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        const std::string sent = R"({"results":[]})";
        // Declares 64 more bytes than it writes, and returning false after the JSON ends the
        // stream, so the connection closes short of the promised length.
        res.set_content_provider(sent.size() + 64, "application/json",
                                 [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < sent.size())
                                         sink.write(sent.data() + offset, sent.size() - offset);
                                     return offset < sent.size();
                                 });
    });
    m_server.start();
    QtHttpClient client(m_clock);
    HttpRequest request;
    request.url = m_server.url(QStringLiteral("/cut"));
    try {
        const HttpResponse response = awaitResult(client.send(request));
        FAIL() << "a cut-off body passed for a response of " << response.body.size() << " bytes";
    } catch (const HttpException& error) {
        EXPECT_EQ(error.kind(), HttpException::Kind::Network);
    }
}

// The server carried out the POST and lost the connection before replying. The request must
// not reach it a second time (on a fresh connection or on one kept alive by an earlier
// exchange): what it did cannot be undone, and the lost reply is a network failure.
TEST_F(QtHttpClientTest, APostWhoseReplyWasLostIsNeverSentAgain)
{
    // The second pass first completes a GET, so the POST can go over the connection that exchange
    // left open.
    for (const bool afterKeptAliveExchange : {false, true}) {
        SCOPED_TRACE(afterKeptAliveExchange ? "connection kept alive" : "fresh connection");
        test::CommitThenDropServer server;
        ASSERT_TRUE(server.isListening());
        QtHttpClient client(m_clock);
        if (afterKeptAliveExchange) {
            HttpRequest get;
            get.url = server.url(QStringLiteral("/state"));
            EXPECT_EQ(awaitResult(client.send(get)).body, "ok");
        }

        HttpRequest post;
        post.method = "POST";
        post.url = server.url(QStringLiteral("/register"));
        post.body = R"({"email":"a@b.c"})";
        try {
            const HttpResponse response = awaitResult(client.send(post));
            FAIL() << "a lost reply passed for a response of status " << response.statusCode;
        } catch (const HttpException& error) {
            EXPECT_EQ(error.kind(), HttpException::Kind::Network);
        }
        QList<QByteArray> posts;
        for (const auto& request : server.received()) {
            if (request.method == "POST")
                posts.append(request.body);
        }
        // The server must have seen exactly one POST, carrying this body.
        EXPECT_EQ(posts, QList<QByteArray>{post.body});
    }
}

TEST_F(QtHttpClientTest, DestroyingTheClientCancelsWhatIsInFlight)
{
    serveStalled("/slow");
    m_server.start();
    QFuture<HttpResponse> future;
    {
        QtHttpClient client(m_clock);
        HttpRequest request;
        request.url = m_server.url(QStringLiteral("/slow"));
        // The request is still in flight when the inner scope destroys the client.
        future = client.send(request);
        ASSERT_TRUE(requestArrived()) << "the request never reached the server";
    }
    // The future ends cancelled rather than with the late response or an error.
    EXPECT_TRUE(future.isCanceled());
}

} // namespace
} // namespace vellora
