/*
 * Splits raw fuzz bytes into a reader name, an optional number and a payload, halves payloads at
 * their first NUL, and reports failures by printing to stderr and aborting.
 */
#include "fuzz_input.h"

#include <cstdio>

namespace vellora::fuzz {

FuzzInput FuzzInput::split(QByteArrayView input)
{
    FuzzInput split;
    const qsizetype end = input.indexOf('\n');
    const QByteArrayView head = end < 0 ? input : input.first(end);
    // Without a newline there is no payload, and the whole input is the head.
    split.payload = end < 0 ? QByteArray() : input.sliced(end + 1).toByteArray();
    const qsizetype space = head.indexOf(' ');
    split.reader = (space < 0 ? head : head.first(space)).toByteArray();
    if (space >= 0) {
        bool ok = false;
        // The text after the first space is trimmed, so " 7 " gives 7; text that does not parse,
        // such as "7x", leaves 0.
        const int number = head.sliced(space + 1).toByteArray().trimmed().toInt(&ok);
        split.number = ok ? number : 0;
    }
    return split;
}

FuzzPair FuzzPair::split(const QByteArray& payload)
{
    const qsizetype nul = payload.indexOf('\0');
    if (nul < 0)
        return {payload, {}};
    return {payload.first(nul), payload.sliced(nul + 1)};
}

QString textOf(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace vellora::fuzz
