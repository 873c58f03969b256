/*
 * Saves the device's single legal acceptance record as JSON text under one preference key. encode
 * writes every field and puts null where a value is absent. decode returns none for blank text,
 * for a missing "acceptance" object, for a missing or unparseable "acceptedAt", and for any
 * exception thrown while parsing, such as a missing required version or hash. Only write and clear
 * throw, and only when the preference store reports failure.
 */
#include "local_legal_acceptance_store.h"

#include "core/utils/json_payload.h"
#include "infrastructure/preferences/preference_store.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// A value's text: strings as they are, anything else in its JSON form.
QString textForm(const Json& value)
{
    // A non-string value, such as the number 12, reaches parseIso8601 as the text "12".
    return value.is_string() ? textOfJsonString(value) : QString::fromStdString(value.dump());
}

std::optional<QString> nonBlankText(const Json& object, const char* key)
{
    return reply_field::normalizedText(object, key);
}

std::optional<UtcTime> timeOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    // Missing and null both give none; any other value is left to parseIso8601 to accept or
    // reject.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return parseIso8601(textForm(*found));
}

LegalAcceptancePayload decodeAcceptance(const Json& object)
{
    // The two versions and three hashes are required and throw ReplyFormatException naming the
    // key; decode catches it, so the whole record reads as none. App version, platform and locale
    // may be absent.
    const auto required = [&object](const char* key) {
        std::optional<QString> text = nonBlankText(object, key);
        if (!text)
            throw ReplyFormatException(u"Missing \"%1\"."_s.arg(QString::fromUtf8(key)));
        return *text;
    };
    return {
        .termsVersion = required("termsVersion"),
        .privacyVersion = required("privacyVersion"),
        .termsDocumentHash = required("termsDocumentHash"),
        .privacyDocumentHash = required("privacyDocumentHash"),
        .acceptanceTextHash = required("acceptanceTextHash"),
        .appVersion = nonBlankText(object, "appVersion"),
        .platform = nonBlankText(object, "platform"),
        .locale = nonBlankText(object, "locale"),
    };
}

Json textOrNull(const std::optional<QString>& text)
{
    return text ? jsonString(*text) : Json(nullptr);
}

} // namespace

bool LocalLegalAcceptanceRecord::matches(const LegalAcceptancePayload& payload) const
{
    // A payload with the same versions and hashes matches even when it comes from another app
    // version, platform or locale.
    return acceptance.termsVersion == payload.termsVersion &&
           acceptance.privacyVersion == payload.privacyVersion &&
           acceptance.termsDocumentHash == payload.termsDocumentHash &&
           acceptance.privacyDocumentHash == payload.privacyDocumentHash &&
           acceptance.acceptanceTextHash == payload.acceptanceTextHash;
}

SharedPreferencesLocalLegalAcceptanceStore::SharedPreferencesLocalLegalAcceptanceStore(
    PreferenceStore& preferences)
    : m_preferences(preferences)
{}

std::optional<LocalLegalAcceptanceRecord> SharedPreferencesLocalLegalAcceptanceStore::read() const
{
    const std::optional<QString> stored = m_preferences.string(preferenceKey);
    // An absent key reads as none; a stored text goes through decode, which may also give none.
    return stored ? decode(*stored) : std::nullopt;
}

void SharedPreferencesLocalLegalAcceptanceStore::write(const LocalLegalAcceptanceRecord& record)
{
    // The store's false return is turned into an exception so that a lost acceptance does not pass
    // silently.
    if (!m_preferences.setString(preferenceKey, encode(record)))
        throw std::runtime_error("The legal acceptance could not be saved.");
}

void SharedPreferencesLocalLegalAcceptanceStore::clear()
{
    if (!m_preferences.remove(preferenceKey))
        throw std::runtime_error("The legal acceptance could not be removed.");
}

QString SharedPreferencesLocalLegalAcceptanceStore::encode(const LocalLegalAcceptanceRecord& record)
{
    Json json = Json::object();
    json["acceptance"] = record.acceptance.toJson();
    json["acceptanceText"] = jsonString(record.acceptanceText);
    json["acceptedAt"] = timestampJson(record.acceptedAt);
    // Every status other than sent is written as "pending".
    json["syncStatus"] =
        record.syncStatus == LocalLegalAcceptanceSyncStatus::sent ? "sent" : "pending";
    json["sentAt"] = timestampJson(record.sentAt);
    json["source"] = textOrNull(record.source);
    json["accountId"] = textOrNull(record.accountId);
    return encodeJson(json);
}

std::optional<LocalLegalAcceptanceRecord>
SharedPreferencesLocalLegalAcceptanceStore::decode(const QString& text)
{
    // Blank text gives none without being parsed.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        const Json json = decodeReplyObject(text);
        const auto acceptance = json.find("acceptance");
        if (acceptance == json.end() || !acceptance->is_object())
            return std::nullopt;
        const std::optional<UtcTime> acceptedAt = timeOf(json, "acceptedAt");
        if (!acceptedAt)
            return std::nullopt;
        const auto status = json.find("syncStatus");
        // Only the exact string "sent" gives sent; a missing key, another text or a non-string
        // value all read as pending.
        const bool sent =
            status != json.end() && status->is_string() && textOfJsonString(*status) == u"sent";
        return LocalLegalAcceptanceRecord{
            .acceptance = decodeAcceptance(*acceptance),
            .acceptanceText = nonBlankText(json, "acceptanceText").value_or(QString()),
            .acceptedAt = *acceptedAt,
            .syncStatus = sent ? LocalLegalAcceptanceSyncStatus::sent
                               : LocalLegalAcceptanceSyncStatus::pending,
            .sentAt = nonBlankText(json, "sentAt") ? timeOf(json, "sentAt") : std::nullopt,
            .source = nonBlankText(json, "source"),
            .accountId = nonBlankText(json, "accountId"),
        };
    } catch (...) {
        // A damaged record counts as no acceptance.
        return std::nullopt;
    }
}

} // namespace vellora
