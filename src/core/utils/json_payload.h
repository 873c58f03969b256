#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

namespace vellora {

// Stored JSON that does not have the form its column requires. Carries the checked text and,
// for text that does not decode, the decoder's byte offset.
class JsonFormatException : public std::runtime_error
{
public:
    JsonFormatException(const QString& message, QString source,
                        std::optional<qint64> offset = std::nullopt);

    const QString& source() const { return m_source; }
    std::optional<qint64> offset() const { return m_offset; }

private:
    QString m_source;
    std::optional<qint64> m_offset;
};

// Text in a JSON value. The library keeps whatever the user typed or pasted, a surrogate without
// its partner included; so does the outbox, or the server would get other text than the library
// holds. UTF-8 cannot carry such a surrogate, so a JSON string made here holds it as its own
// three-byte sequence (ED A0..BF xx); encodeJson writes it as a \uXXXX escape and the decoders
// below read that escape back into the same sequence. Build every text field of stored JSON with
// jsonString and read it with textOfJsonString, never through toStdString()/fromStdString().
nlohmann::ordered_json jsonString(const QString& text);
// The text of a JSON string value; throws the JSON library's type error for any other value.
QString textOfJsonString(const nlohmann::ordered_json& value);

// A text or null, a number or null: the optional values of JSON records.
nlohmann::ordered_json jsonStringOrNull(const std::optional<QString>& text);
nlohmann::ordered_json jsonNumberOrNull(const std::optional<qint64>& number);

// The one check of stored JSON columns: returns when `json` decodes, otherwise throws
// JsonFormatException "Invalid JSON for <label>: <decoder message>". `label` names the column,
// e.g. "pending_mutations.changed_fields_json".
void validateJsonPayload(const QString& json, const QString& label);

// Decodes `json`, any JSON value; text that does not decode fails as in validateJsonPayload.
nlohmann::ordered_json decodeJsonValue(const QString& json, const QString& label);

// Decodes `json`, which must hold one JSON object. Text that does not decode fails as in
// validateJsonPayload; any other value fails with "<label> must decode to a JSON object.".
nlohmann::ordered_json decodeJsonObject(const QString& json, const QString& label);

// The compact JSON text of `value`, lone surrogates escaped as above. A string that is neither
// UTF-8 nor made by jsonString fails with the encoder's error.
QString encodeJson(const nlohmann::ordered_json& value);

} // namespace vellora
