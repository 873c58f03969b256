/*
 * Keeps this device's account session in memory and in the session store, and wraps every
 * account-service call in futures chained through continueOn with the manager as context. Sign-in
 * and refresh both go through applyPayload, which saves the session through the store queue and
 * only then adopts it. Clears and failed saves move the revision, so results still in flight are
 * dropped. getAccessToken and refreshAccessToken first wait for the shared restore, then either
 * hand out the held token or join the one running refresh. Calls that need a token go through
 * withClientAndToken, which retries once after a 401 with a refreshed token.
 */
#include "auth_session_manager.h"

#include "application/services/legal_document_catalog.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Wraps an already known value, so early returns have the same type as the asynchronous paths.
template<typename T>
QFuture<T> readyFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// A void future that has already finished; it seeds the store queue and stands for "nothing to
// wait for".
QFuture<void> finishedFuture()
{
    return QtFuture::makeReadyFuture();
}

// A future already holding `error`, so precondition failures reach callers the same way service
// failures do.
template<typename T>
QFuture<T> failedFuture(std::exception_ptr error)
{
    return QtFuture::makeExceptionalFuture<T>(std::move(error));
}

// Runs `start`, turning a failure it throws at once into a failed future, so that every
// failure reaches the caller the same way.
template<typename Start>
auto startedFuture(Start&& start) -> decltype(start())
{
    using Value = typename detail::Continued<decltype(start())>::Value;
    // Only exceptions thrown while `start` runs are caught here; a returned future that fails
    // later is passed through unchanged.
    try {
        return start();
    } catch (...) {
        return failedFuture<Value>(std::current_exception());
    }
}

// The value of a finished future; rethrows its failure. A future cancelled because what ran it
// went away ends the waiting operation too.
template<typename T>
T valueOfFinished(QFuture<T> finished)
{
    std::optional<T> value = resultOf(std::move(finished));
    // The empty case becomes a runtime_error, so callers see cancellation as a failure rather than
    // as a default value.
    if (!value)
        throw std::runtime_error("The operation was cancelled.");
    return std::move(*value);
}

// Status codes 400, 401 and 403 count as the service rejecting the refresh token. A missing status
// (no reply) or any other code, such as 500, does not, and runRefresh keeps the session for those.
bool isRefreshRefusal(const AuthApiException& failure)
{
    const std::optional<int>& status = failure.statusCode();
    return status && (*status == 400 || *status == 401 || *status == 403);
}

// Only the exception's text goes into the log details, under the key "error".
LogDetails persistenceErrorDetails(const std::exception& error)
{
    return {{u"error"_s, QString::fromUtf8(error.what())}};
}

} // namespace

