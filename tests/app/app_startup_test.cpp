/*
 * Tests runStartup, which calls the optional callbacks of a StartupSteps bundle in a fixed order
 * and passes the coordinator made by createGeometryCoordinator on to runRootView. The fixture's
 * recordingSteps fills every slot with a lambda that appends its name to order. It also builds a
 * real WindowModeGeometryCoordinator over a fake window host and in-memory preferences, keeping
 * raw pointers to both so tests can inspect them after ownership has moved. The last two tests
 * cover logToolkitMessage and deliverGuarded, which turn toolkit messages and escaping exceptions
 * into entries of the recording logger.
 */
#include "app/app_error_routing.h"
#include "app/app_startup.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "recording_log_sink.h"

#include "../infrastructure/windowing/fake_desktop_window_host.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

class AppStartupTest : public testing::Test
{
protected:
    // Steps that note their names; the coordinator is a real one over a fake window.
    StartupSteps recordingSteps()
    {
        // Builds one step closure per name; the name is a string literal, so the captured pointer
        // stays valid after recordingSteps returns, and capturing this means the fixture must
        // outlive the steps.
        const auto note = [this](const char* name) {
            return [this, name] {
                order.append(QString::fromUtf8(name));
            };
        };
        StartupSteps steps;
        steps.applyPendingNewInstallReset = note("reset");
        steps.openLog = note("log");
        steps.routeToolkitErrors = note("toolkitErrors");
        steps.routeUncaughtErrors = note("uncaughtErrors");
        steps.configurePhotoPicker = note("photoPicker");
        steps.createGeometryCoordinator = [this] {
            order.append(QStringLiteral("coordinator"));
            // The fake host goes into the coordinator, so host is a non-owning pointer that stays
            // valid only while the coordinator lives; runRootView later parks it in
            // rootCoordinator for that reason.
            auto ownedHost = std::make_unique<test::FakeDesktopWindowHost>();
            host = ownedHost.get();
            // A left edge of -500 is partly off screen; the first test expects 0 afterwards, so
            // the restore clamps x from -500 to 0 and leaves y, width and height as they were.
            host->normalBounds = test::rect(-500, 40, 800, 600);
            auto coordinator = std::make_unique<WindowModeGeometryCoordinator>(
                std::move(ownedHost),
                std::make_unique<SharedPreferencesWindowPlacementStore>(preferences), clock, 250);
            created = coordinator.get();
            return coordinator;
        };
        steps.runRootView = [this](std::unique_ptr<WindowModeGeometryCoordinator> coordinator) {
            order.append(QStringLiteral("root"));
            // The root receives the coordinator that restored the placement.
            EXPECT_EQ(coordinator.get(), created);
            // QList::value returns a default string for an index past the end, so a host with
            // fewer than two recorded calls fails this check instead of reading out of range.
            EXPECT_EQ(host->calls.value(1), u"setBounds");
            // Keeping the coordinator in the fixture keeps host alive for checks made after
            // runStartup returns.
            rootCoordinator = std::move(coordinator);
        };
        return steps;
    }

    test::RecordingLogger log;
    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    QStringList order;
    test::FakeDesktopWindowHost* host = nullptr;
    WindowModeGeometryCoordinator* created = nullptr;
    std::unique_ptr<WindowModeGeometryCoordinator> rootCoordinator;
};

