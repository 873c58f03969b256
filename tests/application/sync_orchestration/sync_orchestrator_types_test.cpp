/*
 * Table-driven tests cover the orchestrator's value types. They check which run results count as
 * useful sync work and that adding a push batch returns a new summary. They also check which pull
 * trigger and reload permission each trigger picks, where the dispositions that need attention
 * sit, and how the enumerations print.
 */
#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// `appliedByPull` empty means the pull phase was skipped; a value becomes
// `pullResult.appliedCount`.
struct UsefulWorkCase
{
    const char* name;
    LocalSyncPushResult push;
    std::optional<int> appliedByPull;
    bool useful;
};

TEST(SyncOrchestratorNormalSyncResultTest, OnlyPushedSettledOrAppliedChangesCountAsUsefulWork)
{
    // Sent entries that only failed, and unsupported entries, count as no work. One success, one
    // conflict settled automatically, or one change applied by the pull each count as work.
    const UsefulWorkCase cases[] = {
        {"nothing at all", {}, std::nullopt, false},
        {"pushes only failed, pull applied nothing",
         {.readyCount = 3, .sentCount = 3, .retryableFailureCount = 2, .permanentFailureCount = 1},
         0,
         false},
        {"unsupported entries alone", {.readyCount = 1, .unsupportedCount = 1}, 0, false},
        {"pull skipped, one entry pushed",
         {.readyCount = 1, .sentCount = 1, .successCount = 1},
         std::nullopt,
         true},
        {"a conflict settled automatically",
         {.readyCount = 1, .sentCount = 1, .autoHandledConflictCount = 1},
         0,
         true},
        {"the pull applied a change", {}, 1, true},
    };
    for (const UsefulWorkCase& c : cases) {
        SyncOrchestratorNormalSyncResult result;
        // Each push result is added onto an empty summary, so the check runs against the summary's
        // totals rather than the raw result.
        result.pushSummary = SyncOrchestratorPushSummary{}.adding(c.push);
        if (c.appliedByPull) {
            LocalSyncPullResult pulled;
            pulled.appliedCount = *c.appliedByPull;
            result.pullResult = pulled;
        } else {
            // A skipped pull is modelled by the skipped phase plus the `skippedMissingToken`
            // disposition, with no `pullResult`.
            result.pullPhase = SyncOrchestratorPullPhase::skipped;
            result.pullDisposition = ForegroundSyncPullDisposition::skippedMissingToken;
        }
        EXPECT_EQ(result.didPerformUsefulSyncWork(), c.useful) << c.name;
    }
}

TEST(SyncOrchestratorPushSummaryTest, AddingABatchLeavesTheSummaryItWasAddedToUnchanged)
{
    const SyncOrchestratorPushSummary empty;
    // The first summary field rises by one per `adding` call, and the other seven are summed field
    // by field: 1 + 10 gives 11 and 7 + 70 gives 77.
    const SyncOrchestratorPushSummary one = empty.adding({1, 2, 3, 4, 5, 6, 7});
    const SyncOrchestratorPushSummary two = one.adding({10, 20, 30, 40, 50, 60, 70});

    // `empty` still equals a default summary after both calls, so `adding` leaves the summary it
    // is called on as it was.
    EXPECT_EQ(empty, SyncOrchestratorPushSummary{});
    EXPECT_EQ(one, (SyncOrchestratorPushSummary{1, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(two, (SyncOrchestratorPushSummary{2, 11, 22, 33, 44, 55, 66, 77}));
}

TEST(SyncOrchestratorTriggerTest, EachTriggerPicksItsPullTriggerAndWhetherItMayReload)
{
    struct Case
    {
        SyncOrchestratorTrigger trigger;
        SyncPullTrigger pull;
        bool mayReload;
    };
    // Startup and resume pull with their own triggers, foregroundAuto pulls as afterPush, and the
    // other four pull as manual. Only those four may reload from the cloud on a generation
    // mismatch.
    const Case cases[] = {
        {SyncOrchestratorTrigger::startup, SyncPullTrigger::startup, false},
        {SyncOrchestratorTrigger::resume, SyncPullTrigger::resume, false},
        {SyncOrchestratorTrigger::foregroundAuto, SyncPullTrigger::afterPush, false},
        {SyncOrchestratorTrigger::manualSync, SyncPullTrigger::manual, true},
        {SyncOrchestratorTrigger::postAuth, SyncPullTrigger::manual, true},
        {SyncOrchestratorTrigger::postImportRestoreReset, SyncPullTrigger::manual, true},
        {SyncOrchestratorTrigger::resolutionAction, SyncPullTrigger::manual, true},
    };
    for (const Case& c : cases) {
        // The trigger's printed name is streamed so a failing row shows which trigger it was.
        EXPECT_EQ(pullTriggerFor(c.trigger), c.pull) << toString(c.trigger).toStdString();
        EXPECT_EQ(mayReloadFromCloudOnGenerationMismatch(c.trigger), c.mayReload)
            << toString(c.trigger).toStdString();
    }
}

TEST(SyncOrchestratorResultDispositionTest, TheSevenOutcomesThatNeedAttentionHoldPositionsFourToTen)
{
    // Only the two ends of the range are pinned, at 4 and 10. `needsAttention` is then sampled at
    // one value outside the range and three inside it.
    EXPECT_EQ(static_cast<int>(SyncOrchestratorResultDisposition::needsSourceChoice), 4);
    EXPECT_EQ(static_cast<int>(SyncOrchestratorResultDisposition::failed), 10);
    EXPECT_FALSE(needsAttention(SyncOrchestratorResultDisposition::pulledCloudLibrary));
    EXPECT_TRUE(needsAttention(SyncOrchestratorResultDisposition::needsSourceChoice));
    EXPECT_TRUE(needsAttention(SyncOrchestratorResultDisposition::blockedNotConfigured));
    EXPECT_TRUE(needsAttention(SyncOrchestratorResultDisposition::failed));
}

TEST(SyncOrchestratorTypesTest, EnumerationsPrintAsTypeAndValueName)
{
    // Each value prints as the enumeration's name, a dot, and the value's name.
    EXPECT_EQ(toString(SyncOrchestratorTrigger::manualSync),
              u"SyncOrchestratorTrigger.manualSync"_s);
    EXPECT_EQ(toString(SyncOrchestratorResolutionAction::replaceLocalFromCloud),
              u"SyncOrchestratorResolutionAction.replaceLocalFromCloud"_s);
    EXPECT_EQ(toString(SyncOrchestratorResultDisposition::blockedRestoreInProgress),
              u"SyncOrchestratorResultDisposition.blockedRestoreInProgress"_s);
    EXPECT_EQ(toString(SyncOrchestratorPullPhase::skipped), u"SyncOrchestratorPullPhase.skipped"_s);
}

} // namespace
} // namespace vellora
