/*
 * Tests the local-time formatting helpers: timestamps and day keys, relative ages, the saved-at
 * label and the compact timestamp, plus range checking and nowMs. Every parameterised test runs
 * twice, under UTC and America/New_York. A ScopedTimeZone member sets the zone for the life of
 * each test. ZoneIsInEffect confirms that the switch really happened. Times are built from local
 * wall-clock fields through localMs and local, so the expected strings are the same in both zones.
 */
#include "core/utils/time_utils.h"

#include "scoped_time_zone.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Millisecond units for building ages; day is a fixed 24 hours, unlike a calendar day across a
// daylight-saving change.
constexpr qint64 second = 1'000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Epoch milliseconds for a wall-clock time in whichever zone is in effect.
qint64 localMs(int year, int month, int dayOfMonth, int hours, int minutes)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hours, minutes), Qt::LocalTime)
        .toMSecsSinceEpoch();
}

QDateTime local(int year, int month, int dayOfMonth, int hours, int minutes)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(hours, minutes), Qt::LocalTime);
}

// Every label is local, so each test runs in UTC and in a zone with daylight saving.
class TimeUtilsTest : public ::testing::TestWithParam<const char*>
{
protected:
    // Built before each test body and destroyed after it, so the zone lasts exactly one test.
    test::ScopedTimeZone m_zone{GetParam()};
};

TEST_P(TimeUtilsTest, ZoneIsInEffect)
{
    // Guards the other tests: a zone that silently stayed UTC would hide the DST cases.
    const QDateTime winter = local(2026, 1, 15, 12, 0);
    // New York in January is on standard time, five hours behind UTC.
    const int expectedOffset = QByteArray(GetParam()) == "UTC" ? 0 : -5 * 3600;
    EXPECT_EQ(winter.offsetFromUtc(), expectedOffset);
}

TEST_P(TimeUtilsTest, TimestampAndDayKey)
{
    const qint64 t = localMs(2026, 1, 2, 3, 4);
    EXPECT_EQ(formatTimestamp(t), u"2026-01-02 03:04"_s);
    EXPECT_EQ(calendarDayKey(t), u"2026-01-02"_s);
    EXPECT_EQ(formatTimestamp(localMs(2026, 3, 5, 9, 7)), u"2026-03-05 09:07"_s);
    EXPECT_EQ(formatTimestamp(localMs(2026, 12, 31, 23, 59)), u"2026-12-31 23:59"_s);

    const qint64 midnight = localMs(2026, 3, 5, 0, 0);
    // Thirty seconds on either side of local midnight give different keys, so the key follows the
    // local date.
    EXPECT_EQ(calendarDayKey(midnight - 30 * second), u"2026-03-04"_s);
    EXPECT_EQ(calendarDayKey(midnight + 30 * second), u"2026-03-05"_s);
}

TEST_P(TimeUtilsTest, RelativeTime)
{
    const qint64 now = localMs(2026, 3, 10, 8, 0);
    // Each boundary is hit exactly: 59 s is still "just now", one minute is "1m", and just under
    // an hour stays in minutes. Weeks are truncated, so 13 days 23 hours is still "1w". A future
    // time, with a negative age, also reads "just now".
    const std::vector<std::pair<qint64, QString>> cases{
        {59 * second, u"just now"_s},    {minute, u"1m"_s},
        {hour - second, u"59m"_s},       {hour, u"1h"_s},
        {day - minute, u"23h"_s},        {day, u"1d"_s},
        {6 * day + 23 * hour, u"6d"_s},  {7 * day, u"1w"_s},
        {13 * day + 23 * hour, u"1w"_s}, {14 * day, u"2w"_s},
        {-5 * minute, u"just now"_s},
    };
    for (const auto& [age, expected] : cases)
        EXPECT_EQ(formatRelativeTime(now - age, now), expected) << age;
}

TEST_P(TimeUtilsTest, ConversationSavedAt)
{
    const qint64 now = localMs(2026, 3, 10, 8, 0);
    EXPECT_EQ(formatConversationSavedAt(now - 30 * second, now), u"just now"_s);
    EXPECT_EQ(formatConversationSavedAt(now - minute, now), u"1m ago"_s);
    EXPECT_EQ(formatConversationSavedAt(now - 59 * minute, now), u"59m ago"_s);
    // From one hour on, the label is the clock time (08:00 minus 1 h gives 07:00). A full day
    // earlier reads Yesterday.
    EXPECT_EQ(formatConversationSavedAt(now - hour, now), u"07:00"_s);
    EXPECT_EQ(formatConversationSavedAt(now - day, now), u"Yesterday"_s);
}

