#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

// An instant in UTC to the microsecond, as the account and sync services send and take it.
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

// An ISO-8601 date or date-time: year, month and day with or without hyphens, optionally "T" or
// a space and hours with optional minutes, seconds and a fraction (after "." or ","), optionally
// "Z" or an offset of ±hh, ±hhmm or ±hh:mm. Without a zone the time is the system time zone's.
// Surrounding white space is ignored; anything else gives none.
std::optional<UtcTime> parseIso8601(const QString& text);

// "2026-05-01T10:00:00.000Z": three fraction digits, six when the microseconds are not whole
// milliseconds.
QString formatIso8601Utc(UtcTime time);

} // namespace vellora
