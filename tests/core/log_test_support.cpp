/*
 * Builds fixed log inputs for tests: a constant timestamp, an entry padded to an exact formatted
 * size, and a file read back as a list of lines.
 */
#include "log_test_support.h"

#include "support/test_files.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::test {

AppLogTime fixedLogTime(int extraMicroseconds)
{
    using namespace std::chrono;
    const sys_days day = year{2026} / March / 1;
    return day + hours{8} + minutes{15} + seconds{2} + milliseconds{417} +
           microseconds{extraMicroseconds};
}

AppLogEntry entryOfSize(qsizetype bytes)
{
    AppLogEntry entry{fixedLogTime(), AppLogLevel::info, u"app"_s, QString(), {}, {}, {}};
    // The overhead is the formatted size with an empty message. Each 'x' is one UTF-8 byte, so
    // padding with bytes minus overhead hits the target; e.g. overhead 40 and bytes 100 give a
    // 60-character message.
    const qsizetype overhead = formatAppLogEntry(entry).toUtf8().size();
    if (bytes < overhead)
        throw std::invalid_argument("entry too small");
    entry.message = QString(bytes - overhead, u'x');
    return entry;
}

QStringList readLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readFileBytes(path)).split(u'\n');
    // A trailing newline leaves an empty last piece after split. Dropping it keeps line counts
    // exact, and an empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace vellora::test
