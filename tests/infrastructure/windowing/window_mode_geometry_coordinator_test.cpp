/*
 * Drives WindowModeGeometryCoordinator through the fake host, a manual clock and a placement store
 * backed by in-memory preferences. On startup it clamps and applies a placement, then saves
 * changes per presentation mode after a 250 ms quiet period, or at once when a drag ends or focus
 * is lost. The second fixture moves a started coordinator into AppPresentationModeController,
 * which notifies at once on a mode switch and again once the window has followed. That later work
 * runs only when posted Qt events are delivered.
 */
#include "fake_desktop_window_host.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "support/manual_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::rect;

using test::FakeDesktopWindowHost;

class WindowModeGeometryCoordinatorTest : public testing::Test
{
protected:
    WindowModeGeometryCoordinatorTest()
    {
        // The coordinator takes ownership of the host; the raw pointer stays valid for inspection
        // while the coordinator lives.
        auto ownedHost = std::make_unique<FakeDesktopWindowHost>();
        host = ownedHost.get();
        // 250 is the delay, in clock milliseconds, that the tests below expect between the last
        // change and its save.
        coordinator = std::make_unique<WindowModeGeometryCoordinator>(
            std::move(ownedHost),
            std::make_unique<SharedPreferencesWindowPlacementStore>(preferences), clock, 250);
    }

    std::optional<WindowPlacement> stored(AppPresentationMode mode) const
    {
        // The store needs a non-const reference, but only read is called here.
        return SharedPreferencesWindowPlacementStore(
                   const_cast<InMemoryPreferenceStore&>(preferences))
            .read(mode);
    }
    void store(AppPresentationMode mode, WindowPlacement placement)
    {
        SharedPreferencesWindowPlacementStore(preferences).write(mode, placement);
    }

    // Declared before the coordinator, so the clock and preferences outlive it.
    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    FakeDesktopWindowHost* host = nullptr;
    std::unique_ptr<WindowModeGeometryCoordinator> coordinator;
};

TEST_F(WindowModeGeometryCoordinatorTest, StartupAppliesTheSavedPlacementClampedAndStoresIt)
{
    // Saved on a display that is no longer attached.
    const WindowPlacement saved{rect(4000, 200, 900, 700), true};
    store(AppPresentationMode::defaultWorkspace, saved);
    coordinator->restoreStartup();
    EXPECT_EQ(host->calls, QStringList({QStringLiteral("ensureInitialized"),
                                        QStringLiteral("setBounds"), QStringLiteral("maximize")}));
    // 900 wide on a 1920 work area puts the left edge at 1920 − 900 = 1020; top 200 plus 700 ends
    // at 900, within 1040, so it stays.
    const WindowPlacement expected{rect(1020, 200, 900, 700), true};
    EXPECT_EQ(host->normalBounds, expected.bounds);
    // The clamped placement is not written right away; it is saved only once the 250 ms delay has
    // run out.
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), saved) << "not before the frame";
    clock.advance(250);
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), expected);
    EXPECT_FALSE(coordinator->hasPendingSave());
}

TEST_F(WindowModeGeometryCoordinatorTest, StartupWritesNothingWhenTheWindowLandsWhereItWasSaved)
{
    // A window manager keeps the frame (2 px) on the screen: a window clamped to the edge of
    // the work area lands 2 px further in, where it was saved when the program last ran.
    host->areas = {{QStringLiteral("main"), rect(0, 0, 800, 800), true}};
    const WindowPlacement saved{rect(2, 2, 800, 800), false};
    store(AppPresentationMode::defaultWorkspace, saved);
    coordinator->restoreStartup();
    // Clamping pulls (2, 2) back to (0, 0), yet the stored value stays the saved one.
    EXPECT_EQ(host->normalBounds, rect(0, 0, 800, 800));
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), saved);

    // The window settles where it was saved, so the delayed save finds nothing new to write.
    host->userMovesTo(saved.bounds);
    clock.advance(250);
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), saved);
    EXPECT_FALSE(coordinator->hasPendingSave());
}

