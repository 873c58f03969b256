/*
 * Pushes one outbox batch for the sync run. pushNowIfConfigured first asks checkSyncRunAllowed for
 * the bound context, legal clearance and token, and turns a block into a ready outcome with no
 * counts; only after clearance does it call the push service. Unlike the pull coordinator it keeps
 * no run state, so overlapping calls each run their own check and push.
 */
#include "application/services/foreground_sync_push_coordinator.h"

#include "application/services/local_sync_push_service.h"
#include "application/services/sync_run_checks.h"
#include "core/utils/future_watch.h"

namespace vellora {

namespace {

QFuture<ForegroundSyncPushOutcome> outcome(ForegroundSyncPushDisposition disposition)
{
    return QtFuture::makeReadyFuture(ForegroundSyncPushOutcome{disposition});
}

// Each check block maps to the push disposition of the same name; the return after the switch
// covers a value outside the enum.
ForegroundSyncPushDisposition pushDispositionOf(SyncRunBlock block)
{
    switch (block) {
    case SyncRunBlock::missingContext:
        return ForegroundSyncPushDisposition::skippedMissingContext;
    case SyncRunBlock::missingToken:
        return ForegroundSyncPushDisposition::skippedMissingToken;
    case SyncRunBlock::legalAcceptanceRequired:
        return ForegroundSyncPushDisposition::blockedLegalAcceptanceRequired;
    case SyncRunBlock::legalStatusUnavailable:
        return ForegroundSyncPushDisposition::blockedLegalStatusUnavailable;
    case SyncRunBlock::generationMismatch:
        return ForegroundSyncPushDisposition::blockedGenerationMismatch;
    }
    return ForegroundSyncPushDisposition::skippedMissingContext;
}

} // namespace

// The disabled push has no disposition of its own, so it reports skippedMissingContext and ignores
// the flag.
QFuture<ForegroundSyncPushOutcome> DisabledForegroundSyncPushCoordinator::pushNowIfConfigured(bool)
{
    return outcome(ForegroundSyncPushDisposition::skippedMissingContext);
}

LocalSyncForegroundPushCoordinator::LocalSyncForegroundPushCoordinator(
    LocalSyncPushService& push, SyncPushContextProvider& contexts, SyncAccessTokenProvider& tokens,
    LegalCloudAccessGate& legal, QObject* parent)
    : QObject(parent)
    , m_push(push)
    , m_contexts(contexts)
    , m_tokens(tokens)
    , m_legal(legal)
{}

QFuture<ForegroundSyncPushOutcome>
LocalSyncForegroundPushCoordinator::pushNowIfConfigured(bool ignoreRetryAfter)
{
    return continueOn(
        this, checkSyncRunAllowed(this, m_contexts, m_legal, m_tokens),
        [this, ignoreRetryAfter](QFuture<SyncRunClearance> checked) {
            // An empty check result makes value() throw std::bad_optional_access here.
            const SyncRunClearance clearance = resultOf(checked).value();
            if (const auto* block = std::get_if<SyncRunBlock>(&clearance))
                return outcome(pushDispositionOf(*block));
            const SyncPushContext& context = std::get<SyncPushContext>(clearance);
            // The account and the device's id and display name come from the cleared context;
            // ignoreRetryAfter is passed unchanged.
            return continueOn(
                this,
                m_push.pushReadyMutations(context.accountId, context.deviceId,
                                          context.deviceDisplayName, ignoreRetryAfter),
                [this](QFuture<LocalSyncPushResult> pushed) {
                    // A failed push goes to blockOfRefusedRun with the legal gate, and the block
                    // it returns becomes the disposition.
                    try {
                        return ForegroundSyncPushOutcome{ForegroundSyncPushDisposition::pushed,
                                                         resultOf(pushed).value()};
                    } catch (...) {
                        return ForegroundSyncPushOutcome{pushDispositionOf(
                            blockOfRefusedRun(m_legal, std::current_exception()))};
                    }
                });
        });
}

} // namespace vellora
