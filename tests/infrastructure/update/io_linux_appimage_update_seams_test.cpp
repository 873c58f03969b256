/*
 * Tests the real seam implementations against the local machine: the remote probe against a local
 * HTTP server, the file-system checks in temporary directories, and the launcher by running
 * /bin/echo. The probe insists on https. The fixture therefore rewrites the server's addresses to
 * https with httpsUrl and gives the probe a client that sends those requests as plain http. Each
 * server route serves one shape of zsync file or target, and the cases check the probe's verdict,
 * reason and status codes.
 */
#include "infrastructure/update/bounded_process_output.h"
#include "infrastructure/update/io_linux_appimage_update_seams.h"

#include "infrastructure/network/qt_http_client.h"
#include "support/future_wait.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/plain_http_client.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <mutex>

namespace vellora {
namespace {

using test::awaitResult;

// Drives the probe's https requests as plain http against the local server.
class PlainClientOwner final : public HttpClient
{
public:
    // m_client is declared before m_plain, so it is built first and m_plain can be constructed
    // from it.
    explicit PlainClientOwner(Clock& clock)
        : m_client(clock)
        , m_plain(m_client)
    {}
    QFuture<HttpResponse> send(const HttpRequest& request) override
    {
        return m_plain.send(request);
    }

private:
    QtHttpClient m_client;
    test::PlainHttpClient m_plain;
};

class RemoteProbeTest : public ::testing::Test
{
protected:
    RemoteProbeTest()
    {
        // All routes must be registered before m_server.start() below.
        auto& server = m_server.server();
        // A relative URL header, so the probe has to resolve it against the zsync file's own
        // address.
        server.Get("/releases/app.zsync", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "zsync: 0.6.2\nFilename: app.AppImage\nURL: app.AppImage\nSHA-1: 00\n\n",
                "text/plain");
        });
        // The server answers HEAD through its GET handlers; this target refuses it.
        server.Get("/releases/app.AppImage",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       // Refusing HEAD makes the test depend on the probe's ranged GET, which is
                       // answered 206 and whose range header is kept.
                       if (req.method == "HEAD") {
                           res.status = 405;
                           return;
                       }
                       // Handlers run on the server's threads, so m_range is written and read
                       // under m_mutex.
                       std::lock_guard lock(m_mutex);
                       m_range = req.get_header_value("range");
                       res.status = 206;
                       res.set_content("x", "application/octet-stream");
                   });
        server.Get("/late-header.zsync", [](const httplib::Request&, httplib::Response& res) {
            // 70,000 filler bytes exceed the 65,536 bytes of 64 KiB, so the URL header sits past
            // what the probe reads.
            res.set_content(std::string(70'000, '#') + "\nURL: https://elsewhere.example/app\n",
                            "text/plain");
        });
        server.Get("/http-target.zsync", [](const httplib::Request&, httplib::Response& res) {
            // The zsync file arrives over https, but the target it names is http.
            res.set_content("URL: http://127.0.0.1/app.AppImage\n", "text/plain");
        });
        server.Get("/missing-target.zsync", [](const httplib::Request&, httplib::Response& res) {
            // A lowercase name with a blank before the colon still counts as the URL header; the
            // target has no route, so only the target request fails.
            res.set_content("url : gone.AppImage\n", "text/plain");
        });
        m_server.start();
    }

    QUrl httpsUrl(const char* path) const
    {
        QUrl url = m_server.url(QString::fromLatin1(path));
        // Only the scheme changes; host, port and path stay those of the local server.
        url.setScheme(QStringLiteral("https"));
        return url;
    }

