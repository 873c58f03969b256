#pragma once

#include <QFuture>

namespace vellora {

class AuthSessionManager;
class LibrarySyncBindingController;

// Loads the session and the library's binding and binds an unbound library to the signed-in
// account, so that the binding's compatibility can be asked next. The continuations run on the
// binding controller: when it goes first, the future ends cancelled. Failures reach the caller.
QFuture<void> loadLibraryBoundSession(AuthSessionManager& session,
                                      LibrarySyncBindingController& binding);

} // namespace vellora
