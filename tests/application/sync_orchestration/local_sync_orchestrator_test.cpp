/*
 * Checks the local sync orchestrator against a set of test doubles (session, legal check,
 * restore-reset markers, binding, state store, state client, push, pull, repair, an operation
 * queue and an activity flag), each of which records its calls in a shared log. Small arrange
 * functions put the library and server into named states, and `all` chains them. `runOnce` builds
 * the orchestrator from the doubles, runs one request and hands the settled result to the
 * expectations. One table maps each state and request to a disposition, the optional members the
 * result carries and an error text. Other tests check call order, trimming, the push loop, failure
 * at every call, and queueing. Each case builds fresh doubles, so no state passes from one case to
 * the next.
 */
#include "application/sync_orchestration/local_sync_orchestrator.h"

#include "infrastructure/network/sync_protocol_errors.h"
#include "support/future_wait.h"
#include "sync_orchestrator_doubles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::FakeRunMarkers;
using test::FakeRunStateClient;
using test::SyncOrchestratorDoubles;
using Disposition = SyncOrchestratorResultDisposition;
using Trigger = SyncOrchestratorTrigger;
using Action = SyncOrchestratorResolutionAction;
using PushDisposition = ForegroundSyncPushDisposition;
using PullDisposition = ForegroundSyncPullDisposition;
using Doubles = SyncOrchestratorDoubles;

