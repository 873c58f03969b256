/*
 * Decides whether the signed-in account may use cloud sync under the current legal documents and
 * keeps that decision in m_result, emitting changed when it moves. checkCloudAccess answers from
 * the cache while an allow is fresh or a refusal belongs to the same account; otherwise it shares
 * one in-flight runCheck. runCheck restores the session, asks the server for the legal status and
 * replays a locally recorded acceptance when the server wants one. Every change goes through
 * publish, which does nothing after dispose.
 */
#include "application/services/legal_cloud_access_controller.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_legal_acceptance_controller.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/auth_api_errors.h"

#include <stdexcept>
#include <utility>

namespace vellora {
namespace {

using AccessResult = LegalCloudAccessResult;
using AccessDisposition = LegalCloudAccessDisposition;

QFuture<void> readyFuture()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

LegalCloudAccessController::LegalCloudAccessController(AuthSessionManager& session,
                                                       LocalLegalAcceptanceController& local,
                                                       const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_local(local)
    , m_clock(clock)
{}

QFuture<LegalCloudAccessResult> LegalCloudAccessController::checkCloudAccess(bool forceRefresh)
{
    // forceRefresh skips both cached answers but still joins a check already in flight.
    if (!forceRefresh && (isAllowedCacheFresh() || isRefusalOfSignedInAccount()))
        return QtFuture::makeReadyFuture(m_result);
    if (m_check)
        return *m_check;
    QFuture<AccessResult> check =
        continueOn(this, runCheck(), [this](QFuture<AccessResult> finished) {
            // Cleared before the callers see the result, so a call made from there starts a fresh
            // check; a check that yields no value returns the last published result.
            m_check.reset();
            return resultOf(finished).value_or(m_result);
        });
    m_check = check;
    return check;
}

QFuture<LegalCloudAccessResult> LegalCloudAccessController::acceptCurrentLegalDocuments()
{
    // Account and payload are taken before the request, so the local record is marked for the
    // account signed in when the user accepted.
    const AccountId account = signedInAccountId();
    const LegalAcceptancePayload payload = m_session.currentLegalAcceptancePayload();
    return continueOn(this, m_session.acceptCurrentLegalDocuments(),
                      [this, account, payload](QFuture<LegalAcceptanceResponsePayload> sent) {
                          // After dispose the last result is returned and nothing is recorded or
                          // published.
                          if (m_disposed)
                              return m_result;
                          try {
                              sent.waitForFinished(); // finished: only rethrows
                              m_local.markSent(payload, account);
                              setAllowed(account);
                          } catch (...) {
                              failWith(std::current_exception());
                          }
                          return m_result;
                      });
}

void LegalCloudAccessController::markAcceptanceRequired(std::exception_ptr error)
{
    // The refusal is tied to whoever is signed in now; with nobody signed in it has no account, so
    // isRefusalOfSignedInAccount never matches it.
    refuse(signedInAccountId(), CapturedFailure(std::move(error)));
}

LegalCloudAccessController::AccountId LegalCloudAccessController::signedInAccountId() const
{
    if (m_session.status() != AuthSessionStatus::authenticated)
        return std::nullopt;
    // None unless authenticated, so every comparison with a cached account id fails while signed
    // out.
    return normalizedAccountText(m_session.accountId());
}

bool LegalCloudAccessController::isAllowedCacheFresh() const
{
    const AccountId account = signedInAccountId();
    // Example: an allow set at nowMs 10,000 stays fresh while nowMs is below 10,000 plus
    // allowedLifetimeMs, and only for the same account.
    return m_result.disposition == AccessDisposition::allowed && account &&
           account == m_allowedAccountId && m_allowedUntilMs && m_clock.nowMs() < *m_allowedUntilMs;
}

bool LegalCloudAccessController::isRefusalOfSignedInAccount() const
{
    // A refusal belongs to the account it was given for: another account signing in is asked.
    const AccountId account = signedInAccountId();
    return m_result.disposition == AccessDisposition::acceptanceRequired && account &&
           account == m_refusedAccountId;
}

QFuture<LegalCloudAccessResult> LegalCloudAccessController::runCheck()
{
    return continueOn(
        this, m_session.restore(), [this](QFuture<void> restored) -> QFuture<AccessResult> {
            restored.waitForFinished(); // finished: only rethrows
            const AccountId account = signedInAccountId();
            if (m_disposed)
                return QtFuture::makeReadyFuture(m_result);
            // With no auth client or nobody signed in, the allow cache is cleared and a default
            // result is published.
            if (!m_session.hasAuthApiClient() ||
                m_session.status() != AuthSessionStatus::authenticated) {
                // Nothing to guard.
                clearAllowedCache();
                publish({});
                return QtFuture::makeReadyFuture(m_result);
            }
            return continueOn(this, decideFromServer(account), [this](QFuture<void> decided) {
                try {
                    // Any failure in the server decision is published as statusUnavailable, and
                    // the check still ends with m_result.
                    decided.waitForFinished();
                } catch (...) {
                    failWith(std::current_exception());
                }
                return m_result;
            });
        });
}

QFuture<void> LegalCloudAccessController::decideFromServer(const AccountId& account)
{
    return continueOn(
        this, m_session.legalStatus(),
        [this, account](QFuture<LegalDocumentStatusPayload> answered) -> QFuture<void> {
            const std::optional<LegalDocumentStatusPayload> status = resultOf(answered);
            if (m_disposed)
                return readyFuture();
            // A cancelled status request counts as a failure: the throw reaches runCheck's catch
            // and becomes statusUnavailable.
            if (!status)
                throw std::runtime_error("The legal status check was cancelled.");
            if (status->requiresAcceptance)
                return replayLocalAcceptance(account);
            // When nothing needs accepting, the current payload is marked sent for this account
            // before the allow is cached.
            m_local.markSent(m_session.currentLegalAcceptancePayload(), account);
            setAllowed(account);
            return readyFuture();
        });
}

QFuture<void> LegalCloudAccessController::replayLocalAcceptance(const AccountId& account)
{
    // Only a record of this account, or one accepted before any account, is sent for it.
    const LegalAcceptancePayload payload = m_session.currentLegalAcceptancePayload();
    // Without a matching local record the account is refused with no error attached.
    if (!m_local.currentRecord(payload, account)) {
        refuse(account, std::nullopt);
        return readyFuture();
    }
    return continueOn(this, m_session.acceptCurrentLegalDocuments(),
                      [this, account, payload](QFuture<LegalAcceptanceResponsePayload> sent) {
                          if (m_disposed)
                              return;
                          try {
                              sent.waitForFinished(); // finished: only rethrows
                          } catch (const AuthApiException& error) {
                              // An unavailable backend leaves the local record in place and
                              // reports statusUnavailable; any other rejection clears the record
                              // and refuses the account.
                              if (error.isBackendUnavailable()) {
                                  // Kept for a later replay.
                                  failWith(std::current_exception());
                                  return;
                              }
                              m_local.clear();
                              refuse(account, CapturedFailure(std::current_exception()));
                              return;
                          } catch (...) {
                              m_local.clear();
                              refuse(account, CapturedFailure(std::current_exception()));
                              return;
                          }
                          m_local.markSent(payload, account);
                          setAllowed(account);
                      });
}

void LegalCloudAccessController::setAllowed(const AccountId& account)
{
    if (account) {
        m_allowedAccountId = account;
        // Example: at nowMs 10,000 the allow lasts until 10,000 plus allowedLifetimeMs.
        m_allowedUntilMs = m_clock.nowMs() + allowedLifetimeMs;
    } else {
        // An allow without an account caches nothing, so the next unforced check asks the server
        // again.
        clearAllowedCache();
    }
    publish({});
}

void LegalCloudAccessController::refuse(const AccountId& account,
                                        std::optional<CapturedFailure> error)
{
    clearAllowedCache();
    m_refusedAccountId = account;
    publish({AccessDisposition::acceptanceRequired, std::move(error)});
}

void LegalCloudAccessController::failWith(std::exception_ptr error)
{
    // A failure drops the allow cache but keeps m_refusedAccountId, which matters only while the
    // result is acceptanceRequired.
    clearAllowedCache();
    publish({AccessDisposition::statusUnavailable, CapturedFailure(std::move(error))});
}

void LegalCloudAccessController::clearAllowedCache()
{
    m_allowedAccountId.reset();
    m_allowedUntilMs.reset();
}

void LegalCloudAccessController::publish(LegalCloudAccessResult result)
{
    // An equal result is dropped, so changed fires only when the result actually moves.
    if (m_disposed || result == m_result)
        return;
    m_result = std::move(result);
    emit changed();
}

void LegalCloudAccessController::dispose()
{
    m_disposed = true;
    // Continuations still running after dispose find m_disposed set, publish ignores them, and no
    // receiver of changed is left connected.
    disconnect(this, &LegalCloudAccessController::changed, nullptr, nullptr);
}

} // namespace vellora
