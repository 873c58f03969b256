#include "core/utils/json_payload.h"

#include "core/utils/stored_text_encoding.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 of a code point; a surrogate takes the same three-byte form as any other BMP value.
void appendUtf8(std::string& out, char32_t codePoint)
{
    // The bounds 0x80, 0x800 and 0x10000 choose one to four bytes: U+00E9 gives C3 A9, and U+D800
    // gives ED A0 80.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-8, with each lone surrogate as its own three-byte sequence instead of a replacement.
std::string bytesOf(QStringView text)
{
    return encodeStoredText(text).toStdString();
}

QString textOf(std::string_view bytes)
{
    return decodeStoredText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// --- writing ------------------------------------------------------------------------------------

// The library's own escaping for a run without surrogates; it refuses bytes that are not UTF-8.
void appendEscapedRun(std::string& out, std::string_view run)
{
    if (run.empty())
        return;
    // dump() writes the run as a quoted JSON string; dropping its first and last character leaves
    // only the escaped content.
    const std::string quoted = Json(std::string(run)).dump();
    out.append(quoted, 1, quoted.size() - 2);
}

void appendString(std::string& out, std::string_view bytes)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out += '"';
    size_t runStart = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!isEncodedSurrogateAt(bytes, i))
            continue;
        appendEscapedRun(out, bytes.substr(runStart, i - runStart));
        const char16_t unit = encodedSurrogateAt(bytes, i);
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hexDigits[(unit >> shift) & 0xF];
        i += 2;
        runStart = i + 1;
    }
    appendEscapedRun(out, bytes.substr(runStart));
    out += '"';
}

void appendJson(std::string& out, const Json& value)
{
    // ordered_json keeps members in insertion order, so they are written in that order; keys also
    // go through appendString, so a lone surrogate in a key is escaped like one in a value.
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!std::exchange(first, false))
                out += ',';
            appendString(out, key);
            out += ':';
            appendJson(out, member);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!std::exchange(first, false))
                out += ',';
            appendJson(out, element);
        }
        out += ']';
    } else if (value.is_string()) {
        appendString(out, value.get_ref<const std::string&>());
    } else {
        // Numbers, booleans and null hold no text, so the library's compact form is used as it is.
        out += value.dump();
    }
}

// --- reading ------------------------------------------------------------------------------------

// The code unit of a well-formed \uXXXX escape starting at `i`.
std::optional<char32_t> escapedUnitAt(std::string_view text, size_t i)
{
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
        return std::nullopt;
    char32_t unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + char32_t(digit);
    }
    return unit;
}

// The JSON decoder refuses lone surrogates. Inside the strings of `text`, each of them (escaped or
// as its byte sequence) is put in the place of U+FFFD of the same length, so the decoder checks
// everything else at the same offsets. Returns whether any was found.
bool maskLoneSurrogates(std::string& text)
{
    bool inString = false;
    bool masked = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Outside strings only a quote matters; inside, each escape is skipped whole, so an
        // escaped quote never ends the string.
        if (!inString) {
            inString = c == '"';
        } else if (c == '"') {
            inString = false;
        } else if (isEncodedSurrogateAt(text, i)) {
            // Both replacements keep the length (three bytes for three, six characters for six),
            // so offsets in the decoder's errors still match the unmasked text.
            text.replace(i, 3, "\xEF\xBF\xBD");
            i += 2;
            masked = true;
        } else if (c == '\\') {
            const std::optional<char32_t> unit = escapedUnitAt(text, i);
            if (!unit) {
                ++i; // a one-character escape such as \" or \\ .
            } else if (isHighSurrogate(*unit) && escapedUnitAt(text, i + 6) &&
                       isLowSurrogate(*escapedUnitAt(text, i + 6))) {
                // A well-formed pair is a valid character to the decoder and stays as it is; 11
                // plus the loop's step skips both six-character escapes.
                i += 11;
            } else if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
                text.replace(i, 6, "\\uFFFD");
                i += 5;
                masked = true;
            } else {
                i += 5;
            }
        }
    }
    return masked;
}

// Builds the value of text that the decoder has already accepted (with its lone surrogates
// masked), so it checks nothing; strings keep their lone surrogates.
class CheckedJsonReader
{
public:
    // Takes the original, unmasked text of a payload whose masked copy the decoder accepted; the
    // members read characters at m_pos with no bounds or syntax checks and rely on that
    // acceptance.
    explicit CheckedJsonReader(std::string_view text)
        : m_text(text)
    {}