// Gives the failure text of a stored exception, or "no error" when the pointer is null, so
// expected texts can be compared as strings.
std::string textOf(const std::exception_ptr& error)
{
    if (!error)
        return "no error";
    try {
        // Rethrowing is the only way to reach the exception object behind an exception_ptr. An
        // exception not derived from std::exception is not caught here and leaves this function.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

// The members a result carries, in declaration order.
std::string membersOf(const SyncOrchestratorRunResult& result)
{
    // The names are space-separated and appear in the fixed order of the add calls below. For
    // example, a result holding normalSync and serverState gives "normalSync serverState", and a
    // result holding none gives "". Expected strings in the tables must follow this order.
    std::string members;
    const auto add = [&members](bool present, const char* name) {
        // Checking whether the text is still empty keeps a space from being placed before the
        // first name.
        if (present)
            members += (members.empty() ? "" : " ") + std::string(name);
    };
    add(result.normalSync.has_value(), "normalSync");
    add(result.localContent.has_value(), "localContent");
    add(result.serverState.has_value(), "serverState");
    add(result.restoreReset.has_value(), "restoreReset");
    add(result.error != nullptr, "error");
    return members;
}

// The run's result; a future that holds an exception or no result fails the test.
SyncOrchestratorRunResult settle(const QFuture<SyncOrchestratorRunResult>& future)
{
    // The shared helper waits first. The copy below exists because QFuture::waitForFinished is
    // non-const and the parameter is a const reference.
    test::waitForFinished(future);
    try {
        // An exception stored in the future comes out of this wait. Catching it turns it into a
        // test failure with its text, so the test does not abort.
        QFuture<SyncOrchestratorRunResult>(future).waitForFinished();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the run's future holds an exception: " << error.what();
        // A default result lets the test go on. Its expectations then fail as well, which shows
        // what was missing.
        return {};
    }
    // A canceled or empty future has no result to read, so calling result() here would not give a
    // usable value.
    if (future.resultCount() != 1) {
        ADD_FAILURE() << "the run's future holds no result";
        return {};
    }
    return future.result();
}

// Each call builds a run from the doubles' current arrangement. A test can therefore change a
// double between two calls and run again on the same log.
SyncOrchestratorRunResult runOnce(Doubles& doubles, SyncOrchestratorRequest request)
{
    return settle(doubles.orchestrator().run(request));
}

// Without an action, the request is an ordinary run for the given trigger.
SyncOrchestratorRequest request(Trigger trigger, std::optional<Action> action = std::nullopt)
{
    return {trigger, action};
}
// Builds a request for a user's choice; the trigger is always resolutionAction.
SyncOrchestratorRequest action(Action action)
{
    return {Trigger::resolutionAction, action};
}

// Wraps push counts as the outcome of a batch that reached the server.
ForegroundSyncPushOutcome pushedBatch(LocalSyncPushResult result)
{
    return {PushDisposition::pushed, std::move(result)};
}

// The library is bound with a generation the server reports as its active one.
void boundToActive(Doubles&) {}
// Stores a generation other than the one the doubles' server reports as active, so the run sees
// the binding as stale.
void boundToStale(Doubles& doubles)
{
    doubles.states.generation = u"gen-old"_s;
}
// The library will bind on the next run and holds no generation, so the state is fetched without
// one. This is the starting point for the adopt, promote and source-choice decisions.
void unbound(Doubles& doubles)
{
    doubles.binding.compatibility = LibrarySyncCompatibility::unboundWillBind;
    doubles.states.generation.reset();
}
// Two dialogs count as local data. Without this, the local library holds only what the "only the
// default project" case treats as empty.
void withLocalData(Doubles& doubles)
{
    doubles.content.summary = {.dialogs = 2};
}
// A generation padded with spaces checks that adopting it trims the value; the adoption test
// expects "gen-7".
void withCloudData(Doubles& doubles)
{
    SyncStateBootstrapResponse state = FakeRunStateClient::state(u" gen-7 "_s);
    state.isPristine = false;
    doubles.stateClient.answerWith(state);
}
// A pristine cloud that has history still counts as holding data (see the "pristine cloud with
// history" case). Only a pristine cloud without history counts as empty.
void withPristineCloud(Doubles& doubles, bool history)
{
    SyncStateBootstrapResponse state = FakeRunStateClient::state(u"gen-7"_s);
    state.isPristine = true;
    state.hasCloudHistory = history;
    doubles.stateClient.answerWith(state);
}

// Composes arrange steps into a single step for a table entry.
template<typename... Steps>
std::function<void(Doubles&)> all(Steps... steps)
{
    // Steps are captured by copy, so the returned function can outlive the call. The fold
    // expression runs them left to right, so a later step can override an earlier one, such as
    // unbound followed by a generation.
    return [=](Doubles& doubles) {
        (steps(doubles), ...);
    };
}

// One row of the decision table. members is the expected membersOf text, and error is the expected
// error text.
struct DecisionCase
{
    const char* name;
    std::function<void(Doubles&)> arrange;
    SyncOrchestratorRequest request;
    Disposition disposition;
    std::string members;
    // An empty error means the error text is not compared; whether an error is present is still
    // checked through members.
    std::string error = {};
};

// Every row runs against fresh doubles. The default doubles give a signed-in account "acc", a
// bound library on the server's active generation, and nothing to push or pull, which ends in
// noOp.
TEST(LocalSyncOrchestratorTest, EachStateOfTheLibraryAndServerEndsInItsOutcome)
{
    // Both rejection texts are compared in full, so a change in wording breaks these rows.
    const std::string rejectedUseLocal =
        "Resolution action useLocalAsCloud is not valid for the current sync state.";
    const std::string rejectedReplace =
        "Resolution action replaceLocalFromCloud is not valid for the current sync state.";
    // Returns an arrange step so that the pristine cloud can take part in all().
    const auto pristine = [](bool history) {
        return [history](Doubles& doubles) {
            withPristineCloud(doubles, history);
        };
    };
    const DecisionCase cases[] = {
        {"signed out", [](Doubles& d) { d.session.account.reset(); }, request(Trigger::manualSync),
         Disposition::blockedNotConfigured, ""},
        {"a blank session account counts as signed out",
         [](Doubles& d) { d.session.account = u"  "_s; }, request(Trigger::manualSync),
         Disposition::blockedNotConfigured, ""},
        {"legal terms not accepted",
         [](Doubles& d) {
             // A refusal without a captured failure blocks with no members at all.
             d.legal.result = {LegalCloudAccessDisposition::acceptanceRequired, std::nullopt};
         },
         request(Trigger::startup), Disposition::blockedLegal, ""},
        {"legal status unreadable",
         [](Doubles& d) {
             // When the legal status cannot be read, the run is still blocked, but the captured
             // failure becomes the result's error.
             d.legal.result = {LegalCloudAccessDisposition::statusUnavailable,
                               CapturedFailure(std::make_exception_ptr(
                                   std::runtime_error("legal status offline")))};
         },
         request(Trigger::startup), Disposition::blockedLegal, "error", "legal status offline"},
        {"restore-reset marker of another account",
         [](Doubles& d) {
             // The session account is "acc", so a marker for "other" does not match, and the run
             // is blocked before the server is asked.
             d.markers.marker =
                 FakeRunMarkers::active(RestoreResetMarker::baselineUploading, u"other"_s);
         },
         request(Trigger::manualSync), Disposition::blockedAccountMismatch, "error",
         "restore reset belongs to a different or unknown account."},
        {"marker of an import that did not finish",
         [](Doubles& d) {
             // An import that never finished fails the run whichever account the marker names.
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::importStarted);
         },
         request(Trigger::manualSync), Disposition::failed, "error",
         "backup import did not durably finish replacing the local library."},
        {"marker in an unknown phase",
         [](Doubles& d) { d.markers.marker = FakeRunMarkers::active(u"WEIRD"_s, u" acc "_s); },
         request(Trigger::manualSync), Disposition::failed, "error",
         "unsupported active restore reset phase: WEIRD."},
        {"finished marker is ignored",
         [](Doubles& d) {
             // A completed marker is skipped even when it names another account, and the run goes
             // on to a normal sync.
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::completed, u"other"_s);
         },
         request(Trigger::startup), Disposition::noOp, "normalSync serverState"},
        {"marker without account is carried on for the signed-in one",
         [](Doubles& d) {
             // A marker without an account is taken over by the signed-in account, and the
             // restore-reset runs.
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::backendResetStarted);
         },
         request(Trigger::startup), Disposition::promotedLocalLibrary, "restoreReset"},
        {"restore-reset that had nothing left to do",
         [](Doubles& d) {
             d.markers.marker = FakeRunMarkers::active(
                 RestoreResetMarker::localReplacedBackendResetRequired, u"acc"_s);
             // A restore-reset result whose first member is false ends in noOp. The default
             // result, {true, "gen-2"}, ends in promotedLocalLibrary.
             d.restoreReset.result = {false, std::nullopt};
         },
         request(Trigger::startup), Disposition::noOp, "restoreReset"},
        {"restore-reset while the server restores",
         [](Doubles& d) {
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::baselineUploading);
             // The server's restore-in-progress refusal becomes a blocked outcome without an error
             // member.
             d.restoreReset.refusal =
                 std::make_exception_ptr(SyncRestoreInProgressException({}, QUrl()));
         },
         request(Trigger::startup), Disposition::blockedRestoreInProgress, ""},
        {"restore-reset without the service",
         [](Doubles& d) {
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::baselineUploading);
             // With no restore-reset service, the run is blocked as not configured, not failed.
             d.withRestoreReset = false;
         },
         request(Trigger::startup), Disposition::blockedNotConfigured, ""},
        {"restore-reset without a usable context",
         [](Doubles& d) {
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::baselineUploading);
             // A context whose second member is blank counts as unusable, and the run is blocked
             // as not configured.
             d.contexts.context = SyncPushContext{u"acc"_s, u"  "_s, u"Desk"_s};
         },
         request(Trigger::startup), Disposition::blockedNotConfigured, ""},
        {"no sync service", [](Doubles& d) { d.withStateClient = false; },
         request(Trigger::manualSync), Disposition::blockedNotConfigured, ""},
        {"server restores the cloud copy",
         [](Doubles& d) {
             SyncStateBootstrapResponse state = FakeRunStateClient::state(u"gen-1"_s);
             // The padded status shows that the restore status is trimmed before it is compared.
             state.restore.status = u" running "_s;
             d.stateClient.answerWith(state);
         },
         request(Trigger::manualSync), Disposition::blockedRestoreInProgress, "serverState"},
        {"library bound to another account",
         [](Doubles& d) { d.binding.compatibility = LibrarySyncCompatibility::mismatch; },
         request(Trigger::manualSync), Disposition::blockedAccountMismatch, "serverState"},
        {"bookkeeping of several accounts",
         [](Doubles& d) { d.binding.compatibility = LibrarySyncCompatibility::legacyConflict; },
         action(Action::useLocalAsCloud), Disposition::blockedAccountMismatch, "serverState"},
        {"both sides hold data", all(unbound, withLocalData, withCloudData),
         request(Trigger::startup), Disposition::needsSourceChoice, "localContent serverState"},
        {"pristine cloud with history holds data", all(unbound, withLocalData, pristine(true)),
         request(Trigger::startup), Disposition::needsSourceChoice, "localContent serverState"},
        {"local data, empty cloud", all(unbound, withLocalData, pristine(false)),
         request(Trigger::startup), Disposition::promotedLocalLibrary, "restoreReset"},
        {"only the default project, cloud holds data", all(unbound, withCloudData),
         request(Trigger::startup), Disposition::pulledCloudLibrary, "localContent serverState"},
        {"both empty", all(unbound, pristine(false)), request(Trigger::startup), Disposition::noOp,
         "localContent serverState"},
        {"bound but without a generation",
         all(withCloudData, [](Doubles& d) { d.states.generation = u"   "_s; }),
         request(Trigger::resume), Disposition::pulledCloudLibrary, "localContent serverState"},
        {"adopted generation refused by the pull",
         all(unbound, withCloudData,
             [](Doubles& d) { d.pull.outcome = {PullDisposition::blockedGenerationMismatch}; }),
         request(Trigger::startup), Disposition::needsSyncRecovery, "localContent serverState"},
        {"adopted generation not pulled",
         all(unbound, withCloudData,
             [](Doubles& d) { d.pull.outcome = {PullDisposition::skippedMissingToken}; }),
         request(Trigger::startup), Disposition::failed, "localContent serverState"},
        {"server generation with white space syncs normally",
         [](Doubles& d) { d.stateClient.answerWith(FakeRunStateClient::state(u" gen-1\n"_s)); },
         request(Trigger::resume), Disposition::noOp, "normalSync serverState"},
        {"a pushed entry is useful work",
         [](Doubles& d) {
             // A single successful push is enough to count the run as synced.
             d.push.batches = {pushedBatch({.readyCount = 1, .sentCount = 1, .successCount = 1})};
         },
         request(Trigger::foregroundAuto), Disposition::synced, "normalSync serverState"},
        {"an applied change is useful work",
         [](Doubles& d) {
             // A single applied pull change also counts as synced.
             d.pull.outcome = {PullDisposition::pulled, LocalSyncPullResult{.appliedCount = 1}};
         },
         request(Trigger::startup), Disposition::synced, "normalSync serverState"},
        {"failed pushes alone are no useful work",
         [](Doubles& d) {
             // Entries that were sent but failed do not count as useful work, so the run stays
             // noOp.
             d.push.batches = {
                 pushedBatch({.readyCount = 2, .sentCount = 2, .retryableFailureCount = 2})};
         },
         request(Trigger::startup), Disposition::noOp, "normalSync serverState"},
        {"pull skipped after a useful push",
         [](Doubles& d) {
             d.push.batches = {pushedBatch({.readyCount = 1, .sentCount = 1, .successCount = 1})};
             // A skipped pull does not undo the useful push before it; the run is still synced.
             d.pull.outcome = {PullDisposition::skippedMissingContext};
         },
         request(Trigger::startup), Disposition::synced, "normalSync serverState"},
        {"pull refuses the generation",
         [](Doubles& d) { d.pull.outcome = {PullDisposition::blockedGenerationMismatch}; },
         request(Trigger::startup), Disposition::needsSyncRecovery, "normalSync serverState"},
        {"push refuses the generation",
         [](Doubles& d) { d.push.batches = {{PushDisposition::blockedGenerationMismatch}}; },
         request(Trigger::startup), Disposition::needsSyncRecovery, "normalSync serverState"},
        {"pull fails", [](Doubles& d) { d.log.failAt = "pull.pass"; }, request(Trigger::startup),
         Disposition::failed, "normalSync serverState error", "boom at pull.pass"},
        {"stale generation, automatic sync", boundToStale, request(Trigger::foregroundAuto),
         Disposition::needsSyncRecovery, "serverState"},
        {"stale generation at start-up", boundToStale, request(Trigger::startup),
         Disposition::needsSyncRecovery, "serverState"},
        {"stale generation, manual sync", boundToStale, request(Trigger::manualSync),
         Disposition::pulledCloudLibrary, "serverState"},
        {"stale generation after sign-in", boundToStale, request(Trigger::postAuth),
         Disposition::pulledCloudLibrary, "serverState"},
        {"stale generation, reload fails",
         all(boundToStale, [](Doubles& d) { d.log.failAt = "repair.replaceFromCloud"; }),
         request(Trigger::postImportRestoreReset), Disposition::needsSyncRecovery,
         "serverState error", "boom at repair.replaceFromCloud"},
        {"use local: source choice", all(unbound, withLocalData, withCloudData),
         action(Action::useLocalAsCloud), Disposition::promotedLocalLibrary, "restoreReset"},
        {"use local: recovery", all(boundToStale, withLocalData), action(Action::useLocalAsCloud),
         Disposition::promotedLocalLibrary, "restoreReset"},
        {"use local: already the cloud's generation", all(boundToActive, withLocalData),
         action(Action::useLocalAsCloud), Disposition::failed, "localContent serverState error",
         rejectedUseLocal},
        {"use local: nothing to upload", all(unbound, withCloudData),
         action(Action::useLocalAsCloud), Disposition::failed, "localContent serverState error",
         rejectedUseLocal},
        {"use local: promotion fails",
         all(boundToStale, withLocalData, [](Doubles& d) { d.log.failAt = "repair.useLocal"; }),
         action(Action::useLocalAsCloud), Disposition::failed, "error", "boom at repair.useLocal"},
        {"replace local: recovery", boundToStale, action(Action::replaceLocalFromCloud),
         Disposition::pulledCloudLibrary, "serverState"},
        {"replace local: source choice", all(unbound, withLocalData, withCloudData),
         action(Action::replaceLocalFromCloud), Disposition::pulledCloudLibrary, "serverState"},
        {"replace local: already the cloud's generation", boundToActive,
         action(Action::replaceLocalFromCloud), Disposition::failed, "serverState error",
         rejectedReplace},
        {"replace local: empty cloud", all(unbound, pristine(false)),
         action(Action::replaceLocalFromCloud), Disposition::failed, "serverState error",
         rejectedReplace},
        {"replace local: reload fails",
         all(boundToStale, [](Doubles& d) { d.log.failAt = "repair.replaceFromCloud"; }),
         action(Action::replaceLocalFromCloud), Disposition::failed, "serverState error",
         "boom at repair.replaceFromCloud"},
        {"keep working offline", boundToStale,
         request(Trigger::resolutionAction, Action::keepWorkingOffline), Disposition::noOp, ""},
        {"export a backup", all(unbound, withLocalData, withCloudData),
         request(Trigger::resolutionAction, Action::exportBackup), Disposition::noOp, ""},
    };
    // Fresh doubles per row keep one row's log and arrangement out of the next.
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles doubles;
        c.arrange(doubles);
        const SyncOrchestratorRunResult result = runOnce(doubles, c.request);
        // Comparing the toString forms makes a failing row print disposition names instead of
        // numbers.
        EXPECT_EQ(toString(result.disposition), toString(c.disposition));
        EXPECT_EQ(membersOf(result), c.members);
        // Only rows that name an error text compare it.
        if (!c.error.empty()) {
            EXPECT_EQ(textOf(result.error), c.error);
        }
    }
}

