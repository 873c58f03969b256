/*
 * Pulls remote changes for the sync run. pullNowIfConfigured merges overlapping calls into one run
 * held in m_run, and runPasses repeats pullOnce while a call during a pass has set m_rerun.
 * pullOnce asks checkSyncRunAllowed for clearance, turns a block into a ready outcome without
 * counts, and otherwise calls the pull service with the bound account and device. Every
 * continuation runs through continueOn on this object.
 */
#include "application/services/foreground_sync_pull_coordinator.h"

#include "application/services/sync_run_checks.h"
#include "core/utils/future_watch.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A ready outcome that carries only the disposition and no pull counts.
QFuture<ForegroundSyncPullOutcome> pulledNothing(ForegroundSyncPullDisposition disposition)
{
    return QtFuture::makeReadyFuture(ForegroundSyncPullOutcome{disposition});
}

// Each check block maps to the pull disposition of the same name; skippedNotConfigured comes only
// from the disabled coordinator. The return after the switch covers a value outside the enum.
ForegroundSyncPullDisposition pullDispositionOf(SyncRunBlock block)
{
    switch (block) {
    case SyncRunBlock::missingContext:
        return ForegroundSyncPullDisposition::skippedMissingContext;
    case SyncRunBlock::missingToken:
        return ForegroundSyncPullDisposition::skippedMissingToken;
    case SyncRunBlock::legalAcceptanceRequired:
        return ForegroundSyncPullDisposition::blockedLegalAcceptanceRequired;
    case SyncRunBlock::legalStatusUnavailable:
        return ForegroundSyncPullDisposition::blockedLegalStatusUnavailable;
    case SyncRunBlock::generationMismatch:
        return ForegroundSyncPullDisposition::blockedGenerationMismatch;
    }
    return ForegroundSyncPullDisposition::skippedMissingContext;
}

} // namespace

QString toString(ForegroundSyncPullDisposition disposition)
{
    // A value outside the enum gives an empty name, so the result is just the
    // "ForegroundSyncPullDisposition." prefix.
    const auto name = [disposition] {
        switch (disposition) {
        case ForegroundSyncPullDisposition::pulled:
            return u"pulled"_s;
        case ForegroundSyncPullDisposition::skippedMissingContext:
            return u"skippedMissingContext"_s;
        case ForegroundSyncPullDisposition::skippedMissingToken:
            return u"skippedMissingToken"_s;
        case ForegroundSyncPullDisposition::skippedNotConfigured:
            return u"skippedNotConfigured"_s;
        case ForegroundSyncPullDisposition::blockedLegalAcceptanceRequired:
            return u"blockedLegalAcceptanceRequired"_s;
        case ForegroundSyncPullDisposition::blockedLegalStatusUnavailable:
            return u"blockedLegalStatusUnavailable"_s;
        case ForegroundSyncPullDisposition::blockedGenerationMismatch:
            return u"blockedGenerationMismatch"_s;
        }
        return QString();
    };
    return u"ForegroundSyncPullDisposition."_s + name();
}

QFuture<ForegroundSyncPullOutcome>
DisabledForegroundSyncPullCoordinator::pullNowIfConfigured(SyncPullTrigger)
{
    return pulledNothing(ForegroundSyncPullDisposition::skippedNotConfigured);
}

LocalForegroundSyncPullCoordinator::LocalForegroundSyncPullCoordinator(
    LocalSyncPullService& pull, SyncPushContextProvider& contexts, SyncAccessTokenProvider& tokens,
    LegalCloudAccessGate& legal, QObject* parent)
    : QObject(parent)
    , m_pull(pull)
    , m_contexts(contexts)
    , m_tokens(tokens)
    , m_legal(legal)
{}

QFuture<ForegroundSyncPullOutcome>
LocalForegroundSyncPullCoordinator::pullNowIfConfigured(SyncPullTrigger)
{
    // A call during a run shares its future and asks for one more pass; since the flag is a bool,
    // three calls during one pass still add just one pass.
    if (m_run) {
        m_rerun = true;
        return *m_run;
    }
    // Continuations never run before this returns: the slot holds the run before it can end.
    m_run = runPasses();
    return *m_run;
}

QFuture<ForegroundSyncPullOutcome> LocalForegroundSyncPullCoordinator::runPasses()
{
    // Cleared before the pass starts, so only calls made during this pass ask for another.
    m_rerun = false;
    return continueOn(
        this, pullOnce(),
        [this](QFuture<ForegroundSyncPullOutcome> passed) -> QFuture<ForegroundSyncPullOutcome> {
            ForegroundSyncPullOutcome last;
            try {
                // Anything thrown while reading the pass's result is caught only to empty the
                // slot, then thrown on, ending the run for all who share it.
                last = resultOf(passed).value();
            } catch (...) {
                // The error ends the run for every caller, asked-for passes too.
                m_run.reset();
                throw;
            }
            // The next run's future is chained into this one. Example: call A starts pass 1, call
            // B arrives during it, pass 2 follows, and both A and B receive pass 2's outcome.
            if (m_rerun)
                return runPasses();
            // Emptied before the callers hear of the end, so a call from there
            // starts a new run.
            m_run.reset();
            return QtFuture::makeReadyFuture(last);
        });
}

QFuture<ForegroundSyncPullOutcome> LocalForegroundSyncPullCoordinator::pullOnce()
{
    return continueOn(this, checkSyncRunAllowed(this, m_contexts, m_legal, m_tokens),
                      [this](QFuture<SyncRunClearance> checked) {
                          const SyncRunClearance clearance = resultOf(checked).value();
                          // A blocked check pulls nothing and ends with that block's disposition.
                          if (const auto* block = std::get_if<SyncRunBlock>(&clearance))
                              return pulledNothing(pullDispositionOf(*block));
                          const SyncPushContext& context = std::get<SyncPushContext>(clearance);
                          // pageSize (200) goes to the pull service with the account and the
                          // device's id and display name from the cleared context.
                          return continueOn(
                              this,
                              m_pull.pullChanges(context.accountId, pageSize, context.deviceId,
                                                 context.deviceDisplayName),
                              [this](QFuture<LocalSyncPullResult> pulled) {
                                  // A failed pull goes to blockOfRefusedRun with the legal gate,
                                  // and the block it returns becomes the disposition.
                                  try {
                                      return ForegroundSyncPullOutcome{
                                          ForegroundSyncPullDisposition::pulled,
                                          resultOf(pulled).value()};
                                  } catch (...) {
                                      return ForegroundSyncPullOutcome{pullDispositionOf(
                                          blockOfRefusedRun(m_legal, std::current_exception()))};
                                  }
                              });
                      });
}

} // namespace vellora
