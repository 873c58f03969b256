#pragma once

#include "application/services/library_access_state.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <optional>

namespace vellora {

class AuthSessionManager;
class LibrarySyncBindingController;

// Decides from the session and the library binding whether the library may be opened, and
// publishes the decision. Every change of either is reflected: notifications that arrive while
// a refresh runs make that run go round once more. Failures never escape a refresh; they become
// the `unavailable` state until a later refresh publishes another.
class LibraryAccessController final : public QObject
{
    Q_OBJECT

public:
    // The binding controller and session manager must outlive this controller. Call `refresh()`
    // once after construction.
    LibraryAccessController(LibrarySyncBindingController& binding, AuthSessionManager& session,
                            QObject* parent = nullptr);

    const LibraryAccessState& state() const { return m_state; }

    // Recomputes the state; completes when the run it started or joined has finished. With
    // `showLoadingState`, a locked or unavailable library shows `loading` meanwhile.
    QFuture<void> refresh(bool showLoadingState = false);
    // After sign-in, sign-out, account deletion and resets.
    QFuture<void> recheck() { return refresh(true); }

    // How many times a refresh run has decided the state so far (for diagnostics).
    int refreshPasses() const { return m_passes; }

    void dispose();

signals:
    void changed();

private:
    QFuture<void> runPasses();
    QFuture<void> refreshOnce();
    // Whether the library is known to be bound to no account (its session does not matter).
    bool isUnbound() const;
    LibraryAccessState decide() const;
    void publish(LibraryAccessState state);

    LibrarySyncBindingController& m_binding;
    AuthSessionManager& m_session;

    LibraryAccessState m_state;
    std::optional<QFuture<void>> m_run;
    bool m_rerun = false;
    int m_passes = 0;
    bool m_disposed = false;
};

} // namespace vellora