// m_storeQueue starts as a finished future, so the first serialized store operation runs without
// waiting.
AuthSessionManager::AuthSessionManager(AuthSessionStore& store, SyncDeviceIdProvider& deviceIds,
                                       AuthApiClient* client, const Clock& clock, AppLogger& logger,
                                       QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_deviceIds(deviceIds)
    , m_client(client)
    , m_clock(clock)
    , m_logger(logger)
    , m_storeQueue(finishedFuture())
{}

AuthSessionManager::~AuthSessionManager() = default;

// Each of these accessors yields nothing while no session is held, for example before restore
// finishes or after a sign-out.
std::optional<QString> AuthSessionManager::accountId() const
{
    return m_session ? m_session->accountId() : std::nullopt;
}

std::optional<QString> AuthSessionManager::userEmail() const
{
    return m_session ? m_session->userEmail() : std::nullopt;
}

std::optional<QString> AuthSessionManager::displayName() const
{
    return m_session ? m_session->displayName() : std::nullopt;
}

std::optional<QString> AuthSessionManager::accountName() const
{
    return m_session ? m_session->accountName() : std::nullopt;
}

std::optional<QString> AuthSessionManager::clientDeviceId() const
{
    return m_session ? m_session->clientDeviceId() : std::nullopt;
}

// Invalidates every operation that captured the old revision; callers keep the returned value to
// recognise their own later steps.
AuthSessionManager::Revision AuthSessionManager::advanceSessionRevision()
{
    ++m_revision;
    // A running refresh goes on, but finds the revision moved and drops its result.
    m_refreshOperation.reset();
    // Later restore() calls return at once; a read still running drops its result.
    m_restoreOperation = finishedFuture();
    // Without this, a sign-in or clear made during the initial read would leave the status stuck
    // at restoring, because the dropped read never sets it.
    if (m_status == AuthSessionStatus::restoring)
        m_status = AuthSessionStatus::signedOut;
    return m_revision;
}

// An empty `expected` means only the revision must match. With a session given, the held session
// must also equal it. That lets a refresh notice that another refresh replaced the tokens it
// started from, since applyPayload does not move the revision.
bool AuthSessionManager::isCurrent(Revision revision,
                                   const std::optional<AuthRuntimeSession>& expected) const
{
    return m_revision == revision && (!expected || m_session == expected);
}

// Every change notice goes through here, so dispose() silences all of them.
void AuthSessionManager::notifyIfActive()
{
    if (!m_disposed)
        emit changed();
}

template<typename T>
QFuture<T> AuthSessionManager::serializeSessionStore(std::function<QFuture<T>()> operation)
{
    // Each operation waits for the one before, however that ended; the caller gets this
    // operation's own outcome, and the queue goes on after it whatever that is.
    QFuture<T> result =
        continueOn(this, m_storeQueue,
                   [operation = std::move(operation)](QFuture<void>) { return operation(); });
    // m_storeQueue is replaced before returning, so an operation queued right after this call
    // waits for this one, keeping call order.
    m_storeQueue = continueOn(this, result, [](QFuture<T>) {});
    return result;
}

// Returns at once when a session is already held, even if a restore future is still stored.
// Otherwise the first call starts the read, and later calls get the same future until
// advanceSessionRevision replaces it with a finished one.
QFuture<void> AuthSessionManager::restore()
{
    if (m_session)
        return finishedFuture();
    if (!m_restoreOperation)
        m_restoreOperation = restoreLocalSession();
    return *m_restoreOperation;
}

QFuture<void> AuthSessionManager::restoreLocalSession()
{
    // The revision is captured before the read starts, so a sign-in or clear made during the read
    // makes the check below drop its result.
    const Revision revision = m_revision;
    return continueOn(
        this, startedFuture([this] { return m_store.read(); }),
        [this, revision](QFuture<std::optional<AuthStoredSession>> read) -> QFuture<void> {
            if (m_revision != revision)
                return finishedFuture();
            try {
                const std::optional<AuthStoredSession> stored = valueOfFinished(std::move(read));
                if (stored) {
                    m_session = AuthRuntimeSession::fromStoredSession(*stored);
                    m_status = AuthSessionStatus::authenticated;
                } else {
                    m_session.reset();
                    m_status = AuthSessionStatus::signedOut;
                }
                // A successful read, with or without a saved session, shows that the store works.
                m_persistence = AuthSessionPersistenceStatus::available;
            } catch (const AuthSessionStoreUnavailableException&) {
                // An unreachable store is not treated as a corrupt one. The saved session is left
                // in place, and only the persistence status says it could not be read.
                m_session.reset();
                m_status = AuthSessionStatus::signedOut;
                m_persistence = AuthSessionPersistenceStatus::unavailable;
            } catch (...) {
                // Unreadable metadata and the like: what is saved cannot be trusted.
                return clearSession(revision);
            }
            // Reached only on the success and unavailable paths; clearSession sends its own
            // notice.
            notifyIfActive();
            return finishedFuture();
        });
}

QFuture<AuthRuntimeSession> AuthSessionManager::login(const QString& email, const QString& password)
{
    // Without a client the failure is returned, not thrown, and the revision does not move.
    if (!m_client)
        return failedFuture<AuthRuntimeSession>(
            std::make_exception_ptr(AuthPreconditionError(notConfiguredMessage.toStdString())));
    // Moving the revision first drops any running restore or refresh and any sign-in started
    // earlier, so the latest sign-in wins.
    const Revision revision = advanceSessionRevision();
    const QFuture<AuthSessionPayload> reply =
        continueOn(this, buildRequestContext(email, password, std::nullopt, std::nullopt),
                   [this](QFuture<AuthRequestContext> context) {
                       return m_client->login(valueOfFinished(std::move(context)));
                   });
    const QFuture<AppliedSession> applied =
        continueOn(this, reply, [this, revision](QFuture<AuthSessionPayload> payload) {
            return applyPayload(valueOfFinished(std::move(payload)), revision, std::nullopt);
        });
    return continueOn(this, applied,
                      [this, revision](QFuture<AppliedSession> finished) -> AuthRuntimeSession {
                          const AppliedSession session = valueOfFinished(std::move(finished));
                          // An empty AppliedSession means applyPayload found the attempt stale. A
                          // revision moved after the save (for example, a logout during the save)
                          // gives the same superseded error.
                          if (!session || m_revision != revision) {
                              throw AuthApiException(operationSupersededMessage, std::nullopt,
                                                     AuthApiException::operationSupersededCode);
                          }
                          return *session;
                      });
}

QFuture<AuthRegistrationPayload>
AuthSessionManager::registerAccount(const std::optional<QString>& displayName, const QString& email,
                                    const std::optional<LegalAcceptancePayload>& legalAcceptance,
                                    const QString& password)
{
    // Registration goes through withClient and never touches the session or the revision, unlike
    // login.
    return withClient<AuthRegistrationPayload>([=, this](AuthApiClient& client) {
        return continueOn(this, buildRequestContext(email, password, displayName, legalAcceptance),
                          [&client](QFuture<AuthRequestContext> context) {
                              return client.registerAccount(valueOfFinished(std::move(context)));
                          });
    });
}

QFuture<EmailVerificationPayload> AuthSessionManager::confirmEmailVerification(const QString& code,
                                                                               const QString& email)
{
    // The by-reference capture works here because withClient runs the lambda before it returns.
    return withClient<EmailVerificationPayload>(
        [&](AuthApiClient& client) { return client.confirmEmailVerification(code, email); });
}

QFuture<EmailVerificationPayload> AuthSessionManager::resendEmailVerification(const QString& email)
{
    return withClient<EmailVerificationPayload>(
        [&](AuthApiClient& client) { return client.resendEmailVerification(email); });
}

QFuture<PasswordResetPayload> AuthSessionManager::requestPasswordReset(const QString& email)
{
    return withClient<PasswordResetPayload>(
        [&](AuthApiClient& client) { return client.requestPasswordReset(email.trimmed()); });
}

QFuture<PasswordResetPayload> AuthSessionManager::confirmPasswordReset(const QString& code,
                                                                       const QString& email,
                                                                       const QString& newPassword)
{
    return withClient<PasswordResetPayload>([&](AuthApiClient& client) {
        // Codes and e-mail addresses are trimmed, but passwords never are, so surrounding spaces
        // stay part of the password.
        return client.confirmPasswordReset(code.trimmed(), email.trimmed(), newPassword);
    });
}

QFuture<AuthRequestContext> AuthSessionManager::buildRequestContext(
    const QString& email, const QString& password, const std::optional<QString>& displayName,
    const std::optional<LegalAcceptancePayload>& legalAcceptance)
{
    // The device id is fetched first. The e-mail, password and optional fields are copied into the
    // continuation, because it may run after this call has returned.
    return continueOn(this, startedFuture([this] { return m_deviceIds.getDeviceId(); }),
                      [=](QFuture<QString> deviceId) {
                          const QString id = valueOfFinished(std::move(deviceId));
                          // A blank id (empty or only spaces) fails before anything is sent; a
                          // valid id is sent untrimmed.
                          if (id.trimmed().isEmpty())
                              throw AuthPreconditionError(deviceIdRequiredMessage.toStdString());
                          return AuthRequestContext{
                              .email = email.trimmed(),
                              .password = password,
                              .clientDeviceId = id,
                              .platform = LegalDocumentCatalog::platform,
                              .displayName = displayName ? std::optional(displayName->trimmed())
                                                         : std::nullopt,
                              .legalAcceptance = legalAcceptance,
                          };
                      });
}

QFuture<AuthSessionManager::AppliedSession>
AuthSessionManager::applyPayload(const AuthSessionPayload& payload, Revision revision,
                                 const std::optional<AuthRuntimeSession>& expected)
{
    // Runs inside the store queue, so this save can neither overtake nor be overtaken by a clear
    // queued before or after it.
    return serializeSessionStore<AppliedSession>([this, payload, revision,
                                                  expected]() -> QFuture<AppliedSession> {
        // Checked again once the queue reaches this save, because earlier queued operations may
        // have moved the revision meanwhile.
        if (!isCurrent(revision, expected))
            return readyFuture(AppliedSession());
        const AuthRuntimeSession session = AuthRuntimeSession::fromPayload(payload);
        return continueOn(
            this, startedFuture([&] { return m_store.write(session.toStoredSession()); }),
            [this, session, revision, expected](QFuture<void> written) -> QFuture<AppliedSession> {
                AuthSessionPersistenceStatus persistence = AuthSessionPersistenceStatus::available;
                try {
                    written.waitForFinished(); // finished: only rethrows
                } catch (const AuthSessionStoreUnavailableException&) {
                    // An unreachable store still signs the user in, but only in memory.
                    persistence = AuthSessionPersistenceStatus::temporary;
                } catch (...) {
                    // Any other write failure signs out and fails the operation, unless the
                    // attempt is already stale; then it yields an empty result instead.
                    if (!isCurrent(revision, expected))
                        return readyFuture(AppliedSession());
                    return handleSessionPersistenceFailure(std::current_exception());
                }
                // What was written when no longer current stays: a clear queued after it
                // removes it.
                if (!isCurrent(revision, expected))
                    return readyFuture(AppliedSession());
                m_session = session;
                m_status = AuthSessionStatus::authenticated;
                m_persistence = persistence;
                notifyIfActive();
                return readyFuture(AppliedSession(session));
            });
    });
}

QFuture<AuthSessionManager::AppliedSession>
AuthSessionManager::handleSessionPersistenceFailure(std::exception_ptr error)
{
    // Rethrows the error to recover its text; exceptions not derived from std::exception are
    // logged without details.
    const auto log = [this](const QString& message, std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            m_logger.error(message, LogCategory::sync, persistenceErrorDetails(exception),
                           LogValue(exception));
        } catch (...) {
            m_logger.error(message, LogCategory::sync);
        }
    };
    log(u"auth session persistence failed"_s, error);
    // Moving the revision here drops the failed attempt's later steps and any running refresh or
    // restore.
    const Revision revision = advanceSessionRevision();
    m_session.reset();
    m_status = AuthSessionStatus::signedOut;
    // Reset to available even though the store just failed; the clear below does not change it,
    // even when the clear itself fails.
    m_persistence = AuthSessionPersistenceStatus::available;
    // Runs inside the queued save that failed, so it is not queued itself.
    return continueOn(this, startedFuture([this] { return m_store.clear(); }),
                      [this, revision, log](QFuture<void> cleared) -> AppliedSession {
                          try {
                              cleared.waitForFinished(); // finished: only rethrows
                          } catch (...) {
                              log(u"auth session cleanup after persistence failure also failed"_s,
                                  std::current_exception());
                          }
                          // Stays quiet if another sign-in or clear has moved the revision in the
                          // meantime.
                          if (m_revision == revision)
                              notifyIfActive();
                          // The caller always gets the persistence failure, whether or not the
                          // clear worked.
                          throw AuthApiException(persistenceFailedMessage, std::nullopt,
                                                 AuthApiException::sessionPersistenceFailedCode);
                      });
}

