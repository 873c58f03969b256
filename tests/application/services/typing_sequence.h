#pragma once

#include <QChar>

namespace vellora::test {

// The text the typing child types, one character per position, so any stored prefix can be
// checked: letters, with a line break every 64 characters and a non-Latin letter every 7.
inline QChar typingSequenceAt(qsizetype position)
{
    if (position % 64 == 63)
        return QLatin1Char('\n');
    if (position % 7 == 6)
        return QChar(0x00E9 + static_cast<int>(position % 5));
    return QLatin1Char(static_cast<char>('a' + position % 26));
}

} // namespace vellora::test
