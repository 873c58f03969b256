/*
 * Checks the JSON payload helpers on text with lone UTF-16 surrogates, which have no UTF-8 form.
 * jsonString and encodeJson write such units as lowercase escapes while other non-ASCII text stays
 * raw. decodeJsonObject and textOfJsonString read them back from escapes or raw units, so text
 * round-trips exactly. validateJsonPayload must report broken text with the same message and
 * offset as for the same text without the surrogate.
 */
#include "core/utils/json_payload.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// Names the payload in error messages, which begin "Invalid JSON for" followed by this label.
const QString payloadLabel = u"pending_mutations.changed_fields_json"_s;

// Builds text from raw UTF-16 units, since a C++ string literal cannot spell a lone surrogate.
QString withUnits(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

TEST(JsonPayloadTest, TextGoesOutAndComesBackExactlyLoneSurrogatesIncluded)
{
    struct Case
    {
        const char* name;
        QString text;
        QString encoded;
    };
    // Only lone surrogates are escaped: a correct pair stays a raw character even beside a lone
    // high unit, a reversed pair is two lone units, and control characters use the encoder's usual
    // escapes.
    const Case cases[] = {
        {"plain", u"plain"_s, uR"({"text":"plain"})"_s},
        {"non-ASCII stays raw", u"Grüße ✓"_s, uR"({"text":"Grüße ✓"})"_s},
        {"surrogate pair", u"\U0001F600"_s, uR"({"text":"😀"})"_s},
        {"lone high surrogate", u"a"_s + withUnits({0xD800}) + u"b"_s, uR"({"text":"a\ud800b"})"_s},
        {"lone low surrogate", withUnits({0xDFFF}), uR"({"text":"\udfff"})"_s},
        {"pair in reverse order", withUnits({0xDC00, 0xD83D}), uR"({"text":"\udc00\ud83d"})"_s},
        {"high surrogate before a pair", withUnits({0xD800, 0xD83D, 0xDE00}),
         uR"({"text":"\ud800😀"})"_s},
        {"escapes of the encoder", u"q\"\\\n\t\x01"_s, uR"({"text":"q\"\\\n\t\u0001"})"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json fields = Json::object();
        fields["text"] = jsonString(c.text);

        const QString encoded = encodeJson(fields);
        EXPECT_EQ(encoded, c.encoded);

        const Json decoded = decodeJsonObject(encoded, payloadLabel);
        EXPECT_EQ(textOfJsonString(decoded["text"]), c.text);
        // Re-encoding the decoded object reproduces the same text exactly.
        EXPECT_EQ(encodeJson(decoded), encoded);
    }
}

TEST(JsonPayloadTest, DecodingTakesLoneSurrogatesFromEscapesAndFromTheTextItself)
{
    struct Case
    {
        const char* name;
        QString json;
        QString text;
    };
    // Escapes may use either case; a high escape followed by a non-low escape stays lone, and an
    // escaped pair joins into one character.
    const Case cases[] = {
        {"escaped high", uR"({"t":"x\ud800y"})"_s, u"x"_s + withUnits({0xD800}) + u"y"_s},
        {"escaped low in capitals", uR"({"t":"\uDC00"})"_s, withUnits({0xDC00})},
        {"escaped pair", uR"({"t":"\ud83d\ude00"})"_s, u"\U0001F600"_s},
        {"high before another escape", uR"({"t":"\ud800\u0041"})"_s, withUnits({0xD800}) + u"A"_s},
        {"escaped backslash is no escape", uR"({"t":"\\ud800"})"_s, u"\\ud800"_s},
        {"raw lone surrogate", u"{\"t\":\""_s + withUnits({0xD800}) + u"\"}"_s,
         withUnits({0xD800})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOfJsonString(decodeJsonObject(c.json, payloadLabel)["t"]), c.text);
        EXPECT_NO_THROW(validateJsonPayload(c.json, payloadLabel));
    }

    // Everything else in a document that holds lone surrogates reads as the library reads it.
    const QString document =
        uR"({"s":"\ud800","n":-12,"f":1.5,"u":18446744073709551615,"b":true,"z":null,)"
        uR"("a":[1,"\udfff",[],{}],"o":{"k\ud800":false,"k":"v"}})"_s;
    // Numbers, booleans, null, arrays, nested objects and keys with lone surrogates all survive a
    // decode and encode unchanged.
    const Json decoded = decodeJsonObject(document, payloadLabel);
    EXPECT_EQ(encodeJson(decoded), document);
    // The largest 64-bit unsigned value stays unsigned and 1.5 stays a float.
    EXPECT_TRUE(decoded["u"].is_number_unsigned());
    EXPECT_TRUE(decoded["f"].is_number_float());
    EXPECT_EQ(decoded["n"].get<int>(), -12);
    // Object keys keep lone surrogates too; ordered_json keeps o's keys in document order.
    EXPECT_EQ(textOfJsonString(decoded["o"].items().begin().key()), u"k"_s + withUnits({0xD800}));
}

TEST(JsonPayloadTest, BrokenTextWithLoneSurrogatesFailsWhereTheDecoderSaysAndAsItSays)
{
    // Returns the thrown message and offset, or an empty pair when validation passes.
    const auto failureOf = [](const QString& json) {
        try {
            validateJsonPayload(json, payloadLabel);
        } catch (const JsonFormatException& error) {
            return std::pair(QString::fromUtf8(error.what()), error.offset());
        }
        return std::pair(QString(), std::optional<qint64>());
    };
    // The same text with an ordinary escape in the surrogate's place.
    const auto [message, offset] = failureOf(uR"({"t":"\ud800", ]})"_s);
    const auto [plainMessage, plainOffset] = failureOf(uR"({"t":"\u0041", ]})"_s);
    EXPECT_TRUE(message.startsWith(u"Invalid JSON for pending_mutations.changed_fields_json: "_s))
        << message.toStdString();
    // The surrogate must not shift the reported position or alter the library's message.
    EXPECT_EQ(message, plainMessage);
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset, plainOffset);

    // A top-level array is rejected with the same exception type even though its string holds a
    // lone surrogate.
    EXPECT_THROW(decodeJsonObject(uR"(["\ud800"])"_s, payloadLabel), JsonFormatException);
}

} // namespace
} // namespace vellora