// Signed out, the run stops after reading the session: no legal check, markers, server or binding
// call.
TEST(LocalSyncOrchestratorTest, SignedOutAsksNobodyButTheSession)
{
    Doubles doubles;
    doubles.session.account.reset();

    runOnce(doubles, request(Trigger::manualSync));

    EXPECT_EQ(doubles.log.calls,
              (std::vector<std::string>{"session.restore", "session.accountId"}));
}

// The account check on the marker comes before any server fetch, binding or restore-reset run.
TEST(LocalSyncOrchestratorTest, AMarkerOfAnotherAccountStopsTheRunBeforeTheServerIsAsked)
{
    Doubles doubles;
    doubles.markers.marker =
        FakeRunMarkers::active(RestoreResetMarker::baselineUploading, u"other"_s);

    runOnce(doubles, request(Trigger::manualSync));

    EXPECT_EQ(doubles.log.count("server.state"), 0);
    EXPECT_EQ(doubles.log.count("binding.ensureBound"), 0);
    EXPECT_TRUE(doubles.restoreReset.ranFor.empty());
}

// The same doubles are reused across triggers, so the marker stays in place. Every trigger fails,
// and the server is never asked.
TEST(LocalSyncOrchestratorTest, AnUnfinishedImportFailsEveryRunUntilTheMarkerChanges)
{
    Doubles doubles;
    doubles.markers.marker = FakeRunMarkers::active(RestoreResetMarker::importStarted, u"acc"_s);

    for (const Trigger trigger : {Trigger::startup, Trigger::manualSync, Trigger::postAuth}) {
        const SyncOrchestratorRunResult result = runOnce(doubles, request(trigger));
        EXPECT_EQ(result.disposition, Disposition::failed);
        EXPECT_EQ(textOf(result.error),
                  "backup import did not durably finish replacing the local library.");
    }
    EXPECT_EQ(doubles.log.count("server.state"), 0);

    // Moving the marker on in place is enough for the next run to carry out the restore-reset for
    // the marker's account.
    doubles.markers.marker->phase = RestoreResetMarker::localReplacedBackendResetRequired;
    EXPECT_EQ(runOnce(doubles, request(Trigger::startup)).disposition,
              Disposition::promotedLocalLibrary);
    EXPECT_EQ(doubles.restoreReset.ranFor.front().accountId, u"acc"_s);
}

