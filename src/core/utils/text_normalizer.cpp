#include "core/utils/text_normalizer.h"

#include <QStringView>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
QString TextNormalizer::trim(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimWhitespace(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimWhitespace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool TextNormalizer::isTrimWhitespace(char16_t unit)
{
    switch (unit) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return unit >= 0x2000 && unit <= 0x200A;
    }
}

bool TextNormalizer::isRunWhitespace(char16_t unit)
{
    return unit != 0x0085 && isTrimWhitespace(unit);
}

QString TextNormalizer::toLowerFull(const QString& text)
{
    // QString::toLower applies the full (one-to-many) mappings and ignores the locale.
    return text.toLower();
}

QString TextNormalizer::normalizeSearchText(const QString& text)
{
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s);
    return trim(unified);
}

QString TextNormalizer::normalizeComparableText(const QString& text)
{
    const QString searchForm = normalizeSearchText(text);
    QString collapsed;
    collapsed.reserve(searchForm.size());
    bool inRun = false;
    for (const QChar ch : searchForm) {
        if (isRunWhitespace(ch.unicode())) {
            if (!inRun)
                collapsed.append(u' ');
            inRun = true;
        } else {
            collapsed.append(ch);
            inRun = false;
        }
    }
    return trim(collapsed);
}

QString TextNormalizer::normalizeTagName(const QString& text)
{
    return toLowerFull(normalizeComparableText(text));
}

bool TextNormalizer::hasMeaningfulText(const QString& text)
{
    return !normalizeComparableText(text).isEmpty();
}

QString TextNormalizer::previewText(const QString& text, int maxLength)
{
    QString comparable = normalizeComparableText(text);
    if (comparable.size() <= maxLength)
        return comparable;
    if (maxLength < 3)
        throw std::invalid_argument("previewText needs a maxLength of at least 3");
    comparable.truncate(maxLength - 3);
    comparable.append(u"..."_s);
    return comparable;
}

} // namespace vellora