bool AuthSessionManager::isAccessTokenUsable(const AuthRuntimeSession& session) const
{
    // A missing token, a blank one or a missing expiry time makes the token unusable, so a session
    // without an expiry always refreshes.
    if (!session.accessToken || session.accessToken->trimmed().isEmpty() ||
        !session.accessTokenExpiresAt)
        return false;
    // Example: with now at 1,000,000 ms and the 30,000 ms margin, a token expiring at 1,030,000 ms
    // or earlier is refused, and one expiring at 1,030,001 ms is used.
    const UtcTime deadline{std::chrono::milliseconds(m_clock.nowMs() + tokenExpiryMarginMs)};
    return *session.accessTokenExpiresAt > deadline;
}

QFuture<std::optional<QString>> AuthSessionManager::getAccessToken()
{
    // The revision is captured before restore(), so a sign-in or sign-out made during the restore
    // wait yields no token.
    const Revision revision = m_revision;
    return continueOn(this, restore(),
                      [this, revision](QFuture<void>) -> QFuture<std::optional<QString>> {
                          // A failed restore has cleared (or tried to clear) the session: the
                          // checks below give none then.
                          if (m_revision != revision || !m_session)
                              return readyFuture(std::optional<QString>());
                          if (isAccessTokenUsable(*m_session))
                              return readyFuture(m_session->accessToken);
                          // A stale or missing token joins the running refresh instead of starting
                          // a second one.
                          return sharedRefresh();
                      });
}

