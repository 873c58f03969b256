/*
 * Tests the Linux AppImage update service through the fakes. AppImageRig sets up an AppImage whose
 * updater reports an update, whose update information points to an https zsync file, and which
 * carries a signature; each test changes one fake before building the service. A check runs the
 * bundled updater with -j, then asks the AppImage for its update information and its signature,
 * and has the remote probe examine the zsync address. A start verifies, runs the restart guard and
 * then launches the updater detached. Cases that change a fake build a fresh rig, so recorded
 * calls and scripts do not carry over between cases.
 */
#include "infrastructure/update/linux_appimage_update_service.h"

#include "fake_appimage_seams.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::awaitResult;
using test::drainEvents;
using test::exitsWith;

// An armoured signature block; AnUnsignedAppImageIsNeverReplaced shows that other non-empty text
// counts as unsigned.
const QByteArray signature = "-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n";
// The service is expected to pass the https address after the bar, without the newline, to the
// probe.
const QByteArray httpsInformation =
    "zsync|https://releases.example.org/Vellora-x86_64.AppImage.zsync\n";

// The fakes of one service, arranged for a signed AppImage with an update on https.
struct AppImageRig
{
    AppImageRig()
    {
        // The bundled updater is expected under APPDIR at usr/bin/AppImageUpdate, and the parent
        // directory of APPIMAGE becomes the working directory.
        m_environment.m_values = {
            {QStringLiteral("APPIMAGE"), QStringLiteral("/apps/Vellora.AppImage")},
            {QStringLiteral("APPDIR"), QStringLiteral("/tmp/.mount_vel")}};
        // For -j, exit 1 leads to updateAvailable, exit 0 to upToDate and exit 2 to checkFailed,
        // as the tests below trace.
        m_launcher.m_scripts = {
            {QStringLiteral("-j"), exitsWith(1)},
            {QStringLiteral("--appimage-updateinformation"), exitsWith(0, httpsInformation)},
            {QStringLiteral("--appimage-signature"), exitsWith(0, signature)},
        };
    }

    std::unique_ptr<LinuxAppImageUpdateService>
    service(UpdateServiceStatus configured = UpdateServiceStatus::ready,
            UpdateHostPlatform platform = UpdateHostPlatform::linux)
    {
        ResolvedUpdateConfiguration configuration;
        configuration.platform = platform;
        configuration.status = configured;
        configuration.channel = QStringLiteral("stable");
        return std::make_unique<LinuxAppImageUpdateService>(
            configuration,
            LinuxAppImageUpdateService::Seams{m_environment, m_fileSystem, m_launcher, m_probe},
            [this] { ++m_guardRuns; }, m_clock);
    }

    UpdateCheckOutcome check(LinuxAppImageUpdateService& updates)
    {
        // Only the outcome is compared.
        return awaitResult(updates.checkForUpdates(true)).outcome;
    }

    test::ManualClock m_clock;
    test::FakeEnvironment m_environment;
    test::FakeFileSystem m_fileSystem;
    test::FakeLauncher m_launcher;
    test::FakeRemoteProbe m_probe;
    int m_guardRuns = 0;
};

// The fixture inherits the rig, so tests use its fakes and helpers directly.
class LinuxAppImageUpdateServiceTest : public ::testing::Test, public AppImageRig
{};

TEST_F(LinuxAppImageUpdateServiceTest, StatusAndContextDecideBeforeAnyProgramRuns)
{
    struct Case
    {
        const char* name;
        std::function<void(AppImageRig&)> arrange;
        UpdateServiceStatus configured;
        UpdateHostPlatform platform;
        UpdateCheckOutcome outcome;
    };
    const auto ready = UpdateServiceStatus::ready;
    const auto linux = UpdateHostPlatform::linux;
    const Case cases[] = {
        {"APPDIR empty",
         [](auto& t) { t.m_environment.m_values[QStringLiteral("APPDIR")] = QString(); }, ready,
         linux, UpdateCheckOutcome::unsupportedInstallType},
        {"no APPIMAGE",
         [](auto& t) { t.m_environment.m_values.remove(QStringLiteral("APPIMAGE")); }, ready, linux,
         UpdateCheckOutcome::unsupportedInstallType},
        {"disabled", [](auto&) {}, UpdateServiceStatus::disabledForBuild, linux,
         UpdateCheckOutcome::disabledForBuild},
        {"windows", [](auto&) {}, ready, UpdateHostPlatform::windows,
         UpdateCheckOutcome::unsupportedPlatform},
        {"updater missing", [](auto& t) { t.m_fileSystem.m_exists = false; }, ready, linux,
         UpdateCheckOutcome::missingBundledUpdater},
        {"updater not executable", [](auto& t) { t.m_fileSystem.m_executable = false; }, ready,
         linux, UpdateCheckOutcome::missingBundledUpdater},
        {"read-only directory", [](auto& t) { t.m_fileSystem.m_writable = false; }, ready, linux,
         UpdateCheckOutcome::appImageDirectoryNotWritable},
    };
    // A fresh rig per case keeps one case's change from affecting the next.
    for (const Case& c : cases) {
        AppImageRig fresh;
        c.arrange(fresh);
        auto updates = fresh.service(c.configured, c.platform);
        EXPECT_EQ(fresh.check(*updates), c.outcome) << c.name;
        // Starting is expected to stop at the same check with the same outcome.
        EXPECT_EQ(awaitResult(updates->startUpdate(true)).outcome, c.outcome) << c.name;
        // Nothing started or launched proves these outcomes are decided before any program runs.
        EXPECT_TRUE(fresh.m_launcher.m_started.empty()) << c.name;
        EXPECT_TRUE(fresh.m_launcher.m_detached.empty()) << c.name;
    }
}

