#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace vellora {

// The one failure of account calls, with a message fit to show the user.
class AuthApiException : public std::runtime_error
{
public:
    static inline const QString backendUnavailableCode = QStringLiteral("backend_unavailable");
    static inline const QString sessionRequiredCode = QStringLiteral("auth_session_required");
    static inline const QString operationSupersededCode =
        QStringLiteral("auth_operation_superseded");
    static inline const QString sessionPersistenceFailedCode =
        QStringLiteral("session_persistence_failed");

    AuthApiException(QString message, std::optional<int> statusCode = std::nullopt,
                     std::optional<QString> code = std::nullopt,
                     std::optional<qint64> retryAfterSeconds = std::nullopt);

    const QString& message() const { return m_message; }
    const std::optional<int>& statusCode() const { return m_statusCode; }
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<qint64>& retryAfterSeconds() const { return m_retryAfterSeconds; }

    bool isBackendUnavailable() const;
    bool isSessionPersistenceFailure() const;
    // "AuthApiException(401, invalid_credentials, Incorrect email or password., null)".
    QString toString() const;

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_code;
    std::optional<qint64> m_retryAfterSeconds;
};

// Which call a failure belongs to; it decides some of the messages.
enum class AuthRequestOperation
{
    registration,
    login,
    refresh,
    logout,
    emailVerificationConfirm,
    emailVerificationResend,
    passwordResetRequest,
    passwordResetConfirm,
    legalStatus,
    legalAcceptance,
    accountDeletionRequest,
};

// What an error reply said.
struct ParsedAuthError
{
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<qint64> retryAfterSeconds;

    bool operator==(const ParsedAuthError&) const = default;
};

// Reads the code, message and wait from the reply object, its "error" object and the objects of
// its "errors" list, in that order.
ParsedAuthError parseAuthErrorResponse(const nlohmann::ordered_json& object);

// Trimmed, lower case, each run of white space, "." and "-" one "_".
QString normalizeAuthErrorCode(const QString& code);

// "45s" below a minute, else "m:ss" ("62:05").
QString formatRetryAfter(qint64 seconds);

// The message the user sees for a failed call: the code's when the server's own is missing or
// technical, else the server's, else the status's, else a generic one.
QString resolvedAuthErrorMessage(const std::optional<QString>& serverMessage,
                                 const std::optional<QString>& code, AuthRequestOperation operation,
                                 const std::optional<qint64>& retryAfterSeconds, int statusCode);

} // namespace vellora
