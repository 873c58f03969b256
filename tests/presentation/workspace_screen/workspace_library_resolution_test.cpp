/*
 * Drives the workspace library resolution over a scripted dialog and a scripted orchestrator run,
 * recording overlay changes, runs, applied results, alert refreshes, reloads, backups and toasts
 * as text in call order. ResolutionFixture builds the resolution parented to its screen object and
 * answers the dialog with `choice`. It answers a run with `runResult`, an exception or a held
 * promise, and supplies the current state and the signed-in email. A parameterized suite checks
 * each run outcome for the two repair choices. The other tests cover a throwing run, a build with
 * no run, a screen closed mid-run, the choices that run no sync, and which context the dialog
 * opens with.
 */
#include "presentation/screens/workspace_screen/workspace_library_resolution.h"

#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::workspace_library_resolution_test {

using Action = SyncRepairDialogAction;
using Disposition = SyncOrchestratorResultDisposition;
using Reason = LibraryResolutionReason;

// Any action other than useLocalAsCloud prints as replaceLocalFromCloud, which covers the two
// actions these tests produce.
QString nameOf(const SyncOrchestratorRequest& request)
{
    return request.resolutionAction == SyncOrchestratorResolutionAction::useLocalAsCloud
               ? u"useLocalAsCloud"_s
               : u"replaceLocalFromCloud"_s;
}

// The resolution over a scripted dialog and orchestrator; records what the user would see and
// what the screen is asked to do, in order.
struct ResolutionFixture final : CommandToasts
{
    // The dialog's answer; an empty optional is a dismissed dialog.
    std::optional<Action> choice;
    // Returned by currentState; empty means no decision is held.
    std::optional<SyncResolutionState> state;
    // Returned by signedInEmail; the dialog context uses it when no held state is present.
    std::optional<QString> email = u"ada@example.com"_s;
    // The run's answer; with none the run waits for the test to finish `heldRun`.
    std::optional<SyncOrchestratorRunResult> runResult = SyncOrchestratorRunResult{};
    // When set, startRun rethrows it before returning any future.
    std::exception_ptr runThrows;
    // Created only when runResult is empty; shared so the test can finish the run after it has
    // started.
    std::shared_ptr<QPromise<SyncOrchestratorRunResult>> heldRun;
    // Every dialog opening, with its reason and context, in order.
    std::vector<std::pair<Reason, LibraryResolutionContext>> dialogs;
    QStringList events;

    void show(const QString& message, PromptCopyToastTone tone, qint64 durationMs) override
    {
        // Logs both the tone as an integer and the duration, so the expectations pin both: 5000 ms
        // for run outcomes and 10000 ms for the offline note.
        events << u"toast %1 %2ms: %3"_s.arg(int(tone)).arg(durationMs).arg(message);
    }
    std::optional<int> currentId() const override { return std::nullopt; }
    void clearIfCurrent(int, bool) override {}

    // Declared before resolution and its parent, so resetting it deletes the resolution.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    WorkspaceLibraryResolution* resolution = nullptr;

    // Without `canSync` the build has no orchestrator to run a repair on.
    explicit ResolutionFixture(bool canSync = true)
    {
        // Left empty without canSync; the resolution then answers with the not-configured toast
        // instead of running.
        std::function<QFuture<SyncOrchestratorRunResult>(const SyncOrchestratorRequest&)> run;
        if (canSync)
            run = [this](const SyncOrchestratorRequest& request) {
                return startRun(request);
            };
        resolution = new WorkspaceLibraryResolution(
            {
                .showDialog =
                    [this](Reason reason, const LibraryResolutionContext& context) {
                        dialogs.emplace_back(reason, context);
                        // Records the opening and answers at once with the current choice.
                        return QtFuture::makeReadyFuture(choice);
                    },
                .run = std::move(run),
                .applyRunResult =
                    [this](const SyncOrchestratorRequest& request,
                           const SyncOrchestratorRunResult& result) {
                        // The disposition is printed with toString, which the expectations also
                        // use through applied().
                        events << u"apply %1 %2"_s.arg(nameOf(request),
                                                       toString(result.disposition));
                    },
                .currentState = [this] { return state; },
                .signedInEmail = [this] { return email; },
                .backupData = [this] { events << u"backup"_s; },
                .refreshSyncAlerts = [this] { events << u"refresh alerts"_s; },
                .reloadLocalData = [this] { events << u"reload"_s; },
                .setProgressLabel =
                    [this](const std::optional<QString>& label) {
                        events << (label ? u"overlay "_s + *label : u"overlay off"_s);
                    },
                .toasts = *this,
            },
            screen.get());
    }

