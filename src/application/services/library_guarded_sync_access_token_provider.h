#pragma once

#include "infrastructure/network/sync_access_token_provider.h"

namespace vellora {

class AuthSessionManager;
class LibrarySyncBindingController;

// The session's tokens, but only while the library is bound to the signed-in account (an
// unbound library is bound first), so that no sync request leaves for an account the library
// does not belong to. Failures to load the session or the binding reach the caller.
class LibraryGuardedSyncAccessTokenProvider final : public SyncAccessTokenProvider
{
public:
    // Both must outlive the provider; work still running when the binding controller goes ends
    // cancelled.
    LibraryGuardedSyncAccessTokenProvider(AuthSessionManager& session,
                                          LibrarySyncBindingController& binding);

    QFuture<std::optional<QString>> getAccessToken() override;
    QFuture<std::optional<QString>> refreshAccessToken() override;

private:
    AuthSessionManager& m_session;
    LibrarySyncBindingController& m_binding;
};

} // namespace vellora
