/*
 * Tests how a finished manual sync is turned into one toast message and tone, and how the sentence
 * helpers and the cloud-action error text are built. `run`, `with` and `stoppedAt` assemble a
 * `ManualSyncOutcome` step by step. The parameterized cases then check that, when several
 * conditions hold at once, the rule ranked first decides both the text and the tone. Two plain
 * tests cover plural forms of counts, and the HTTP status ranges that pick between asking for
 * patience and blaming the connection.
 */
#include "application/sync_orchestration/manual_sync_messages.h"

#include "infrastructure/network/auth_api_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::manual_sync_messages_test {

using Disposition = SyncOrchestratorResultDisposition;
using Push = ForegroundSyncPushDisposition;
using Pull = ForegroundSyncPullDisposition;
using Phase = ManualSyncPullPhase;
using Tone = PromptCopyToastTone;

// A run that pushed `local`, preserved `autoHandled` conflicts and pulled `remote` changes.
ManualSyncOutcome run(int local, int autoHandled = 0, std::optional<int> remote = std::nullopt,
                      Phase phase = Phase::completed)
{
    // A default outcome has zero counts; each field the case relies on is set explicitly below.
    ManualSyncOutcome outcome;
    outcome.summary.successCount = local;
    outcome.summary.autoHandledConflictCount = autoHandled;
    // Marking the run `synced` means no orchestrator stop rule can match, so the push, pull and
    // count rules decide the message.
    outcome.orchestratorDisposition = Disposition::synced;
    outcome.pullPhase = phase;
    // `pullResult` stays empty unless `remote` is given; the pull-failed cases rely on that to
    // model a pull that produced nothing.
    if (remote)
        outcome.pullResult = LocalSyncPullResult{.appliedCount = *remote};
    return outcome;
}

// Takes the outcome by value, applies `change` (any callable accepting `ManualSyncOutcome&`) and
// returns the modified copy. Shared tweaks such as `pullFailed` can therefore be reused without
// affecting other cases.
ManualSyncOutcome with(ManualSyncOutcome outcome, auto change)
{
    change(outcome);
    return outcome;
}

// Only the disposition is set, so summary, phase and pull result keep their defaults, matching a
// run that stopped before pushing or pulling.
ManualSyncOutcome stoppedAt(Disposition disposition)
{
    ManualSyncOutcome outcome;
    outcome.orchestratorDisposition = disposition;
    return outcome;
}

// One row of the rule table: the expected message and tone for one outcome.
struct OutcomeCase
{
    // Used as the generated test name (see the name generator at the end of the instantiation), so
    // it must stay a valid gtest identifier: letters, digits and underscores only.
    const char* name;
    ManualSyncOutcome outcome;
    QString message;
    Tone tone;
};

// Makes gtest print just the case name on failure instead of dumping the struct's bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManualSyncOutcomeMessageTest : public ::testing::TestWithParam<OutcomeCase>
{};

TEST_P(ManualSyncOutcomeMessageTest, GivesTheTextAndToneOfTheFirstMatchingRule)
{
    const OutcomeCase& c = GetParam();
    // Text and tone are checked together because a case can match the right text and still get the
    // tone from a different rule.
    EXPECT_EQ(manualSyncOutcomeMessage(c.outcome), c.message);
    EXPECT_EQ(manualSyncOutcomeTone(c.outcome), c.tone);
}

const auto pullFailed = [](ManualSyncOutcome& o) {
    // Only the phase changes. Combined with `stoppedAt(needsSourceChoice)`, this shows the
    // source-choice rule ranks above the pull-failure rule.
    o.pullPhase = Phase::failed;
};
const auto oneFailedEntry = [](ManualSyncOutcome& o) {
    // `failedMutationCount` is separate from the summary counts. It alone switches the pull-failed
    // text to the "some local changes could not sync" wording.
    o.failedMutationCount = 1;
};