    // Logs the run first, so a throwing or held run still leaves its run event.
    QFuture<SyncOrchestratorRunResult> startRun(const SyncOrchestratorRequest& request)
    {
        events << u"run "_s + nameOf(request);
        if (runThrows)
            std::rethrow_exception(runThrows);
        if (runResult)
            return QtFuture::makeReadyFuture(*runResult);
        // A new held run replaces any earlier promise.
        heldRun = std::make_shared<QPromise<SyncOrchestratorRunResult>>();
        heldRun->start();
        return heldRun->future();
    }

    void settle()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // Sets the answer, opens the dialog for sync recovery with an empty context, then settles so
    // the whole chain after the choice runs.
    void choose(Action action)
    {
        choice = action;
        resolution->showDialog(Reason::syncRecovery, {});
        settle();
    }
};

// A run result with only the disposition and an optional error set.
SyncOrchestratorRunResult ended(Disposition disposition, std::exception_ptr error = nullptr)
{
    return {.disposition = disposition, .error = std::move(error)};
}

struct RepairCase
{
    const char* name;
    Action choice;
    SyncOrchestratorRunResult result;
    QStringList events;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os)
{
    *os << c.name;
}

class SyncRepairRunTest : public ::testing::TestWithParam<RepairCase>
{};

TEST_P(SyncRepairRunTest, ShowsTheOverlayThenHandsOnTheResultAndSaysWhatHappened)
{
    const RepairCase& c = GetParam();
    ResolutionFixture f;
    // The run answers at once with this case's result.
    f.runResult = c.result;
    f.choose(c.choice);
    EXPECT_EQ(f.events, c.events);
}

// The overlay label differs by choice: the local choice shows "Repairing sync..." and the cloud
// choice shows "Downloading cloud library...".
const QString repairing = u"overlay Repairing sync..."_s;
const QString downloading = u"overlay Downloading cloud library..."_s;
const QString runLocal = u"run useLocalAsCloud"_s;
const QString runCloud = u"run replaceLocalFromCloud"_s;
const QString off = u"overlay off"_s;

// Builds the apply event the fixture logs, from the same run name and toString.
QString applied(const char* run, Disposition disposition)
{
    return u"apply %1 %2"_s.arg(QLatin1StringView(run), toString(disposition));
}

