/*
 * Tests when the post-import restore-reset trigger asks the fake orchestrator for a run, and
 * whether the run's result reaches the resolution state. Each workspace is a widget page that owns
 * one trigger, built with a reload generation, the marker store, the orchestrator and the
 * resolution controller. The start-up run waits for the page's first frame, and a return to the
 * foreground, fed through the trigger's lifecycle bridge, asks for a resume run. On a nonzero
 * generation, an active marker makes the post-import sync run first, and while that reload is
 * unsettled the trigger stays pending and holds the other runs back.
 */
#include "app/foreground_pull_lifecycle_bridge.h"
#include "app/post_import_restore_reset_trigger.h"

#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/sync_orchestration/fake_sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Trigger = SyncOrchestratorTrigger;

// The marker in memory; reading it can be made to fail.
class MemoryMarkerStore final : public RestoreResetMarkerStore
{
public:
    // A read throws when unreadable is set, standing in for a marker store that cannot be read.
    std::optional<RestoreResetMarker> read() override
    {
        if (unreadable)
            throw std::runtime_error("marker unreadable");
        return marker;
    }
    void write(const RestoreResetMarker& written) override { marker = written; }
    // Clearing leaves no marker, the same as a store that never had one.
    void clear() override { marker.reset(); }

    std::optional<RestoreResetMarker> marker;
    bool unreadable = false;
};

// Builds a marker that requires a restore reset, in the given phase, with a fixed restore id.
// Whether the trigger counts it as active depends on the phase, as the tests below show.
RestoreResetMarker markerIn(const QString& phase)
{
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"restore-1"_s;
    marker.phase = phase;
    return marker;
}

// The workspace page with its triggers, over the fake orchestrator and a signed-in session, so
// that an applied result shows in the resolution state.
class SyncRunTriggersTest : public LibraryBindingTest
{
protected:
    // Signs in account A and waits for the binding recheck, so the session is bound before any
    // result is applied to the resolution state.
    void SetUp() override
    {
        signIn(accountA);
        waitForFinished(binding.recheck());
    }

    // Builds the triggers of a workspace built after `generation` reloads, and shows the page.
    void openWorkspace(int generation)
    {
        page = std::make_unique<QWidget>();
        // The trigger is created with new and parented to the page, so destroying or replacing the
        // page destroys the trigger too.
        trigger = new PostImportRestoreResetTrigger(*page, generation, markers, orchestrator,
                                                    resolution, logger, page.get());
        page->show();
    }
    void comeBackToTheForeground()
    {
        // Inactive, hidden, then resumed, the sequence of an app sent away and brought back.
        // Draining the events lets any run this asks for be requested.
        for (const AppLifecycleState state :
             {AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::resumed})
            trigger->bridge().didChangeAppLifecycleState(state);
        drainEvents();
    }

    // The triggers of every request made so far, in the order they were made.
    std::vector<Trigger> triggers() const
    {
        std::vector<Trigger> seen;
        for (const SyncOrchestratorRequest& request : orchestrator.requests)
            seen.push_back(request.trigger);
        return seen;
    }

    FakeSyncOrchestrator orchestrator;
    MemoryMarkerStore markers;
    LibrarySyncBindingController binding{repository, session, clock};
    SyncResolutionStateController resolution{binding, session};
    std::unique_ptr<QWidget> page;
    PostImportRestoreResetTrigger* trigger = nullptr;
};

TEST_F(SyncRunTriggersTest, ANormalStartSyncsOnceAfterTheFirstFrameAndOnEachReturn)
{
    page = std::make_unique<QWidget>();
    trigger = new PostImportRestoreResetTrigger(*page, 0, markers, orchestrator, resolution, logger,
                                                page.get());
    // Generation 0 is a normal start, and no run is asked for before the page is shown.
    drainEvents();
    EXPECT_TRUE(triggers().empty()); // no frame yet

    page->show();
    EXPECT_TRUE(triggers().empty()); // after the frame, not during the show
    drainEvents();
    EXPECT_EQ(triggers(), std::vector{Trigger::startup});

    // Hiding and showing the page again does not add a start-up run; only the first frame counts.
    page->hide();
    page->show();
    drainEvents();
    comeBackToTheForeground();
    comeBackToTheForeground();
    // Each return to the foreground adds one resume run.
    EXPECT_EQ(triggers(), (std::vector{Trigger::startup, Trigger::resume, Trigger::resume}));
    EXPECT_FALSE(trigger->isPending());
}