// A restore-reset binds and rechecks the library and reads the current context before it runs. It
// reads the legal status without forcing a fresh check.
TEST(LocalSyncOrchestratorTest, ARestoreResetBindsTheLibraryFirstAndRunsForTheCurrentContext)
{
    Doubles doubles;
    doubles.markers.marker = FakeRunMarkers::active(RestoreResetMarker::baselineUploading);

    const SyncOrchestratorRunResult result = runOnce(doubles, request(Trigger::startup));

    EXPECT_EQ(result.restoreReset, (RestoreResetRunResult{true, u"gen-2"_s}));
    // The whole call list is compared, so any added, dropped or reordered collaborator call breaks
    // this expectation.
    EXPECT_EQ(doubles.log.calls,
              (std::vector<std::string>{"session.restore", "session.accountId", "legal.check",
                                        "markers.read", "binding.ensureBound", "binding.recheck",
                                        "contexts.current", "restoreReset.run"}));
    EXPECT_EQ(doubles.legal.forcedChecks, 0);
}

// Adopting a cloud generation stores it trimmed, after the binding recheck, and never pushes.
TEST(LocalSyncOrchestratorTest, AdoptingTheCloudWritesItsTrimmedGenerationBeforeThePull)
{
    struct Case
    {
        const char* name;
        std::function<void(Doubles&)> cloud;
        SyncBootstrapState adopted;
        std::vector<SyncPullTrigger> pulls;
    };
    // A cloud with data is adopted as initialSyncPending and pulled once with the manual trigger.
    // An empty cloud is adopted as ready and is not pulled.
    const Case cases[] = {
        {"cloud holds data",
         withCloudData,
         SyncBootstrapState::initialSyncPending,
         {SyncPullTrigger::manual}},
        {"neither holds data",
         [](Doubles& d) { withPristineCloud(d, false); },
         SyncBootstrapState::ready,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles doubles;
        unbound(doubles);
        c.cloud(doubles);

        runOnce(doubles, request(Trigger::startup));

        // The adoption records account "acc" and "gen-7", with the spaces of " gen-7 " removed.
        EXPECT_EQ(doubles.states.adoptions, (std::vector<test::FakeRunStateStore::Adoption>{
                                                {u"acc"_s, c.adopted, u"gen-7"_s}}));
        EXPECT_EQ(doubles.pull.triggers, c.pulls);
        // Each find returns the position of the call in the log. The recheck must come before the
        // adoption; if either call is missing, this comparison fails.
        EXPECT_LT(std::ranges::find(doubles.log.calls, "binding.recheck"),
                  std::ranges::find(doubles.log.calls, "states.adopt"));
        EXPECT_EQ(doubles.log.count("push.batch"), 0);
    }
}

// When both sides hold data, the run waits for the user and changes nothing: it does not bind,
// adopt or promote.
TEST(LocalSyncOrchestratorTest, ASourceChoiceLeavesTheLibraryUnbound)
{
    Doubles doubles;
    all(unbound, withLocalData, withCloudData)(doubles);

    runOnce(doubles, request(Trigger::postAuth));

    EXPECT_EQ(doubles.log.count("binding.ensureBound"), 0);
    EXPECT_TRUE(doubles.states.adoptions.empty());
    EXPECT_EQ(doubles.log.count("repair.useLocal"), 0);
}

// The padded account and generation reach the state store and the server trimmed.
TEST(LocalSyncOrchestratorTest, TheLocalGenerationIsSentTrimmedAndReadForTheSessionAccount)
{
    Doubles doubles;
    doubles.session.account = u" acc "_s;
    doubles.states.generation = u" gen-1 "_s;

    runOnce(doubles, request(Trigger::startup));

    EXPECT_EQ(doubles.states.readFor, u"acc"_s);
    EXPECT_EQ(doubles.stateClient.clientGenerationIds,
              (std::vector<std::optional<QString>>{u"gen-1"_s}));
}

// Maps each ordinary trigger to the pull trigger its run uses. A stale binding reloads from the
// cloud only for the triggers that mayReloadFromCloudOnGenerationMismatch allows.
TEST(LocalSyncOrchestratorTest, TheTriggerChoosesThePullTriggerAndOnlyAStaleManualRunReloads)
{
    const std::pair<Trigger, SyncPullTrigger> pulls[] = {
        {Trigger::startup, SyncPullTrigger::startup},
        {Trigger::resume, SyncPullTrigger::resume},
        {Trigger::foregroundAuto, SyncPullTrigger::afterPush},
        {Trigger::manualSync, SyncPullTrigger::manual},
        {Trigger::postAuth, SyncPullTrigger::manual},
        {Trigger::postImportRestoreReset, SyncPullTrigger::manual},
    };
    for (const auto& [trigger, pullTrigger] : pulls) {
        // The trigger's name labels any failure inside this loop pass.
        SCOPED_TRACE(toString(trigger).toStdString());
        Doubles doubles;
        runOnce(doubles, request(trigger));
        EXPECT_EQ(doubles.pull.triggers, std::vector<SyncPullTrigger>{pullTrigger});

        // A second set of doubles with a stale generation checks, for the same trigger, that a
        // stale run never pushes or pulls.
        Doubles stale;
        boundToStale(stale);
        runOnce(stale, request(trigger));
        EXPECT_EQ(stale.log.count("repair.replaceFromCloud"),
                  mayReloadFromCloudOnGenerationMismatch(trigger) ? 1 : 0);
        EXPECT_EQ(stale.log.count("push.batch") + stale.log.count("pull.pass"), 0);
    }
}

// Refusals of the state fetch each map to their own outcome. Only the legal refusal is also passed
// to the legal double, and none of them lets a push start.
TEST(LocalSyncOrchestratorTest, RefusalsOfTheStateFetchBecomeOutcomes)
{
    struct Case
    {
        const char* name;
        std::exception_ptr refusal;
        Disposition disposition;
        std::string members;
        int legalRefusals;
    };
    const Case cases[] = {
        {"restore in progress",
         std::make_exception_ptr(SyncRestoreInProgressException({}, QUrl(u"https://s/state"_s))),
         Disposition::blockedRestoreInProgress, "", 0},
        {"legal acceptance required",
         std::make_exception_ptr(
             SyncLegalAcceptanceRequiredException({}, QUrl(u"https://s/state"_s))),
         Disposition::blockedLegal, "error", 1},
        {"anything else",
         std::make_exception_ptr(SyncRequestFailedError("sync state failed with HTTP 500", 500)),
         Disposition::failed, "error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles doubles;
        // The fetch answers by rethrowing the captured refusal, just as a failing request would.
        doubles.stateClient.answers = {[refusal = c.refusal]() -> SyncStateBootstrapResponse {
            std::rethrow_exception(refusal);
        }};

        const SyncOrchestratorRunResult result = runOnce(doubles, request(Trigger::manualSync));

        EXPECT_EQ(toString(result.disposition), toString(c.disposition));
        EXPECT_EQ(membersOf(result), c.members);
        // When the result carries an error, it is the refusal itself, with the same text.
        if (result.error) {
            EXPECT_EQ(textOf(result.error), textOf(c.refusal));
        }
        EXPECT_EQ(int(doubles.legal.refusals.size()), c.legalRefusals);
        EXPECT_EQ(doubles.log.count("push.batch"), 0);
    }
}

// When the server refuses the stored generation, the state is fetched again without it. The
// outcome then depends on the trigger, in the same way as for a stale binding.
TEST(LocalSyncOrchestratorTest, AGenerationTheServerRefusesIsCheckedAgainstTheStateWithoutIt)
{
    // The first answer throws the mismatch and the second returns the state for "gen-2", in the
    // order of the fetches.
    const auto mismatchThenState = [](Doubles& doubles) {
        doubles.stateClient.answers = {[]() -> SyncStateBootstrapResponse {
                                           throw SyncGenerationMismatchException(
                                               {.currentGenerationId = u"gen-2"_s});
                                       },
                                       [] {
                                           return FakeRunStateClient::state(u"gen-2"_s);
                                       }};
    };
    struct Case
    {
        Trigger trigger;
        Disposition disposition;
    };
    // The automatic trigger ends in recovery, while the manual trigger reloads from the cloud, as
    // the stale rows of the decision table do.
    for (const Case& c : {Case{Trigger::foregroundAuto, Disposition::needsSyncRecovery},
                          Case{Trigger::manualSync, Disposition::pulledCloudLibrary}}) {
        SCOPED_TRACE(toString(c.trigger).toStdString());
        Doubles doubles;
        mismatchThenState(doubles);

        const SyncOrchestratorRunResult result = runOnce(doubles, request(c.trigger));

        EXPECT_EQ(toString(result.disposition), toString(c.disposition));
        ASSERT_TRUE(result.serverState);
        EXPECT_EQ(result.serverState->activeGenerationId, u"gen-2"_s);
        // Two fetches: the first with the doubles' local "gen-1", the second with no generation.
        EXPECT_EQ(doubles.stateClient.clientGenerationIds,
                  (std::vector<std::optional<QString>>{u"gen-1"_s, std::nullopt}));
    }

    // Asked without a generation, a mismatch has no stale generation to drop.
    Doubles unboundLibrary;
    // Unbound, the first fetch already carries no generation, so there is nothing to drop and no
    // second fetch; the mismatch fails the run.
    unbound(unboundLibrary);
    unboundLibrary.stateClient.answers = {[]() -> SyncStateBootstrapResponse {
        throw SyncGenerationMismatchException({.currentGenerationId = u"gen-2"_s});
    }};
    const SyncOrchestratorRunResult result = runOnce(unboundLibrary, request(Trigger::manualSync));
    EXPECT_EQ(result.disposition, Disposition::failed);
    EXPECT_EQ(unboundLibrary.log.count("server.state"), 1);
}

// The first batch of a manual sync ignores retry times. Later batches, and every batch of an
// automatic run, respect them.
TEST(LocalSyncOrchestratorTest, OnlyAManualSyncsFirstBatchClaimsEntriesBeforeTheirRetryTime)
{
    const LocalSyncPushResult first{
        .readyCount = 2, .sentCount = 2, .successCount = 2, .claimedMutationIds = {u"a"_s, u"b"_s}};
    const LocalSyncPushResult second{
        .readyCount = 1, .sentCount = 1, .successCount = 1, .claimedMutationIds = {u"c"_s}};
    for (const Trigger trigger : {Trigger::manualSync, Trigger::foregroundAuto}) {
        SCOPED_TRACE(toString(trigger).toStdString());
        Doubles doubles;
        doubles.push.batches = {pushedBatch(first), pushedBatch(second)};

        const SyncOrchestratorRunResult result = runOnce(doubles, request(trigger));

        const bool manual = trigger == Trigger::manualSync;
        // Three batch calls are made: the two queued batches, then one more that finds nothing
        // left. Only the first flag can be true.
        EXPECT_EQ(doubles.push.ignoreRetryAfterFlags, (std::vector<bool>{manual, false, false}));
        ASSERT_TRUE(result.normalSync);
        // The summary adds up the batches that pushed, here the first and the second. No push
        // disposition is kept, because no batch was refused.
        EXPECT_EQ(result.normalSync->pushSummary,
                  SyncOrchestratorPushSummary{}.adding(first).adding(second));
        EXPECT_EQ(result.normalSync->pushDisposition, std::nullopt);
    }
}

// The push loop stops after a batch that leaves nothing to do again. In every case, the pull runs
// once afterwards.
TEST(LocalSyncOrchestratorTest, ThePushLoopEndsAsSoonAsABatchLeavesNothingToDoAgain)
{
    struct Case
    {
        const char* name;
        std::deque<ForegroundSyncPushOutcome> batches;
        bool repeatLast;
        int batchCalls;
        int summedBatches;
        std::optional<PushDisposition> remembered;
    };
    // Rows with repeatLast let the fake keep handing out its last batch. In the third row, a batch
    // that claimed an entry but sent none stops the loop after one call. In the last row, the
    // third call hands out a and b again; it is still summed, and the loop ends there.
    const Case cases[] = {
        {"nothing ready", {}, false, 1, 0, std::nullopt},
        {"a pushed outcome without counts", {{PushDisposition::pushed}}, false, 1, 0, std::nullopt},
        {"a batch that only settled nothing",
         {pushedBatch({.readyCount = 1, .claimedMutationIds = {u"a"_s}})},
         true,
         1,
         1,
         std::nullopt},
        {"refused for the legal terms after one batch",
         {pushedBatch(
              {.readyCount = 1, .sentCount = 1, .successCount = 1, .claimedMutationIds = {u"a"_s}}),
          {PushDisposition::blockedLegalAcceptanceRequired}},
         false,
         2,
         1,
         PushDisposition::blockedLegalAcceptanceRequired},
        {"the same due entries handed out again",
         {pushedBatch(
              {.readyCount = 1, .sentCount = 1, .successCount = 1, .claimedMutationIds = {u"x"_s}}),
          pushedBatch({.readyCount = 2,
                       .sentCount = 2,
                       .retryableFailureCount = 2,
                       .claimedMutationIds = {u"a"_s, u"b"_s}})},
         true,
         3,
         3,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles doubles;
        doubles.push.batches = c.batches;
        doubles.push.repeatLast = c.repeatLast;

        const SyncOrchestratorRunResult result = runOnce(doubles, request(Trigger::manualSync));

        // A refusal is counted as a batch call but is not summed; its disposition is the one kept.
        EXPECT_EQ(doubles.log.count("push.batch"), c.batchCalls);
        ASSERT_TRUE(result.normalSync);
        EXPECT_EQ(result.normalSync->pushSummary.batchCount, c.summedBatches);
        EXPECT_EQ(result.normalSync->pushDisposition, c.remembered);
        EXPECT_EQ(doubles.log.count("pull.pass"), 1);
    }
}

// The calls of a run down each branch; every one of them fails the run in turn.
TEST(LocalSyncOrchestratorTest, ACollaboratorFailingAtAnyCallFailsTheRunWithItsError)
{
    struct Path
    {
        const char* name;
        std::function<void(Doubles&)> arrange;
        SyncOrchestratorRequest request;
    };
    const Path paths[] = {
        {"normal sync",
         [](Doubles& d) {
             d.push.batches = {pushedBatch({.readyCount = 1,
                                            .sentCount = 1,
                                            .successCount = 1,
                                            .claimedMutationIds = {u"a"_s}})};
         },
         request(Trigger::manualSync)},
        {"adopting the cloud", all(unbound, withCloudData), request(Trigger::startup)},
        {"promoting the local library",
         all(unbound, withLocalData, [](Doubles& d) { withPristineCloud(d, false); }),
         request(Trigger::startup)},
        {"restore-reset",
         [](Doubles& d) {
             d.markers.marker = FakeRunMarkers::active(RestoreResetMarker::baselineUploading);
         },
         request(Trigger::startup)},
        {"replacing from the cloud", boundToStale, action(Action::replaceLocalFromCloud)},
        {"using the local library", all(boundToStale, withLocalData),
         action(Action::useLocalAsCloud)},
    };
    // A clean run first records the calls this path makes. Then each recorded call in turn is made
    // to fail, both by throwing at once and by returning a failed future.
    for (const Path& path : paths) {
        Doubles clean;
        path.arrange(clean);
        runOnce(clean, path.request);
        for (const bool atOnce : {true, false}) {
            for (const std::string& call : clean.log.calls) {
                SCOPED_TRACE(std::string(path.name) + ", " + call +
                             (atOnce ? ", thrown" : ", failed future"));
                Doubles doubles;
                path.arrange(doubles);
                // failAt names the call that fails, and failAtOnce picks a throw in place of a
                // failed future.
                doubles.log.failAt = call;
                doubles.log.failAtOnce = atOnce;

                const SyncOrchestratorRunResult result = runOnce(doubles, path.request);

                EXPECT_EQ(result.disposition, Disposition::failed);
                // The failure's own text must become the run's error, whichever collaborator
                // failed.
                EXPECT_EQ(textOf(result.error), "boom at " + call);
                // The failing call is the last one logged, so nothing runs after a failure.
                EXPECT_EQ(doubles.log.calls.back(), call);
            }
        }
    }
}

// A run queued behind earlier work counts as syncing while it waits, but it calls no collaborator
// until that work is done.
TEST(LocalSyncOrchestratorTest, RunsWaitTheirTurnAndCountAsActivityWhileTheyWait)
{
    Doubles doubles;
    QPromise<void> blocker;
    blocker.start();
    // The earlier operation holds the queue until the blocker finishes.
    const QFuture<void> earlier =
        doubles.operations.enqueue([&blocker] { return blocker.future(); });

    const QFuture<SyncOrchestratorRunResult> run =
        doubles.orchestrator().run(request(Trigger::startup));
    // Processing events lets the run get as far as it can, which here is waiting in the queue.
    test::drainEvents();

    EXPECT_TRUE(doubles.activity.isSyncing());
    EXPECT_TRUE(doubles.log.calls.empty());

    blocker.finish();
    // Once the blocker finishes, the run goes through and ends in noOp, and syncing then ends.
    EXPECT_EQ(settle(run).disposition, Disposition::noOp);
    EXPECT_FALSE(doubles.activity.isSyncing());
    EXPECT_TRUE(earlier.isFinished());
}

// A run still waiting in the queue when the orchestrator is dropped ends canceled, without calling
// any collaborator.
TEST(LocalSyncOrchestratorTest, ARunStillWaitingWhenTheOrchestratorGoesEndsCancelled)
{
    // The doubles are on the heap only so the test can drop the orchestrator while the queue and
    // log stay alive.
    auto doubles = std::make_unique<Doubles>();
    QPromise<void> blocker;
    blocker.start();
    doubles->operations.enqueue([&blocker] { return blocker.future(); });
    const QFuture<SyncOrchestratorRunResult> run =
        doubles->orchestrator().run(request(Trigger::startup));
    doubles->dropOrchestrator();

    blocker.finish();
    // The wait returns once the canceled run has settled, after the queue has moved past the
    // blocker.
    test::waitForFinished(run);

    EXPECT_TRUE(run.isCanceled());
    EXPECT_TRUE(doubles->log.calls.empty());
}

} // namespace
} // namespace vellora
