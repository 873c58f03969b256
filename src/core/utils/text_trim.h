#pragma once

#include "core/utils/text_normalizer.h"

#include <QString>
#include <QStringView>

namespace vellora {

// The trim of TextNormalizer on its own: removes trim white space at both ends and nothing
// else (line breaks inside stay as they are).
inline QString trimmedText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && TextNormalizer::isTrimWhitespace(text[begin].unicode()))
        ++begin;
    while (end > begin && TextNormalizer::isTrimWhitespace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace vellora
