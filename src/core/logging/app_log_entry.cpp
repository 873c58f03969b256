/*
 * Turns a log entry into its text line. The timestamp is split into a calendar date and a time of
 * day, and each field is zero-padded. Then the level label, category, message, details JSON, error
 * text and trimmed stack trace are joined in that order.
 */
#include "core/logging/app_log_entry.h"

#include "core/utils/zero_padded.h"

using namespace Qt::StringLiterals;

namespace vellora {

QString trimmedEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

AppLogTime currentAppLogTime()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
}

QString formatAppLogTime(AppLogTime time)
{
    using namespace std::chrono;
    // Flooring to whole days keeps the remainder in [0, 1 day) even before the epoch, so the date
    // and clock fields never go negative.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const auto micros = clock.subseconds().count();
    QString text = zeroPadded(int(date.year()), 4) + u'-' + zeroPadded(unsigned(date.month()), 2) +
                   u'-' + zeroPadded(unsigned(date.day()), 2) + u'T' +
                   zeroPadded(clock.hours().count(), 2) + u':' +
                   zeroPadded(clock.minutes().count(), 2) + u':' +
                   zeroPadded(clock.seconds().count(), 2) + u'.' + zeroPadded(micros / 1000, 3);
    // For example, 417 250 µs prints ".417" then "250", while exactly 417 000 µs stops at ".417".
    if (micros % 1000 != 0)
        text += zeroPadded(micros % 1000, 3);
    text += u'Z';
    return text;
}

QString formatAppLogEntry(const AppLogEntry& entry)
{
    QString line = formatAppLogTime(entry.time) + u" ["_s + label(entry.level) + u"] ["_s +
                   entry.category + u"] "_s + entry.message;
    if (!entry.details.empty())
        line += u' ' + detailsToJson(entry.details);
    if (entry.error)
        line += u" error="_s + entry.error->toText();
    line += u'\n';
    // Trimming keeps a trace that already ends in line feeds to exactly one blank line after it;
    // an all-blank trace adds nothing.
    const QString trace = trimmedEnd(entry.stackTrace);
    if (!trace.isEmpty())
        line += trace + u"\n\n"_s;
    return line;
}

} // namespace vellora
