/*
 * Carries each sync run through a chain of futures. `run` counts the request as sync activity and
 * queues it in the library operation queue, and `runOnce` creates the shared `Run` state that
 * every later step reads and fills. The checks follow in order: session, legal terms,
 * restore-reset marker, binding restore, server state. `decide` then branches to a resolution
 * action, the lineage of an unbound library, a normal push-then-pull sync, or a reload after the
 * generation changed. A check step yields `Decided`, where nullopt means "go on"; `unlessDecided`
 * joins these to the next step. Each continuation goes through `then`, which ties it to
 * `m_continuations` and to the queued operation.
 */
#include "application/sync_orchestration/local_sync_orchestrator.h"

#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/sync_activity_controller.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Result = SyncOrchestratorRunResult;
using Disposition = SyncOrchestratorResultDisposition;

// Blank or missing text both become nullopt; other text comes back trimmed, so " g1 " gives "g1".
// Account ids pass through here too, so a blank account counts as no account.
std::optional<QString> normalizedGenerationText(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// A bare outcome: only the disposition and error are set, and no server state is attached, unlike
// `Run::withServerState`.
Result runOutcome(Disposition disposition, std::exception_ptr error = {})
{
    Result result;
    result.disposition = disposition;
    result.error = std::move(error);
    return result;
}

// Wraps a typed exception as the error of a `failed` outcome.
template<typename Error>
Result failedRunWith(const Error& error)
{
    return runOutcome(Disposition::failed, std::make_exception_ptr(error));
}

// Lets a decision made at once take the same future-returning path as the asynchronous steps.
template<typename T>
QFuture<T> readyRunFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// What `start()` returns, or a failed future with what it threw.
template<typename Future>
struct RunStepValue;
// Only starters that return a `QFuture<T>` match this, because the primary template has no body;
// `T` is the value type of the failed future built below.
template<typename T>
struct RunStepValue<QFuture<T>>
{
    using type = T;
};

// Calls `start` at once. If `start` throws before it hands back a future, the throw becomes a
// failed future of the same type, so the continuation sees it exactly like an asynchronous
// failure.
template<typename Start>
auto attemptRunStep(Start start) -> std::invoke_result_t<Start&>
{
    using Value = typename RunStepValue<std::invoke_result_t<Start&>>::type;
    try {
        return start();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<Value>(std::current_exception());
    }
}

// The caller checks this only after `readyCount` was non-zero. With ready entries but nothing
// sent, retried, failed or unsupported, this batch settled nothing, and the push loop stops
// instead of asking again.
bool batchLeftNothingToSettle(const LocalSyncPushResult& batch)
{
    return batch.sentCount == 0 && batch.retryableFailureCount == 0 &&
           batch.permanentFailureCount == 0 && batch.unsupportedCount == 0;
}

} // namespace

// Per-run state, shared through `shared_ptr` by every continuation of one run. It lives as long as
// the last continuation holding it, and a fresh one is made for each run.
struct LocalSyncOrchestrator::Run
{
    // Kept so that `decide` and the push and pull steps can read the resolution action and the
    // trigger.
    SyncOrchestratorRequest request;
    // Handed to `then` for each step, so that every continuation runs inside this run's queued
    // operation.
    std::optional<LibraryOperationContext> operation;
    QString accountId;
    std::optional<QString> localGenerationId;
    SyncStateBootstrapResponse serverState;
    // Stays `loading` until `decide` reads it after the binding was restored; the binding checks
    // below depend on it.
    LibrarySyncCompatibility compatibility = LibrarySyncCompatibility::loading;

    // The push loop of a normal sync.
    SyncOrchestratorPushSummary pushSummary;
    // Set only when a push call returns anything but `pushed`; it is then reported in the
    // normal-sync result and checked for a generation mismatch.
    std::optional<ForegroundSyncPushDisposition> pushDisposition;
    // True for the first batch of a manual sync only; `pushBatches` clears it before asking for
    // another batch.
    bool ignoreRetryAfter = false;
    // Ids claimed by earlier batches of this run, used to notice a batch that only brings back
    // entries already seen.
    QSet<QString> claimedMutationIds;

