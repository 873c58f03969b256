/*
 * Decodes a sync reply body strictly as UTF-8 JSON and reads typed fields out of a decoded object.
 * SyncFieldReader looks each key up through reply_field::member and treats a missing key like JSON
 * null. When a value has the wrong type, it throws ReplyFormatException naming the subject, the
 * key and the rule.
 */
#include "sync_reply_decoding.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A shared null for missing keys, so value() can return a reference that outlives the call.
const nlohmann::ordered_json nullJson = nullptr;

} // namespace

nlohmann::ordered_json decodeSyncReply(const QByteArray& body, const QString& label)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    // Any invalid byte sequence is rejected here, before parsing, instead of reaching the JSON
    // parser as replacement characters.
    if (decoder.hasError())
        throw JsonFormatException(u"Invalid UTF-8 in "_s + label + u'.', QString());
    return decodeJsonValue(text, label);
}

SyncFieldReader::SyncFieldReader(const nlohmann::ordered_json& object, const char* subject)
    : m_object(object)
    , m_subject(subject)
{}

const nlohmann::ordered_json& SyncFieldReader::value(const char* key) const
{
    const nlohmann::ordered_json* found = reply_field::member(m_object, key);
    return found ? *found : nullJson;
}

void SyncFieldReader::fail(const char* key, const char* rule) const
{
    // E.g. subject "pull page", key "cursor" and rule "must be a string." give: pull page field
    // "cursor" must be a string.
    throw ReplyFormatException(u"%1 field \"%2\" %3"_s.arg(
        QString::fromUtf8(m_subject), QString::fromUtf8(key), QString::fromUtf8(rule)));
}

QString SyncFieldReader::string(const char* key) const
{
    const nlohmann::ordered_json& found = value(key);
    if (!found.is_string())
        fail(key, "must be a string.");
    return textOfJsonString(found);
}

std::optional<QString> SyncFieldReader::stringOrNull(const char* key) const
{
    const nlohmann::ordered_json& found = value(key);
    if (found.is_null())
        return std::nullopt;
    if (!found.is_string())
        fail(key, "must be a string or null.");
    return textOfJsonString(found);
}

QString SyncFieldReader::nonBlankString(const char* key) const
{
    const nlohmann::ordered_json& found = value(key);
    // A blank-only string fails with the same message as a non-string, and the returned text is
    // not trimmed.
    if (!found.is_string() || textOfJsonString(found).trimmed().isEmpty())
        fail(key, "must be a string.");
    return textOfJsonString(found);
}

qint64 SyncFieldReader::integer(const char* key) const
{
    // A missing key reads as null and fails; reply_field::exactInteger decides which JSON numbers
    // count as integers.
    if (const std::optional<qint64> number = reply_field::exactInteger(value(key)))
        return *number;
    fail(key, "must be an integer.");
}

std::optional<qint64> SyncFieldReader::integerOrNull(const char* key) const
{
    const nlohmann::ordered_json& found = value(key);
    // Null and a missing key both give none; any other value that is not an integer fails.
    if (found.is_null())
        return std::nullopt;
    if (const std::optional<qint64> number = reply_field::exactInteger(found))
        return number;
    fail(key, "must be an integer or null.");
}

bool SyncFieldReader::boolean(const char* key) const
{
    const nlohmann::ordered_json& found = value(key);
    if (!found.is_boolean())
        fail(key, "must be a boolean.");
    return found.get<bool>();
}

} // namespace vellora
