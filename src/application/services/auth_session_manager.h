#pragma once

#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_access_token_provider.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vellora {

class AppLogger;
class AuthApiClient;
class AuthSessionStore;
class Clock;
class SyncDeviceIdProvider;

enum class AuthSessionStatus
{
    restoring, // the saved session is still being read
    signedOut,
    authenticated,
};

enum class AuthSessionPersistenceStatus
{
    available,   // secure storage works; a held session is saved
    temporary,   // signed in, but in memory only: secure storage is unavailable
    unavailable, // signed out, and secure storage could not be reached
};

// An account operation asked for what this build or device cannot give (no account service
// configured, no device id).
class AuthPreconditionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The account session of this device: restores the saved session, signs in and out, keeps the
// access token fresh and fronts the account service's other calls.
//
// Every asynchronous step checks, after each wait, that the session it started from is still
// current (a revision counter moved on by a sign-in, a clear or a failed save); a stale result is
// dropped. Saves and clears of the session store run one after another in the order asked, so a
// clear never overtakes an earlier save. One restore and at most one token refresh run at a
// time, shared by every caller. Tokens and passwords go only to the service and the session
// store: never into a log line or a failure's text.
class AuthSessionManager final : public QObject, public SyncAccessTokenProvider
{
    Q_OBJECT

public:
    static inline const QString notConfiguredMessage =
        QStringLiteral("Sync auth is not configured.");
    static inline const QString deviceIdRequiredMessage =
        QStringLiteral("A client device id is required for auth.");
    static inline const QString sessionRequiredMessage =
        QStringLiteral("Please sign in before continuing.");
    static inline const QString operationSupersededMessage =
        QStringLiteral("This sign-in attempt is no longer active. Please try again.");
    static inline const QString persistenceFailedMessage = QStringLiteral(
        "You signed in, but the app could not securely save your session on this device. Please "
        "try again. If it keeps happening, restart the app and try once more.");
    // A token with less time left than this counts as expired.
    static constexpr qint64 tokenExpiryMarginMs = 30'000;

    // `client` is null when the build has no account service; the store, device ids, client,
    // clock and logger must outlive the manager.
    AuthSessionManager(AuthSessionStore& store, SyncDeviceIdProvider& deviceIds,
                       AuthApiClient* client, const Clock& clock, AppLogger& logger,
                       QObject* parent = nullptr);
    ~AuthSessionManager() override;

    // Without a client the account screens say that account features are not configured.
    bool hasAuthApiClient() const { return m_client != nullptr; }
    AuthSessionStatus status() const { return m_status; }
    AuthSessionPersistenceStatus persistenceStatus() const { return m_persistence; }
    const std::optional<AuthRuntimeSession>& session() const { return m_session; }
    std::optional<QString> accountId() const;
    std::optional<QString> userEmail() const;
    std::optional<QString> displayName() const;
    std::optional<QString> accountName() const;
    std::optional<QString> clientDeviceId() const;

    // Reads the saved session once; every caller shares that read.
    QFuture<void> restore();
    QFuture<AuthRuntimeSession> login(const QString& email, const QString& password);
    // Creates the account; the session does not change (the new account signs in after its
    // e-mail is verified).
    QFuture<AuthRegistrationPayload>
    registerAccount(const std::optional<QString>& displayName, const QString& email,
                    const std::optional<LegalAcceptancePayload>& legalAcceptance,
                    const QString& password);
    QFuture<EmailVerificationPayload> confirmEmailVerification(const QString& code,
                                                               const QString& email);
    QFuture<EmailVerificationPayload> resendEmailVerification(const QString& email);
    QFuture<PasswordResetPayload> requestPasswordReset(const QString& email);
    QFuture<PasswordResetPayload> confirmPasswordReset(const QString& code, const QString& email,
                                                       const QString& newPassword);

    QFuture<std::optional<QString>> getAccessToken() override;
    QFuture<std::optional<QString>> refreshAccessToken() override;

    // Signs out here at once, then asks the service to revoke the token (whose answer is not
    // waited for by anything but the returned future, and whose failure is ignored).
    QFuture<void> logout();
    // Forgets the session and clears the saved one; fails when the store's clear fails.
    QFuture<void> clearLocalSession();

    QFuture<LegalDocumentStatusPayload> legalStatus();
    QFuture<LegalAcceptanceResponsePayload> acceptCurrentLegalDocuments();
    // Leaves the session alone: the caller decides what follows a deletion request.
    QFuture<AccountDeletionRequestResponsePayload> requestAccountDeletion();

    LegalAcceptancePayload currentLegalAcceptancePayload() const;
    AccountDeletionRequestPayload currentAccountDeletionRequestPayload() const;

    // Operations that end later still update the fields, but nobody is told any more.
    void dispose();

signals:
    // The status, the persistence status or the held session changed.
    void changed();

private:
    using Revision = quint64;
    using AppliedSession = std::optional<AuthRuntimeSession>;

    Revision advanceSessionRevision();
    bool isCurrent(Revision revision, const std::optional<AuthRuntimeSession>& expected) const;
    void notifyIfActive();

    template<typename T>
    QFuture<T> serializeSessionStore(std::function<QFuture<T>()> operation);

    QFuture<void> restoreLocalSession();
    QFuture<AuthRequestContext>
    buildRequestContext(const QString& email, const QString& password,
                        const std::optional<QString>& displayName,
                        const std::optional<LegalAcceptancePayload>& legalAcceptance);
    QFuture<AppliedSession> applyPayload(const AuthSessionPayload& payload, Revision revision,
                                         const std::optional<AuthRuntimeSession>& expected);
    QFuture<AppliedSession> handleSessionPersistenceFailure(std::exception_ptr error);
    bool isAccessTokenUsable(const AuthRuntimeSession& session) const;
    QFuture<std::optional<QString>> sharedRefresh();
    QFuture<std::optional<QString>> runRefresh();
    QFuture<void> clearSession(std::optional<Revision> expected);
    QFuture<void> revokeSession(const std::optional<AuthRuntimeSession>& session);
    QFuture<QString> requireAccessToken();
    // Fails with the "not configured" error when there is no client, else runs `call`.
    template<typename T>
    QFuture<T> withClient(const std::function<QFuture<T>(AuthApiClient&)>& call);
    template<typename T>
    QFuture<T> withClientAndToken(
        const std::function<QFuture<T>(AuthApiClient&, const QString& accessToken)>& call);
    // `answered` as it ended, unless the service refused its token (401): then the token is
    // refreshed once and `resend` sends the call again with the new one.
    template<typename T>
    QFuture<T>
    resendAfterRefusedToken(QFuture<T> answered,
                            const std::function<QFuture<T>(const QString& accessToken)>& resend);

    AuthSessionStore& m_store;
    SyncDeviceIdProvider& m_deviceIds;
    AuthApiClient* m_client;
    const Clock& m_clock;
    AppLogger& m_logger;

    AuthSessionStatus m_status = AuthSessionStatus::restoring;
    AuthSessionPersistenceStatus m_persistence = AuthSessionPersistenceStatus::available;
    std::optional<AuthRuntimeSession> m_session;
    std::optional<QFuture<void>> m_restoreOperation;
    // The refresh now running, told apart from an earlier one by its number.
    std::optional<QFuture<std::optional<QString>>> m_refreshOperation;
    quint64 m_refreshNumber = 0;
    Revision m_revision = 0;
    QFuture<void> m_storeQueue;
    bool m_disposed = false;
};

} // namespace vellora
