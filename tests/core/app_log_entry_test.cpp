/*
 * Tests how one application log entry becomes text. formatAppLogTime writes the timestamp.
 * formatAppLogEntry builds the line from the level label, the category, the message, the detail
 * JSON, the error and the stack trace. detailsToJson turns detail values into JSON. The entry
 * helper fixes time, level, category and message, so each case varies only its details, error or
 * stack trace. The tests that check cutting of long texts first pass their details through the
 * sanitized helper, which applies LogValue::sanitized to each value.
 */
#include "core/logging/app_log_entry.h"
#include "domain/models/sync_vocabulary.h"

#include "log_test_support.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Builds a warning in category "sync" with the message "push failed" at the shared fixed test
// time; callers choose only details, error and stack trace.
AppLogEntry entry(LogDetails details = {}, std::optional<LogValue> error = std::nullopt,
                  QString stackTrace = {})
{
    return {test::fixedLogTime(), AppLogLevel::warning, u"sync"_s,
            u"push failed"_s,     std::move(details),   std::move(error),
            std::move(stackTrace)};
}

// Returns a copy of the details in the same key order, with each value replaced by its sanitized
// form; the input is left untouched.
LogDetails sanitized(const LogDetails& details)
{
    LogDetails result;
    for (const auto& [key, value] : details)
        result.emplace_back(key, value.sanitized());
    return result;
}

