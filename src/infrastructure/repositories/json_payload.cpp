/*
 * Parses stored JSON text and turns a decoder failure into JsonFormatException carrying the label,
 * the text and the byte offset. Validation and object decoding share the one parse helper;
 * encoding dumps compact text.
 */
#include "infrastructure/repositories/json_payload.h"

#include <nlohmann/json.hpp>

namespace vellora {
namespace {

nlohmann::ordered_json parseJsonPayload(const QString& json, const QString& label)
{
    try {
        // The QString reaches the decoder as UTF-8 std::string, so the reported offset counts
        // bytes of that text, not QString characters.
        return nlohmann::ordered_json::parse(json.toStdString());
    } catch (const nlohmann::ordered_json::parse_error& error) {
        throw JsonFormatException(u"Invalid JSON for " + label + u": " +
                                      QString::fromUtf8(error.what()),
                                  json, static_cast<qint64>(error.byte));
    }
}

} // namespace

JsonFormatException::JsonFormatException(const QString& message, QString source,
                                         std::optional<qint64> offset)
    : std::runtime_error(message.toStdString())
    , m_source(std::move(source))
    , m_offset(offset)
{}

void validateJsonPayload(const QString& json, const QString& label)
{
    parseJsonPayload(json, label);
}

nlohmann::ordered_json decodeJsonObject(const QString& json, const QString& label)
{
    nlohmann::ordered_json value = parseJsonPayload(json, label);
    // Arrays, strings, numbers and null decode but still fail here, with no offset set.
    if (!value.is_object())
        throw JsonFormatException(label + u" must decode to a JSON object.", json);
    return value;
}

QString encodeJson(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(value.dump());
}

} // namespace vellora
