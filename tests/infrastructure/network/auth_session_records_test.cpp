/*
 * Checks the records that carry auth session data between JSON replies, stored metadata and
 * request bodies. parseIso8601 and formatIso8601Utc are tested on their own.
 * AuthSessionPayload::fromJson is then tested on timestamps of every JSON kind and on broken keys,
 * decodeReplyObject on text that is not a JSON object, and LegalDocumentStatusPayload on booleans.
 * The remaining tests cover the AuthRuntimeSession accessors, the round trip through
 * AuthStoredSession metadata, and the key order and blank-field handling of request bodies.
 */
#include "infrastructure/network/auth_session_records.h"

#include "core/scoped_time_zone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace vellora {
namespace {

// Dereferences without a check, so callers must pass text that parses.
UtcTime utc(const char* iso)
{
    return *parseIso8601(QString::fromUtf8(iso));
}

// The smallest reply that reads as a session; the access token has surrounding spaces so a test
// can see it trimmed.
Json sessionReply()
{
    return Json::parse(R"({"accessToken":" at ","refreshToken":"rt","user":{"id":"u1"},
                           "account":{"id":"a1"},"device":{"id":"d1"}})");
}

// Returns the exception text, or "no failure" when the reader returns normally, so an unexpected
// success shows up as a string mismatch.
std::string failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

