/*
 * Turns epoch milliseconds into the views' labels. Absolute labels go through localDateTimeOf,
 * which range-checks the time and counts each local conversion. Relative labels go through ageMs,
 * which measures how long ago the time was and clamps future times to zero.
 * formatConversationSavedAt hands over to formatCompactTimestamp once the age reaches an hour. The
 * overloads without a current time read nowMs.
 */
#include "core/utils/time_utils.h"

#include "core/utils/zero_padded.h"

#include <QDate>
#include <QTime>

#include <array>
#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The largest magnitude requireTimeInRange accepts; every conversion and age check is rejected
// beyond it.
constexpr qint64 maxTimeMs = 8'640'000'000'000'000;
constexpr quint64 msPerMinute = 60'000;
constexpr quint64 msPerHour = 3'600'000;
constexpr quint64 msPerDay = 86'400'000;

// Only incremented and read as a total, so relaxed ordering is enough; it orders no other memory.
std::atomic<quint64> localDateTimes{0};

void requireTimeInRange(qint64 timeMs)
{
    if (timeMs < -maxTimeMs || timeMs > maxTimeMs)
        throw std::invalid_argument("time is outside the range of a date-time: " +
                                    std::to_string(timeMs));
}

// How long before currentMs the time lies; 0 for a time in the future. Unsigned, so that no
// current time, however far off, overflows the difference.
quint64 ageMs(qint64 timeMs, qint64 currentMs)
{
    requireTimeInRange(timeMs);
    if (currentMs <= timeMs)
        return 0;
    // Both sides are cast to unsigned before subtracting, so the result is exact even when
    // currentMs is near the qint64 maximum. For example, timeMs -1000 and currentMs 5000 give 5000
    // - (2^64 - 1000), which wraps to 6000.
    return static_cast<quint64>(currentMs) - static_cast<quint64>(timeMs);
}

QDateTime localDateTimeOf(qint64 timeMs)
{
    requireTimeInRange(timeMs);
    localDateTimes.fetch_add(1, std::memory_order_relaxed);
    return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::LocalTime);
}

QString dateKey(const QDate& date)
{
    // The year is unpadded and the month and day are padded to two digits, so month 3 and day 5
    // give "03" and "05".
    return QString::number(date.year()) + u'-' + zeroPadded(date.month(), 2) + u'-' +
           zeroPadded(date.day(), 2);
}

QString clockTime(const QTime& time)
{
    return zeroPadded(time.hour(), 2) + u':' + zeroPadded(time.minute(), 2);
}

} // namespace

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString formatTimestamp(qint64 timeMs)
{
    const QDateTime local = localDateTimeOf(timeMs);
    return dateKey(local.date()) + u' ' + clockTime(local.time());
}

quint64 localDateTimeCount()
{
    return localDateTimes.load(std::memory_order_relaxed);
}

QString calendarDayKey(qint64 timeMs)
{
    return dateKey(localDateTimeOf(timeMs).date());
}

QString formatRelativeTime(qint64 timeMs)
{
    return formatRelativeTime(timeMs, nowMs());
}

QString formatRelativeTime(qint64 timeMs, qint64 currentMs)
{
    const quint64 age = ageMs(timeMs, currentMs);
    const quint64 minutes = age / msPerMinute;
    const quint64 hours = age / msPerHour;
    const quint64 days = age / msPerDay;
    // The thresholds are tested in turn on whole units. An age of 90 minutes gives minutes 90,
    // hours 1 and days 0, so "1h". An age of 10 days gives "1w", because days / 7 rounds down.
    if (minutes < 1)
        return u"just now"_s;
    if (hours < 1)
        return QString::number(minutes) + u'm';
    if (days < 1)
        return QString::number(hours) + u'h';
    if (days <= 6)
        return QString::number(days) + u'd';
    return QString::number(days / 7) + u'w';
}

QString formatConversationSavedAt(qint64 timeMs)
{
    return formatConversationSavedAt(timeMs, nowMs());
}

QString formatConversationSavedAt(qint64 timeMs, qint64 currentMs)
{
    const quint64 age = ageMs(timeMs, currentMs);
    const quint64 minutes = age / msPerMinute;
    if (minutes < 1)
        return u"just now"_s;
    // Ages of 1 to 59 minutes give "Nm ago". From one hour on, the compact timestamp is used,
    // measured against currentMs in local time rather than against the clock.
    if (age / msPerHour >= 1)
        return formatCompactTimestamp(timeMs,
                                      QDateTime::fromMSecsSinceEpoch(currentMs, Qt::LocalTime));
    return QString::number(minutes) + u"m ago"_s;
}

QString formatCompactTimestamp(qint64 timeMs, std::optional<QDateTime> now)
{
    static constexpr std::array<QStringView, 7> weekdays{u"Mon", u"Tue", u"Wed", u"Thu",
                                                         u"Fri", u"Sat", u"Sun"};
    static constexpr std::array<QStringView, 12> months{u"Jan", u"Feb", u"Mar", u"Apr",
                                                        u"May", u"Jun", u"Jul", u"Aug",
                                                        u"Sep", u"Oct", u"Nov", u"Dec"};

    const QDateTime time = localDateTimeOf(timeMs);
    const QDateTime current = now ? now->toLocalTime() : QDateTime::currentDateTime();
    const QDate timeDate = time.date();
    const QDate currentDate = current.date();
    // Calendar days, not 24-hour spans: across a daylight-saving change two local midnights are
    // 23 or 25 hours apart, and counting spans would put a day on the wrong side of a boundary.
    const qint64 days = timeDate.daysTo(currentDate);
    // A time earlier today, or any time in the future, gives days <= 0 and shows only the clock.
    if (days <= 0)
        return clockTime(time.time());
    if (days == 1)
        return u"Yesterday"_s;
    // dayOfWeek runs from 1 (Monday) to 7 and month from 1 to 12, hence the -1 when indexing the
    // arrays.
    if (days <= 6)
        return weekdays[static_cast<size_t>(timeDate.dayOfWeek() - 1)].toString();
    QString label = months[static_cast<size_t>(timeDate.month() - 1)].toString() + u' ' +
                    QString::number(timeDate.day());
    // The year is appended only when it differs from the current year.
    if (timeDate.year() != currentDate.year())
        label += u", "_s + QString::number(timeDate.year());
    return label;
}

} // namespace vellora