// Each case pins down one precedence. For example, `run(1, 1, nullopt, failed)` composes "Local
// changes synced.", then the conflict sentence, then "Remote sync failed." With `ownAppliedCount =
// 2` out of 3 applied, only 3 − 2 = 1 change counts as remote.
INSTANTIATE_TEST_SUITE_P(
    Rules, ManualSyncOutcomeMessageTest,
    ::testing::Values(
        OutcomeCase{"sourceChoiceBeatsAFailedPull",
                    with(stoppedAt(Disposition::needsSourceChoice), pullFailed),
                    u"Sync needs your choice before cloud sync can continue."_s, Tone::error},
        OutcomeCase{"pullFailedWithLocalFailures",
                    with(run(2, 0, std::nullopt, Phase::failed), oneFailedEntry),
                    u"Sync did not finish. Some local changes could not sync, and remote sync "
                    "failed."_s,
                    Tone::error},
        OutcomeCase{"pullFailedNothingPushed", run(0, 0, std::nullopt, Phase::failed),
                    u"Remote sync failed."_s, Tone::error},
        OutcomeCase{"pullFailedAfterAPreservedConflict", run(0, 2, std::nullopt, Phase::failed),
                    u"Preserved 2 local conflicts as new copies. Remote sync failed."_s,
                    Tone::error},
        OutcomeCase{"pullFailedAfterAPush", run(1, 0, std::nullopt, Phase::failed),
                    u"Local changes synced. Remote sync failed."_s, Tone::error},
        OutcomeCase{"pullFailedAfterAPushAndAConflict", run(1, 1, std::nullopt, Phase::failed),
                    u"Local changes synced. Preserved 1 local conflict as a new copy. Remote sync "
                    "failed."_s,
                    Tone::error},
        OutcomeCase{"recoveryNeeded", stoppedAt(Disposition::needsSyncRecovery),
                    u"Sync needs recovery. Choose how to continue safely."_s, Tone::info},
        OutcomeCase{
            "pullSawAnotherGeneration",
            with(run(3),
                 [](ManualSyncOutcome& o) { o.pullDisposition = Pull::blockedGenerationMismatch; }),
            u"Sync needs recovery. Choose how to continue safely."_s, Tone::info},
        OutcomeCase{"promoted", stoppedAt(Disposition::promotedLocalLibrary),
                    u"Logged in and synced your local library."_s, Tone::info},
        OutcomeCase{"pulledCloud", stoppedAt(Disposition::pulledCloudLibrary),
                    u"Pulled your cloud library."_s, Tone::info},
        OutcomeCase{"pushNeedsLegalAcceptance",
                    with(run(0),
                         [](ManualSyncOutcome& o) {
                             // Nothing was pushed and the push stopped for legal acceptance, which
                             // gives the legal-terms text with an info tone.
                             o.pushDisposition = Push::blockedLegalAcceptanceRequired;
                         }),
                    u"Legal terms must be accepted before syncing."_s, Tone::info},
        OutcomeCase{"legalStatusUnknownToThePull",
                    with(run(0),
                         [](ManualSyncOutcome& o) {
                             // An unknown legal status seen by the pull produces the connection
                             // text, not the legal-terms text.
                             o.pullDisposition = Pull::blockedLegalStatusUnavailable;
                         }),
                    u"Sync is unavailable right now. Check your connection and try again."_s,
                    Tone::info},
        OutcomeCase{"runFailed", stoppedAt(Disposition::failed),
                    u"Sync is unavailable right now. Check your connection and try again."_s,
                    Tone::info},
        OutcomeCase{
            "runRefusedByTheServerIsNoConnectionProblem",
            with(stoppedAt(Disposition::failed),
                 [](ManualSyncOutcome& o) { o.runFailure = SyncRunFailure::refusedByServer; }),
            u"The sync server refused what this library sent, so trying again will not help. "
            "This is not a connection problem."_s,
            Tone::error},
        OutcomeCase{
            "runFailedOnTheServer",
            with(stoppedAt(Disposition::failed),
                 [](ManualSyncOutcome& o) { o.runFailure = SyncRunFailure::serverUnavailable; }),
            u"The sync server is unavailable right now. Please try again in a few "
            "minutes."_s,
            Tone::info},
        OutcomeCase{"accountMismatch", stoppedAt(Disposition::blockedAccountMismatch),
                    u"This local library belongs to another sync account."_s, Tone::info},
        OutcomeCase{"restoreInProgress", stoppedAt(Disposition::blockedRestoreInProgress),
                    u"A cloud restore is still in progress. Try again shortly."_s, Tone::info},
        OutcomeCase{"notConfigured", stoppedAt(Disposition::blockedNotConfigured),
                    u"Sync is not configured or authenticated."_s, Tone::info},
        OutcomeCase{"localFailuresAndUnsupportedRemote",
                    with(run(1, 0, 2),
                         [](ManualSyncOutcome& o) {
                             // A retryable local failure alongside an unsupported remote entry
                             // produces the combined "Some changes could not sync" sentence, not
                             // the newer-app sentence.
                             o.summary.retryableFailureCount = 1;
                             // `run(1, 0, 2)` has already set `pullResult`, so dereferencing it
                             // here is valid; the same lambda on an outcome built without `remote`
                             // would dereference an empty optional.
                             o.pullResult->skippedUnsupportedCount = 1;
                         }),
                    u"Sync finished with 1 local change synced and 2 remote changes pulled. Some "
                    "changes could not sync."_s,
                    Tone::info},
        OutcomeCase{"oneEntryLeftFailed", with(run(1, 0, 0), oneFailedEntry),
                    u"Sync finished with 1 local change synced. Some local changes will retry "
                    "later or could not sync. Sync alerts lists the ones that failed."_s,
                    Tone::info},
        OutcomeCase{
            "unsupportedEntryPushedNothing",
            with(run(0, 1, 0), [](ManualSyncOutcome& o) { o.summary.unsupportedCount = 1; }),
            u"Sync finished. Preserved 1 local conflict as a new copy. Some local changes "
            "will retry later or could not sync."_s,
            Tone::info},
        OutcomeCase{"onlyRemoteNeedsNewerApp",
                    with(run(0, 0, 0),
                         [](ManualSyncOutcome& o) { o.pullResult->skippedUnsupportedCount = 3; }),
                    u"Some remote changes need a newer app version."_s, Tone::info},
        OutcomeCase{"pulledAndRemoteNeedsNewerApp",
                    with(run(0, 1, 1),
                         [](ManualSyncOutcome& o) { o.pullResult->skippedUnsupportedCount = 1; }),
                    u"Pulled 1 remote change. Preserved 1 local conflict as a new copy. Some "
                    "remote changes need a newer app version."_s,
                    Tone::info},
        OutcomeCase{"onlyConflictsPreserved", run(0, 2, 0),
                    u"Preserved 2 local conflicts as new copies."_s, Tone::success},
        OutcomeCase{"pushedAndPreserved", run(2, 1, 0),
                    u"Synced 2 local changes. Preserved 1 local conflict as a new copy."_s,
                    Tone::success},
        OutcomeCase{
            "staleRemoteSkipped",
            with(run(0, 0, 0), [](ManualSyncOutcome& o) { o.pullResult->skippedStaleCount = 2; }),
            u"You're up to date. Some stale remote changes were skipped."_s, Tone::info},
        OutcomeCase{"pushedAndPulled", run(2, 0, 1),
                    u"Synced 2 local changes and 1 remote change."_s, Tone::success},
        OutcomeCase{"pulledOnly", run(0, 0, 2), u"Pulled 2 remote changes."_s, Tone::success},
        // A task of 200 prompts deleted here: its 201 deletes come back from the server.
        OutcomeCase{
            "ownChangesComingBackAreNotRemote",
            with(run(1, 0, 201), [](ManualSyncOutcome& o) { o.pullResult->ownAppliedCount = 201; }),
            u"Synced 1 local change."_s, Tone::success},
        OutcomeCase{
            "onlyOtherDevicesChangesCountAsRemote",
            with(run(1, 0, 3), [](ManualSyncOutcome& o) { o.pullResult->ownAppliedCount = 2; }),
            u"Synced 1 local change and 1 remote change."_s, Tone::success},
        OutcomeCase{
            "ownChangesOnlyAreUpToDate",
            with(run(0, 0, 4), [](ManualSyncOutcome& o) { o.pullResult->ownAppliedCount = 4; }),
            u"You're up to date."_s, Tone::info},
        OutcomeCase{"nothingToDo", run(0, 0, 0), u"You're up to date."_s, Tone::info}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) { return param.param.name; });

