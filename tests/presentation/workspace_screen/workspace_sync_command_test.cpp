/*
 * Drives WorkspaceSyncCommand and CloudLegalGate through a fixture whose callbacks return scripted
 * answers and count their calls, while RecordingToasts keeps every toast in order. A run first
 * asks the gate for a forced legal check. When acceptance is required, it asks the user locally
 * and then sends the acceptance, and only after that does it call syncNow. syncNow hands back an
 * unfinished promise, so each test decides when and how each run ends, and settle pumps the event
 * loop so that queued continuations execute.
 */
#include "presentation/screens/workspace_screen/workspace_sync_command.h"

#include "infrastructure/network/auth_api_errors.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "support/future_wait.h"

#include <gtest/gtest.h>

#include <QPromise>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::workspace_sync_command_test {

using Tone = PromptCopyToastTone;
using Legal = LegalCloudAccessDisposition;

// The defaulted equality lets whole vectors of toasts be compared with EXPECT_EQ.
struct ShownToast
{
    QString message;
    Tone tone;
    bool operator==(const ShownToast&) const = default;
};

// Found by gtest through argument-dependent lookup, so failure messages show the text and the
// numeric tone.
void PrintTo(const ShownToast& toast, std::ostream* os)
{
    *os << toast.message.toStdString() << " (" << int(toast.tone) << ")";
}

// Keeps each shown message and tone in call order and ignores the duration. currentId is always
// empty and clearIfCurrent does nothing, so no toast is ever treated as current.
class RecordingToasts final : public CommandToasts
{
public:
    void show(const QString& message, Tone tone, qint64) override
    {
        shown.push_back({message, tone});
    }
    std::optional<int> currentId() const override { return std::nullopt; }
    void clearIfCurrent(int, bool) override {}

    std::vector<ShownToast> shown;
};

// Returns an already finished future; the error is filled in only when an exception_ptr is given,
// wrapped in CapturedFailure.
QFuture<LegalCloudAccessResult> legal(Legal disposition, std::exception_ptr error = nullptr)
{
    LegalCloudAccessResult result{disposition, std::nullopt};
    if (error)
        result.error = CapturedFailure(error);
    return QtFuture::makeReadyFuture(result);
}

// The gate and the command over scripted answers; counts what they asked.
struct SyncCommandFixture
{
    RecordingToasts toasts;
    Legal checkAnswer = Legal::allowed;
    std::exception_ptr checkError;
    bool userAccepts = true;
    Legal acceptAnswer = Legal::allowed;
    int localAsks = 0;
    int acceptsSent = 0;
    int syncRuns = 0;
    int alertRefreshes = 0;
    std::vector<LibraryResolutionReason> resolutions;
    // Runs are answered by the test, in order.
    std::deque<std::shared_ptr<QPromise<ManualSyncOutcome>>> pendingRuns;

    // A unique_ptr, so a test can destroy the screen while a run is still pending. The gate and
    // the command are created with new and given screen.get(), and the fixture never deletes them
    // itself.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    // The lambdas read the fixture's fields at call time, so a test may change checkAnswer,
    // userAccepts or acceptAnswer after construction as long as it does so before run.
    CloudLegalGate* gate =
        new CloudLegalGate({
                               .checkForced = [this] { return legal(checkAnswer, checkError); },
                               .acceptCurrentDocuments =
                                   [this] {
                                       ++acceptsSent;
                                       return legal(acceptAnswer);
                                   },
                               .ensureLocalAcceptance =
                                   [this] {
                                       ++localAsks;
                                       return QtFuture::makeReadyFuture(userAccepts);
                                   },
                           },
                           toasts, screen.get());
    // syncNow starts a promise and queues it without finishing it, so the command waits until
    // answerRun supplies an outcome.
    WorkspaceSyncCommand* command = new WorkspaceSyncCommand(
        {
            .legalGate = *gate,
            .syncNow =
                [this] {
                    ++syncRuns;
                    auto promise = std::make_shared<QPromise<ManualSyncOutcome>>();
                    promise->start();
                    pendingRuns.push_back(promise);
                    return promise->future();
                },
            .toasts = toasts,
            .refreshSyncAlerts = [this] { ++alertRefreshes; },
            .resolve = [this](LibraryResolutionReason reason,
                              const ManualSyncOutcome&) { resolutions.push_back(reason); },
        },
        screen.get());

