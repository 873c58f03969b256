/*
 * Tests cover SyncResolutionStateController, built over a real LibrarySyncBindingController and
 * the repository, session and clock of LibraryBindingTest. A needsSourceChoice or
 * needsSyncRecovery result is published only while signed in, with the account, binding and both
 * sides' counts. Later run results clear or keep it depending on disposition and request. Signing
 * out or a binding to another account clears it at once, and nothing is heard after `dispose`.
 * `notifications` counts every `changed` signal.
 */
#include "application/sync_orchestration/sync_resolution_state_controller.h"

#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Disposition = SyncOrchestratorResultDisposition;
using Trigger = SyncOrchestratorTrigger;
using Action = SyncOrchestratorResolutionAction;

// Fixed counts on both sides that `resultWith` attaches, so tests can check they are carried into
// the published state unchanged.
const LocalLibrarySyncContentSummary localCounts{
    .projects = 1, .conversations = 2, .dialogs = 3, .snippets = 4};
const SyncStateBootstrapResponse serverCounts = [] {
    SyncStateBootstrapResponse state;
    state.activeGenerationId = u"gen-1"_s;
    state.hasCloudHistory = true;
    return state;
}();

SyncOrchestratorRunResult resultWith(Disposition disposition)
{
    return {.disposition = disposition, .localContent = localCounts, .serverState = serverCounts};
}

class SyncResolutionStateTest : public LibraryBindingTest
{
protected:
    SyncResolutionStateTest()
    {
        // Counts every emission of `changed`; each test resets or checks this counter.
        QObject::connect(&resolution, &SyncResolutionStateController::changed, &resolution,
                         [this] { ++notifications; });
    }

    // Signs in as `account`, with the library bound to it, and publishes a source choice.
    void publishSourceChoiceFor(const TestAccount& account)
    {
        // Binds before signing in, then rechecks, so compatibility is `matching` when the run
        // result arrives.
        bindTo(QString::fromStdString(account.id));
        signIn(account);
        waitForFinished(binding.recheck());
        ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::matching);
        resolution.applyRunResult({Trigger::foregroundAuto},
                                  resultWith(Disposition::needsSourceChoice));
        ASSERT_TRUE(resolution.state());
        // Reset so each test counts only the signals from its own steps.
        notifications = 0;
    }

    // `resolution` is declared after `binding`, so it is constructed over an existing binding
    // controller.
    LibrarySyncBindingController binding{repository, session, clock};
    SyncResolutionStateController resolution{binding, session};
    int notifications = 0;
};

TEST_F(SyncResolutionStateTest, PublishesTheNeedWithTheAccountBindingAndBothSidesCounts)
{
    // The bound id has surrounding spaces, yet both `accountId` and `boundAccountId` come out as
    // "acc-A".
    bindTo(u"  acc-A "_s);
    signIn(accountA);
    waitForFinished(binding.recheck());

    resolution.applyRunResult({Trigger::manualSync}, resultWith(Disposition::needsSourceChoice));

    ASSERT_TRUE(resolution.state());
    const SyncResolutionState& state = *resolution.state();
    EXPECT_EQ(state.reason, SyncResolutionStateReason::sourceChoice);
    EXPECT_EQ(state.accountId, u"acc-A"_s);
    EXPECT_EQ(state.userEmail, u"a@example.org"_s);
    EXPECT_EQ(state.boundAccountId, u"acc-A"_s);
    EXPECT_EQ(state.localContent, localCounts);
    EXPECT_EQ(state.serverState, serverCounts);
    EXPECT_EQ(notifications, 1);

    // The same need again is announced again: the screen shows it for the new run.
    resolution.applyRunResult({Trigger::manualSync}, resultWith(Disposition::needsSourceChoice));
    EXPECT_EQ(notifications, 2);

    // A needsSyncRecovery result with no counts replaces the reason, and `localContent` becomes
    // empty because the new result carried none.
    resolution.applyRunResult({Trigger::resume}, {.disposition = Disposition::needsSyncRecovery});
    EXPECT_EQ(resolution.state()->reason, SyncResolutionStateReason::syncRecovery);
    EXPECT_EQ(resolution.state()->localContent, std::nullopt);
}

TEST_F(SyncResolutionStateTest, ANeedReportedWhileSignedOutIsNotPublished)
{
    // No sign-in happened, so both needs are dropped and no signal fires.
    resolution.applyRunResult({Trigger::startup}, resultWith(Disposition::needsSourceChoice));
    resolution.applyRunResult({Trigger::startup}, resultWith(Disposition::needsSyncRecovery));

    EXPECT_FALSE(resolution.state());
    EXPECT_EQ(notifications, 0);
}