TEST_F(AppStartupTest, RunsTheStepsInOrderAndRestoresThePlacementBeforeTheRoot)
{
    EXPECT_TRUE(runStartup(recordingSteps(), log.logger()));
    EXPECT_EQ(order, QStringList({QStringLiteral("reset"), QStringLiteral("log"),
                                  QStringLiteral("toolkitErrors"), QStringLiteral("uncaughtErrors"),
                                  QStringLiteral("photoPicker"), QStringLiteral("coordinator"),
                                  QStringLiteral("root")}));
    // No saved placement: the window stays where it opened, clamped, and that is stored.
    EXPECT_EQ(host->normalBounds, test::rect(0, 40, 800, 600));
    // Even with nothing saved beforehand, startup writes a placement under this key.
    EXPECT_TRUE(preferences.contains(QStringLiteral("app.windowPlacement.v1.defaultWorkspace")));
    // A successful start logs nothing, which lets the next test count its single error entry
    // exactly.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(AppStartupTest, FailedPlacementRestoreIsLoggedOnceAndStartUpGoesOn)
{
    StartupSteps steps = recordingSteps();
    // Replaces the root step to drop the setBounds expectation, which does not hold when restoring
    // fails.
    steps.runRootView = [this](std::unique_ptr<WindowModeGeometryCoordinator> coordinator) {
        order.append(QStringLiteral("root"));
        rootCoordinator = std::move(coordinator);
    };
    // The original factory is copied so the wrapper can call it first and only then make the fake
    // refuse "snapshot", leaving the coordinator's construction unaffected.
    const auto create = steps.createGeometryCoordinator;
    steps.createGeometryCoordinator = [this, create] {
        auto coordinator = create();
        host->failOn = QStringLiteral("snapshot");
        return coordinator;
    };

    EXPECT_TRUE(runStartup(steps, log.logger()));
    EXPECT_EQ(order.last(), u"root");
    EXPECT_EQ(rootCoordinator.get(), created);
    const auto entries = log.entries();
    // One entry and a true result show the restore failure is logged once and startup carries on
    // to the root view.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, AppLogLevel::error);
    EXPECT_EQ(entries[0].message, u"desktop window geometry restore failed");
    EXPECT_EQ(entries[0].category, u"window");
    ASSERT_TRUE(entries[0].error);
    EXPECT_EQ(entries[0].error->toText(), u"snapshot refused");
}

TEST_F(AppStartupTest, AFailingStepEndsStartUpAsAnUnhandledZoneError)
{
    StartupSteps steps = recordingSteps();
    // The second step throws; order then holds only "reset", so no later step runs and runStartup
    // returns false.
    steps.openLog = [] {
        throw std::runtime_error("log folder is read-only");
    };
    EXPECT_FALSE(runStartup(steps, log.logger()));
    EXPECT_EQ(order, QStringList{QStringLiteral("reset")});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"unhandled zone error");
    EXPECT_EQ(entries[0].category, u"app");
    EXPECT_EQ(entries[0].error->toText(), u"log folder is read-only");
}

TEST_F(AppStartupTest, MissingStepsAreSkipped)
{
    // An empty StartupSteps: every missing callback is skipped, yet the root still receives a
    // non-null coordinator, which rootRan records.
    StartupSteps steps;
    bool rootRan = false;
    steps.runRootView = [&](std::unique_ptr<WindowModeGeometryCoordinator> coordinator) {
        rootRan = coordinator != nullptr;
    };
    EXPECT_TRUE(runStartup(steps, log.logger()));
    EXPECT_TRUE(rootRan);
}

TEST(ToolkitErrorRoutingTest, ToolkitMessagesBecomeFrameworkErrors)
{
    test::RecordingLogger log;
    // A context carrying file, line, function and category; the bare one below has none of these.
    const QMessageLogContext withContext("qwidget.cpp", 120, "void QWidget::show()", "qt.widgets");
    logToolkitMessage(log.logger(), QtWarningMsg, withContext, QStringLiteral("bad geometry"));
    const QMessageLogContext bare;
    logToolkitMessage(log.logger(), QtCriticalMsg, bare, QStringLiteral("no context"));
    // Debug and info messages are dropped: four calls leave only the warning and the critical
    // entry.
    logToolkitMessage(log.logger(), QtDebugMsg, withContext, QStringLiteral("chatter"));
    logToolkitMessage(log.logger(), QtInfoMsg, withContext, QStringLiteral("chatter"));

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, u"qt framework error");
    EXPECT_EQ(entries[0].category, u"qt");
    EXPECT_EQ(entries[0].level, AppLogLevel::error);
    EXPECT_EQ(
        detailsToJson(entries[0].details),
        u"{\"library\":\"qt.widgets\",\"context\":\"qwidget.cpp:120 (void QWidget::show())\"}");
    EXPECT_EQ(entries[0].error->toText(), u"bad geometry");
    // Without a category the library falls back to "default", and with no file no context key is
    // written.
    EXPECT_EQ(detailsToJson(entries[1].details), u"{\"library\":\"default\"}");
}

TEST(ToolkitErrorRoutingTest, ExceptionEscapingAnEventHandlerIsLoggedAndSwallowed)
{
    test::RecordingLogger log;
    // deliverGuarded returns the handler's result; when the handler throws it logs the exception
    // and returns false instead of propagating it.
    EXPECT_TRUE(deliverGuarded([] { return true; }, log.logger()));
    EXPECT_FALSE(
        deliverGuarded([]() -> bool { throw std::logic_error("slot failed"); }, log.logger()));
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"unhandled zone error");
    EXPECT_EQ(entries[0].category, u"app");
    EXPECT_EQ(entries[0].error->toText(), u"slot failed");
}

} // namespace
} // namespace vellora