// In every case the overlay goes off before the result is applied. Local outcomes other than
// failure refresh alerts before their toast. Only the cloud pull reloads, and it does so after its
// toast. Failures toast the error's message behind a choice-specific prefix and refresh nothing.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SyncRepairRunTest,
    ::testing::Values(
        RepairCase{"localPromoted",
                   Action::useLocalLibraryAsCloud,
                   ended(Disposition::promotedLocalLibrary),
                   {repairing, runLocal, off,
                    applied("useLocalAsCloud", Disposition::promotedLocalLibrary),
                    u"refresh alerts"_s,
                    u"toast 1 5000ms: Cloud data was replaced with this local library."_s}},
        // Nothing was replaced: the run says what stopped it, and the banner's state follows.
        RepairCase{"localBlockedByAnotherAccount",
                   Action::useLocalLibraryAsCloud,
                   ended(Disposition::blockedAccountMismatch),
                   {repairing, runLocal, off,
                    applied("useLocalAsCloud", Disposition::blockedAccountMismatch),
                    u"refresh alerts"_s,
                    u"toast 0 5000ms: This local library belongs to another sync account."_s}},
        RepairCase{"localBlockedByLegalTerms",
                   Action::useLocalLibraryAsCloud,
                   ended(Disposition::blockedLegal),
                   {repairing, runLocal, off, applied("useLocalAsCloud", Disposition::blockedLegal),
                    u"refresh alerts"_s,
                    u"toast 0 5000ms: Legal terms must be accepted before syncing."_s}},
        RepairCase{"localAskedForAChoiceAgain",
                   Action::useLocalLibraryAsCloud,
                   ended(Disposition::needsSourceChoice),
                   {repairing, runLocal, off,
                    applied("useLocalAsCloud", Disposition::needsSourceChoice), u"refresh alerts"_s,
                    u"toast 0 5000ms: Sync needs your choice before cloud sync can continue."_s}},
        RepairCase{"localFailedSaysWhy",
                   Action::useLocalLibraryAsCloud,
                   ended(Disposition::failed,
                         std::make_exception_ptr(std::runtime_error("Server said no."))),
                   {repairing, runLocal, off, applied("useLocalAsCloud", Disposition::failed),
                    u"toast 2 5000ms: Unable to repair sync: Server said no."_s}},
        RepairCase{"cloudPulledReloadsAfterTheToast",
                   Action::replaceLibraryFromCloud,
                   ended(Disposition::pulledCloudLibrary),
                   {downloading, runCloud, off,
                    applied("replaceLocalFromCloud", Disposition::pulledCloudLibrary),
                    u"toast 1 5000ms: Replaced this library from cloud."_s, u"reload"_s}},
        RepairCase{"cloudBlockedByARestoreKeepsTheLibrary",
                   Action::replaceLibraryFromCloud,
                   ended(Disposition::blockedRestoreInProgress),
                   {downloading, runCloud, off,
                    applied("replaceLocalFromCloud", Disposition::blockedRestoreInProgress),
                    u"toast 0 5000ms: A cloud restore is still in progress. Try again shortly."_s}},
        RepairCase{"cloudFoundNothingToDo",
                   Action::replaceLibraryFromCloud,
                   ended(Disposition::noOp),
                   {downloading, runCloud, off, applied("replaceLocalFromCloud", Disposition::noOp),
                    u"toast 0 5000ms: You're up to date."_s}},
        RepairCase{
            "cloudFailedSaysWhy",
            Action::replaceLibraryFromCloud,
            ended(Disposition::failed, std::make_exception_ptr(std::runtime_error("Disk full."))),
            {downloading, runCloud, off, applied("replaceLocalFromCloud", Disposition::failed),
             u"toast 2 5000ms: Unable to replace this library from cloud: Disk full."_s}}),
    [](const ::testing::TestParamInfo<RepairCase>& param) { return param.param.name; });

TEST(SyncRepairRunFailureTest, ARunThatThrowsIsToldAndHandsNothingOn)
{
    ResolutionFixture f;
    // The run throws instead of returning a future; the overlay still goes off and the error is
    // toasted, but nothing is applied or refreshed.
    f.runThrows = std::make_exception_ptr(std::runtime_error("No orchestrator here."));
    f.choose(Action::useLocalLibraryAsCloud);
    EXPECT_EQ(f.events, (QStringList{repairing, runLocal, off,
                                     u"toast 2 5000ms: Unable to repair sync: No orchestrator "
                                     "here."_s}));
}

TEST(SyncRepairRunFailureTest, WithoutAnOrchestratorNothingRunsAndSyncIsNotConfigured)
{
    // With no run function there is no overlay and no run, only the neutral toast.
    ResolutionFixture f(false);
    f.choose(Action::replaceLibraryFromCloud);
    EXPECT_EQ(f.events,
              (QStringList{u"toast 0 5000ms: Sync is not configured or authenticated."_s}));
}