TEST_F(SyncResolutionStateTest, LaterRunsClearOrKeepThePublishedNeed)
{
    // Successes, not configured and account mismatch clear the need. Failed, legal and
    // restore-in-progress keep it. A noOp clears it when it comes from resume but keeps it when it
    // answers keepWorkingOffline or exportBackup.
    const struct
    {
        const char* name;
        SyncOrchestratorRequest request;
        Disposition disposition;
        bool kept;
    } cases[] = {
        {"synced", {Trigger::foregroundAuto}, Disposition::synced, false},
        {"noOp", {Trigger::resume}, Disposition::noOp, false},
        {"promoted", {Trigger::postImportRestoreReset}, Disposition::promotedLocalLibrary, false},
        {"pulled",
         {Trigger::resolutionAction, Action::replaceLocalFromCloud},
         Disposition::pulledCloudLibrary,
         false},
        {"not configured", {Trigger::manualSync}, Disposition::blockedNotConfigured, false},
        {"account mismatch", {Trigger::manualSync}, Disposition::blockedAccountMismatch, false},
        {"failed", {Trigger::manualSync}, Disposition::failed, true},
        {"legal", {Trigger::manualSync}, Disposition::blockedLegal, true},
        {"restore in progress", {Trigger::manualSync}, Disposition::blockedRestoreInProgress, true},
        {"keep working offline",
         {Trigger::resolutionAction, Action::keepWorkingOffline},
         Disposition::noOp,
         true},
        {"export backup",
         {Trigger::resolutionAction, Action::exportBackup},
         Disposition::noOp,
         true},
    };
    publishSourceChoiceFor(accountA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Republished before every case, because a clearing case leaves nothing for the next one.
        resolution.applyRunResult({Trigger::manualSync},
                                  resultWith(Disposition::needsSourceChoice));
        notifications = 0;

        resolution.applyRunResult(c.request, {.disposition = c.disposition});

        EXPECT_EQ(resolution.state().has_value(), c.kept);
        // A clear emits exactly one `changed`; a kept need emits none.
        EXPECT_EQ(notifications, c.kept ? 0 : 1);
    }
}

TEST_F(SyncResolutionStateTest, SigningOutOrABindingToAnotherAccountClearsTheNeedAtOnce)
{
    publishSourceChoiceFor(accountA);
    waitForFinished(binding.recheck()); // the same binding again changes nothing
    EXPECT_TRUE(resolution.state());

    // Signing out clears the need during the call itself, with one signal.
    signOut();
    EXPECT_FALSE(resolution.state());
    EXPECT_EQ(notifications, 1);

    publishSourceChoiceFor(accountA);
    // Rebinding the library to "acc-B" while "acc-A" is signed in clears the need once the recheck
    // finishes.
    repository.upsertBinding(u"acc-B"_s, std::nullopt, 2, std::nullopt, std::nullopt);
    waitForFinished(binding.recheck());
    EXPECT_FALSE(resolution.state());
    EXPECT_EQ(notifications, 1);
}

TEST_F(SyncResolutionStateTest, ASuccessForAnotherAccountLeavesTheNeedButNotConfiguredClearsIt)
{
    publishSourceChoiceFor(accountA);
    // The session changes without telling anyone, so the need is still held when the success
    // for the other account arrives.
    session.dispose();
    signOut();
    signIn(accountB);

    // A success under account B does not clear a need published for account A.
    resolution.applyRunResult({Trigger::foregroundAuto}, {.disposition = Disposition::synced});
    EXPECT_TRUE(resolution.state());

    // A not-configured result clears the need whichever account holds it.
    resolution.applyRunResult({Trigger::foregroundAuto},
                              {.disposition = Disposition::blockedNotConfigured});
    EXPECT_FALSE(resolution.state());
}

TEST_F(SyncResolutionStateTest, AfterDisposeNobodyHearsOfChanges)
{
    publishSourceChoiceFor(accountA);
    // After `dispose`, the state reads as empty and neither the sign-out nor the not-configured
    // result reaches the counter.
    resolution.dispose();

    signOut();
    resolution.applyRunResult({Trigger::manualSync},
                              {.disposition = Disposition::blockedNotConfigured});

    EXPECT_FALSE(resolution.state());
    EXPECT_EQ(notifications, 0);
}

} // namespace
} // namespace vellora