TEST_F(WindowModeGeometryCoordinatorTest, StartupWithoutSavedPlacementKeepsTheWindowAndStoresIt)
{
    host->normalBounds = rect(-300, 100, 800, 600);
    coordinator->restoreStartup();
    // Only the left edge is off screen, so it moves from −300 to 0; with nothing saved, the
    // placement is stored without waiting.
    EXPECT_EQ(host->normalBounds, rect(0, 100, 800, 600));
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(0, 100, 800, 600), false}));
}

TEST_F(WindowModeGeometryCoordinatorTest, StartupDoesNotSetBoundsThatDifferByLessThanHalfAUnit)
{
    // Each value is within half a unit of the default 100, 100, 800, 600, so no setBounds is
    // issued.
    store(AppPresentationMode::defaultWorkspace, {rect(100.3, 99.8, 800.2, 600), false});
    coordinator->restoreStartup();
    EXPECT_EQ(host->calls, QStringList({QStringLiteral("ensureInitialized")}));
}

TEST_F(WindowModeGeometryCoordinatorTest, DragIsSavedOnceQuarterSecondAfterTheLastChange)
{
    coordinator->restoreStartup();
    // Moves come 100 ms apart, and each one restarts the 250 ms delay, so none is saved during the
    // loop.
    for (int step = 1; step <= 5; ++step) {
        host->userMovesTo(rect(100 + step * 10, 100, 800, 600));
        clock.advance(100);
    }
    // 100 ms after the last move, the store still holds the placement written at startup.
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace)->bounds, rect(100, 100, 800, 600));
    clock.advance(150);
    // 150 ms more makes 250 ms since the last move, which saves the final left of 100 + 5 × 10 =
    // 150.
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace)->bounds, rect(150, 100, 800, 600));
    EXPECT_FALSE(coordinator->hasPendingSave());
}

TEST_F(WindowModeGeometryCoordinatorTest, EndOfDragAndLossOfFocusSaveAtOnce)
{
    coordinator->restoreStartup();
    host->userMovesTo(rect(300, 100, 800, 600));
    coordinator->onWindowGeometryChangeEnded();
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace)->bounds, rect(300, 100, 800, 600));
    EXPECT_FALSE(coordinator->hasPendingSave());

    host->userMovesTo(rect(400, 100, 800, 600));
    coordinator->onWindowBlurred();
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace)->bounds, rect(400, 100, 800, 600));
    EXPECT_FALSE(coordinator->hasPendingSave());
}

TEST_F(WindowModeGeometryCoordinatorTest, LossOfFocusWithoutPendingSaveWritesNothing)
{
    coordinator->restoreStartup();
    // The key is removed, and the bounds are then changed without notifying listeners, so the
    // coordinator has nothing pending.
    preferences.remove(
        SharedPreferencesWindowPlacementStore::key(AppPresentationMode::defaultWorkspace));
    host->normalBounds = rect(500, 100, 800, 600);
    coordinator->onWindowBlurred();
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), std::nullopt);
}

TEST_F(WindowModeGeometryCoordinatorTest, MaximisedWindowIsStoredWithItsNormalBounds)
{
    coordinator->restoreStartup();
    host->maximize();
    clock.advance(250);
    // The placement is stored with the normal bounds and the maximised flag set.
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(100, 100, 800, 600), true}));
    host->unmaximize();
    clock.advance(250);
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(100, 100, 800, 600), false}));
}

TEST_F(WindowModeGeometryCoordinatorTest, MaximisedWindowWithNoKnownNormalBoundsIsNotStored)
{
    // Listening without a restore, so nothing is known of the normal bounds yet.
    host->addListener(coordinator.get());
    host->maximized = true;
    // Nothing is stored, even though the fake's snapshot still returns the default bounds.
    coordinator->onWindowMaximized();
    clock.advance(250);
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), std::nullopt);
}

