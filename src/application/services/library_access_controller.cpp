/*
 * Keeps the library access state current by running refresh passes whenever the binding or the
 * session signals a change. Refresh is single flight: a call during a run only sets the rerun flag
 * and joins the running future, and runPasses chains one more pass after the current one for as
 * long as the flag is set again. Each pass restores the binding first, restores the session only
 * for a bound library, then decides and publishes. Publishing is skipped for an unchanged state
 * and after dispose.
 */
#include "application/services/library_access_controller.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_sync_binding_controller.h"
#include "core/utils/future_watch.h"

#include <utility>

namespace vellora {

LibraryAccessController::LibraryAccessController(LibrarySyncBindingController& binding,
                                                 AuthSessionManager& session, QObject* parent)
    : QObject(parent)
    , m_binding(binding)
    , m_session(session)
{
    // Change signals refresh without the loading state, so during a run they only request another
    // pass.
    connect(&m_binding, &LibrarySyncBindingController::changed, this, [this] { refresh(); });
    connect(&m_session, &AuthSessionManager::changed, this, [this] { refresh(); });
}

QFuture<void> LibraryAccessController::refresh(bool showLoadingState)
{
    // After dispose, refresh does nothing and completes at once.
    if (m_disposed)
        return QtFuture::makeReadyFuture();
    // A working library stays visible while it is checked again; a locked or failed one shows
    // that the check is under way.
    if (showLoadingState && (m_state.status == LibraryAccessStatus::unavailable ||
                             m_state.status == LibraryAccessStatus::lockedSignedOut))
        publish(LibraryAccessState{});
    // The joining caller gets the running future, which completes only after the extra pass it
    // asked for.
    if (m_run) {
        m_rerun = true;
        return *m_run;
    }
    QFuture<void> run = runPasses();
    m_run = run;
    return run;
}

QFuture<void> LibraryAccessController::runPasses()
{
    // Cleared before the pass starts, so any notification during this pass asks for exactly one
    // more.
    m_rerun = false;
    return continueOn(this, refreshOnce(), [this](const QFuture<void>&) -> QFuture<void> {
        // m_run stays set through the next pass, so callers arriving meanwhile still join instead
        // of starting a parallel run.
        if (m_rerun && !m_disposed)
            return runPasses();
        m_run.reset();
        return QtFuture::makeReadyFuture();
    });
}

QFuture<void> LibraryAccessController::refreshOnce()
{
    // Counts every pass, reruns included.
    ++m_passes;
    // The binding first: a library no account is bound to opens whoever is signed in, so it
    // does not wait for the session's restore, which waits on the keyring.
    const QFuture<void> decided =
        continueOn(this, m_binding.restore(), [this](QFuture<void> loaded) -> QFuture<void> {
            loaded.waitForFinished(); // finished: only rethrows
            if (m_disposed)
                return QtFuture::makeReadyFuture();
            // An unbound library is decided without waiting for the session.
            if (isUnbound()) {
                publish(decide());
                return QtFuture::makeReadyFuture();
            }
            return continueOn(this, m_session.restore(), [this](QFuture<void> restored) {
                restored.waitForFinished();
                publish(decide());
            });
        });
    return continueOn(this, decided, [this](QFuture<void> finished) {
        // waitForFinished rethrows a failure of either restore, which turns into `unavailable`
        // with the captured exception.
        try {
            finished.waitForFinished();
        } catch (...) {
            publish({.status = LibraryAccessStatus::unavailable,
                     .error = CapturedFailure(std::current_exception())});
        }
    });
}

bool LibraryAccessController::isUnbound() const
{
    const std::optional<LibrarySyncBinding>& binding = m_binding.binding();
    // A loading binding or a legacy conflict is never unbound, since the session matters there;
    // otherwise only a binding whose account id normalises to a value counts as bound.
    return m_binding.status() != LibrarySyncBindingStatus::loading &&
           m_binding.status() != LibrarySyncBindingStatus::legacyConflict &&
           !(binding && normalizedAccountText(binding->accountId));
}

LibraryAccessState LibraryAccessController::decide() const
{
    if (isUnbound())
        return {.status = LibraryAccessStatus::unboundAvailable};
    // While either is still loading, the default state (`loading`) is returned.
    if (m_binding.status() == LibrarySyncBindingStatus::loading ||
        m_session.status() == AuthSessionStatus::restoring)
        return {};
    const std::optional<LibrarySyncBinding>& binding = m_binding.binding();
    const std::optional<QString> boundId =
        binding ? normalizedAccountText(binding->accountId) : std::nullopt;
    const std::optional<QString> boundEmail =
        binding ? normalizedAccountText(binding->userEmail) : std::nullopt;
    const std::optional<QString> currentId = normalizedAccountText(m_session.accountId());
    // The session's e-mail is read only when an account is signed in.
    const std::optional<QString> currentEmail =
        currentId ? normalizedAccountText(m_session.userEmail()) : std::nullopt;

    if (m_binding.status() == LibrarySyncBindingStatus::legacyConflict)
        return {LibraryAccessStatus::blockedLegacyConflict, boundId, boundEmail, currentId,
                currentEmail};
    if (!boundId)
        return {.status = LibraryAccessStatus::unboundAvailable};
    if (!currentId)
        return {LibraryAccessStatus::lockedSignedOut, boundId, boundEmail};
    // Only the account ids decide; the e-mails are carried in the state but do not affect the
    // outcome.
    const auto status = *currentId == *boundId ? LibraryAccessStatus::boundAvailable
                                               : LibraryAccessStatus::blockedAccountMismatch;
    return {status, boundId, boundEmail, currentId, currentEmail};
}

void LibraryAccessController::publish(LibraryAccessState state)
{
    // Relies on the defaulted equality, so a state equal in every field emits nothing.
    if (m_disposed || state == m_state)
        return;
    m_state = std::move(state);
    emit changed();
}

void LibraryAccessController::dispose()
{
    // Passes still in flight check this flag, and publish ignores them, so nothing changes after
    // dispose.
    m_disposed = true;
    disconnect(&m_binding, nullptr, this, nullptr);
    disconnect(&m_session, nullptr, this, nullptr);
    disconnect(this, &LibraryAccessController::changed, nullptr, nullptr);
}

} // namespace vellora
