#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Wall-clock time as epoch milliseconds and the fixed time labels of the views. Labels use the
// device's local time zone. Every function taking a time throws std::invalid_argument for a time
// outside +-8,640,000,000,000,000 ms.
namespace vellora {

// The current wall-clock time, rounded down to a whole millisecond.
qint64 nowMs();

// "2026-03-05 09:07" in local time.
QString formatTimestamp(qint64 timeMs);

// "2026-03-05": equal exactly for times on the same local calendar day.
QString calendarDayKey(qint64 timeMs);

// Times turned into local date-times through the time zone in this process (for the calendar
// day and the timestamps above), for tests that count a build's work.
quint64 localDateTimeCount();

// "just now", "5m", "3h", "2d", "1w".
QString formatRelativeTime(qint64 timeMs);
QString formatRelativeTime(qint64 timeMs, qint64 currentMs);

// "just now", "5m ago", else the compact timestamp.
QString formatConversationSavedAt(qint64 timeMs);
QString formatConversationSavedAt(qint64 timeMs, qint64 currentMs);

// "09:07" for today or later, "Yesterday", "Wed", "Mar 5", "Mar 5, 2025". Days are counted as
// local calendar days, so a daylight-saving change in between does not shift the label.
QString formatCompactTimestamp(qint64 timeMs, std::optional<QDateTime> now = std::nullopt);

} // namespace vellora