TEST_F(WindowModeGeometryCoordinatorTest, FullScreenWindowIsNeverSaved)
{
    coordinator->restoreStartup();
    preferences.remove(
        SharedPreferencesWindowPlacementStore::key(AppPresentationMode::defaultWorkspace));
    // Both paths are tried: the delayed save after 250 ms and the immediate save on the end of a
    // change.
    host->fullScreen = true;
    host->userMovesTo(rect(0, 0, 1920, 1080));
    clock.advance(250);
    coordinator->onWindowGeometryChangeEnded();
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), std::nullopt);
}

TEST_F(WindowModeGeometryCoordinatorTest, FirstSwitchKeepsTheWindowAndStoresItForBothModes)
{
    coordinator->restoreStartup();
    host->maximize();
    host->calls.clear();
    // The notepad has no stored placement, so the window stays as it is, and its placement is
    // written under both modes' keys.
    coordinator->switchMode(AppPresentationMode::defaultWorkspace, AppPresentationMode::notepad);

    const WindowPlacement expected{rect(100, 100, 800, 600), true};
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace), expected);
    EXPECT_EQ(stored(AppPresentationMode::notepad), expected);
    EXPECT_EQ(coordinator->currentMode(), AppPresentationMode::notepad);
    EXPECT_TRUE(host->maximized);
    // The pending save of the maximise was cancelled, and the switch's own changes scheduled none.
    EXPECT_FALSE(coordinator->hasPendingSave());
}

TEST_F(WindowModeGeometryCoordinatorTest, SwitchLeavesFullScreenAndAppliesTheEnteredModesPlacement)
{
    coordinator->restoreStartup();
    store(AppPresentationMode::notepad, {rect(200, 150, 1000, 700), false});
    host->fullScreen = true;
    host->calls.clear();
    coordinator->switchMode(AppPresentationMode::defaultWorkspace, AppPresentationMode::notepad);
    // Full screen is left before the notepad's bounds are set; the stored placement is not
    // maximised, so no maximize follows.
    EXPECT_EQ(host->calls,
              QStringList({QStringLiteral("leaveFullScreen"), QStringLiteral("setBounds")}));
    EXPECT_EQ(host->normalBounds, rect(200, 150, 1000, 700));
    // The mode being left is saved with its normal bounds and not maximised.
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(100, 100, 800, 600), false}));

    // Later moves go to the notepad's key.
    host->userMovesTo(rect(210, 150, 1000, 700));
    clock.advance(250);
    EXPECT_EQ(stored(AppPresentationMode::notepad)->bounds, rect(210, 150, 1000, 700));
    EXPECT_EQ(stored(AppPresentationMode::defaultWorkspace)->bounds, rect(100, 100, 800, 600));
}

TEST_F(WindowModeGeometryCoordinatorTest, FailedSwitchStillMakesTheEnteredModeCurrent)
{
    coordinator->restoreStartup();
    host->failOn = QStringLiteral("snapshot");
    EXPECT_THROW(coordinator->switchMode(AppPresentationMode::defaultWorkspace,
                                         AppPresentationMode::notepad),
                 std::runtime_error);
    // The exception reaches the caller, but the mode has already moved to notepad.
    EXPECT_EQ(coordinator->currentMode(), AppPresentationMode::notepad);
}