// Counts of exactly 1 take the singular noun, and a zero count drops its clause:
// `manualSyncFinishedMessage(0, 1)` has no local part. A zero or negative auto-handled count
// yields an empty string.
TEST(ManualSyncSentenceTest, CountsAreSingularOnlyForOne)
{
    EXPECT_EQ(manualSyncCleanMessage(1, 0), u"Synced 1 local change."_s);
    EXPECT_EQ(manualSyncCleanMessage(0, 1), u"Pulled 1 remote change."_s);
    EXPECT_EQ(manualSyncFinishedMessage(0, 1), u"Sync finished with 1 remote change pulled."_s);
    EXPECT_EQ(manualSyncFinishedMessage(2, 3),
              u"Sync finished with 2 local changes synced and 3 remote changes pulled."_s);
    EXPECT_EQ(manualSyncAutoHandledMessage(0), QString());
    EXPECT_EQ(manualSyncAutoHandledMessage(-1), QString());
}

// Only statuses from 500 through 599 inclusive produce the patience text. Status 600, 429, a
// missing status, a non-`AuthApiException` error and a null `exception_ptr` all fall back to the
// connection text.
TEST(CloudActionUnavailableMessageTest, AsksForPatienceOnlyForServerErrors)
{
    const QString patience =
        u"Our server is unavailable right now. Please try again in a few minutes."_s;
    const QString connection =
        u"Account actions are unavailable right now. Check your connection and try again."_s;
    // Builds an `exception_ptr` holding an `AuthApiException` with the given optional HTTP status,
    // so each call below varies only the status.
    const auto apiError = [](std::optional<int> status) {
        return std::make_exception_ptr(AuthApiException(u"down"_s, status));
    };
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(503)), patience);
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(500)), patience);
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(599)), patience);
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(600)), connection);
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(429)), connection);
    EXPECT_EQ(cloudActionUnavailableMessage(apiError(std::nullopt)), connection);
    EXPECT_EQ(cloudActionUnavailableMessage(
                  std::make_exception_ptr(std::runtime_error("network unreachable"))),
              connection);
    // Even with no exception at all, the connection text is returned.
    EXPECT_EQ(cloudActionUnavailableMessage(nullptr), connection);
}

} // namespace vellora::manual_sync_messages_test
