/*
 * Turns an account-service error reply into a code, a message and a retry delay, and picks the
 * text the user sees. parseAuthErrorResponse searches the reply, then its "error" object, then
 * each object in its "errors" list. resolvedAuthErrorMessage prefers a readable server message,
 * then text mapped from the code, then fixed text for the operation and HTTP status, then the raw
 * server message or the generic line. AuthApiException carries these pieces and builds its what()
 * text from them. The code table is built once and only read afterwards.
 */
#include "auth_api_errors.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;
using Operation = AuthRequestOperation;

// These strings are shared by the code lookups and the status tables, so a code and its matching
// status read alike.
const QString genericMessage = u"We could not complete that request. Please try again."_s;
const QString sessionExpired = u"Your session expired. Please sign in again."_s;
const QString signInFirst = u"Please sign in before continuing."_s;
const QString deletionRequested =
    u"Account deletion has been requested for this account. Normal sync access is disabled while "
    u"the request is pending."_s;
const QString legalRequired =
    u"Please accept the current Terms of Use and Privacy Policy before continuing."_s;
const QString tooManyAttempts = u"Too many attempts. Please wait a moment and try again."_s;
const QString reviewLogin = u"Please review your email and password and try again."_s;
const QString reviewEntries = u"Please review the information you entered and try again."_s;
const QString wrongCredentials = u"Incorrect email or password."_s;
const QString alreadyRegistered =
    u"An account already exists for that email address. Try logging in instead."_s;
const QString registrationUnavailable = u"Account registration is unavailable right now."_s;
const QString enterVerificationCode = u"Enter the 6-digit verification code from your email."_s;
const QString wrongResetCode =
    u"That password reset code is incorrect. Check the code and try again."_s;

// Writes "null" for an absent part; used only to build the what() text.
QString optionalErrorText(const std::optional<QString>& text)
{
    return text.value_or(u"null"_s);
}

template<typename T>
QString optionalNumber(const std::optional<T>& number)
{
    return number ? QString::number(*number) : u"null"_s;
}

// The reply, its "error" object, then the objects of its "errors" list.
std::vector<const Json*> errorSources(const Json& object)
{
    // The reply itself is searched first, so a top-level field wins over the same key nested under
    // "error" or "errors". Entries in "errors" that are not objects are skipped.
    std::vector<const Json*> sources{&object};
    if (const auto error = object.find("error"); error != object.end() && error->is_object())
        sources.push_back(&*error);
    if (const auto errors = object.find("errors"); errors != object.end() && errors->is_array()) {
        for (const Json& item : *errors) {
            if (item.is_object())
                sources.push_back(&item);
        }
    }
    return sources;
}

// Scans sources in order and, within each source, the keys in the listed order, so source order
// ranks above key order: a nested "code" loses to a top-level "error_code".
std::optional<QString> firstText(const std::vector<const Json*>& sources,
                                 std::initializer_list<const char*> keys)
{
    for (const Json* source : sources) {
        for (const char* key : keys) {
            if (std::optional<QString> text = reply_field::normalizedText(*source, key))
                return text;
        }
    }
    return std::nullopt;
}

// Decides whether a bare "error" string is a code or prose. It has no spaces and either contains
// _, - or ., or is only lower-case letters and digits. "invalid_grant" and "unauthorized" count as
// codes; "Bad request" and "Unauthorized" do not.
bool looksMachineReadable(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u' '))
        return false;
    if (trimmed.contains(u'_') || trimmed.contains(u'-') || trimmed.contains(u'.'))
        return true;
    static const QRegularExpression lowerAlnum(u"^[a-z0-9]+$"_s);
    return lowerAlnum.match(trimmed).hasMatch();
}

bool looksTechnical(const std::optional<QString>& message)
{
    // An absent or blank message counts as technical, as does one mentioning "http " or "status
    // code". So does one that is only a stock phrase, compared after lower-casing and dropping
    // dots and exclamation marks: "Unauthorized." matches, but "Unauthorized user" does not.
    const QString text = message.value_or(QString()).trimmed().toLower();
    if (text.isEmpty() || text.contains(u"http "_s) || text.contains(u"status code"_s))
        return true;
    static const QStringList generic{u"unauthorized"_s,          u"forbidden"_s,
                                     u"bad request"_s,           u"invalid request"_s,
                                     u"authentication failed"_s, u"auth request failed"_s,
                                     u"request failed"_s};
    QString bare = text;
    bare.remove(u'.').remove(u'!');
    return generic.contains(bare);
}