TEST_F(SyncRunTriggersTest, AReloadWithAnActiveMarkerRunsThePostImportSyncFirst)
{
    markers.marker = markerIn(RestoreResetMarker::localReplacedBackendResetRequired);
    // holdRuns keeps each run open until finishHeldRun. The post-import run moves the marker to
    // completed, so the reload counts as settled once that run finishes.
    orchestrator.holdRuns = true;
    orchestrator.startRun = [this](const SyncOrchestratorRequest& request) {
        if (request.trigger == Trigger::postImportRestoreReset)
            markers.marker = markerIn(RestoreResetMarker::completed);
        return SyncOrchestratorRunResult{
            .disposition = SyncOrchestratorResultDisposition::promotedLocalLibrary};
    };
    openWorkspace(1);
    drainEvents();
    ASSERT_EQ(triggers(), std::vector{Trigger::postImportRestoreReset});
    EXPECT_TRUE(trigger->isPending());

    // Held back while the reload is not settled, and not made up afterwards.
    comeBackToTheForeground();
    // Only the post-import run has been requested; the resume was dropped while the reload was
    // pending.
    EXPECT_EQ(orchestrator.runCount(), 1);

    orchestrator.finishHeldRun();
    drainEvents();
    EXPECT_FALSE(trigger->isPending());
    // Once the post-import run finished, the start-up run followed, but the earlier resume was not
    // replayed.
    EXPECT_EQ(triggers(), (std::vector{Trigger::postImportRestoreReset, Trigger::startup}));

    orchestrator.holdRuns = false;
    // With holding off, this finishes the held start-up run, and the next return runs straight
    // away.
    orchestrator.finishHeldRun();
    comeBackToTheForeground();
    EXPECT_EQ(triggers(),
              (std::vector{Trigger::postImportRestoreReset, Trigger::startup, Trigger::resume}));
}

TEST_F(SyncRunTriggersTest, AReloadWithoutAnActiveMarkerStartsAsUsual)
{
    const struct
    {
        const char* name;
        std::optional<RestoreResetMarker> marker;
    } cases[] = {
        {"no marker", std::nullopt},
        {"a finished restore-reset", markerIn(RestoreResetMarker::completed)},
        {"a failed restore-reset", markerIn(RestoreResetMarker::failed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no recorded requests. openWorkspace replaces the page, which
        // destroys the previous case's trigger.
        orchestrator.requests.clear();
        markers.marker = c.marker;
        // Generation 2 is a reload. No marker, or a marker that is completed or failed, leaves
        // just the normal start-up run.
        openWorkspace(2);
        drainEvents();
        drainEvents();
        EXPECT_EQ(triggers(), std::vector{Trigger::startup});
        EXPECT_FALSE(trigger->isPending());
    }
}

TEST_F(SyncRunTriggersTest, AnUnsettledReloadKeepsTheForegroundSyncsOffUntilTheNextReload)
{
    const struct
    {
        const char* name;
        bool unreadable;
        std::vector<Trigger> runs;
    } cases[] = {
        {"the marker stays active", false, {Trigger::postImportRestoreReset}},
        {"the marker cannot be read", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orchestrator.requests.clear();
        // A failed run does not move the marker on, so it stays in the started phase.
        markers.marker = markerIn(RestoreResetMarker::backendResetStarted);
        markers.unreadable = c.unreadable;
        orchestrator.startRun = [](const SyncOrchestratorRequest&) {
            return SyncOrchestratorRunResult{.disposition =
                                                 SyncOrchestratorResultDisposition::failed};
        };
        openWorkspace(1);
        drainEvents();
        drainEvents();
        comeBackToTheForeground();
        page->hide();
        page->show();
        drainEvents();

        // A marker that stays active gets one post-import try and nothing more. A marker that
        // cannot be read gets no run at all, not even start-up.
        EXPECT_EQ(triggers(), c.runs);
        EXPECT_TRUE(trigger->isPending());
    }
}

TEST_F(SyncRunTriggersTest, AResultArrivingAfterTheWorkspaceIsGoneIsNotApplied)
{
    const struct
    {
        const char* name;
        int generation;
        Trigger trigger;
    } cases[] = {
        {"start-up sync", 0, Trigger::startup},
        {"post-import sync", 1, Trigger::postImportRestoreReset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orchestrator.requests.clear();
        // A marker in this phase with generation 0 still gives the start-up run, and with
        // generation 1 the post-import run, as the case table lists.
        markers.marker = markerIn(RestoreResetMarker::baselineUploading);
        orchestrator.holdRuns = true;
        orchestrator.startRun = [](const SyncOrchestratorRequest&) {
            return SyncOrchestratorRunResult{
                .disposition = SyncOrchestratorResultDisposition::needsSourceChoice};
        };
        openWorkspace(c.generation);
        drainEvents();
        ASSERT_EQ(triggers(), std::vector{c.trigger});

        // Destroys the page, and the trigger it owns, while the run is still held.
        page.reset();
        orchestrator.finishHeldRun();

        // The source-choice result would otherwise set a resolution state.
        EXPECT_FALSE(resolution.state());
        // Finishing the late run does not start another one.
        EXPECT_EQ(orchestrator.runCount(), 1);
    }
}

TEST_F(SyncRunTriggersTest, AResultIsHandedToTheResolutionState)
{
    orchestrator.startRun = [](const SyncOrchestratorRequest&) {
        // The trigger hands the result to the resolution controller, which maps a sync-recovery
        // disposition to the sync-recovery reason.
        return SyncOrchestratorRunResult{.disposition =
                                             SyncOrchestratorResultDisposition::needsSyncRecovery};
    };
    openWorkspace(0);
    drainEvents();
    drainEvents();

    ASSERT_EQ(triggers(), std::vector{Trigger::startup});
    ASSERT_TRUE(resolution.state());
    EXPECT_EQ(resolution.state()->reason, SyncResolutionStateReason::syncRecovery);
}

} // namespace
} // namespace vellora
