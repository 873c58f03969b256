#pragma once

#include "domain/models/rows/library_sync_binding.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

class AuthSessionManager;
class Clock;
class LibrarySyncBindingRepository;

enum class LibrarySyncBindingStatus
{
    loading,
    unbound,
    bound,
    legacyConflict, // the sync bookkeeping names more than one account
};

// An account text as the binding and access decisions compare it: trimmed, and absent when
// nothing is left.
std::optional<QString> normalizedAccountText(const std::optional<QString>& text);

// How the library's binding compares with the signed-in account.
enum class LibrarySyncCompatibility
{
    loading,
    legacyConflict,
    signedOut,
    unboundWillBind,
    matching,
    mismatch,
};

// The one account this library syncs with: loads the binding row and the accounts the sync
// bookkeeping has served, binds an unbound library to the signed-in account, and compares the
// binding with the session.
//
// Loads and binds are single flight: callers during a running one share it. After `dispose()`
// nothing that finishes later changes the state or notifies. Repository and session failures
// reach the caller; the status then stays where it was.
class LibrarySyncBindingController final : public QObject
{
    Q_OBJECT

public:
    // The repository, session manager and clock must outlive the controller.
    LibrarySyncBindingController(const LibrarySyncBindingRepository& repository,
                                 AuthSessionManager& session, const Clock& clock,
                                 QObject* parent = nullptr);

    LibrarySyncBindingStatus status() const { return m_status; }
    const std::optional<LibrarySyncBinding>& binding() const { return m_binding; }
    const QStringList& historicalAccountIds() const { return m_historicalAccountIds; }

    // Loads once; later calls share the running load or complete at once.
    QFuture<void> restore();
    // Loads again (status `loading` meanwhile), unless a load is running: then shares it.
    QFuture<void> recheck();
    // Binds an unbound library to the signed-in account; otherwise changes nothing.
    QFuture<void> ensureBoundToCurrentSessionIfNeeded();

    LibrarySyncCompatibility compatibilityForCurrentSession() const;
    bool isSyncAllowedForCurrentSession() const;

    void dispose();

signals:
    // The status, the binding row or the historical accounts changed.
    void changed();

private:
    QFuture<void> startLoad();
    void loadState();
    QFuture<void> startBind();
    void bindToCurrentSession();
    void publish(LibrarySyncBindingStatus status, std::optional<LibrarySyncBinding> binding,
                 QStringList historicalAccountIds);

    const LibrarySyncBindingRepository& m_repository;
    AuthSessionManager& m_session;
    const Clock& m_clock;

    LibrarySyncBindingStatus m_status = LibrarySyncBindingStatus::loading;
    std::optional<LibrarySyncBinding> m_binding;
    QStringList m_historicalAccountIds;
    std::optional<QFuture<void>> m_load;
    std::optional<QFuture<void>> m_bind;
    bool m_disposed = false;
};

} // namespace vellora