TEST_F(WindowModeGeometryCoordinatorTest, DisposeCancelsThePendingSaveAndReleasesTheHost)
{
    coordinator->restoreStartup();
    host->userMovesTo(rect(700, 100, 800, 600));
    coordinator->dispose();
    EXPECT_TRUE(host->disposed);
    EXPECT_TRUE(host->listeners.empty());
    // No timer is left on the clock, so no save can fire after dispose.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(WindowModeGeometryCoordinatorWithoutWindowTest, OnlyTracksTheMode)
{
    // With no host, restore and switch do nothing but keep track of the current mode.
    WindowModeGeometryCoordinator coordinator;
    coordinator.restoreStartup();
    coordinator.switchMode(AppPresentationMode::defaultWorkspace, AppPresentationMode::notepad);
    EXPECT_EQ(coordinator.currentMode(), AppPresentationMode::notepad);
}

class AppPresentationModeControllerTest : public WindowModeGeometryCoordinatorTest
{
protected:
    AppPresentationModeControllerTest()
    {
        // Startup runs before the coordinator is moved into the controller; after the move the
        // fixture's coordinator pointer is empty.
        coordinator->restoreStartup();
        controller = std::make_unique<AppPresentationModeController>(
            std::move(coordinator), [this](std::exception_ptr) { ++geometryErrors; });
        QObject::connect(controller.get(), &AppPresentationModeController::changed,
                         controller.get(), [this] { notifiedModes.push_back(controller->mode()); });
    }

    // Delivers events already posted, which is when the controller's deferred geometry work runs.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<AppPresentationModeController> controller;
    std::vector<AppPresentationMode> notifiedModes;
    int geometryErrors = 0;
};

TEST_F(AppPresentationModeControllerTest, NotifiesAtOnceAndAgainWhenTheWindowHasFollowed)
{
    store(AppPresentationMode::notepad, {rect(300, 300, 600, 400), false});
    controller->enterNotepadMode();
    // The first notification comes before the window moves; the window is still at the default
    // placement.
    EXPECT_EQ(notifiedModes, std::vector{AppPresentationMode::notepad});
    EXPECT_EQ(host->normalBounds, rect(100, 100, 800, 600));
    settle();
    EXPECT_EQ(notifiedModes,
              (std::vector{AppPresentationMode::notepad, AppPresentationMode::notepad}));
    EXPECT_EQ(host->normalBounds, rect(300, 300, 600, 400));
}

TEST_F(AppPresentationModeControllerTest, SwitchingToTheCurrentModeDoesNothing)
{
    controller->leaveNotepadMode();
    settle();
    EXPECT_TRUE(notifiedModes.empty());
    EXPECT_EQ(host->calls, QStringList{QStringLiteral("ensureInitialized")});
}

TEST_F(AppPresentationModeControllerTest, TwoQuickSwitchesNotifyOnceMoreOnlyForTheLast)
{
    controller->enterNotepadMode();
    controller->leaveNotepadMode();
    // Each switch notifies at once, and only the last one is followed by a second notification
    // after settle.
    EXPECT_EQ(notifiedModes.size(), 2u);
    settle();
    EXPECT_EQ(notifiedModes,
              (std::vector{AppPresentationMode::notepad, AppPresentationMode::defaultWorkspace,
                           AppPresentationMode::defaultWorkspace}));
    // Both switches ran, in order: the window is back at the default placement.
    EXPECT_EQ(controller->coordinator().currentMode(), AppPresentationMode::defaultWorkspace);
    EXPECT_EQ(host->normalBounds, rect(100, 100, 800, 600));
}

TEST_F(AppPresentationModeControllerTest, GeometryFailureGoesToTheCallbackNotTheCaller)
{
    host->failOn = QStringLiteral("snapshot");
    controller->enterNotepadMode();
    settle();
    EXPECT_EQ(geometryErrors, 1);
    // The failing snapshot still gives both notifications, and the mode stays notepad.
    EXPECT_EQ(notifiedModes.size(), 2u);
    EXPECT_EQ(controller->mode(), AppPresentationMode::notepad);
}

TEST_F(AppPresentationModeControllerTest, DisposedControllerNeitherSwitchesNorNotifies)
{
    controller->enterNotepadMode();
    controller->dispose();
    settle();
    controller->leaveNotepadMode();
    settle();
    // Dispose before settle drops the queued follow-up, and a later switch neither changes the
    // mode nor notifies.
    EXPECT_EQ(notifiedModes, std::vector{AppPresentationMode::notepad});
    EXPECT_TRUE(host->disposed);
}

} // namespace
} // namespace vellora
