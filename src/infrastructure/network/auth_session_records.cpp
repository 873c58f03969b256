/*
 * Reads and writes the JSON objects exchanged with the account service and saved as session
 * metadata. decodeReplyObject turns text into one object, and the reply_field helpers apply the
 * shared reading rules: trimmed non-blank text, nested objects, lenient booleans, whole numbers,
 * and timestamps given as ISO text or epoch counts. Each helper throws ReplyFormatException naming
 * its key, so each fromJson stops at the first key that breaks a rule. A session moves between
 * three shapes: the service's payload, the runtime session held in memory, and the stored session,
 * which drops the access token. Writers leave out blank optional texts and write times as ISO text
 * or null.
 */
#include "auth_session_records.h"

#include "core/utils/json_payload.h"

#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// Epoch counts below this are seconds, from it on milliseconds.
constexpr qint64 millisecondThreshold = 100'000'000'000;
// The range of the time type: 100,000,000 days either side of the epoch.
constexpr qint64 maxEpochMs = 100'000'000LL * 24 * 3600 * 1000;

const Json* memberOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString keyText(const char* key)
{
    return QString::fromUtf8(key);
}

// Turns an epoch count into a time; `value` is used only to quote the raw JSON in the error.
UtcTime fromEpochCount(qint64 count, const Json& value)
{
    // 1,700,000,000 is below the threshold, so it reads as seconds and becomes 1,700,000,000,000
    // ms; 1,700,000,000,000 is already milliseconds and is kept. The sign is ignored for the
    // split, so negative counts follow the same rule. A seconds count is below 100,000,000,000, so
    // times 1000 it stays below 10^14 and cannot overflow.
    const qint64 millis = std::abs(count) < millisecondThreshold ? count * 1000 : count;
    // Counts past roughly 8.64e15 ms throw here rather than build a time outside the type's range.
    if (millis > maxEpochMs || millis < -maxEpochMs) {
        throw ReplyFormatException(u"Timestamp out of range: "_s +
                                   QString::fromStdString(value.dump()));
    }
    return UtcTime(std::chrono::milliseconds(millis));
}

// The first listed key of `object` that holds a normalised text.
std::optional<QString> firstText(const Json& object, std::initializer_list<const char*> keys)
{
    // Keys are tried in the order given, and a key holding a blank string or a non-string is
    // skipped. For {"displayName": " ", "name": "Ann"} with keys displayName, name, the result is
    // "Ann".
    for (const char* key : keys) {
        if (std::optional<QString> text = reply_field::normalizedText(object, key))
            return text;
    }
    return std::nullopt;
}

// A missing or blank text leaves the key out entirely; it is never written as null or "".
void putIfText(Json& json, const char* key, const std::optional<QString>& text)
{
    if (!text)
        return;
    const QString trimmed = text->trimmed();
    if (!trimmed.isEmpty())
        json[key] = jsonString(trimmed);
}

} // namespace

ReplyFormatException::ReplyFormatException(const QString& message)
    : std::runtime_error(message.toStdString())
{}

Json decodeReplyObject(const QString& text)
{
    // The text is parsed as its UTF-8 bytes.
    const QByteArray bytes = text.toUtf8();
    Json decoded;
    try {
        decoded = Json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
        // Saved metadata is read with the replies: text that is no JSON at all (or a number no
        // double holds) breaks the same rules as a reply of the wrong shape.
        throw ReplyFormatException(u"Invalid JSON: "_s + QString::fromUtf8(error.what()));
    }
    // Arrays, strings, numbers and null decode but are still rejected, because every reader below
    // expects an object.
    if (!decoded.is_object())
        throw ReplyFormatException(u"Expected a JSON object."_s);
    return decoded;
}

namespace reply_field {

const Json* member(const Json& object, const char* key)
{
    return memberOf(object, key);
}

// Reals are checked here before falling back to wholeNumber, which would truncate them instead of
// rejecting a fraction.
std::optional<qint64> exactInteger(const Json& value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is exact as a double; every whole double below it in magnitude fits 64 bits.
        constexpr double limit = 9223372036854775808.0;
        // A fraction fails the trunc comparison. 2^63 itself is excluded because it does not fit
        // qint64, while -2^63 is qint64's minimum and is kept.
        if (!std::isfinite(number) || number != std::trunc(number) || number >= limit ||
            number < -limit)
            return std::nullopt;
        return qint64(number);
    }
    return wholeNumber(value);
}