TEST_F(LinuxAppImageUpdateServiceTest, AskTheBundledUpdaterWithAnArgumentList)
{
    // With exit 0 the check ends as up to date, so the information and signature calls never start
    // and exactly one start is recorded.
    m_launcher.m_scripts[QStringLiteral("-j")] = exitsWith(0);
    auto updates = service();
    EXPECT_EQ(updates->status(), UpdateServiceStatus::ready);
    EXPECT_EQ(check(*updates), UpdateCheckOutcome::upToDate);
    ASSERT_EQ(m_launcher.m_started.size(), 1u);
    // Traced: APPDIR /tmp/.mount_vel plus /usr/bin/AppImageUpdate.
    EXPECT_EQ(m_launcher.m_started[0].executable, "/tmp/.mount_vel/usr/bin/AppImageUpdate");
    // The AppImage path is passed as a separate list element, never joined into a command line.
    EXPECT_EQ(m_launcher.m_started[0].arguments,
              (QStringList{QStringLiteral("-j"), QStringLiteral("/apps/Vellora.AppImage")}));
    EXPECT_EQ(m_launcher.m_started[0].workingDirectory, "/apps");
}

TEST_F(LinuxAppImageUpdateServiceTest, AnUpdateIsOfferedOnlyWhenReachableOverHttpsAndSigned)
{
    auto updates = service();
    EXPECT_EQ(check(*updates), UpdateCheckOutcome::updateAvailable);
    // The probed address is the one from the update information, with the trailing newline gone.
    EXPECT_EQ(m_probe.m_probed,
              std::vector<QUrl>{QUrl(
                  QStringLiteral("https://releases.example.org/Vellora-x86_64.AppImage.zsync"))});
    EXPECT_EQ(m_probe.m_timeout, std::chrono::milliseconds(10'000));
    // The three updater calls run in this order.
    EXPECT_EQ(m_launcher.firstArguments(),
              (QStringList{QStringLiteral("-j"), QStringLiteral("--appimage-updateinformation"),
                           QStringLiteral("--appimage-signature")}));
}

TEST_F(LinuxAppImageUpdateServiceTest, RefusedUpdates)
{
    struct Case
    {
        const char* name;
        std::function<void(AppImageRig&)> arrange;
        // Whether the case expects the remote probe to have been called.
        bool probed;
    };
    const Case cases[] = {
        {"zsync over http",
         [](auto& t) {
             // An http zsync address is refused before the probe is asked.
             t.m_launcher.m_scripts[QStringLiteral("--appimage-updateinformation")] =
                 exitsWith(0, "zsync|http://releases.example.org/V.zsync");
         },
         false},
        {"unsigned AppImage",
         [](auto& t) {
             // Empty signature output counts as unsigned, yet the probe has still been called.
             t.m_launcher.m_scripts[QStringLiteral("--appimage-signature")] = exitsWith(0, "");
         },
         true},
        {"signature probe fails",
         [](auto& t) {
             // A failing exit code fails the check even when a valid signature was printed.
             t.m_launcher.m_scripts[QStringLiteral("--appimage-signature")] =
                 exitsWith(1, signature);
         },
         true},
        {"target unreachable",
         [](auto& t) {
             t.m_probe.m_result.available = false;
             t.m_probe.m_result.reason = QStringLiteral("zsync target request failed");
         },
         true},
        {"no update information",
         [](auto& t) {
             t.m_launcher.m_scripts[QStringLiteral("--appimage-updateinformation")] = exitsWith(0);
         },
         false},
        {"information probe cannot start",
         [](auto& t) { t.m_launcher.m_refuse = {QStringLiteral("--appimage-updateinformation")}; },
         false},
        {"updater failed",
         [](auto& t) { t.m_launcher.m_scripts[QStringLiteral("-j")] = exitsWith(2); }, false},
        {"updater cannot start", [](auto& t) { t.m_launcher.m_refuse = {QStringLiteral("-j")}; },
         false},
    };
    for (const Case& c : cases) {
        AppImageRig fresh;
        c.arrange(fresh);
        auto updates = fresh.service();
        // Every refusal yields the same checkFailed outcome, so the probed flag is what tells the
        // paths apart.
        EXPECT_EQ(fresh.check(*updates), UpdateCheckOutcome::checkFailed) << c.name;
        EXPECT_EQ(fresh.m_probe.m_probed.empty(), !c.probed) << c.name;
    }
}

TEST_F(LinuxAppImageUpdateServiceTest, AHangingUpdaterIsKilledAfterFortyFiveSeconds)
{
    m_launcher.m_scripts[QStringLiteral("-j")] = test::hangs();
    auto updates = service();
    QFuture<UpdateCheckResult> check = updates->checkForUpdates(true);
    // Pending events are processed before the clock moves.
    drainEvents();
    // 44,999 ms is one millisecond short of the 45,000 ms limit, so no kill yet.
    m_clock.advance(44'999);
    EXPECT_FALSE(check.isFinished());
    EXPECT_FALSE(m_launcher.m_lastProcess->m_killRequested);
    m_clock.advance(1);
    EXPECT_TRUE(m_launcher.m_lastProcess->m_killRequested);
    // It ignores the kill: 5 s for its exit code, 2 s for its outputs.
    m_clock.advance(7'000);
    EXPECT_EQ(awaitResult(check).outcome, UpdateCheckOutcome::checkFailed);
}

TEST_F(LinuxAppImageUpdateServiceTest, StartingVerifiesGuardsAndLaunchesDetached)
{
    auto updates = service();
    // The guard runs once, and the detached launch gets only the AppImage path, without -j.
    EXPECT_EQ(awaitResult(updates->startUpdate(true)).outcome, UpdateCheckOutcome::started);
    EXPECT_EQ(m_guardRuns, 1);
    ASSERT_EQ(m_launcher.m_detached.size(), 1u);
    EXPECT_EQ(m_launcher.m_detached[0].executable, "/tmp/.mount_vel/usr/bin/AppImageUpdate");
    EXPECT_EQ(m_launcher.m_detached[0].arguments,
              QStringList{QStringLiteral("/apps/Vellora.AppImage")});
    EXPECT_EQ(m_launcher.m_detached[0].workingDirectory, "/apps");

    // The same service is reused; a refused detached launch becomes launchFailed instead of an
    // exception.
    m_launcher.m_refuseDetached = true;
    EXPECT_EQ(awaitResult(updates->startUpdate(true)).outcome, UpdateCheckOutcome::launchFailed);
}

TEST_F(LinuxAppImageUpdateServiceTest, AnUnsignedAppImageIsNeverReplaced)
{
    m_launcher.m_scripts[QStringLiteral("--appimage-signature")] = exitsWith(0, "no signature");
    auto updates = service();
    // Without a valid signature the start stops before both the guard and the launch.
    EXPECT_EQ(awaitResult(updates->startUpdate(true)).outcome, UpdateCheckOutcome::launchFailed);
    EXPECT_TRUE(m_launcher.m_detached.empty());
    EXPECT_EQ(m_guardRuns, 0);
}

TEST_F(LinuxAppImageUpdateServiceTest, AFailingRestartGuardDoesNotStopTheStart)
{
    ResolvedUpdateConfiguration configuration;
    configuration.platform = UpdateHostPlatform::linux;
    configuration.status = UpdateServiceStatus::ready;
    LinuxAppImageUpdateService updates(
        configuration,
        LinuxAppImageUpdateService::Seams{m_environment, m_fileSystem, m_launcher, m_probe},
        [] { throw std::runtime_error("checkpoint failed"); }, m_clock);
    EXPECT_EQ(awaitResult(updates.startUpdate(true)).outcome, UpdateCheckOutcome::started);
    EXPECT_EQ(m_launcher.m_detached.size(), 1u);
}

TEST(ZsyncUpdateInformationTest, AcceptsOnlyZsyncOverHttps)
{
    struct Case
    {
        const char* information;
        std::optional<const char*> address;
    };
    const Case cases[] = {
        {"zsync|https://example.org/a.zsync", "https://example.org/a.zsync"},
        {"\n  \n  ZSync | https://example.org/a.zsync  \nother", "https://example.org/a.zsync"},
        {"gh-releases-zsync|owner|repo|latest|*.zsync", std::nullopt},
        {"zsync|", std::nullopt},
        {"|https://example.org/a.zsync", std::nullopt},
        {"zsync|http://example.org/a.zsync", std::nullopt},
        {"zsync|https:///a.zsync", std::nullopt},
        {"zsync|file:///etc/passwd", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto address = LinuxAppImageUpdateService::zsyncAddressFromUpdateInformation(
            QString::fromUtf8(c.information));
        ASSERT_EQ(address.has_value(), c.address.has_value()) << c.information;
        if (address) {
            EXPECT_EQ(address->toString(), QString::fromUtf8(*c.address));
        }
    }
}

} // namespace
} // namespace vellora