TEST(Iso8601Test, ReadsEveryFormOfTheRuleAndWritesUtcWithMilliseconds)
{
    // Pins the local zone, which is two hours ahead of UTC on this date, so forms without an
    // offset have a known result.
    const test::ScopedTimeZone zone("Europe/Berlin");
    const struct
    {
        const char* text;
        std::optional<const char*> expected;
    } cases[] = {
        {"2026-05-01T10:00:00Z", "2026-05-01T10:00:00.000Z"},
        {"20260501T100000Z", "2026-05-01T10:00:00.000Z"},
        {"2026-05-01 12:00+02:00", "2026-05-01T10:00:00.000Z"},
        {"2026-05-01T12+0200", "2026-05-01T10:00:00.000Z"},
        {"2026-05-01T05-05", "2026-05-01T10:00:00.000Z"},
        {"2026-05-01T10:00:00,5Z", "2026-05-01T10:00:00.500Z"},
        {"2026-05-01T10:00:00.1234567Z", "2026-05-01T10:00:00.123456Z"},
        {"2026-05-01", "2026-04-30T22:00:00.000Z"},
        {"2026-05-01T12:00", "2026-05-01T10:00:00.000Z"},
        {"  2026-05-01T10:00Z  ", "2026-05-01T10:00:00.000Z"},
        {"2026-13-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"2026-05-01T10:00:00Zjunk", std::nullopt},
    };
    for (const auto& row : cases) {
        const std::optional<UtcTime> parsed = parseIso8601(QString::fromUtf8(row.text));
        if (!row.expected) {
            EXPECT_FALSE(parsed) << row.text;
            continue;
        }
        ASSERT_TRUE(parsed) << row.text;
        // Offsets are applied, so 12:00+02:00 and 05-05 both become 10:00 UTC, and a date alone is
        // local midnight, 22:00 UTC the day before. A comma works as the decimal mark and
        // fractions keep at most six digits. Surrounding spaces are allowed, but trailing text is
        // not.
        EXPECT_EQ(formatIso8601Utc(*parsed), QString::fromUtf8(*row.expected)) << row.text;
    }
}

TEST(AuthSessionRecordsTest, TimestampsFollowTheRuleForEveryJsonKind)
{
    // A row with neither an expected value nor a failure means the field must read as absent.
    const struct
    {
        const char* json;
        std::optional<const char*> expected;
        std::optional<const char*> failure;
    } cases[] = {
        {"1777629600", "2026-05-01T10:00:00.000Z", {}},
        {"1777629600000", "2026-05-01T10:00:00.000Z", {}},
        {"99999999999", "5138-11-16T09:46:39.000Z", {}},
        {"100000000000", "1973-03-03T09:46:40.000Z", {}},
        {"1777629600.9", "2026-05-01T10:00:00.000Z", {}},
        {"-1.5", "1969-12-31T23:59:59.000Z", {}},
        {"\"2026-05-01T10:00:00Z\"", "2026-05-01T10:00:00.000Z", {}},
        {"\"not a date\"", {}, {}},
        {"\"  \"", {}, {}},
        {"null", {}, {}},
        {"true", {}, "Unsupported timestamp value: true"},
        {"{\"a\":1}", {}, "Unsupported timestamp value: {\"a\":1}"},
        {"[1]", {}, "Unsupported timestamp value: [1]"},
        {"9000000000000000000", {}, "Timestamp out of range: 9000000000000000000"},
    };
    // Bare numbers below 100000000000 are seconds and larger ones milliseconds: 99999999999 as
    // seconds lands in 5138, while 100000000000 as milliseconds lands in 1973. Fractions are
    // dropped toward zero, so -1.5 becomes one second before the epoch. Bad or blank strings and
    // null read as absent, while booleans, objects and arrays throw.
    for (const auto& row : cases) {
        Json object = sessionReply();
        // Only the expiry key changes, so any failure comes from the timestamp.
        object["accessTokenExpiresAt"] = Json::parse(row.json);
        if (row.failure) {
            EXPECT_EQ(failureOf([&] { AuthSessionPayload::fromJson(object); }), *row.failure)
                << row.json;
            continue;
        }
        const AuthSessionPayload payload = AuthSessionPayload::fromJson(object);
        if (row.expected) {
            ASSERT_TRUE(payload.accessTokenExpiresAt) << row.json;
            EXPECT_EQ(formatIso8601Utc(*payload.accessTokenExpiresAt),
                      QString::fromUtf8(*row.expected))
                << row.json;
        } else {
            EXPECT_FALSE(payload.accessTokenExpiresAt) << row.json;
        }
    }
    // No key at all reads as absent too.
    EXPECT_FALSE(AuthSessionPayload::fromJson(sessionReply()).refreshTokenExpiresAt);
}

TEST(AuthSessionRecordsTest, TheFirstBrokenKeyNamesTheFailure)
{
    const struct
    {
        const char* change;
        const char* failure;
    } cases[] = {
        {R"({"accessToken":"   "})", "Expected \"accessToken\" to be a non-empty string."},
        {R"({"accessToken":7})", "Expected \"accessToken\" to be a non-empty string."},
        {R"({"refreshToken":null})", "Expected \"refreshToken\" to be a non-empty string."},
        {R"({"device":[]})", "Expected \"device\" to be a JSON object."},
        {R"({"user":"u1","device":[]})", "Expected \"user\" to be a JSON object."},
    };
    for (const auto& row : cases) {
        Json object = sessionReply();
        // update overwrites the listed keys and keeps the rest of the valid reply, so each case
        // breaks only what it names.
        object.update(Json::parse(row.change));
        // In the last case both user and device are broken and the message names user, so user is
        // checked first.
        EXPECT_EQ(failureOf([&] { AuthSessionPayload::fromJson(object); }), row.failure)
            << row.change;
    }
    EXPECT_EQ(AuthSessionPayload::fromJson(sessionReply()).accessToken, u"at"_s) << "trimmed";
    EXPECT_EQ(failureOf([] { decodeReplyObject(u"[1]"_s); }), "Expected a JSON object.");
}

TEST(AuthSessionRecordsTest, TextThatIsNoJsonObjectFailsAsAReplyFormatError)
{
    // Covers a truncated object, invalid syntax, a number too large for a double, an unpaired
    // surrogate escape, and valid JSON that is an array. Parse errors and the wrong kind of value
    // both surface as ReplyFormatException.
    for (const QString& text : {u"{"_s, u"{not json"_s, u"[1e999]"_s, uR"(["\ud800"])"_s, u"[1]"_s})
        EXPECT_THROW(decodeReplyObject(text), ReplyFormatException) << text.toStdString();
}

TEST(AuthSessionRecordsTest, BooleansAcceptTextInAnyCaseAndNothingElse)
{
    // A complete legal status; each case replaces only requiresAcceptance.
    const Json valid = Json::parse(
        R"({"termsVersion":"t","privacyVersion":"p","termsDocumentHash":"th",
            "privacyDocumentHash":"ph","acceptanceTextHash":"ah","accepted":false})");
    const struct
    {
        Json value;
        std::optional<bool> expected;
    } cases[] = {
        {true, true},          {" TRUE ", true},  {"false", false},
        {"yes", std::nullopt}, {1, std::nullopt}, {nullptr, std::nullopt},
    };
    // Text is trimmed and compared without regard to case, so " TRUE " is true, while other words,
    // numbers and null are refused.
    for (const auto& row : cases) {
        Json object = valid;
        object["requiresAcceptance"] = row.value;
        if (row.expected) {
            EXPECT_EQ(LegalDocumentStatusPayload::fromJson(object).requiresAcceptance,
                      *row.expected)
                << row.value.dump();
        } else {
            EXPECT_EQ(failureOf([&] { LegalDocumentStatusPayload::fromJson(object); }),
                      "Expected \"requiresAcceptance\" to be a boolean.")
                << row.value.dump();
        }
    }
}

