/*
 * Declares the account-service interface the sign-in flows call, and its HTTP implementation. Each
 * method returns a QFuture that resolves to a typed record, or to nothing for logout, and fails
 * with an exception instead of returning an error value. HttpAuthApiClient keeps only a reference
 * to the HttpClient it sends through. It holds its own AuthApiEndpoints copy, giving the URL for
 * each operation. Every public method goes through the private call or post helpers; the public
 * methods only build bodies and name the operation used for error wording.
 */
#pragma once

#include "infrastructure/network/auth_api_endpoints.h"
#include "infrastructure/network/auth_api_errors.h"
#include "infrastructure/network/auth_session_records.h"

#include <QFuture>

#include <chrono>

namespace vellora {

// Forward declarations are enough here, since this header holds only a reference to HttpClient.
class HttpClient;
struct HttpResponse;

// The account service's calls. Each fails with AuthApiException, or with ReplyFormatException
// when a successful reply breaks its record's rules.
class AuthApiClient
{
public:
    virtual ~AuthApiClient() = default;

    // Registration resolves to its own payload type, while login and refresh both resolve to a
    // session.
    virtual QFuture<AuthRegistrationPayload> registerAccount(const AuthRequestContext& context) = 0;
    virtual QFuture<AuthSessionPayload> login(const AuthRequestContext& context) = 0;
    virtual QFuture<AuthSessionPayload> refresh(const QString& refreshToken) = 0;
    // Logout takes the same refresh token as refresh and resolves with no value once the server
    // answers with a 2xx status.
    virtual QFuture<void> logout(const QString& refreshToken) = 0;
    virtual QFuture<EmailVerificationPayload> confirmEmailVerification(const QString& code,
                                                                       const QString& email) = 0;
    virtual QFuture<EmailVerificationPayload> resendEmailVerification(const QString& email) = 0;
    virtual QFuture<PasswordResetPayload> requestPasswordReset(const QString& email) = 0;
    virtual QFuture<PasswordResetPayload>
    confirmPasswordReset(const QString& code, const QString& email, const QString& newPassword) = 0;
    // Legal status, legal acceptance and account deletion are the only calls that take an access
    // token; the rest send no authorization header.
    virtual QFuture<LegalDocumentStatusPayload> legalStatus(const QString& accessToken) = 0;
    virtual QFuture<LegalAcceptanceResponsePayload>
    acceptLegalDocuments(const LegalAcceptancePayload& payload, const QString& accessToken) = 0;
    virtual QFuture<AccountDeletionRequestResponsePayload>
    requestAccountDeletion(const QString& accessToken,
                           const AccountDeletionRequestPayload& payload) = 0;
};

// JSON over HTTP, 10 seconds a call, no redirects followed (an account call answered from
// elsewhere would hand credentials on), certificates always checked by the HTTP client.
class HttpAuthApiClient final : public AuthApiClient
{
public:
    // Set on each request as its timeout; a Timeout failure from the HTTP client becomes the "took
    // too long" message with backendUnavailableCode.
    static constexpr std::chrono::milliseconds timeout{10'000};

    // The endpoints are taken by value and moved in; the HttpClient is only referenced, so it must
    // outlive this object.
    HttpAuthApiClient(HttpClient& http, AuthApiEndpoints endpoints);

    QFuture<AuthRegistrationPayload> registerAccount(const AuthRequestContext& context) override;
    QFuture<AuthSessionPayload> login(const AuthRequestContext& context) override;
    QFuture<AuthSessionPayload> refresh(const QString& refreshToken) override;
    QFuture<void> logout(const QString& refreshToken) override;
    QFuture<EmailVerificationPayload> confirmEmailVerification(const QString& code,
                                                               const QString& email) override;
    QFuture<EmailVerificationPayload> resendEmailVerification(const QString& email) override;
    QFuture<PasswordResetPayload> requestPasswordReset(const QString& email) override;
    QFuture<PasswordResetPayload> confirmPasswordReset(const QString& code, const QString& email,
                                                       const QString& newPassword) override;
    QFuture<LegalDocumentStatusPayload> legalStatus(const QString& accessToken) override;
    QFuture<LegalAcceptanceResponsePayload>
    acceptLegalDocuments(const LegalAcceptancePayload& payload,
                         const QString& accessToken) override;
    QFuture<AccountDeletionRequestResponsePayload>
    requestAccountDeletion(const QString& accessToken,
                           const AccountDeletionRequestPayload& payload) override;

private:
    // The reply object of a successful call (empty when it had none), or the failure.
    QFuture<nlohmann::ordered_json> call(AuthRequestOperation operation, const QUrl& url,
                                         const std::optional<nlohmann::ordered_json>& body,
                                         const QString& bearerToken = {});
    // Used by every call with a body whose reply maps to a record through Record::fromJson. It is
    // defined in the source file, so it is only instantiated there.
    template<typename Record>
    QFuture<Record> post(AuthRequestOperation operation, const QUrl& url,
                         const nlohmann::ordered_json& body, const QString& bearerToken = {});

    // Not owned. If it is destroyed mid-call, the pending future ends cancelled and its
    // continuation in call is skipped.
    HttpClient& m_http;
    AuthApiEndpoints m_endpoints;
};

} // namespace vellora