    // Lets every continuation that is ready run; chained answers take a round each.
    void settle()
    {
        // Ten rounds give the check, local acceptance, send and sync steps room to run one after
        // another.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    // Needs at least one pending run; it finishes the oldest, so answers match the order of the
    // syncNow calls.
    void answerRun(ManualSyncOutcome outcome)
    {
        auto promise = pendingRuns.front();
        pendingRuns.pop_front();
        promise->addResult(std::move(outcome));
        promise->finish();
        settle();
    }
};

// local feeds summary.successCount and remote feeds pullResult.appliedCount. For example,
// pushed(2, 1) reads as "Synced 2 local changes and 1 remote change.", and pushed(0, 0) reads as
// "You're up to date."
ManualSyncOutcome pushed(int local, int remote)
{
    return {.summary = {.successCount = local},
            .pullPhase = ManualSyncPullPhase::completed,
            .pullResult = LocalSyncPullResult{.appliedCount = remote},
            .orchestratorDisposition = SyncOrchestratorResultDisposition::synced};
}

// No toast appears until the run is answered. localAsks stays 0 because the forced check already
// allows the sync.
TEST(WorkspaceSyncCommandTest, RunsOneSyncAndReportsItInOneToast)
{
    SyncCommandFixture f;
    f.command->run();
    f.settle();
    ASSERT_EQ(f.syncRuns, 1);
    EXPECT_TRUE(f.toasts.shown.empty());

    f.answerRun(pushed(2, 1));
    EXPECT_EQ(f.alertRefreshes, 1);
    EXPECT_EQ(f.toasts.shown,
              (std::vector<ShownToast>{
                  {u"Synced 2 local changes and 1 remote change."_s, Tone::success}}));
    EXPECT_EQ(f.localAsks, 0);
}

// Both calls start a sync before either one ends. The toasts follow the answer order, and a count
// of 1 uses the singular "change".
TEST(WorkspaceSyncCommandTest, TwoCommandsQueueTwoRunsThatEachEndWithTheirOwnToast)
{
    SyncCommandFixture f;
    f.command->run();
    f.command->run();
    f.settle();
    ASSERT_EQ(f.syncRuns, 2);
    f.answerRun(pushed(1, 0));
    f.answerRun(pushed(0, 0));
    EXPECT_EQ(f.toasts.shown, (std::vector<ShownToast>{{u"Synced 1 local change."_s, Tone::success},
                                                       {u"You're up to date."_s, Tone::info}}));
}

// needsSourceChoice maps to sourceChoice. A push blocked by a generation mismatch maps to
// syncRecovery even though one local change succeeded. Sync alerts are refreshed for both runs,
// and neither run shows a toast.
TEST(WorkspaceSyncCommandTest, ARunThatNeedsTheUserOpensTheResolutionInsteadOfAToast)
{
    SyncCommandFixture f;
    f.command->run();
    f.command->run();
    f.settle();
    f.answerRun({.orchestratorDisposition = SyncOrchestratorResultDisposition::needsSourceChoice});
    ManualSyncOutcome mismatch = pushed(1, 0);
    mismatch.pushDisposition = ForegroundSyncPushDisposition::blockedGenerationMismatch;
    f.answerRun(mismatch);
    EXPECT_EQ(f.resolutions, (std::vector{LibraryResolutionReason::sourceChoice,
                                          LibraryResolutionReason::syncRecovery}));
    EXPECT_TRUE(f.toasts.shown.empty());
    EXPECT_EQ(f.alertRefreshes, 2);
}

// The screen is reset after the run starts but before it finishes, so the outcome arrives with no
// screen left, and neither a toast nor an alert refresh follows.
TEST(WorkspaceSyncCommandTest, AScreenClosedDuringTheRunShowsNothing)
{
    SyncCommandFixture f;
    f.command->run();
    f.settle();
    auto run = f.pendingRuns.front();
    f.screen.reset();
    run->addResult(pushed(3, 0));
    run->finish();
    f.settle();
    EXPECT_TRUE(f.toasts.shown.empty());
    EXPECT_EQ(f.alertRefreshes, 0);
}

// An empty syncNow makes run show the info toast on its own RecordingToasts; f.settle only pumps
// the event loop.
TEST(WorkspaceSyncCommandTest, WithoutSyncInTheBuildSaysItIsNotConfigured)
{
    SyncCommandFixture f;
    RecordingToasts toasts;
    WorkspaceSyncCommand command({.legalGate = *f.gate,
                                  .syncNow = {},
                                  .toasts = toasts,
                                  .refreshSyncAlerts = {},
                                  .resolve = {}});
    command.run();
    f.settle();
    EXPECT_EQ(toasts.shown, (std::vector<ShownToast>{
                                {u"Sync is not configured or authenticated."_s, Tone::info}}));
}

// One scripted path through the gate. check and checkError answer the forced check, userAccepts
// answers the local prompt, and afterAccept answers the sent acceptance.
struct LegalGateCase
{
    const char* name;
    Legal check;
    std::exception_ptr checkError;
    bool userAccepts;
    Legal afterAccept;
    // The error toast, or empty when the sync runs.
    QString toast;
    int localAsks;
};

void PrintTo(const LegalGateCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloudLegalGateTest : public ::testing::TestWithParam<LegalGateCase>
{};

// settle runs twice because each step of the check, prompt and send chain waits for the one before
// it.
TEST_P(CloudLegalGateTest, LetsTheSyncRunOnlyWithAcceptedTermsAndToastsEveryRefusal)
{
    const LegalGateCase& c = GetParam();
    SyncCommandFixture f;
    f.checkAnswer = c.check;
    f.checkError = c.checkError;
    f.userAccepts = c.userAccepts;
    f.acceptAnswer = c.afterAccept;
    f.command->run();
    f.settle();
    f.settle();

    EXPECT_EQ(f.localAsks, c.localAsks);
    if (c.toast.isEmpty()) {
        EXPECT_EQ(f.syncRuns, 1);
        EXPECT_TRUE(f.toasts.shown.empty());
    } else {
        EXPECT_EQ(f.syncRuns, 0);
        EXPECT_EQ(f.toasts.shown, (std::vector<ShownToast>{{c.toast, Tone::error}}));
    }
    // An acceptance is sent only when the user was asked locally and said yes; a refusal sends
    // nothing.
    EXPECT_EQ(f.acceptsSent, c.localAsks > 0 && c.userAccepts ? 1 : 0);
}

// The two unavailable cases differ only in the captured error. An AuthApiException carrying 503
// gives the server message, and a plain runtime_error gives the connection message.
// acceptedButNotSaved is refused because the send answers statusUnavailable.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloudLegalGateTest,
    ::testing::Values(
        LegalGateCase{"allowed", Legal::allowed, nullptr, true, Legal::allowed, {}, 0},
        LegalGateCase{"declined", Legal::acceptanceRequired, nullptr, false, Legal::allowed,
                      u"Legal terms must be accepted before syncing."_s, 1},
        LegalGateCase{
            "acceptedAndSaved", Legal::acceptanceRequired, nullptr, true, Legal::allowed, {}, 1},
        LegalGateCase{"acceptedButNotSaved", Legal::acceptanceRequired, nullptr, true,
                      Legal::statusUnavailable,
                      u"Your agreement could not be saved right now. Check your connection and "
                      "try again."_s,
                      1},
        LegalGateCase{
            "serverUnavailable", Legal::statusUnavailable,
            std::make_exception_ptr(AuthApiException(u"unavailable"_s, 503)), true, Legal::allowed,
            u"Our server is unavailable right now. Please try again in a few minutes."_s, 0},
        LegalGateCase{"networkFailure", Legal::statusUnavailable,
                      std::make_exception_ptr(std::runtime_error("connection refused")), true,
                      Legal::allowed,
                      u"Account actions are unavailable right now. Check your connection and try "
                      "again."_s,
                      0}),
    [](const ::testing::TestParamInfo<LegalGateCase>& param) { return param.param.name; });

} // namespace vellora::workspace_sync_command_test