    LinuxAppImageUpdateRemoteProbeResult probe(const QUrl& zsync)
    {
        // The same 10-second timeout the service passes to the probe.
        return awaitResult(m_probe.validateZsyncTarget(zsync, std::chrono::milliseconds(10'000)));
    }

    test::ManualClock m_clock;
    test::LocalHttpServer m_server;
    std::mutex m_mutex;
    std::string m_range;
    // The probe gets a factory that builds a PlainClientOwner on m_clock; m_probe is declared
    // last, after the members the factory uses.
    IoLinuxAppImageUpdateRemoteProbe m_probe{[this] {
        return std::make_unique<PlainClientOwner>(m_clock);
    }};
};

TEST_F(RemoteProbeTest, ABareFileNameIsFetchedNextToTheZsyncFileAndARangedGetCounts)
{
    const auto result = probe(httpsUrl("/releases/app.zsync"));
    EXPECT_TRUE(result.available) << result.reason.value_or(QString()).toStdString();
    EXPECT_EQ(result.targetUri, httpsUrl("/releases/app.AppImage"));
    EXPECT_EQ(result.zsyncStatusCode, 200);
    EXPECT_EQ(result.targetStatusCode, 206);
    std::lock_guard lock(m_mutex);
    // bytes=0-0 requests only the first byte, enough to prove the target exists.
    EXPECT_EQ(m_range, "bytes=0-0");
}

TEST_F(RemoteProbeTest, UnavailableTargets)
{
    struct Case
    {
        const char* path;
        const char* reason;
        // Left empty when no zsync request is made.
        std::optional<int> zsyncStatus;
    };
    const Case cases[] = {
        {"/nothing.zsync", "zsync metadata request failed", 404},
        // The header lies beyond the 64 KiB that are read.
        {"/late-header.zsync", "zsync metadata did not contain a valid URL header", 200},
        {"/http-target.zsync", "zsync target is not https", 200},
        {"/missing-target.zsync", "zsync target request failed", 200},
    };
    for (const Case& c : cases) {
        // Each case is expected to fail at a different step, shown by its reason and by which
        // status codes are set.
        const auto result = probe(httpsUrl(c.path));
        EXPECT_FALSE(result.available) << c.path;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.path;
        EXPECT_EQ(result.zsyncStatusCode, c.zsyncStatus) << c.path;
    }
}

TEST_F(RemoteProbeTest, AnHttpZsyncAddressIsRefusedWithoutARequest)
{
    // Without httpsUrl the address is plain http, so it is refused before any request and no zsync
    // status code is set.
    const auto result = probe(m_server.url(QStringLiteral("/releases/app.zsync")));
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.reason, QStringLiteral("zsync address is not https"));
    EXPECT_FALSE(result.zsyncStatusCode);
}

TEST_F(RemoteProbeTest, ZsyncTargetHeaderRules)
{
    const QUrl base(QStringLiteral("https://example.org/r/app.zsync"));
    // A relative value resolves against the zsync address's directory.
    EXPECT_EQ(
        IoLinuxAppImageUpdateRemoteProbe::zsyncTarget(QStringLiteral("URL: a.AppImage"), base),
        QUrl(QStringLiteral("https://example.org/r/a.AppImage")));
    // The header may follow other lines; its name matches case-insensitively with blanks around
    // it, the value is trimmed, and an absolute value is used unchanged.
    EXPECT_EQ(IoLinuxAppImageUpdateRemoteProbe::zsyncTarget(
                  QStringLiteral("Hash-Lengths: 2\n  Url :  https://cdn.example/x  \n"), base),
              QUrl(QStringLiteral("https://cdn.example/x")));
    // Text before the name, or a longer name such as URLs, is not the URL header.
    EXPECT_FALSE(IoLinuxAppImageUpdateRemoteProbe::zsyncTarget(QStringLiteral(":URL: x"), base));
    EXPECT_FALSE(IoLinuxAppImageUpdateRemoteProbe::zsyncTarget(QStringLiteral("URLs: x"), base));
}

TEST(IoAppImageFileSystemTest, WritableProbeLeavesNothingBehind)
{
    test::TempDir dir;
    IoLinuxAppImageUpdateFileSystem fileSystem;
    // The writability check must remove whatever it creates; the listing includes hidden entries,
    // so a leftover dot file would also be caught.
    EXPECT_TRUE(fileSystem.isDirectoryWritable(dir.path()));
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    // A directory that does not exist counts as not writable.
    EXPECT_FALSE(fileSystem.isDirectoryWritable(dir.filePath(QStringLiteral("missing"))));
}

TEST(IoAppImageFileSystemTest, ExecutableMeansARegularFileWithAnExecuteBit)
{
    test::TempDir dir;
    IoLinuxAppImageUpdateFileSystem fileSystem;
    const QString updater = dir.filePath(QStringLiteral("AppImageUpdate"));
    QFile file(updater);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing file with no execute bit is not executable.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(fileSystem.fileExists(updater));
    EXPECT_FALSE(fileSystem.isExecutable(updater));
    // The execute bit for others alone is enough; the owner's bit is not required.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOther);
    EXPECT_TRUE(fileSystem.isExecutable(updater));
    // A directory is never executable here, even though directories carry execute bits.
    EXPECT_FALSE(fileSystem.isExecutable(dir.path()));
}

TEST(IoAppImageLauncherTest, ArgumentsReachTheProgramLiterallyWithoutAShell)
{
    test::ManualClock clock;
    QObject context;
    // The clock is never advanced, so no timeout can fire; echo has to finish by itself.
    BoundedProcessWaiter waiter(clock, &context);
    IoLinuxAppImageUpdateProcessLauncher launcher;
    test::TempDir dir;
    // Blanks, a semicolon and a command substitution would be split and run by a shell; the test
    // expects them echoed back unchanged plus a newline, with no file created.
    const QString argument = QStringLiteral("a b; touch pwned $(id)");
    const auto result = awaitResult(
        waiter.wait(launcher.start(QStringLiteral("/bin/echo"), {argument}, dir.path())));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput.text, argument + u'\n');
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));

    // A missing executable makes start throw instead of returning a process.
    EXPECT_THROW(launcher.start(dir.filePath(QStringLiteral("missing")), {}, dir.path()),
                 std::runtime_error);
}

} // namespace
} // namespace vellora