TEST(SyncRepairRunFailureTest, AScreenClosedDuringTheRunShowsNothing)
{
    ResolutionFixture f;
    // With no result set, the run is held until the test finishes it.
    f.runResult.reset();
    f.choose(Action::replaceLibraryFromCloud);
    ASSERT_TRUE(f.heldRun);
    // The screen and the resolution are deleted before the run ends, so only the events logged
    // before that point remain, not even the overlay-off event.
    f.screen.reset();
    f.heldRun->addResult(ended(Disposition::pulledCloudLibrary));
    f.heldRun->finish();
    f.settle();
    EXPECT_EQ(f.events, (QStringList{downloading, runCloud}));
}

TEST(SyncRepairDialogChoiceTest, TheOtherChoicesRunNoSync)
{
    ResolutionFixture offline;
    // Keep working offline only shows the 10-second note.
    offline.choose(Action::keepWorkingOffline);
    EXPECT_EQ(offline.events,
              (QStringList{u"toast 0 10000ms: Sync is paused. Use Sync Now when you are ready to "
                           "resolve it."_s}));

    ResolutionFixture backup;
    // Create backup calls backupData and nothing else.
    backup.choose(Action::createBackup);
    EXPECT_EQ(backup.events, (QStringList{u"backup"_s}));

    ResolutionFixture dismissed;
    // A dismissed dialog is still recorded as shown, but it leads to no event.
    dismissed.choice.reset();
    dismissed.resolution->showDialog(Reason::sourceChoice, {});
    dismissed.settle();
    EXPECT_EQ(dismissed.dialogs.size(), 1u);
    EXPECT_TRUE(dismissed.events.isEmpty());
}

// A held state whose email has spaces around it, so the tests can see it trimmed; only projects is
// set in its local summary.
SyncResolutionState pausedFor(SyncResolutionStateReason reason)
{
    return {.reason = reason,
            .accountId = u"acct"_s,
            .userEmail = u" kept@example.com "_s,
            .localContent = LocalLibrarySyncContentSummary{.projects = 4}};
}

TEST(SyncResolutionOpeningTest, AManualSyncTakesTheSharedContextBeforeItsOwn)
{
    ManualSyncOutcome outcome;
    outcome.localContent = LocalLibrarySyncContentSummary{.projects = 1};

    ResolutionFixture shared;
    shared.state = pausedFor(SyncResolutionStateReason::sourceChoice);
    // With a held state, the dialog gets the state's trimmed email and its local summary (4
    // projects), not the outcome's (1 project).
    shared.resolution->resolveManualSync(Reason::sourceChoice, outcome);
    ASSERT_EQ(shared.dialogs.size(), 1u);
    EXPECT_EQ(shared.dialogs[0].first, Reason::sourceChoice);
    EXPECT_EQ(shared.dialogs[0].second.userEmail, u"kept@example.com"_s);
    EXPECT_EQ(shared.dialogs[0].second.localContent->projects, 4);

    ResolutionFixture own;
    // Without a held state, the context is the signed-in email plus the outcome's local summary,
    // and the reason passed in is used as given.
    own.resolution->resolveManualSync(Reason::syncRecovery, outcome);
    ASSERT_EQ(own.dialogs.size(), 1u);
    EXPECT_EQ(own.dialogs[0].first, Reason::syncRecovery);
    EXPECT_EQ(own.dialogs[0].second,
              (LibraryResolutionContext{.userEmail = u"ada@example.com"_s,
                                        .localContent = outcome.localContent}));
}

TEST(SyncResolutionOpeningTest, ResolveSyncOpensTheDialogOnlyForAHeldDecision)
{
    ResolutionFixture none;
    // With no held state, openPausedResolution opens no dialog.
    none.resolution->openPausedResolution();
    EXPECT_TRUE(none.dialogs.empty());

    ResolutionFixture recovery;
    recovery.state = pausedFor(SyncResolutionStateReason::syncRecovery);
    // A held recovery state opens the dialog with the recovery reason and the state's trimmed
    // email.
    recovery.resolution->openPausedResolution();
    ASSERT_EQ(recovery.dialogs.size(), 1u);
    EXPECT_EQ(recovery.dialogs[0].first, Reason::syncRecovery);
    EXPECT_EQ(recovery.dialogs[0].second.userEmail, u"kept@example.com"_s);
}

} // namespace vellora::workspace_library_resolution_test
