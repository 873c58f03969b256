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

// The one check of stored JSON columns: returns when `json` decodes, otherwise throws
// JsonFormatException "Invalid JSON for <label>: <decoder message>". `label` names the column,
// e.g. "pending_mutations.changed_fields_json".
void validateJsonPayload(const QString& json, const QString& label);

// Decodes `json`, which must hold one JSON object. Text that does not decode fails as in
// validateJsonPayload; any other value fails with "<label> must decode to a JSON object.".
nlohmann::ordered_json decodeJsonObject(const QString& json, const QString& label);

// The compact JSON text of `value`. A string that is not valid UTF-8 fails with the encoder's
// error.
QString encodeJson(const nlohmann::ordered_json& value);

} // namespace vellora