// Unlike getAccessToken, this refreshes even when the held token still looks usable; runRefresh
// gives nothing when no session is held.
QFuture<std::optional<QString>> AuthSessionManager::refreshAccessToken()
{
    const Revision revision = m_revision;
    return continueOn(this, restore(),
                      [this, revision](QFuture<void>) -> QFuture<std::optional<QString>> {
                          if (m_revision != revision)
                              return readyFuture(std::optional<QString>());
                          return sharedRefresh();
                      });
}

QFuture<std::optional<QString>> AuthSessionManager::sharedRefresh()
{
    if (m_refreshOperation)
        return *m_refreshOperation;
    QFuture<std::optional<QString>> refresh = runRefresh();
    // A refresh that is already finished here (such as in the no-client or no-session case) is not
    // stored, so the next caller starts afresh.
    if (refresh.isFinished())
        return refresh;
    // The number lets the finished handler tell whether m_refreshOperation still holds this
    // refresh. If advanceSessionRevision reset it and a newer refresh took its place, the older
    // refresh must not clear the newer one.
    const quint64 number = ++m_refreshNumber;
    m_refreshOperation = refresh;
    whenFinished(this, refresh, [this, number](const QFuture<std::optional<QString>>&) {
        if (m_refreshNumber == number)
            m_refreshOperation.reset();
    });
    return refresh;
}

