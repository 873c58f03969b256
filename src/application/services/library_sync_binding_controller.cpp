/*
 * Tracks which single account a library syncs with and decides, from the binding row and the
 * accounts the sync bookkeeping lists, whether the signed-in session may sync. `restore` and
 * `recheck` lead into `startLoad`. It waits for the repository to open, restores the session only
 * when a lone historical account must become a binding row, and then runs `loadState`.
 * `ensureBoundToCurrentSessionIfNeeded` runs a restore first and starts a bind only if the library
 * turned out unbound. `m_load` and `m_bind` hold the running futures so that concurrent callers
 * share them. `publish` is the one place that changes the state and emits `changed`, and every
 * path checks `m_disposed`.
 */
#include "application/services/library_sync_binding_controller.h"

#include "application/services/auth_session_manager.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"

#include <algorithm>
#include <utility>

namespace vellora {

// A missing text and one that trims to nothing both become nullopt, so "  " and an absent id
// compare alike; " abc " becomes "abc".
std::optional<QString> normalizedAccountText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

LibrarySyncBindingController::LibrarySyncBindingController(
    const LibrarySyncBindingRepository& repository, AuthSessionManager& session, const Clock& clock,
    QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_session(session)
    , m_clock(clock)
{}

QFuture<void> LibrarySyncBindingController::restore()
{
    if (m_disposed)
        return QtFuture::makeReadyFuture();
    // A running load, whether started by `restore` or `recheck`, is returned rather than starting
    // a second one.
    if (m_load)
        return *m_load;
    // A load starts only while the status is still the initial `loading`. Once any load has
    // published another status, `restore` completes at once without reading the repository.
    if (m_status == LibrarySyncBindingStatus::loading)
        return startLoad();
    return QtFuture::makeReadyFuture();
}

QFuture<void> LibrarySyncBindingController::recheck()
{
    if (m_disposed)
        return QtFuture::makeReadyFuture();
    if (m_load)
        return *m_load;
    // The status turns to `loading` first, so `compatibilityForCurrentSession` refuses sync until
    // the reload publishes. The binding and the historical ids stay as they were meanwhile, and
    // nothing is emitted if the status already was `loading`.
    publish(LibrarySyncBindingStatus::loading, m_binding, m_historicalAccountIds);
    return startLoad();
}

QFuture<void> LibrarySyncBindingController::ensureBoundToCurrentSessionIfNeeded()
{
    if (m_disposed)
        return QtFuture::makeReadyFuture();
    return continueOn(this, restore(), [this](QFuture<void> restored) -> QFuture<void> {
        restored.waitForFinished(); // finished: only rethrows
        // Checked after the restore so the decision rests on the stored binding. Only an unbound
        // library binds, and a bind already running is shared.
        if (m_disposed || m_status != LibrarySyncBindingStatus::unbound)
            return QtFuture::makeReadyFuture();
        return m_bind ? *m_bind : startBind();
    });
}

QFuture<void> LibrarySyncBindingController::startLoad()
{
    // Read once the library is open, so that this thread never waits for the open. Only a
    // library without a binding row that one account synced before needs the session, for the
    // owner's details; any other is decided without it, so that an unbound library never waits
    // for the session's restore (which waits on the keyring).
    const QFuture<void> loaded =
        continueOn(this, m_repository.opened(), [this](QFuture<void> opened) -> QFuture<void> {
            opened.waitForFinished(); // finished: only rethrows
            if (m_disposed)
                return QtFuture::makeReadyFuture();
            // These reads only choose the path; `loadState` reads both again. With no row and
            // exactly one historical account, `loadState` writes a row from the session's details,
            // so the session must be restored first.
            if (m_repository.readBinding() || m_repository.listHistoricalAccountIds().size() != 1) {
                loadState();
                return QtFuture::makeReadyFuture();
            }
            return continueOn(this, m_session.restore(), [this](QFuture<void> restored) {
                restored.waitForFinished();
                if (!m_disposed)
                    loadState();
            });
        });
    // The reset comes before `waitForFinished`. A failing load, which rethrows there, still clears
    // `m_load`, so the next `restore` or `recheck` can start a new one.
    QFuture<void> load = continueOn(this, loaded, [this](QFuture<void> finished) {
        // Forgotten as it ends, whether it succeeds or fails.
        m_load.reset();
        finished.waitForFinished();
    });
    m_load = load;
    return load;
}

void LibrarySyncBindingController::loadState()
{
    std::optional<LibrarySyncBinding> binding = m_repository.readBinding();
    QStringList historical = m_repository.listHistoricalAccountIds();
    if (binding) {
        const QString boundId = binding->accountId.trimmed();
        // Any historical id other than the trimmed bound id is a conflict. For example, binding
        // "a" with historical ["a","b"] is `legacyConflict`, while with ["a"] or [] it is `bound`.
        const bool conflict = std::any_of(historical.cbegin(), historical.cend(),
                                          [&](const QString& id) { return id != boundId; });
        const auto status =
            conflict ? LibrarySyncBindingStatus::legacyConflict : LibrarySyncBindingStatus::bound;
        publish(status, std::move(binding), std::move(historical));
        return;
    }
    if (historical.isEmpty()) {
        publish(LibrarySyncBindingStatus::unbound, std::nullopt, std::move(historical));
        return;
    }
    // Two or more accounts and no row cannot be resolved to a single owner.
    if (historical.size() > 1) {
        publish(LibrarySyncBindingStatus::legacyConflict, std::nullopt, std::move(historical));
        return;
    }
    // One account has synced this library before: it is the owner, signed in or not. Its
    // details are known only when it is the one signed in.
    const QString& owner = historical.constFirst();
    const std::optional<AuthRuntimeSession>& session = m_session.session();
    // Only the session's id is trimmed; the owner is compared exactly as the bookkeeping lists it.
    const bool ownerSignedIn = session && normalizedAccountText(session->accountId()) == owner;
    // Name, email and user id are written only when the owner is signed in; otherwise the row
    // carries just the id and the current time. The status becomes `bound` either way, with the
    // row read back.
    m_repository.upsertBinding(owner, ownerSignedIn ? session->accountName() : std::nullopt,
                               m_clock.nowMs(), ownerSignedIn ? session->userEmail() : std::nullopt,
                               ownerSignedIn ? session->userId() : std::nullopt);
    publish(LibrarySyncBindingStatus::bound, m_repository.readBinding(), std::move(historical));
}

QFuture<void> LibrarySyncBindingController::startBind()
{
    QFuture<void> bind = continueOn(this, m_session.restore(), [this](QFuture<void> restored) {
        // Clearing `m_bind` before `waitForFinished` lets a later call start a new bind even after
        // a failed session restore. The status is checked again because a load may have published
        // `bound` or `legacyConflict` while the restore ran.
        m_bind.reset();
        restored.waitForFinished();
        if (!m_disposed && m_status == LibrarySyncBindingStatus::unbound)
            bindToCurrentSession();
    });
    m_bind = bind;
    return bind;
}

void LibrarySyncBindingController::bindToCurrentSession()
{
    const std::optional<AuthRuntimeSession>& session = m_session.session();
    const std::optional<QString> accountId =
        session ? normalizedAccountText(session->accountId()) : std::nullopt;
    // Without a signed-in account that has a non-blank id, nothing is written and the status stays
    // `unbound`.
    if (!accountId)
        return;
    m_repository.upsertBinding(*accountId, normalizedAccountText(session->accountName()),
                               m_clock.nowMs(), normalizedAccountText(session->userEmail()),
                               normalizedAccountText(session->userId()));
    // The historical ids are reused as held, without reading them again.
    publish(LibrarySyncBindingStatus::bound, m_repository.readBinding(), m_historicalAccountIds);
}

void LibrarySyncBindingController::publish(LibrarySyncBindingStatus status,
                                           std::optional<LibrarySyncBinding> binding,
                                           QStringList historicalAccountIds)
{
    if (m_disposed)
        return;
    // Nothing is emitted when all three values equal the current ones, so a reload that finds the
    // same state does not notify.
    if (status == m_status && binding == m_binding &&
        historicalAccountIds == m_historicalAccountIds)
        return;
    m_status = status;
    m_binding = std::move(binding);
    m_historicalAccountIds = std::move(historicalAccountIds);
    emit changed();
}

LibrarySyncCompatibility LibrarySyncBindingController::compatibilityForCurrentSession() const
{
    switch (m_status) {
    case LibrarySyncBindingStatus::loading:
        return LibrarySyncCompatibility::loading;
    case LibrarySyncBindingStatus::legacyConflict:
        return LibrarySyncCompatibility::legacyConflict;
    case LibrarySyncBindingStatus::unbound:
    case LibrarySyncBindingStatus::bound:
        break;
    }
    const std::optional<QString> accountId = normalizedAccountText(m_session.accountId());
    // An unbound library reports `unboundWillBind` when someone is signed in. Otherwise the
    // comparison is exact against the stored id: a session id " a " against binding "a" is
    // `matching`.
    if (!m_binding)
        return accountId ? LibrarySyncCompatibility::unboundWillBind
                         : LibrarySyncCompatibility::signedOut;
    if (!accountId)
        return LibrarySyncCompatibility::signedOut;
    return *accountId == m_binding->accountId ? LibrarySyncCompatibility::matching
                                              : LibrarySyncCompatibility::mismatch;
}

bool LibrarySyncBindingController::isSyncAllowedForCurrentSession() const
{
    // Only `matching` allows sync; `loading`, `legacyConflict`, `signedOut`, `unboundWillBind` and
    // `mismatch` all refuse.
    return compatibilityForCurrentSession() == LibrarySyncCompatibility::matching;
}

void LibrarySyncBindingController::dispose()
{
    // Setting the flag makes every pending continuation and `publish` return without changing
    // state. The disconnect removes every receiver of `changed`.
    m_disposed = true;
    disconnect(this, &LibrarySyncBindingController::changed, nullptr, nullptr);
}

} // namespace vellora