// The argument shifts the fixed time by that many microseconds, as the expected texts show. Extra
// digits appear only when the microseconds are non-zero: 123 gives .417123, and 1 gives .417001,
// zero-padded. An offset of -417000 removes the milliseconds, giving .000 with no microsecond
// digits.
TEST(AppLogEntryTest, TimeHasMicrosecondsOnlyWhenNotZero)
{
    EXPECT_EQ(formatAppLogTime(test::fixedLogTime()), u"2026-03-01T08:15:02.417Z"_s);
    EXPECT_EQ(formatAppLogTime(test::fixedLogTime(123)), u"2026-03-01T08:15:02.417123Z"_s);
    EXPECT_EQ(formatAppLogTime(test::fixedLogTime(-417'000)), u"2026-03-01T08:15:02.000Z"_s);
    EXPECT_EQ(formatAppLogTime(test::fixedLogTime(1)), u"2026-03-01T08:15:02.417001Z"_s);
}

// Each case pins one part of the line. Details become compact JSON after a space, with quotes and
// line feeds escaped. An error follows as error=value. A stack trace goes on the next lines, and
// the space ending its last text line is dropped. A trace of only white space adds nothing.
TEST(AppLogEntryTest, LinePieces)
{
    struct Case
    {
        const char* name;
        AppLogEntry entry;
        QString expected;
    };
    const std::vector<Case> cases{
        {"plain", entry(), u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed\n"_s},
        {"details", entry({{u"count"_s, 2}, {u"ok"_s, false}, {u"note"_s, u"a \"q\"\n"_s}}),
         u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed "
         u"{\"count\":2,\"ok\":false,\"note\":\"a \\\"q\\\"\\n\"}\n"_s},
        {"error", entry({}, LogValue(u"timeout"_s)),
         u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed error=timeout\n"_s},
        {"details and error", entry({{u"a"_s, 1.5}}, LogValue(42)),
         u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed {\"a\":1.5} error=42\n"_s},
        {"stack trace", entry({}, std::nullopt, u"#0 main\n#1 start \n\n"_s),
         u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed\n#0 main\n#1 start\n\n"_s},
        {"blank stack trace", entry({}, std::nullopt, u" \n\t\n"_s),
         u"2026-03-01T08:15:02.417Z [WARN] [sync] push failed\n"_s},
    };
    // The case name is streamed into the failure message, so a mismatch shows which layout broke.
    for (const auto& c : cases)
        EXPECT_EQ(formatAppLogEntry(c.entry), c.expected) << c.name;
}

// The level maps to INFO, WARN or ERROR. The category and message are written as given: the
// trailing space of "Window " and the line feed in the message both survive. toTextForm gives a
// different, qualified name for the same level.
TEST(AppLogEntryTest, LevelLabelsAndMessageUnchanged)
{
    AppLogEntry e = entry();
    e.message = u"two\nlines"_s;
    e.category = u"Window "_s;
    for (const auto& [level, text] :
         std::vector<std::pair<AppLogLevel, QString>>{{AppLogLevel::info, u"INFO"_s},
                                                      {AppLogLevel::warning, u"WARN"_s},
                                                      {AppLogLevel::error, u"ERROR"_s}}) {
        e.level = level;
        EXPECT_EQ(formatAppLogEntry(e),
                  u"2026-03-01T08:15:02.417Z ["_s + text + u"] [Window ] two\nlines\n"_s);
    }
    EXPECT_EQ(toTextForm(AppLogLevel::warning), u"AppLogLevel.warning"_s);
}

// Non-ASCII text, including a character outside the Basic Multilingual Plane, must appear
// literally in the JSON and not as escapes.
TEST(AppLogEntryTest, JsonWritesNonAsciiAsItself)
{
    const QString line = formatAppLogEntry(entry({{u"name"_s, u"Grüße ✓ 😀"_s}}));
    EXPECT_TRUE(line.endsWith(u" {\"name\":\"Grüße ✓ 😀\"}\n"_s)) << line.toStdString();
}

// A text of exactly 400 UTF-16 units is kept whole. One of 401 units keeps its first 400 and gains
// "...", so the final 'c' is gone; the "bc" check confirms nothing past the cut leaks. The
// 400-unit error is likewise kept whole.
TEST(AppLogEntryTest, DetailTextsAreCutAfter400Units)
{
    const QString exact(400, u'a');
    const QString longer = QString(400, u'b') + u'c';
    const QString line = formatAppLogEntry(
        entry(sanitized({{u"exact"_s, exact}, {u"longer"_s, longer}}), LogValue(exact)));
    EXPECT_TRUE(line.contains(u"\"exact\":\""_s + exact + u"\""_s));
    EXPECT_TRUE(line.contains(u"\"longer\":\""_s + QString(400, u'b') + u"...\""_s));
    EXPECT_FALSE(line.contains(u"bc"_s));
}

// Each value type has a fixed JSON form. Enums appear by their case name and date-times in the log
// time format. Sets and lists become arrays, and maps, even those with integer keys, become
// objects with string keys. Durations become hours:minutes:seconds with six fractional digits, and
// 27 hours 5 seconds shows hours do not wrap at 24. An empty optional becomes null, and the
// largest uint64 is written exactly, not as a double.
TEST(AppLogEntryTest, ValuesBecomeTheirLoggableForms)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(8, 15, 2, 417), Qt::UTC);
    const LogDetails details{
        {u"type"_s, SyncEntityType::dialogVersion},
        {u"when"_s, when},
        {u"tags"_s, QSet<QString>{u"x"_s}},
        {u"ids"_s, QStringList{u"a"_s, u"b"_s}},
        {u"byNumber"_s, QMap<int, QString>{{1, u"one"_s}}},
        {u"nested"_s, std::map<QString, std::vector<int>>{{u"k"_s, {1, 2}}}},
        {u"url"_s, QUrl(u"https://example.org/a?b=1"_s)},
        {u"wait"_s, std::chrono::milliseconds(1500)},
        {u"long"_s, std::chrono::hours(27) + std::chrono::seconds(5)},
        {u"none"_s, std::optional<int>()},
        {u"some"_s, std::optional<int>(7)},
        {u"big"_s, std::uint64_t(18446744073709551615u)},
        {u"negative"_s, -3},
        {u"operation"_s, PendingMutationOperation::deleteEntity},
    };
    EXPECT_EQ(detailsToJson(sanitized(details)),
              u"{\"type\":\"dialogVersion\",\"when\":\"2026-03-01T08:15:02.417Z\","
              u"\"tags\":[\"x\"],\"ids\":[\"a\",\"b\"],\"byNumber\":{\"1\":\"one\"},"
              u"\"nested\":{\"k\":[1,2]},\"url\":\"https://example.org/a?b=1\","
              u"\"wait\":\"0:00:01.500000\",\"long\":\"27:00:05.000000\",\"none\":null,"
              u"\"some\":7,\"big\":18446744073709551615,\"negative\":-3,"
              u"\"operation\":\"deleteEntity\"}"_s);
}

// QSet iteration order is unspecified, so both array orders are accepted.
TEST(AppLogEntryTest, SetOfTwoTextsPrintsAsArray)
{
    const QString json = detailsToJson({{u"set"_s, QSet<QString>{u"a"_s, u"b"_s}}});
    EXPECT_TRUE(json == u"{\"set\":[\"a\",\"b\"]}"_s || json == u"{\"set\":[\"b\",\"a\"]}"_s)
        << json.toStdString();
}

// Cutting reaches texts inside a list and values of a hash; each 401-unit text becomes 400 units
// plus "...".
TEST(AppLogEntryTest, SanitisingReachesIntoCollections)
{
    const QString longer(401, u'z');
    const LogDetails details{{u"list"_s, QStringList{longer}},
                             {u"map"_s, QHash<QString, QString>{{u"k"_s, longer}}}};
    const QString cut = QString(400, u'z') + u"..."_s;
    EXPECT_EQ(detailsToJson(sanitized(details)),
              u"{\"list\":[\""_s + cut + u"\"],\"map\":{\"k\":\""_s + cut + u"\"}}"_s);
}

// A plain 500-unit text error is cut to 400 units plus "...", but the what() text of a
// std::exception keeps all 500 characters. An AppLogLevel value sanitizes to its bare case name.
TEST(AppLogEntryTest, ErrorsAreCutButExceptionTextsAreNot)
{
    const QString longText(500, u'e');
    const std::runtime_error exception(std::string(500, 'x'));
    EXPECT_EQ(LogValue(longText).sanitized().toText(), QString(400, u'e') + u"..."_s);
    EXPECT_EQ(LogValue(exception).sanitized().toText(), QString(500, u'x'));
    EXPECT_EQ(LogValue(AppLogLevel::error).sanitized().toText(), u"error"_s);
}

} // namespace
} // namespace vellora