QFuture<std::optional<QString>> AuthSessionManager::runRefresh()
{
    if (!m_client || !m_session)
        return readyFuture(std::optional<QString>());
    const Revision revision = m_revision;
    // The session is copied so the refresh token sent stays fixed, and so applyPayload can check
    // that nothing replaced the session meanwhile.
    const AuthRuntimeSession held = *m_session;
    const QFuture<AuthSessionPayload> reply =
        startedFuture([&] { return m_client->refresh(held.refreshToken); });
    const QFuture<AppliedSession> applied =
        continueOn(this, reply, [this, revision, held](QFuture<AuthSessionPayload> payload) {
            return applyPayload(valueOfFinished(std::move(payload)), revision, held);
        });
    return continueOn(this, applied,
                      [this, revision,
                       held](QFuture<AppliedSession> finished) -> QFuture<std::optional<QString>> {
                          try {
                              const AppliedSession session = valueOfFinished(std::move(finished));
                              // A stale result yields no token rather than the new one.
                              if (session && m_revision == revision)
                                  return readyFuture(session->accessToken);
                          } catch (const AuthApiException& failure) {
                              // Only a refusal ends the session; an unreachable or failing service
                              // leaves it for the next request to try again.
                              if (isCurrent(revision, held) && isRefreshRefusal(failure)) {
                                  return continueOn(
                                      this, clearSession(revision), [](QFuture<void> cleared) {
                                          try {
                                              cleared.waitForFinished(); // finished: only rethrows
                                          } catch (...) {
                                              // The session is gone from memory; the store's state
                                              // shows in the persistence status.
                                          }
                                          return std::optional<QString>();
                                      });
                              }
                          } catch (...) {
                              // A reply that breaks the session record keeps the session.
                          }
                          // Every path that returns neither a token nor a clear ends here with no
                          // token, including stale results and failures that are not refusals.
                          return readyFuture(std::optional<QString>());
                      });
}