std::optional<QString> normalizedText(const Json& object, const char* key)
{
    const Json* value = memberOf(object, key);
    // A missing key, a number or a boolean gives none, just like a blank string.
    if (!value || !value->is_string())
        return std::nullopt;
    const QString trimmed = textOfJsonString(*value).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The same reading as normalizedText, but none becomes an exception naming the key.
QString requiredText(const Json& object, const char* key)
{
    if (std::optional<QString> text = normalizedText(object, key))
        return *text;
    throw ReplyFormatException(u"Expected \"%1\" to be a non-empty string."_s.arg(keyText(key)));
}

// Returns a copy of the nested object.
Json requiredObject(const Json& object, const char* key)
{
    const Json* value = memberOf(object, key);
    if (!value || !value->is_object())
        throw ReplyFormatException(u"Expected \"%1\" to be a JSON object."_s.arg(keyText(key)));
    return *value;
}

// " TRUE " reads as true. A missing key, 1, "yes" or null all throw.
bool boolean(const Json& object, const char* key)
{
    if (const Json* value = memberOf(object, key)) {
        if (value->is_boolean())
            return value->get<bool>();
        if (value->is_string()) {
            const QString word = textOfJsonString(*value).trimmed().toLower();
            if (word == u"true")
                return true;
            if (word == u"false")
                return false;
        }
    }
    throw ReplyFormatException(u"Expected \"%1\" to be a boolean."_s.arg(keyText(key)));
}

std::optional<qint64> wholeNumber(const Json& value)
{
    // Unsigned is tested first because nlohmann also reports unsigned values as integers, and
    // get<qint64> would wrap a value above qint64's maximum.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    // Truncates toward zero: 7.9 gives 7 and -7.9 gives -7. The 9.2e18 cutoff stays below 2^63,
    // about 9.223e18, so the cast cannot overflow.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    return std::nullopt;
}

std::optional<qint64> optionalWholeNumber(const Json& object, const char* key)
{
    const Json* value = memberOf(object, key);
    return value ? wholeNumber(*value) : std::nullopt;
}

// A missing key or null gives none; any other shape either yields a time or throws.
std::optional<UtcTime> timestamp(const Json& object, const char* key)
{
    const Json* value = memberOf(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return parseIso8601(textOfJsonString(*value));
    if (value->is_number_integer() || value->is_number_float()) {
        // The count goes through wholeNumber, so a real count loses its fraction: 1700000000.9
        // reads as 1,700,000,000 seconds.
        const std::optional<qint64> count = optionalWholeNumber(object, key);
        // A number wholeNumber cannot hold is an error here, not an absent time.
        if (!count) {
            throw ReplyFormatException(u"Timestamp out of range: "_s +
                                       QString::fromStdString(value->dump()));
        }
        return fromEpochCount(*count, *value);
    }
    throw ReplyFormatException(u"Unsupported timestamp value: "_s +
                               QString::fromStdString(value->dump()));
}

} // namespace reply_field

// Writes null for none, which timestamp reads back as none, so saved metadata round-trips.
Json timestampJson(const std::optional<UtcTime>& time)
{
    return time ? jsonString(formatIso8601Utc(*time)) : Json(nullptr);
}

// The five required texts are always written, even when empty. The three optional ones are written
// trimmed, and only when not blank.
Json LegalAcceptancePayload::toJson() const
{
    Json json = Json::object();
    json["termsVersion"] = jsonString(termsVersion);
    json["privacyVersion"] = jsonString(privacyVersion);
    json["termsDocumentHash"] = jsonString(termsDocumentHash);
    json["privacyDocumentHash"] = jsonString(privacyDocumentHash);
    json["acceptanceTextHash"] = jsonString(acceptanceTextHash);
    putIfText(json, "appVersion", appVersion);
    putIfText(json, "platform", platform);
    putIfText(json, "locale", locale);
    return json;
}

// Designated initializers run in order, so a reply missing both termsVersion and privacyVersion
// reports termsVersion.
LegalAcceptancePayload LegalAcceptancePayload::fromJson(const Json& object)
{
    using namespace reply_field;
    return {
        .termsVersion = requiredText(object, "termsVersion"),
        .privacyVersion = requiredText(object, "privacyVersion"),
        .termsDocumentHash = requiredText(object, "termsDocumentHash"),
        .privacyDocumentHash = requiredText(object, "privacyDocumentHash"),
        .acceptanceTextHash = requiredText(object, "acceptanceTextHash"),
        .appVersion = normalizedText(object, "appVersion"),
        .platform = normalizedText(object, "platform"),
        .locale = normalizedText(object, "locale"),
    };
}

// Email and password go out untrimmed; only displayName passes through putIfText's trim and blank
// check.
Json AuthRequestContext::toJson() const
{
    Json json = Json::object();
    json["email"] = jsonString(email);
    json["password"] = jsonString(password);
    json["clientDeviceId"] = jsonString(clientDeviceId);
    json["platform"] = jsonString(platform);
    putIfText(json, "displayName", displayName);
    if (legalAcceptance)
        json["legalAcceptance"] = legalAcceptance->toJson();
    return json;
}

// With neither text set, the body is an empty object.
Json AccountDeletionRequestPayload::toJson() const
{
    Json json = Json::object();
    putIfText(json, "platform", platform);
    putIfText(json, "locale", locale);
    return json;
}

// Both tokens are required, the expiry times may be absent or null, and user, account and device
// must be objects, which are kept whole.
AuthSessionPayload AuthSessionPayload::fromJson(const Json& object)
{
    using namespace reply_field;
    AuthSessionPayload payload;
    payload.accessToken = requiredText(object, "accessToken");
    payload.refreshToken = requiredText(object, "refreshToken");
    payload.accessTokenExpiresAt = timestamp(object, "accessTokenExpiresAt");
    payload.refreshTokenExpiresAt = timestamp(object, "refreshTokenExpiresAt");
    payload.user = requiredObject(object, "user");
    payload.account = requiredObject(object, "account");
    payload.device = requiredObject(object, "device");
    return payload;
}

// The refresh token comes from the caller because toMetadataJson never writes it. The other fields
// follow the same rules as the service's payload.
AuthStoredSession AuthStoredSession::fromMetadataJson(const Json& object,
                                                      const QString& refreshToken)
{
    using namespace reply_field;
    AuthStoredSession stored;
    stored.refreshToken = refreshToken;
    stored.accessTokenExpiresAt = timestamp(object, "accessTokenExpiresAt");
    stored.refreshTokenExpiresAt = timestamp(object, "refreshTokenExpiresAt");
    stored.user = requiredObject(object, "user");
    stored.account = requiredObject(object, "account");
    stored.device = requiredObject(object, "device");
    return stored;
}

// Neither token is written, so this JSON alone cannot restore a session without the refresh token
// from fromMetadataJson's caller.
Json AuthStoredSession::toMetadataJson() const
{
    Json json = Json::object();
    json["accessTokenExpiresAt"] = timestampJson(accessTokenExpiresAt);
    json["refreshTokenExpiresAt"] = timestampJson(refreshTokenExpiresAt);
    json["user"] = user;
    json["account"] = account;
    json["device"] = device;
    return json;
}

AuthRuntimeSession AuthRuntimeSession::fromPayload(const AuthSessionPayload& payload)
{
    return {
        .refreshToken = payload.refreshToken,
        .accessToken = payload.accessToken,
        .accessTokenExpiresAt = payload.accessTokenExpiresAt,
        .refreshTokenExpiresAt = payload.refreshTokenExpiresAt,
        .user = payload.user,
        .account = payload.account,
        .device = payload.device,
    };
}

// The access token is left empty; only the refresh token and the metadata carry over.
AuthRuntimeSession AuthRuntimeSession::fromStoredSession(const AuthStoredSession& stored)
{
    return {
        .refreshToken = stored.refreshToken,
        .accessToken = std::nullopt,
        .accessTokenExpiresAt = stored.accessTokenExpiresAt,
        .refreshTokenExpiresAt = stored.refreshTokenExpiresAt,
        .user = stored.user,
        .account = stored.account,
        .device = stored.device,
    };
}

// The access token is dropped here; everything else is copied as held.
AuthStoredSession AuthRuntimeSession::toStoredSession() const
{
    return {
        .refreshToken = refreshToken,
        .accessTokenExpiresAt = accessTokenExpiresAt,
        .refreshTokenExpiresAt = refreshTokenExpiresAt,
        .user = user,
        .account = account,
        .device = device,
    };
}

std::optional<QString> AuthRuntimeSession::accountId() const
{
    return firstText(account, {"id"});
}

std::optional<QString> AuthRuntimeSession::accountName() const
{
    // Falls back to "name" when "displayName" is missing or blank.
    return firstText(account, {"displayName", "name"});
}

std::optional<QString> AuthRuntimeSession::userId() const
{
    return firstText(user, {"id"});
}

std::optional<QString> AuthRuntimeSession::userEmail() const
{
    // Falls back to "emailAddress" when "email" is missing or blank.
    return firstText(user, {"email", "emailAddress"});
}

std::optional<QString> AuthRuntimeSession::displayName() const
{
    return firstText(user, {"displayName", "name"});
}

std::optional<QString> AuthRuntimeSession::clientDeviceId() const
{
    // Falls back to "deviceId" when "clientDeviceId" is missing or blank.
    return firstText(device, {"clientDeviceId", "deviceId"});
}

std::optional<QString> AuthRuntimeSession::deviceRecordId() const
{
    return firstText(device, {"id"});
}

AuthRegistrationPayload AuthRegistrationPayload::fromJson(const Json& object)
{
    // The status must be non-blank text, but its value is not kept.
    reply_field::requiredText(object, "status");
    return {.email = reply_field::requiredText(object, "email")};
}

EmailVerificationPayload EmailVerificationPayload::fromJson(const Json& object)
{
    reply_field::requiredText(object, "status");
    return {.email = reply_field::requiredText(object, "email")};
}

PasswordResetPayload PasswordResetPayload::fromJson(const Json& object)
{
    reply_field::requiredText(object, "status");
    // An absent or non-numeric value gives none; a real number is truncated.
    return {.retryAfterSeconds = reply_field::optionalWholeNumber(object, "retryAfterSeconds")};
}

LegalDocumentStatusPayload LegalDocumentStatusPayload::fromJson(const Json& object)
{
    using namespace reply_field;
    // Each document field must be non-blank text, though none of them is kept.
    for (const char* key : {"termsVersion", "privacyVersion", "termsDocumentHash",
                            "privacyDocumentHash", "acceptanceTextHash"})
        requiredText(object, key);
    // "accepted" must read as a boolean but is discarded; it is checked before requiresAcceptance,
    // so an error on it is reported first.
    boolean(object, "accepted");
    LegalDocumentStatusPayload payload{.requiresAcceptance = boolean(object, "requiresAcceptance")};
    // acceptedAt may be absent or null, but any other unsupported shape, or an out-of-range count,
    // still fails the reply.
    timestamp(object, "acceptedAt");
    return payload;
}

LegalAcceptanceResponsePayload LegalAcceptanceResponsePayload::fromJson(const Json& object)
{
    using namespace reply_field;
    for (const char* key : {"status", "termsVersion", "privacyVersion"})
        requiredText(object, key);
    timestamp(object, "acceptedAt");
    // Reaching here means every check passed; the record itself carries nothing.
    return {};
}

AccountDeletionRequestResponsePayload
AccountDeletionRequestResponsePayload::fromJson(const Json& object)
{
    using namespace reply_field;
    requiredText(object, "status");
    requiredText(object, "requestId");
    // requestedAt and dueAt are optional but, when present, must be readable times.
    timestamp(object, "requestedAt");
    timestamp(object, "dueAt");
    return {};
}

} // namespace vellora
