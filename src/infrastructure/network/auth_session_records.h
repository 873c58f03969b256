#pragma once

#include "core/utils/iso8601_time.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace vellora {

// A reply of the account service, or saved session metadata, that breaks the reading rules. The
// message names the first failing key.
class ReplyFormatException : public std::runtime_error
{
public:
    explicit ReplyFormatException(const QString& message);
};

// Decodes JSON text holding one object; "Expected a JSON object." for any other value. Text
// that does not decode fails with ReplyFormatException too, never with the JSON library's error.
nlohmann::ordered_json decodeReplyObject(const QString& text);

// The reading rules of the service's JSON objects, shared by every reply record.
namespace reply_field {

// The value under `key`, or nullptr when the object has none.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& object, const char* key);
// An integer exactly: a JSON integer within 64 bits, or a real number with a whole value that
// fits them (7.0 reads as 7); none for 7.5, a boolean or anything else.
std::optional<qint64> exactInteger(const nlohmann::ordered_json& value);

// A string that is not blank, trimmed; none for anything else.
std::optional<QString> normalizedText(const nlohmann::ordered_json& object, const char* key);
QString requiredText(const nlohmann::ordered_json& object, const char* key);
nlohmann::ordered_json requiredObject(const nlohmann::ordered_json& object, const char* key);
// A JSON boolean, or the text "true" / "false" in any letter case with blanks around it.
bool boolean(const nlohmann::ordered_json& object, const char* key);
// An integer as sent, a finite real truncated toward zero; none for anything else.
std::optional<qint64> wholeNumber(const nlohmann::ordered_json& value);
std::optional<qint64> optionalWholeNumber(const nlohmann::ordered_json& object, const char* key);
// An ISO-8601 text (none when blank or not a date), or an epoch count: seconds below
// 100,000,000,000, milliseconds from there on. Booleans, objects and lists fail.
std::optional<UtcTime> timestamp(const nlohmann::ordered_json& object, const char* key);

} // namespace reply_field

// A written time, or null.
nlohmann::ordered_json timestampJson(const std::optional<UtcTime>& time);

struct LegalAcceptancePayload
{
    QString termsVersion;
    QString privacyVersion;
    QString termsDocumentHash;
    QString privacyDocumentHash;
    QString acceptanceTextHash;
    std::optional<QString> appVersion{};
    std::optional<QString> platform{};
    std::optional<QString> locale{};

    nlohmann::ordered_json toJson() const;
    static LegalAcceptancePayload fromJson(const nlohmann::ordered_json& object);
    bool operator==(const LegalAcceptancePayload&) const = default;
};

// The body of register and login. Texts go out as held: the caller trims the e-mail and the
// display name, never the password.
struct AuthRequestContext
{
    QString email;
    QString password;
    QString clientDeviceId;
    QString platform;
    std::optional<QString> displayName{};
    std::optional<LegalAcceptancePayload> legalAcceptance{};

    nlohmann::ordered_json toJson() const;
};

struct AccountDeletionRequestPayload
{
    std::optional<QString> platform{};
    std::optional<QString> locale{};

    nlohmann::ordered_json toJson() const;
};

// The reply of login and of token refresh.
struct AuthSessionPayload
{
    QString accessToken;
    QString refreshToken;
    std::optional<UtcTime> accessTokenExpiresAt;
    std::optional<UtcTime> refreshTokenExpiresAt;
    nlohmann::ordered_json user;
    nlohmann::ordered_json account;
    nlohmann::ordered_json device;

    static AuthSessionPayload fromJson(const nlohmann::ordered_json& object);
};

// The saved session: everything but the access token, which is never kept.
struct AuthStoredSession
{
    QString refreshToken;
    std::optional<UtcTime> accessTokenExpiresAt;
    std::optional<UtcTime> refreshTokenExpiresAt;
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    nlohmann::ordered_json device = nlohmann::ordered_json::object();

    static AuthStoredSession fromMetadataJson(const nlohmann::ordered_json& object,
                                              const QString& refreshToken);
    nlohmann::ordered_json toMetadataJson() const;
    bool operator==(const AuthStoredSession&) const = default;
};

// The session held in memory while signed in.
struct AuthRuntimeSession
{
    QString refreshToken;
    // None after a restore, so that the first request for a token refreshes it.
    std::optional<QString> accessToken{};
    std::optional<UtcTime> accessTokenExpiresAt;
    std::optional<UtcTime> refreshTokenExpiresAt;
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    nlohmann::ordered_json device = nlohmann::ordered_json::object();

    static AuthRuntimeSession fromPayload(const AuthSessionPayload& payload);
    static AuthRuntimeSession fromStoredSession(const AuthStoredSession& stored);
    AuthStoredSession toStoredSession() const;

    std::optional<QString> accountId() const;
    std::optional<QString> accountName() const;
    std::optional<QString> userId() const;
    std::optional<QString> userEmail() const;
    std::optional<QString> displayName() const;
    std::optional<QString> clientDeviceId() const;
    std::optional<QString> deviceRecordId() const;

    bool operator==(const AuthRuntimeSession&) const = default;
};

struct AuthRegistrationPayload
{
    QString email;
    static AuthRegistrationPayload fromJson(const nlohmann::ordered_json& object);
};

struct EmailVerificationPayload
{
    QString email;
    static EmailVerificationPayload fromJson(const nlohmann::ordered_json& object);
};

struct PasswordResetPayload
{
    std::optional<qint64> retryAfterSeconds;
    static PasswordResetPayload fromJson(const nlohmann::ordered_json& object);
};

struct LegalDocumentStatusPayload
{
    bool requiresAcceptance = false;
    static LegalDocumentStatusPayload fromJson(const nlohmann::ordered_json& object);
};

// Replies whose fields are checked but of which callers need only the success.
struct LegalAcceptanceResponsePayload
{
    static LegalAcceptanceResponsePayload fromJson(const nlohmann::ordered_json& object);
};

struct AccountDeletionRequestResponsePayload
{
    static AccountDeletionRequestResponsePayload fromJson(const nlohmann::ordered_json& object);
};

} // namespace vellora
