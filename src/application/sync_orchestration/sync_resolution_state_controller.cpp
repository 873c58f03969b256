/*
 * Holds the one pending sync decision for the user and keeps it consistent with the signed-in
 * account and the library binding. Run results arrive through applyRunResult. It publishes a new
 * state for the two "needs" dispositions and drops the state when sync is not configured or the
 * account does not match. After a success it clears the state only when the state still fits the
 * current context. Changes of the binding or the session run the same context test and drop a
 * state that no longer fits. Each publish or drop emits changed until dispose; after that the
 * state still updates but no signal goes out.
 */
#include "application/sync_orchestration/sync_resolution_state_controller.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_sync_binding_controller.h"

namespace vellora {

namespace {

// An unbound library gives none. A bound one gives its account id after normalizedAccountText,
// which can itself give none.
std::optional<QString> boundAccountIdOf(const LibrarySyncBindingController& binding)
{
    if (!binding.binding())
        return std::nullopt;
    return normalizedAccountText(binding.binding()->accountId);
}

} // namespace

SyncResolutionStateController::SyncResolutionStateController(LibrarySyncBindingController& binding,
                                                             AuthSessionManager& session,
                                                             QObject* parent)
    : QObject(parent)
    , m_binding(binding)
    , m_session(session)
{
    // Both signals lead to onContextChanged, so a sign-out, an account switch or a rebinding can
    // drop a held state between runs.
    connect(&m_binding, &LibrarySyncBindingController::changed, this,
            &SyncResolutionStateController::onContextChanged);
    connect(&m_session, &AuthSessionManager::changed, this,
            &SyncResolutionStateController::onContextChanged);
}

void SyncResolutionStateController::applyRunResult(const SyncOrchestratorRequest& request,
                                                   const SyncOrchestratorRunResult& result)
{
    using Disposition = SyncOrchestratorResultDisposition;
    // The two dispositions that ask for a decision replace the held state. The two that show sync
    // cannot apply here drop it whatever its context. The four successes fall through to the
    // context check below.
    switch (result.disposition) {
    case Disposition::needsSourceChoice:
    case Disposition::needsSyncRecovery:
        publish(result);
        return;
    case Disposition::blockedNotConfigured:
    case Disposition::blockedAccountMismatch:
        clear();
        return;
    case Disposition::synced:
    case Disposition::noOp:
    case Disposition::promotedLocalLibrary:
    case Disposition::pulledCloudLibrary:
        break;
    // Legal blocks, a pending restore and failures leave the held state in place and emit nothing.
    case Disposition::blockedLegal:
    case Disposition::blockedRestoreInProgress:
    case Disposition::failed:
        return;
    }
    // Choosing to stay offline or to export a backup settles nothing: the need stays shown.
    const bool leavesNeedOpen =
        request.trigger == SyncOrchestratorTrigger::resolutionAction &&
        (request.resolutionAction == SyncOrchestratorResolutionAction::keepWorkingOffline ||
         request.resolutionAction == SyncOrchestratorResolutionAction::exportBackup);
    // A success clears the need only when the need was recorded for this account and a compatible
    // binding. A state from another context is left for onContextChanged to judge.
    if (!leavesNeedOpen)
        clearForCurrentContext();
}

void SyncResolutionStateController::clear()
{
    // With nothing held, no signal goes out, so repeated clears stay silent.
    if (!m_state)
        return;
    m_state.reset();
    // After dispose the state is still reset, but no signal goes out.
    if (!m_disposed)
        emit changed();
}

void SyncResolutionStateController::clearForCurrentContext()
{
    if (m_state && matchesCurrentContext(*m_state))
        clear();
}

void SyncResolutionStateController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Cutting the incoming connections stops onContextChanged. The third call removes every
    // receiver of changed, and m_disposed stops any later emit. A second call to dispose returns
    // at once.
    disconnect(&m_binding, nullptr, this, nullptr);
    disconnect(&m_session, nullptr, this, nullptr);
    disconnect(this, &SyncResolutionStateController::changed, nullptr, nullptr);
}

void SyncResolutionStateController::publish(const SyncOrchestratorRunResult& result)
{
    // Without a signed-in account there is no account to attach the decision to, so any held state
    // is dropped instead of replaced.
    const std::optional<QString> accountId = normalizedAccountText(m_session.accountId());
    if (!accountId) {
        clear();
        return;
    }
    // Only needsSourceChoice and needsSyncRecovery reach this point, so every disposition other
    // than needsSourceChoice maps to syncRecovery. The bound account is recorded now so that later
    // context checks can compare against it.
    m_state = SyncResolutionState{
        .reason = result.disposition == SyncOrchestratorResultDisposition::needsSourceChoice
                      ? SyncResolutionStateReason::sourceChoice
                      : SyncResolutionStateReason::syncRecovery,
        .accountId = *accountId,
        .userEmail = normalizedAccountText(m_session.userEmail()),
        .boundAccountId = boundAccountIdOf(m_binding),
        .localContent = result.localContent,
        .serverState = result.serverState,
    };
    // Also when nothing differs: the screen shows the need again for the new run.
    if (!m_disposed)
        emit changed();
}

bool SyncResolutionStateController::matchesCurrentContext(const SyncResolutionState& state) const
{
    const std::optional<QString> accountId = normalizedAccountText(m_session.accountId());
    // A signed-out session, or a different account, never matches.
    if (!accountId || *accountId != state.accountId)
        return false;
    // Binding states that rule sync out for this session never match. A binding that is still
    // loading, or an unbound library that will bind, can still match.
    switch (m_binding.compatibilityForCurrentSession()) {
    case LibrarySyncCompatibility::mismatch:
    case LibrarySyncCompatibility::legacyConflict:
    case LibrarySyncCompatibility::signedOut:
        return false;
    case LibrarySyncCompatibility::loading:
    case LibrarySyncCompatibility::unboundWillBind:
    case LibrarySyncCompatibility::matching:
        break;
    }
    const std::optional<QString> boundAccountId = boundAccountIdOf(m_binding);
    // A missing bound account on either side counts as a match, and only two different known ids
    // fail. For example, a state recorded before binding still matches after the library binds.
    return !boundAccountId || !state.boundAccountId || *boundAccountId == *state.boundAccountId;
}

void SyncResolutionStateController::onContextChanged()
{
    // Only drops the state; a change of context never publishes one.
    if (m_state && !matchesCurrentContext(*m_state))
        clear();
}

} // namespace vellora

#include "moc_sync_resolution_state_controller.cpp"