// Accepts a JSON number through wholeNumber, or a string holding a decimal or 0x hexadecimal
// integer with an optional sign; only a value above zero is kept.
std::optional<qint64> positiveSeconds(const Json& value)
{
    if (value.is_number()) {
        const std::optional<qint64> number = reply_field::wholeNumber(value);
        return number && *number > 0 ? number : std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = textOfJsonString(value).trimmed();
    // " +0x1E " trims and matches, reads as 30 and is kept. "-5" parses to -5 and is dropped.
    // "1.5" fails the pattern. A digit string too large for qint64 fails toLongLong and gives
    // none.
    static const QRegularExpression literal(u"^([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)$"_s);
    const QRegularExpressionMatch match = literal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const QString digits = match.captured(2);
    qint64 number = digits.startsWith(u"0x"_s, Qt::CaseInsensitive)
                        ? digits.mid(2).toLongLong(&ok, 16)
                        : digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    if (match.captured(1) == u"-")
        number = -number;
    return number > 0 ? std::optional<qint64>(number) : std::nullopt;
}

// Expects an already normalized code. The two resend codes build their text around the retry
// delay, and invalid_request depends on whether the call is a login. Every other known code maps
// to one fixed message; unknown codes give none.
std::optional<QString> codeMessage(const QString& code, Operation operation,
                                   const std::optional<qint64>& retryAfter)
{
    // Built by the lambda on the first call; later calls only read it.
    static const QHash<QString, QString> fixed = [] {
        QHash<QString, QString> table;
        const auto add = [&table](std::initializer_list<const char*> codes, const QString& text) {
            for (const char* listed : codes)
                table.insert(QString::fromUtf8(listed), text);
        };
        add({"invalid_credentials", "invalid_login", "invalid_login_credentials", "wrong_password",
             "bad_credentials"},
            wrongCredentials);
        add({"email_not_verified", "account_not_verified", "verification_required",
             "email_verification_required", "account_verification_required"},
            u"Please verify your email address before logging in."_s);
        add({"invalid_verification_code"}, enterVerificationCode);
        add({"expired_verification_code"},
            u"That verification code has expired. Request a new code and try again."_s);
        add({"verification_attempts_exceeded"},
            u"Too many attempts failed. Request a new verification code."_s);
        add({"invalid_password_reset_code"}, wrongResetCode);
        add({"expired_password_reset_code"},
            u"That password reset code has expired. Request a new code and try again."_s);
        add({"password_reset_attempts_exceeded"},
            u"Too many password reset attempts failed. Request a new code."_s);
        add({"password_validation_failed"}, u"Choose a password from 8 to 128 characters."_s);
        add({"email_already_registered", "email_already_exists", "account_already_exists",
             "user_already_exists", "duplicate_email"},
            alreadyRegistered);
        add({"invalid_email", "invalid_email_address", "email_invalid"},
            u"Enter a valid email address."_s);
        add({"weak_password", "password_too_short", "password_too_weak"},
            u"Choose a stronger password and try again."_s);
        add({"registration_disabled", "sign_up_disabled", "signup_disabled"},
            registrationUnavailable);
        add({"too_many_requests", "rate_limited"}, tooManyAttempts);
        add({"invalid_refresh_token", "refresh_token_invalid", "session_expired"}, sessionExpired);
        add({"legal_acceptance_required"}, legalRequired);
        add({"account_deletion_requested"}, deletionRequested);
        add({"account_owner_required"}, u"Only the account owner can request account deletion."_s);
        return table;
    }();
    if (code == u"verification_resend_too_soon") {
        // With a retry of 90 seconds this reads "Please wait 1:30 before requesting another
        // verification code.".
        return retryAfter ? u"Please wait "_s + formatRetryAfter(*retryAfter) +
                                u" before requesting another verification code."_s
                          : u"Please wait before requesting another verification code."_s;
    }
    if (code == u"verification_resend_limit_exceeded") {
        return retryAfter
                   ? u"Too many verification codes were requested. Try again in "_s +
                         formatRetryAfter(*retryAfter) + u"."_s
                   : u"Too many verification codes were requested. Wait for the current code to "
                     u"expire, then request a new one."_s;
    }
    if (code == u"invalid_request")
        return operation == Operation::login ? reviewLogin : reviewEntries;
    if (const auto found = fixed.constFind(code); found != fixed.constEnd())
        return *found;
    return std::nullopt;
}

// The messages of 400/422, 401, 403, 404 and 409 for one operation; empty: none.
struct StatusMessages
{
    // An empty field means that status has no wording for the operation, so statusMessage gives
    // none for it.
    QString badRequest;
    QString unauthorized;
    QString forbidden;
    QString notFound;
    QString conflict;
};

StatusMessages statusMessagesOf(Operation operation)
{
    switch (operation) {
    case Operation::login:
        return {reviewLogin,
                wrongCredentials,
                u"This account cannot sign in yet. Check your email for verification "
                u"instructions."_s,
                u"We couldn't find an account for that email address."_s,
                {}};
    case Operation::registration:
        return {reviewEntries,
                u"We could not create your account with those details. Please review them and "
                u"try again."_s,
                registrationUnavailable,
                {},
                alreadyRegistered};
    case Operation::refresh:
        // A failed refresh reads as an expired session for 400, 422, 401 and 403 alike.
        return {sessionExpired, sessionExpired, sessionExpired, {}, {}};
    case Operation::logout: {
        const QString notConfirmed = u"We could not confirm your sign-out with the server."_s;
        return {genericMessage, notConfirmed, notConfirmed, {}, {}};
    }
    case Operation::emailVerificationConfirm:
        return {genericMessage,
                enterVerificationCode,
                u"That verification code cannot be used. Request a new code and try again."_s,
                {},
                {}};
    case Operation::emailVerificationResend: {
        const QString cannotSend = u"We could not send a verification code for that email."_s;
        return {genericMessage, cannotSend, cannotSend, {}, {}};
    }
    case Operation::passwordResetRequest:
        return {genericMessage,
                u"Please review the email address and try again."_s,
                u"We could not request a password reset for that email."_s,
                {},
                {}};
    case Operation::passwordResetConfirm:
        return {genericMessage,
                wrongResetCode,
                u"That password reset code cannot be used. Request a new code and try again."_s,
                {},
                {}};
    case Operation::legalStatus:
    case Operation::legalAcceptance:
        return {genericMessage, signInFirst, signInFirst, {}, {}};
    case Operation::accountDeletionRequest:
        return {genericMessage,
                signInFirst,
                u"We could not request account deletion for this account."_s,
                {},
                {}};
    }
    // Reached only for a value outside the enum. Every field is then empty, so 400 to 409 get no
    // text, while the fixed statuses in statusMessage still do.
    return {};
}

// 400 and 422 share one text, while 401, 403, 404 and 409 take the operation's own. 423, 428, 429
// and any 5xx get the same text for every operation. Any other status, or an empty entry, gives
// none: a registration 404 gives none, while a login 404 says no account was found.
std::optional<QString> statusMessage(Operation operation, int status)
{
    const StatusMessages messages = statusMessagesOf(operation);
    QString text;
    switch (status) {
    case 400:
    case 422:
        text = messages.badRequest;
        break;
    case 401:
        text = messages.unauthorized;
        break;
    case 403:
        text = messages.forbidden;
        break;
    case 404:
        text = messages.notFound;
        break;
    case 409:
        text = messages.conflict;
        break;
    case 423:
        text = deletionRequested;
        break;
    case 428:
        text = legalRequired;
        break;
    case 429:
        text = tooManyAttempts;
        break;
    default:
        if (status >= 500 && status <= 599)
            text = u"The server is unavailable right now."_s;
        break;
    }
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// what() reads like "AuthApiException(401, invalid_credentials, Incorrect email or password.,
// null)": status, code, message and retry, with null for absent parts. The bare message is kept
// separately in m_message.
AuthApiException::AuthApiException(QString message, std::optional<int> statusCode,
                                   std::optional<QString> code,
                                   std::optional<qint64> retryAfterSeconds)
    : std::runtime_error(QString(u"AuthApiException("_s + optionalNumber(statusCode) + u", "_s +
                                 optionalErrorText(code) + u", "_s + message + u", "_s +
                                 optionalNumber(retryAfterSeconds) + u")"_s)
                             .toStdString())
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_code(std::move(code))
    , m_retryAfterSeconds(retryAfterSeconds)
{}

bool AuthApiException::isBackendUnavailable() const
{
    // Either the transport-failure code or any 5xx status counts as unavailable, so a 503 that
    // carries its own server code still does.
    return m_code == backendUnavailableCode ||
           (m_statusCode && *m_statusCode >= 500 && *m_statusCode <= 599);
}

bool AuthApiException::isSessionPersistenceFailure() const
{
    return m_code == sessionPersistenceFailedCode;
}

QString AuthApiException::toString() const
{
    return QString::fromStdString(what());
}

// Trims and lower-cases, then turns each run of whitespace, dots or hyphens into one underscore: "
// Invalid-Login.Credentials " becomes "invalid_login_credentials".
QString normalizeAuthErrorCode(const QString& code)
{
    static const QRegularExpression separators(u"[\\s.\\-]+"_s);
    return code.trimmed().toLower().replace(separators, u"_"_s);
}

ParsedAuthError parseAuthErrorResponse(const Json& object)
{
    const std::vector<const Json*> sources = errorSources(object);
    ParsedAuthError parsed;
    // The first code field found wins. The top-level "error" string becomes the code only when no
    // code field exists and it looks machine-readable.
    if (std::optional<QString> code = firstText(sources, {"code", "errorCode", "error_code"})) {
        parsed.code = normalizeAuthErrorCode(*code);
    }
    // A plain "error" string thus serves as either the code or the message, never both.
    const std::optional<QString> topLevelError = reply_field::normalizedText(object, "error");
    if (!parsed.code && topLevelError && looksMachineReadable(*topLevelError))
        parsed.code = normalizeAuthErrorCode(*topLevelError);
    parsed.message = firstText(sources, {"userMessage", "user_message", "message", "detail",
                                         "error_description", "description"});
    if (!parsed.message && topLevelError && !looksMachineReadable(*topLevelError))
        parsed.message = topLevelError;
    // For the retry delay, the first positive value in source order wins and ends the parse.
    // Values that are not positive or cannot be parsed are skipped rather than taken as zero.
    for (const Json* source : sources) {
        for (const char* key : {"retryAfterSeconds", "retry_after_seconds"}) {
            const auto found = source->find(key);
            if (found == source->end())
                continue;
            if (const std::optional<qint64> seconds = positiveSeconds(*found)) {
                parsed.retryAfterSeconds = seconds;
                return parsed;
            }
        }
    }
    return parsed;
}

// Under a minute shows plain seconds, as "45s". Otherwise it shows minutes with zero-padded
// seconds: 125 gives "2:05", and minutes are not capped, so 3600 gives "60:00".
QString formatRetryAfter(qint64 seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + u's';
    return QString::number(seconds / 60) + u':' +
           QString::number(seconds % 60).rightJustified(2, u'0');
}

QString resolvedAuthErrorMessage(const std::optional<QString>& serverMessage,
                                 const std::optional<QString>& code, AuthRequestOperation operation,
                                 const std::optional<qint64>& retryAfterSeconds, int statusCode)
{
    // A login reply with code invalid_credentials and the message "Unauthorized" gives "Incorrect
    // email or password.", because that stock text counts as technical; a readable server message
    // would have been shown instead.
    const std::optional<QString> fromCode =
        code ? codeMessage(*code, operation, retryAfterSeconds) : std::nullopt;
    const bool technical = looksTechnical(serverMessage);
    if (fromCode && (!serverMessage || technical))
        return *fromCode;
    if (serverMessage && !technical)
        return *serverMessage;
    if (const std::optional<QString> fromStatus = statusMessage(operation, statusCode))
        return *fromStatus;
    // Reached when neither the code nor the status gives text. A technical server message is still
    // preferred over the generic line, so "HTTP 418" on a 418 is shown as is.
    return serverMessage.value_or(genericMessage);
}

} // namespace vellora