struct CompactCase
{
    QDateTime time;
    QString expected;
};

TEST_P(TimeUtilsTest, CompactTimestamp)
{
    const QDateTime now = local(2026, 3, 10, 8, 0);
    // now is Tuesday the 10th at 08:00. A time on the same date, or a later one, shows hh:mm, and
    // the previous date shows Yesterday. Two to six dates back show the weekday, seven or more
    // show month and day, and another year adds the year.
    const std::vector<CompactCase> cases{
        {local(2026, 3, 10, 0, 5), u"00:05"_s},
        {local(2026, 3, 11, 9, 0), u"09:00"_s},
        {local(2026, 3, 9, 23, 59), u"Yesterday"_s},
        {local(2026, 3, 5, 12, 0), u"Thu"_s},
        {local(2026, 3, 4, 12, 0), u"Wed"_s},
        // Seven calendar days back, across the spring-forward night in zones with daylight
        // saving: the two midnights are less than 7 x 24 hours apart.
        {local(2026, 3, 3, 12, 0), u"Mar 3"_s},
        {local(2026, 3, 3, 0, 0), u"Mar 3"_s},
        {local(2025, 12, 31, 12, 0), u"Dec 31, 2025"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatCompactTimestamp(c.time.toMSecsSinceEpoch(), now), c.expected)
            << c.time.toString(Qt::ISODate).toStdString();
}

TEST_P(TimeUtilsTest, CompactTimestampAcrossDaylightSavingChanges)
{
    // Just after midnight following the spring-forward day (a 23-hour day in New York).
    const QDateTime afterSpring = local(2026, 3, 9, 0, 30);
    // In New York, 10:00 on the 7th is only 37.5 hours before now, which whole 24-hour days would
    // count as one. Sat shows that dates are counted, not elapsed days.
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 3, 8, 10, 0), afterSpring), u"Yesterday"_s);
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 3, 7, 10, 0), afterSpring), u"Sat"_s);
    // Fall back (a 25-hour day).
    const QDateTime afterFall = local(2026, 11, 2, 0, 30);
    // Only 1.5 hours earlier but on the previous date, so Yesterday; 00:10 on the current date
    // shows the clock.
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 11, 1, 23, 0), afterFall), u"Yesterday"_s);
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 11, 2, 0, 10), afterFall), u"00:10"_s);
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 10, 26, 12, 0), afterFall), u"Oct 26"_s);
}

TEST_P(TimeUtilsTest, CompactTimestampTakesNowInAnyZoneAsLocal)
{
    // The same instant expressed in UTC. The expected Yesterday shows that the date of now is
    // taken in local time, not in now's own zone.
    const QDateTime nowUtc = local(2026, 3, 10, 8, 0).toUTC();
    EXPECT_EQ(formatCompactTimestamp(localMs(2026, 3, 9, 12, 0), nowUtc), u"Yesterday"_s);
}

TEST_P(TimeUtilsTest, TimesOutsideTheDateRangeAreRejected)
{
    // The limit itself is accepted by formatTimestamp and calendarDayKey; one millisecond beyond
    // it in either direction throws std::invalid_argument.
    constexpr qint64 limit = 8'640'000'000'000'000;
    EXPECT_THROW(formatTimestamp(limit + 1), std::invalid_argument);
    EXPECT_THROW(calendarDayKey(-limit - 1), std::invalid_argument);
    EXPECT_THROW(formatRelativeTime(limit + 1, 0), std::invalid_argument);
    EXPECT_THROW(formatConversationSavedAt(-limit - 1, 0), std::invalid_argument);
    EXPECT_THROW(formatCompactTimestamp(limit + 1), std::invalid_argument);
    EXPECT_NO_THROW(formatTimestamp(limit));
    // The current time is not range-checked; its distance to the time may exceed a qint64.
    EXPECT_EQ(formatRelativeTime(-limit, std::numeric_limits<qint64>::max()), u"15264570166w"_s);
    EXPECT_NO_THROW(calendarDayKey(-limit));
}

// Maps each zone to a valid test-name suffix, since "/" cannot appear in one.
INSTANTIATE_TEST_SUITE_P(Zones, TimeUtilsTest, ::testing::Values("UTC", "America/New_York"),
                         [](const auto& zone) {
                             return std::string(zone.param) == "UTC" ? "Utc" : "NewYork";
                         });

TEST(NowMsTest, FollowsTheWallClock)
{
    // Bracketing nowMs between two wall-clock reads checks that it uses the same epoch clock.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = nowMs();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
} // namespace vellora
