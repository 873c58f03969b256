#include "core/logging/app_log_entry.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QString padded(long long value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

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
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const auto micros = clock.subseconds().count();
    QString text = padded(int(date.year()), 4) + u'-' + padded(unsigned(date.month()), 2) + u'-' +
                   padded(unsigned(date.day()), 2) + u'T' + padded(clock.hours().count(), 2) +
                   u':' + padded(clock.minutes().count(), 2) + u':' +
                   padded(clock.seconds().count(), 2) + u'.' + padded(micros / 1000, 3);
    if (micros % 1000 != 0)
        text += padded(micros % 1000, 3);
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
    const QString trace = trimmedEnd(entry.stackTrace);
    if (!trace.isEmpty())
        line += trace + u"\n\n"_s;
    return line;
}

} // namespace vellora