    Json value()
    {
        skipSpace();
        switch (m_text[m_pos]) {
        case '{':
            return object();
        case '[':
            return array();
        case '"':
            return Json(string());
        default:
            return scalar();
        }
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() &&
               std::string_view(" \t\n\r").find(m_text[m_pos]) != std::string_view::npos)
            ++m_pos;
    }

    // After an element: true at the closing bracket (consumed), false after a comma.
    bool closesAt(char closing)
    {
        skipSpace();
        // Consumes the one character after the element, which in accepted text is either the
        // closing bracket or a comma.
        return m_text[m_pos++] == closing;
    }

    bool isEmpty(char closing)
    {
        // Called at the opening bracket: consumes it and, when only white space comes before the
        // closing bracket, consumes that too.
        ++m_pos;
        skipSpace();
        if (m_text[m_pos] != closing)
            return false;
        ++m_pos;
        return true;
    }

    Json object()
    {
        Json result = Json::object();
        if (isEmpty('}'))
            return result;
        do {
            skipSpace();
            std::string key = string();
            skipSpace();
            ++m_pos; // ':'
            // A repeated key reaches the existing member, so the later value replaces the earlier
            // one.
            result[std::move(key)] = value();
        } while (!closesAt('}'));
        return result;
    }

    Json array()
    {
        Json result = Json::array();
        if (isEmpty(']'))
            return result;
        do
            result.push_back(value());
        while (!closesAt(']'));
        return result;
    }

    std::string string()
    {
        std::string out;
        ++m_pos; // the opening quote
        for (;;) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            // Any byte other than a backslash is copied as it is, including the three-byte
            // surrogate sequences of the original text.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (const std::optional<char32_t> unit = escapedUnitAt(m_text, m_pos - 1)) {
                m_pos += 5;
                const std::optional<char32_t> low =
                    isHighSurrogate(*unit) ? escapedUnitAt(m_text, m_pos) : std::nullopt;
                if (low && isLowSurrogate(*low)) {
                    m_pos += 6;
                    appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
                } else {
                    appendUtf8(out, *unit);
                }
                continue;
            }
            switch (const char escaped = m_text[m_pos++]) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                out += escaped;
            }
        }
    }

    // Numbers, booleans and null, read by the library so they come out as it would make them.
    Json scalar()
    {
        // The token ends at the next comma, closing bracket or white space, or at the end of the
        // text for a bare scalar.
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               std::string_view(",]} \t\n\r").find(m_text[m_pos]) == std::string_view::npos)
            ++m_pos;
        return Json::parse(m_text.substr(start, m_pos - start));
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

Json parseJsonPayload(const QString& json, const QString& label)
{
    const std::string text = bytesOf(json);
    std::string checked = text;
    // The masked copy is only for validation: when anything was masked, the parsed copy holds
    // U+FFFD in its place, so the result is rebuilt from the original bytes.
    const bool masked = maskLoneSurrogates(checked);
    try {
        Json value = Json::parse(checked);
        return masked ? CheckedJsonReader(text).value() : value;
    } catch (const Json::parse_error& error) {
        // error.byte is the decoder's position in the UTF-8 bytes, which masking left unchanged.
        throw JsonFormatException(u"Invalid JSON for " + label + u": " +
                                      QString::fromUtf8(error.what()),
                                  json, static_cast<qint64>(error.byte));
    } catch (const Json::out_of_range& error) {
        // A number beyond what a double holds ("1e999") is refused as the text it came in.
        throw JsonFormatException(
            u"Invalid JSON for " + label + u": " + QString::fromUtf8(error.what()), json);
    }
}

} // namespace

JsonFormatException::JsonFormatException(const QString& message, QString source,
                                         std::optional<qint64> offset)
    : std::runtime_error(message.toStdString())
    , m_source(std::move(source))
    , m_offset(offset)
{}

Json jsonString(const QString& text)
{
    // Stored as the bytes from bytesOf, so a lone surrogate survives in its three-byte form
    // instead of being replaced.
    return Json(bytesOf(text));
}

QString textOfJsonString(const Json& value)
{
    return textOf(value.get_ref<const std::string&>());
}

void validateJsonPayload(const QString& json, const QString& label)
{
    // Only the exceptions of decoding matter here; the decoded value is discarded.
    parseJsonPayload(json, label);
}

Json decodeJsonValue(const QString& json, const QString& label)
{
    return parseJsonPayload(json, label);
}

Json decodeJsonObject(const QString& json, const QString& label)
{
    // Text that does not decode fails first, with its offset; a well-formed value that is not an
    // object fails afterwards, without one.
    Json value = parseJsonPayload(json, label);
    if (!value.is_object())
        throw JsonFormatException(label + u" must decode to a JSON object.", json);
    return value;
}

QString encodeJson(const Json& value)
{
    std::string out;
    appendJson(out, value);
    // appendJson writes only UTF-8 bytes and ASCII escapes, so the result converts to text with
    // every lone surrogate still escaped.
    return QString::fromStdString(out);
}

nlohmann::ordered_json jsonStringOrNull(const std::optional<QString>& text)
{
    // An absent text becomes JSON null, not an empty string.
    return text ? jsonString(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json jsonNumberOrNull(const std::optional<qint64>& number)
{
    return number ? nlohmann::ordered_json(*number) : nlohmann::ordered_json(nullptr);
}

} // namespace vellora