    // Copies in the fetched server state. Before `fetchServerState` succeeds this state is still
    // default.
    Result withServerState(Disposition disposition, std::exception_ptr error = {}) const
    {
        Result result = runOutcome(disposition, std::move(error));
        result.serverState = serverState;
        return result;
    }
    // Trimmed so it compares with the local id, which `normalizedGenerationText` also trimmed.
    QString activeGenerationId() const { return serverState.activeGenerationId.trimmed(); }
    // Bound with a generation: the binding matches the current session and a local generation id
    // is known.
    bool isBoundWithGeneration() const
    {
        return compatibility == LibrarySyncCompatibility::matching && localGenerationId;
    }
    // For example, a local "g1" against a server " g1 " compares equal after trimming, so the run
    // does a normal sync.
    bool isBoundToActiveGeneration() const
    {
        return isBoundWithGeneration() && *localGenerationId == activeGenerationId();
    }
    // A pristine cloud holds data only if it has history; a cloud that is not pristine always
    // counts as holding data.
    bool cloudHoldsData() const
    {
        return serverState.isPristine ? serverState.hasCloudHistory : true;
    }
};

// `continueOn` with `m_continuations` as context, so the continuation does not run once the
// orchestrator is gone. `withinOperation` wraps `next` so it runs inside the run's queued
// operation.
template<typename T, typename Next>
auto LocalSyncOrchestrator::then(const std::shared_ptr<Run>& run, const QFuture<T>& future,
                                 Next next)
{
    return continueOn(&m_continuations, future, withinOperation(run->operation, std::move(next)));
}

// `value()` on a failed `Decided` future rethrows. The error then fails the returned future, and
// `runOnce` turns it into a `failed` outcome.
template<typename Next>
QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::unlessDecided(const std::shared_ptr<Run>& run,
                                     const QFuture<Decided>& decided, Next next)
{
    return then(run, decided,
                [next = std::move(next)](QFuture<Decided> finished) mutable -> QFuture<Result> {
                    if (Decided result = resultOf(finished).value())
                        return readyRunFuture(std::move(*result));
                    return next();
                });
}

LocalSyncOrchestrator::LocalSyncOrchestrator(SyncOrchestratorCollaborators collaborators)
    : m_services(collaborators)
{}