TEST(AuthSessionRecordsTest, AccessorsTryTheirKeysInOrder)
{
    AuthRuntimeSession session;
    // The blank email is skipped in favour of emailAddress, which is returned trimmed.
    session.user = Json::parse(R"({"email":"   ","emailAddress":" a@b.c ","name":"Ann"})");
    session.account = Json::parse(R"({"id":"acc","name":"Team"})");
    // deviceId is preferred for the client device id, and the numeric id is refused as a record id
    // rather than converted.
    session.device = Json::parse(R"({"deviceId":"dev-1","id":7})");

    EXPECT_EQ(session.userEmail(), u"a@b.c"_s);
    EXPECT_EQ(session.displayName(), u"Ann"_s);
    EXPECT_EQ(session.accountId(), u"acc"_s);
    EXPECT_EQ(session.accountName(), u"Team"_s);
    EXPECT_EQ(session.clientDeviceId(), u"dev-1"_s);
    EXPECT_FALSE(session.deviceRecordId()) << "a number is no text";
    EXPECT_FALSE(session.userId());
}

TEST(AuthSessionRecordsTest, StoredMetadataRoundTripsWithoutTheAccessToken)
{
    AuthStoredSession stored;
    stored.refreshToken = u"rt"_s;
    stored.user = Json::parse(R"({"id":"u1"})");
    stored.account = Json::parse(R"({"id":"a1"})");
    stored.device = Json::parse(R"({"id":"d1"})");
    // Absent expiries are written as null, and neither token appears in the metadata; the refresh
    // token is passed in again when reading.
    EXPECT_EQ(stored.toMetadataJson().dump(),
              R"({"accessTokenExpiresAt":null,"refreshTokenExpiresAt":null,"user":{"id":"u1"},)"
              R"("account":{"id":"a1"},"device":{"id":"d1"}})");
    EXPECT_EQ(AuthStoredSession::fromMetadataJson(stored.toMetadataJson(), u"rt"_s), stored);

    stored.accessTokenExpiresAt = utc("2027-01-01T00:00:00Z");
    // Rebuilding a runtime session from metadata keeps the expiry but not the access token.
    const AuthRuntimeSession restored = AuthRuntimeSession::fromStoredSession(
        AuthStoredSession::fromMetadataJson(stored.toMetadataJson(), u"rt"_s));
    EXPECT_FALSE(restored.accessToken) << "a restore always refreshes first";
    EXPECT_EQ(restored.accessTokenExpiresAt, stored.accessTokenExpiresAt);
    EXPECT_EQ(restored.toStoredSession(), stored);
}

TEST(AuthSessionRecordsTest, RequestBodiesKeepTheirKeyOrderAndLeaveOutBlankOptions)
{
    const LegalAcceptancePayload legal{
        .termsVersion = u"t1"_s,
        .privacyVersion = u"p1"_s,
        .termsDocumentHash = u"th"_s,
        .privacyDocumentHash = u"ph"_s,
        .acceptanceTextHash = u"ah"_s,
        .platform = u" WINDOWS "_s,
        .locale = u" "_s,
    };
    // The blank locale is left out and the platform is trimmed; the keys stay in the order
    // written.
    EXPECT_EQ(legal.toJson().dump(),
              R"({"termsVersion":"t1","privacyVersion":"p1","termsDocumentHash":"th",)"
              R"("privacyDocumentHash":"ph","acceptanceTextHash":"ah","platform":"WINDOWS"})");

    // A display name of only spaces is dropped from the body as if it were unset.
    const AuthRequestContext login{.email = u"a@b.c"_s,
                                   .password = u" pw "_s,
                                   .clientDeviceId = u"device-1"_s,
                                   .platform = u"WINDOWS"_s,
                                   .displayName = u"  "_s};
    EXPECT_EQ(login.toJson().dump(),
              R"({"email":"a@b.c","password":" pw ","clientDeviceId":"device-1",)"
              R"("platform":"WINDOWS"})");
    EXPECT_EQ(AccountDeletionRequestPayload{.platform = u"WINDOWS"_s}.toJson().dump(),
              R"({"platform":"WINDOWS"})");
}

} // namespace
} // namespace vellora