// A set `expected` clears only while the revision is still that value, as used by a failed restore
// or a refused refresh; nullopt clears unconditionally.
QFuture<void> AuthSessionManager::clearSession(std::optional<Revision> expected)
{
    if (expected && *expected != m_revision)
        return finishedFuture();
    const Revision revision = advanceSessionRevision();
    // Memory is cleared at once, before the queued store clear runs, so callers see the signed-out
    // state straight away.
    m_session.reset();
    m_status = AuthSessionStatus::signedOut;
    QFuture<void> cleared = serializeSessionStore<void>([this, revision] {
        return continueOn(this, startedFuture([this] { return m_store.clear(); }),
                          [this, revision](QFuture<void> finished) {
                              AuthSessionPersistenceStatus persistence =
                                  AuthSessionPersistenceStatus::available;
                              try {
                                  finished.waitForFinished(); // finished: only rethrows
                              } catch (const AuthSessionStoreUnavailableException&) {
                                  // Only an unreachable store is caught here; any other clear
                                  // failure reaches the returned future.
                                  persistence = AuthSessionPersistenceStatus::unavailable;
                              }
                              // Notifies only when the status actually changed, and only if no
                              // later sign-in or clear has moved the revision.
                              if (m_revision == revision && persistence != m_persistence) {
                                  m_persistence = persistence;
                                  notifyIfActive();
                              }
                          });
    });
    // This notice reports the signed-out state in memory; the store's outcome may send a second
    // one later.
    notifyIfActive();
    return cleared;
}

QFuture<void> AuthSessionManager::clearLocalSession()
{
    return clearSession(std::nullopt);
}

QFuture<void> AuthSessionManager::logout()
{
    const Revision revision = m_revision;
    return continueOn(this, restore(), [this, revision](QFuture<void>) -> QFuture<void> {
        if (m_revision != revision)
            return finishedFuture();
        // The session is taken after the restore wait, so a saved session that is still being read
        // gets revoked too.
        const std::optional<AuthRuntimeSession> held = m_session;
        // Signed out here before the service is asked.
        const QFuture<void> cleared = clearLocalSession();
        const QFuture<void> revoked = revokeSession(held);
        // Waits for the revoke, then takes the clear's outcome: a failing clear fails logout, and
        // a failing revoke does not.
        return continueOn(this, revoked, [cleared](QFuture<void>) { return cleared; });
    });
}

QFuture<void> AuthSessionManager::revokeSession(const std::optional<AuthRuntimeSession>& session)
{
    // With no session or no client there is nothing to revoke; the local sign-out has already
    // happened.
    if (!session || !m_client)
        return finishedFuture();
    return continueOn(this, startedFuture([&] { return m_client->logout(session->refreshToken); }),
                      [](QFuture<void> finished) {
                          try {
                              finished.waitForFinished(); // finished: only rethrows
                          } catch (...) {
                              // The local sign-out stands whatever the service says.
                          }
                      });
}

QFuture<QString> AuthSessionManager::requireAccessToken()
{
    return continueOn(this, getAccessToken(), [](QFuture<std::optional<QString>> finished) {
        const std::optional<QString> token = valueOfFinished(std::move(finished));
        // No token or a blank one becomes the session-required error, which is what token-needing
        // calls fail with when signed out.
        if (!token || token->trimmed().isEmpty())
            throw AuthApiException(sessionRequiredMessage, std::nullopt,
                                   AuthApiException::sessionRequiredCode);
        return *token;
    });
}

