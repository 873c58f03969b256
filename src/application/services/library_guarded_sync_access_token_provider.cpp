/*
 * Hands out session tokens only after loadLibraryBoundSession has run and the binding controller
 * allows sync for the current session. Both the plain and the refreshing token requests go through
 * the same guard, which differs only in the session method it calls. The session and binding are
 * held by reference and captured as raw pointers, which relies on the constructor's lifetime rule.
 */
#include "application/services/library_guarded_sync_access_token_provider.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_bound_session.h"
#include "application/services/library_sync_binding_controller.h"
#include "core/utils/future_watch.h"

namespace vellora {
namespace {

using Token = std::optional<QString>;
using TokenCall = QFuture<Token> (AuthSessionManager::*)();

// `call` on the session once the library is known to be bound to the signed-in account;
// otherwise none, and the session is not asked.
QFuture<Token> guardedToken(AuthSessionManager& session, LibrarySyncBindingController& binding,
                            TokenCall call)
{
    AuthSessionManager* const manager = &session;
    LibrarySyncBindingController* const controller = &binding;
    return continueOn(controller, loadLibraryBoundSession(session, binding),
                      [manager, controller, call](QFuture<void> prepared) -> QFuture<Token> {
                          prepared.waitForFinished(); // finished: only rethrows
                          // When sync is not allowed, neither token method runs, so no refresh
                          // request is attempted for a foreign account.
                          if (!controller->isSyncAllowedForCurrentSession())
                              return QtFuture::makeReadyFuture(Token());
                          // The member pointer selects getAccessToken or refreshAccessToken.
                          return (manager->*call)();
                      });
}

} // namespace

LibraryGuardedSyncAccessTokenProvider::LibraryGuardedSyncAccessTokenProvider(
    AuthSessionManager& session, LibrarySyncBindingController& binding)
    : m_session(session)
    , m_binding(binding)
{}

QFuture<std::optional<QString>> LibraryGuardedSyncAccessTokenProvider::getAccessToken()
{
    return guardedToken(m_session, m_binding, &AuthSessionManager::getAccessToken);
}

QFuture<std::optional<QString>> LibraryGuardedSyncAccessTokenProvider::refreshAccessToken()
{
    return guardedToken(m_session, m_binding, &AuthSessionManager::refreshAccessToken);
}

} // namespace vellora