LocalSyncOrchestrator::~LocalSyncOrchestrator() = default;

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::run(const SyncOrchestratorRequest& request)
{
    // Watches `m_continuations`. If the orchestrator is destroyed while the run still waits in the
    // queue, the queued operation ends without touching `this`.
    const QPointer<QObject> alive(&m_continuations);
    // `track` wraps the whole queued operation, so the wait for the queue already counts as sync
    // activity.
    return m_services.activity.track([this, alive, request] {
        return m_services.operations.enqueue(
            [this, alive, request](const LibraryOperationContext& operation) {
                if (!alive)
                    return QFuture<Result>(); // cancelled: the orchestrator is gone
                return runOnce(request, operation);
            });
    });
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::runOnce(const SyncOrchestratorRequest& request,
                               const LibraryOperationContext& operation)
{
    auto run = std::make_shared<Run>();
    run->request = request;
    run->operation = operation;
    // Catches a synchronous throw from `checkSession` as a failed future. The `[&]` capture is
    // used only during this call.
    const QFuture<Result> decided = attemptRunStep([&] { return checkSession(run); });
    // Whatever failed on the way and was not turned into an outcome of its own is `failed`
    // with that error alone; the run's future never holds an exception.
    return continueOn(&m_continuations, decided, [](QFuture<Result> finished) -> QFuture<Result> {
        // `waitForFinished` on a finished future rethrows its stored exception, if it holds one. A
        // finished future holding a value is handed on as it is.
        try {
            finished.waitForFinished(); // finished: only rethrows
        } catch (...) {
            return readyRunFuture(runOutcome(Disposition::failed, std::current_exception()));
        }
        return finished;
    });
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::checkSession(std::shared_ptr<Run> run)
{
    // The session is restored before the account is read, so the account id comes from the
    // restored session.
    return then(run, m_services.session.restore(),
                [this, run](QFuture<void> restored) -> QFuture<Result> {
                    restored.waitForFinished(); // finished: only rethrows
                    const std::optional<QString> account =
                        normalizedGenerationText(m_services.session.accountId());
                    // No account (or only a blank one) ends the run as not configured, without
                    // contacting the server.
                    if (!account)
                        return readyRunFuture(runOutcome(Disposition::blockedNotConfigured));
                    run->accountId = *account;
                    // Legal terms come before any restore-reset or server call. A decision at
                    // either step ends the run; nullopt goes on to reading the sync state.
                    return unlessDecided(run, checkLegalTerms(run), [this, run] {
                        return unlessDecided(run, runActiveRestoreResetIfNeeded(run),
                                             [this, run] { return readSyncState(run); });
                    });
                });
}

QFuture<LocalSyncOrchestrator::Decided>
LocalSyncOrchestrator::checkLegalTerms(std::shared_ptr<Run> run)
{
    // Any disposition other than `allowed` blocks the run, carrying the access error when there is
    // one and no error otherwise.
    return then(run, m_services.legal.checkCloudAccess(false),
                [](QFuture<LegalCloudAccessResult> checked) -> Decided {
                    // `value()` rethrows a failed check, so the failure reaches `runOnce`, which
                    // reports it as `failed`.
                    const LegalCloudAccessResult access = resultOf(checked).value();
                    if (access.disposition == LegalCloudAccessDisposition::allowed)
                        return std::nullopt;
                    return runOutcome(Disposition::blockedLegal,
                                      access.error ? access.error->error() : std::exception_ptr());
                });
}

QFuture<LocalSyncOrchestrator::Decided>
LocalSyncOrchestrator::runActiveRestoreResetIfNeeded(std::shared_ptr<Run> run)
{
    // No marker, or an inactive one, means there is nothing to carry on: nullopt, and the run goes
    // on.
    const std::optional<RestoreResetMarker> marker = m_services.markers.read();
    if (!marker || !marker->isActive())
        return readyRunFuture(Decided());
    // A marker that names nobody is carried on for whoever is signed in.
    const std::optional<QString> markerAccount = marker->normalizedAccountId();
    // A marker naming a different account than the signed-in one blocks the run with a mismatch
    // error.
    if (markerAccount && *markerAccount != run->accountId)
        return readyRunFuture(Decided(
            runOutcome(Disposition::blockedAccountMismatch,
                       std::make_exception_ptr(RestoreResetMarkerAccountMismatchException()))));
    // Checked in this order: an import still being prepared, then a phase that cannot run, then a
    // missing restore-reset service.
    if (marker->isImportPreparation())
        return readyRunFuture(
            Decided(failedRunWith(RestoreResetImportPreparationIncompleteException())));
    if (!marker->isRunnable())
        return readyRunFuture(
            Decided(failedRunWith(UnsupportedRestoreResetPhaseException(marker->phase))));
    if (!m_services.restoreReset)
        return readyRunFuture(Decided(runOutcome(Disposition::blockedNotConfigured)));
    // Only a marker that is active, runnable and matches the account reaches this point.
    return carryOnRestoreReset(std::move(run));
}

QFuture<LocalSyncOrchestrator::Decided>
LocalSyncOrchestrator::carryOnRestoreReset(std::shared_ptr<Run> run)
{
    // Binds and rechecks the session first. A binding error is rethrown here and fails the
    // `Decided` future, reaching `runOnce` instead of the mapping below.
    return then(run, ensureBoundToCurrentSession(run), [this, run](QFuture<void> bound) {
        bound.waitForFinished(); // finished: only rethrows
        const QFuture<Result> carriedOn = then(
            run, attemptRunStep([this] { return m_services.contexts.getCurrentContext(); }),
            [this, run](QFuture<std::optional<SyncPushContext>> resolved) -> QFuture<Result> {
                const std::optional<SyncPushContext> context = resultOf(resolved).value();
                // A push context without an account or device id leaves the restore-reset not
                // configured.
                if (!context || context->accountId.trimmed().isEmpty() ||
                    context->deviceId.trimmed().isEmpty())
                    return readyRunFuture(runOutcome(Disposition::blockedNotConfigured));
                return then(
                    run,
                    attemptRunStep([&] { return m_services.restoreReset->runIfNeeded(*context); }),
                    [](QFuture<RestoreResetRunResult> finished) {
                        const RestoreResetRunResult restoreReset = resultOf(finished).value();
                        // Even `noOp` is a decided result. So a run that finds an active, runnable
                        // marker ends after the restore-reset and never goes on to sync in the
                        // same run.
                        Result result =
                            runOutcome(restoreReset.ran ? Disposition::promotedLocalLibrary
                                                        : Disposition::noOp);
                        result.restoreReset = restoreReset;
                        return result;
                    });
            });
        // Maps errors from the context lookup and the restore-reset: a restore in progress becomes
        // its own blocked outcome, and any other error becomes `failed` with that error.
        return then(run, carriedOn, [](QFuture<Result> finished) -> Decided {
            try {
                return resultOf(finished).value();
            } catch (const SyncRestoreInProgressException&) {
                return runOutcome(Disposition::blockedRestoreInProgress);
            } catch (...) {
                return runOutcome(Disposition::failed, std::current_exception());
            }
        });
    });
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::readSyncState(std::shared_ptr<Run> run)
{
    // A build without a sync state client ends every run that gets this far as not configured.
    if (!m_services.syncStateClient)
        return readyRunFuture(runOutcome(Disposition::blockedNotConfigured));
    return then(
        run, m_services.binding.restore(), [this, run](QFuture<void> restored) -> QFuture<Result> {
            restored.waitForFinished(); // finished: only rethrows
            // Read after the binding was restored, for this run's account; a blank id counts as
            // none.
            run->localGenerationId =
                normalizedGenerationText(m_services.syncStates.syncGenerationId(run->accountId));
            return unlessDecided(run, fetchServerState(run, run->localGenerationId),
                                 [this, run] { return decide(run); });
        });
}

QFuture<LocalSyncOrchestrator::Decided>
LocalSyncOrchestrator::fetchServerState(std::shared_ptr<Run> run,
                                        std::optional<QString> clientGenerationId)
{
    // The `[&]` capture is used only within this call.
    const QFuture<SyncStateBootstrapResponse> fetched =
        attemptRunStep([&] { return m_services.syncStateClient->fetchState(clientGenerationId); });
    return then(
        run, fetched,
        [this, run,
         clientGenerationId](QFuture<SyncStateBootstrapResponse> finished) -> QFuture<Decided> {
            // The server's refusals of the state are outcomes like those it reports in the
            // state itself.
            try {
                // Success leaves no decision, and the run goes on to `decide`.
                run->serverState = resultOf(finished).value();
                return readyRunFuture(Decided());
            } catch (const SyncRestoreInProgressException&) {
                return readyRunFuture(Decided(runOutcome(Disposition::blockedRestoreInProgress)));
            } catch (const SyncLegalAcceptanceRequiredException&) {
                const std::exception_ptr refusal = std::current_exception();
                // The legal gate learns of the refusal before the run ends as `blockedLegal` with
                // the same error.
                m_services.legal.markAcceptanceRequired(refusal);
                return readyRunFuture(Decided(runOutcome(Disposition::blockedLegal, refusal)));
            } catch (const SyncGenerationMismatchException&) {
                // The library's generation is stale: the state without it tells what the
                // checks of a stale generation need.
                if (!clientGenerationId)
                    throw;
            }
            // Reached only after a generation mismatch for a known generation. It fetches again
            // without one, so at most two fetches happen; a second mismatch is rethrown and
            // reaches `runOnce`.
            return fetchServerState(run, std::nullopt);
        });
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::decide(std::shared_ptr<Run> run)
{
    // A restore in progress on the server blocks the run before the binding is even judged.
    if (run->serverState.restore.isInProgress())
        return readyRunFuture(run->withServerState(Disposition::blockedRestoreInProgress));
    // Read only now, after the binding restore in `readSyncState`; the checks below and `Run`'s
    // helpers depend on it.
    run->compatibility = m_services.binding.compatibilityForCurrentSession();
    if (run->compatibility == LibrarySyncCompatibility::mismatch ||
        run->compatibility == LibrarySyncCompatibility::legacyConflict)
        return readyRunFuture(run->withServerState(Disposition::blockedAccountMismatch));
    // A resolution action is still subject to the two checks above, but it comes before every
    // automatic decision.
    if (run->request.resolutionAction)
        return runResolutionAction(std::move(run));
    if (!run->isBoundWithGeneration())
        return runUnboundLineageDecision(std::move(run));
    if (run->isBoundToActiveGeneration())
        return runNormalSync(std::move(run));
    return runBoundGenerationRecoveryIfAllowed(std::move(run));
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::runResolutionAction(std::shared_ptr<Run> run)
{
    // Dereferenced safely here, because `decide` calls this only when the action is set.
    const SyncOrchestratorResolutionAction action = *run->request.resolutionAction;
    const auto rejected = [&run, action] {
        // Uses only the part of the text after the first dot, so "A.b" gives "b".
        const QString name = toString(action).section(u'.', 1);
        return run->withServerState(
            Disposition::failed,
            std::make_exception_ptr(SyncOrchestratorStateException(
                u"Resolution action "_s + name + u" is not valid for the current sync state."_s)));
    };
    switch (action) {
    case SyncOrchestratorResolutionAction::useLocalAsCloud: {
        const LocalLibrarySyncContentSummary content = m_services.localContent.summarize();
        // Rejected when already bound to the active generation or when the local library is empty:
        // 0+0+0+0 < 1. The rejection still reports the counted content.
        if (run->isBoundToActiveGeneration() ||
            content.projects + content.conversations + content.dialogs + content.snippets < 1) {
            Result result = rejected();
            result.localContent = content;
            return readyRunFuture(std::move(result));
        }
        return then(run, ensureBoundToCurrentSession(run), [this, run](QFuture<void> bound) {
            bound.waitForFinished(); // finished: only rethrows
            return promoteLocalLibrary(run);
        });
    }
    case SyncOrchestratorResolutionAction::replaceLocalFromCloud: {
        // When bound, allowed only after the cloud's generation has changed; when unbound, only if
        // the cloud holds data.
        const bool allowed = run->isBoundWithGeneration() ? !run->isBoundToActiveGeneration()
                                                          : run->cloudHoldsData();
        if (!allowed)
            return readyRunFuture(rejected());
        return then(run, ensureBoundToCurrentSession(run), [this, run](QFuture<void> bound) {
            bound.waitForFinished(); // finished: only rethrows
            return reloadFromCloud(run, Disposition::failed);
        });
    }
    // Both need nothing from the run and end as `noOp`, without server state.
    case SyncOrchestratorResolutionAction::keepWorkingOffline:
    case SyncOrchestratorResolutionAction::exportBackup:
        break;
    }
    return readyRunFuture(runOutcome(Disposition::noOp));
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::runUnboundLineageDecision(std::shared_ptr<Run> run)
{
    const LocalLibrarySyncContentSummary content = m_services.localContent.summarize();
    const bool localHoldsData = content.hasSyncRelevantData();
    const bool cloudHoldsData = run->cloudHoldsData();
    // Data on both sides cannot be settled automatically, so the result asks the user to choose
    // and carries the local counts.
    if (localHoldsData && cloudHoldsData) {
        Result result = run->withServerState(Disposition::needsSourceChoice);
        result.localContent = content;
        return readyRunFuture(std::move(result));
    }
    return then(run, ensureBoundToCurrentSession(run),
                [this, run, content, localHoldsData,
                 cloudHoldsData](QFuture<void> bound) -> QFuture<Result> {
                    bound.waitForFinished(); // finished: only rethrows
                    // Only the local side has data: it becomes the cloud's library. The promotion
                    // result does not carry the server state.
                    if (localHoldsData)
                        return promoteLocalLibrary(run);
                    // Adopts the cloud's active generation: with cloud data the initial sync is
                    // still pending; with none the library is ready at once.
                    m_services.syncStates.adoptGeneration(
                        run->accountId,
                        cloudHoldsData ? SyncBootstrapState::initialSyncPending
                                       : SyncBootstrapState::ready,
                        run->activeGenerationId());
                    if (cloudHoldsData)
                        return pullAdoptedGeneration(run, content);
                    Result result = run->withServerState(Disposition::noOp);
                    result.localContent = content;
                    return readyRunFuture(std::move(result));
                });
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::pullAdoptedGeneration(std::shared_ptr<Run> run,
                                             const LocalLibrarySyncContentSummary& content)
{
    return then(
        run, attemptRunStep([this] {
            return m_services.pull.pullNowIfConfigured(SyncPullTrigger::manual);
        }),
        [run, content](QFuture<ForegroundSyncPullOutcome> finished) {
            // Only `pulled` and a generation mismatch get their own outcomes; every other pull
            // disposition is `failed`, with no error.
            const ForegroundSyncPullDisposition pulled = resultOf(finished).value().disposition;
            Result result = run->withServerState(
                pulled == ForegroundSyncPullDisposition::pulled ? Disposition::pulledCloudLibrary
                : pulled == ForegroundSyncPullDisposition::blockedGenerationMismatch
                    ? Disposition::needsSyncRecovery
                    : Disposition::failed);
            result.localContent = content;
            return result;
        });
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::runNormalSync(std::shared_ptr<Run> run)
{
    // Only a sync the user asked for sends entries before their retry time, and only in its
    // first batch.
    run->ignoreRetryAfter = run->request.trigger == SyncOrchestratorTrigger::manualSync;
    // The pull follows the push loop even when the push was blocked. A push exception is rethrown
    // here instead, skipping the pull.
    return then(run, pushBatches(run), [this, run](QFuture<void> pushed) {
        pushed.waitForFinished(); // finished: only rethrows
        return pullAfterPush(run);
    });
}

QFuture<void> LocalSyncOrchestrator::pushBatches(std::shared_ptr<Run> run)
{
    return then(run, attemptRunStep([&] {
                    return m_services.push.pushNowIfConfigured(run->ignoreRetryAfter);
                }),
                [this, run](QFuture<ForegroundSyncPushOutcome> finished) -> QFuture<void> {
                    // `value()` rethrows a push exception, so it fails the whole loop.
                    const ForegroundSyncPushOutcome pushed = resultOf(finished).value();
                    // Any outcome other than `pushed` ends the loop and is remembered for the
                    // result.
                    if (pushed.disposition != ForegroundSyncPushDisposition::pushed) {
                        run->pushDisposition = pushed.disposition;
                        return QtFuture::makeReadyFuture();
                    }
                    const LocalSyncPushResult batch = pushed.result.value_or(LocalSyncPushResult{});
                    // No ready entries means the outbox is drained, and this batch is left out of
                    // the summary.
                    if (batch.readyCount == 0)
                        return QtFuture::makeReadyFuture();
                    run->pushSummary = run->pushSummary.adding(batch);
                    if (batchLeftNothingToSettle(batch))
                        return QtFuture::makeReadyFuture();
                    // An entry the server keeps sending back comes due again while the run still
                    // holds the library queue: a batch of such entries alone ends the loop.
                    const bool bringsNewEntries =
                        batch.claimedMutationIds.isEmpty() ||
                        std::ranges::any_of(batch.claimedMutationIds, [&run](const QString& id) {
                            return !run->claimedMutationIds.contains(id);
                        });
                    if (!bringsNewEntries)
                        return QtFuture::makeReadyFuture();
                    for (const QString& id : batch.claimedMutationIds)
                        run->claimedMutationIds.insert(id);
                    // Only the first batch of a manual sync skips retry times.
                    run->ignoreRetryAfter = false;
                    return pushBatches(run);
                });
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::pullAfterPush(std::shared_ptr<Run> run)
{
    // The pull's trigger is derived from the run's trigger.
    const SyncPullTrigger trigger = pullTriggerFor(run->request.trigger);
    return then(
        run,
        attemptRunStep([this, trigger] { return m_services.pull.pullNowIfConfigured(trigger); }),
        [run](QFuture<ForegroundSyncPullOutcome> finished) {
            SyncOrchestratorNormalSyncResult normalSync;
            normalSync.pushSummary = run->pushSummary;
            normalSync.pushDisposition = run->pushDisposition;
            Result result = run->withServerState(Disposition::noOp);
            try {
                const ForegroundSyncPullOutcome pulled = resultOf(finished).value();
                if (pulled.disposition == ForegroundSyncPullDisposition::pulled) {
                    normalSync.pullPhase = SyncOrchestratorPullPhase::completed;
                    normalSync.pullResult = pulled.result;
                } else {
                    normalSync.pullPhase = SyncOrchestratorPullPhase::skipped;
                    normalSync.pullDisposition = pulled.disposition;
                }
                // A generation mismatch from either the push or the pull wins over `synced`.
                // Otherwise a run that did useful work is `synced`, and one that did none is
                // `noOp`.
                const bool generationMismatch =
                    normalSync.pushDisposition ==
                        ForegroundSyncPushDisposition::blockedGenerationMismatch ||
                    normalSync.pullDisposition ==
                        ForegroundSyncPullDisposition::blockedGenerationMismatch;
                result.disposition = generationMismatch ? Disposition::needsSyncRecovery
                                     : normalSync.didPerformUsefulSyncWork() ? Disposition::synced
                                                                             : Disposition::noOp;
            } catch (...) {
                // A failed pull still reports the push summary and push disposition, with the pull
                // error as the run's error.
                normalSync.pullPhase = SyncOrchestratorPullPhase::failed;
                normalSync.pullError = std::current_exception();
                result.disposition = Disposition::failed;
                result.error = normalSync.pullError;
            }
            result.normalSync = std::move(normalSync);
            return result;
        });
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::runBoundGenerationRecoveryIfAllowed(std::shared_ptr<Run> run)
{
    // Only triggers allowed to reload on a mismatch reload by themselves; the rest report that
    // recovery is needed, with the server state.
    if (!mayReloadFromCloudOnGenerationMismatch(run->request.trigger))
        return readyRunFuture(run->withServerState(Disposition::needsSyncRecovery));
    // A failed automatic reload reports `needsSyncRecovery` along with the error.
    return reloadFromCloud(std::move(run), Disposition::needsSyncRecovery);
}

QFuture<SyncOrchestratorRunResult> LocalSyncOrchestrator::reloadFromCloud(std::shared_ptr<Run> run,
                                                                          Disposition onFailure)
{
    // The repair's result value is dropped; success alone gives `pulledCloudLibrary`.
    return then(run,
                attemptRunStep([this] { return m_services.repair.replaceLocalLibraryFromCloud(); }),
                [run, onFailure](QFuture<SyncRepairActionResult> finished) {
                    try {
                        resultOf(finished).value();
                        return run->withServerState(Disposition::pulledCloudLibrary);
                    } catch (...) {
                        return run->withServerState(onFailure, std::current_exception());
                    }
                });
}

QFuture<void> LocalSyncOrchestrator::ensureBoundToCurrentSession(std::shared_ptr<Run> run)
{
    // Binds if needed, then rechecks. An error from binding is rethrown before the recheck, and
    // the recheck's future becomes the result.
    return then(run, attemptRunStep([this] {
                    return m_services.binding.ensureBoundToCurrentSessionIfNeeded();
                }),
                [this](QFuture<void> bound) {
                    bound.waitForFinished(); // finished: only rethrows
                    return m_services.binding.recheck();
                });
}

QFuture<SyncOrchestratorRunResult>
LocalSyncOrchestrator::promoteLocalLibrary(std::shared_ptr<Run> run)
{
    // On success the promotion passes on the repair's restore-reset result but not the server
    // state; any repair error becomes `failed`.
    return then(run, attemptRunStep([this] { return m_services.repair.useLocalLibraryAsCloud(); }),
                [](QFuture<SyncRepairActionResult> finished) {
                    try {
                        const SyncRepairActionResult repaired = resultOf(finished).value();
                        Result result = runOutcome(Disposition::promotedLocalLibrary);
                        result.restoreReset = repaired.restoreReset;
                        return result;
                    } catch (...) {
                        return runOutcome(Disposition::failed, std::current_exception());
                    }
                });
}

} // namespace vellora