template<typename T>
QFuture<T> AuthSessionManager::withClient(const std::function<QFuture<T>(AuthApiClient&)>& call)
{
    if (!m_client)
        return failedFuture<T>(
            std::make_exception_ptr(AuthPreconditionError(notConfiguredMessage.toStdString())));
    // `call` is invoked before withClient returns, and anything it throws becomes a failed future.
    return startedFuture([&] { return call(*m_client); });
}

template<typename T>
QFuture<T> AuthSessionManager::withClientAndToken(
    const std::function<QFuture<T>(AuthApiClient&, const QString& accessToken)>& call)
{
    // `call` is copied into each continuation because they run after this returns; `client` is a
    // reference to *m_client.
    return withClient<T>([this, call](AuthApiClient& client) {
        return continueOn(
            this, requireAccessToken(), [this, &client, call](QFuture<QString> token) {
                const QFuture<T> first = call(client, valueOfFinished(std::move(token)));
                return continueOn(this, first, [this, &client, call](QFuture<T> answered) {
                    return resendAfterRefusedToken<T>(
                        std::move(answered),
                        [&client, call](const QString& t) { return call(client, t); });
                });
            });
    });
}

template<typename T>
QFuture<T> AuthSessionManager::resendAfterRefusedToken(
    QFuture<T> answered, const std::function<QFuture<T>(const QString& accessToken)>& resend)
{
    try {
        answered.waitForFinished(); // finished: only rethrows
        return answered;
    } catch (const AuthApiException& failure) {
        // Only a 401 leads to a retry; a 403 or any other failure is returned as it came.
        if (failure.statusCode() != 401)
            return answered;
    } catch (...) {
        return answered;
    }
    // The service ended the token before its expiry (or revoked it): a fresh one is asked for
    // once, and the call sent once more with it. Without one, the refusal stands.
    return continueOn(this, refreshAccessToken(),
                      [answered, resend](QFuture<std::optional<QString>> renewed) -> QFuture<T> {
                          const std::optional<QString> token = valueOfFinished(std::move(renewed));
                          // If the refresh gave nothing (for example, the refresh token was
                          // refused and the session cleared), the original 401 answer is returned.
                          if (!token || token->trimmed().isEmpty())
                              return answered;
                          // A 401 from the resend is returned as it is, with no further retry.
                          return startedFuture([&] { return resend(*token); });
                      });
}

QFuture<LegalDocumentStatusPayload> AuthSessionManager::legalStatus()
{
    return withClientAndToken<LegalDocumentStatusPayload>(
        [](AuthApiClient& client, const QString& token) { return client.legalStatus(token); });
}

QFuture<LegalAcceptanceResponsePayload> AuthSessionManager::acceptCurrentLegalDocuments()
{
    return withClientAndToken<LegalAcceptanceResponsePayload>(
        [payload = currentLegalAcceptancePayload()](AuthApiClient& client, const QString& token) {
            return client.acceptLegalDocuments(payload, token);
        });
}

QFuture<AccountDeletionRequestResponsePayload> AuthSessionManager::requestAccountDeletion()
{
    // As with legal acceptance, the deletion payload is fixed before the first send and reused on
    // a resend.
    return withClientAndToken<AccountDeletionRequestResponsePayload>(
        [payload = currentAccountDeletionRequestPayload()](AuthApiClient& client,
                                                           const QString& token) {
            return client.requestAccountDeletion(token, payload);
        });
}

LegalAcceptancePayload AuthSessionManager::currentLegalAcceptancePayload() const
{
    // Both payloads take the system locale tag at the moment they are built.
    return LegalDocumentCatalog::acceptancePayload(systemLocaleTag());
}

AccountDeletionRequestPayload AuthSessionManager::currentAccountDeletionRequestPayload() const
{
    return AccountDeletionRequestPayload{.platform = LegalDocumentCatalog::platform,
                                         .locale = systemLocaleTag()};
}

void AuthSessionManager::dispose()
{
    m_disposed = true;
    // Besides stopping later emits, this drops every existing connection to changed().
    disconnect(this, &AuthSessionManager::changed, nullptr, nullptr);
}

} // namespace vellora
