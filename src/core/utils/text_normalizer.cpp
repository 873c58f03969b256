#include "core/utils/text_normalizer.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The first `limit` units of the comparable form, read from the text only as far as they need:
// a preview or a test for meaningful text costs the same for a 5 MB prompt as for a line. CR LF
// needs no unit of its own here: both are run white space, collapsed like a lone LF.
QString comparablePrefix(QStringView text, qsizetype limit)
{
    QString form;
    form.reserve(std::min(text.size(), limit));
    // What stands between the last unit kept and the next: one space per run of run white space,
    // and each U+0085 (trimmed at the ends, kept inside). Dropped at the ends.
    QString gap;
    for (qsizetype i = 0; i < text.size() && form.size() < limit; ++i) {
        const char16_t unit = text[i].unicode();
        if (!TextNormalizer::isTrimWhitespace(unit)) {
            if (!form.isEmpty())
                form.append(gap);
            gap.clear();
            form.append(QChar(unit));
        } else if (!TextNormalizer::isRunWhitespace(unit)) {
            gap.append(QChar(unit));
        } else if (!gap.endsWith(u' ')) {
            gap.append(u' ');
        }
    }
    form.truncate(limit);
    return form;
}

// The comparable form's units one at a time from `start` on, as comparablePrefix() would build
// them; the text before `start` is empty or ends in a kept unit.
class ComparableUnits
{
public:
    ComparableUnits(QStringView text, qsizetype start)
        : m_text(text)
        , m_next(start)
        , m_started(start > 0)
    {}

    // None past the end of the form.
    std::optional<char16_t> next()
    {
        if (m_gapRead < m_gap.size())
            return m_gap[m_gapRead++].unicode();
        if (m_held)
            return std::exchange(m_held, std::nullopt);
        m_gap.clear();
        m_gapRead = 0;
        while (m_next < m_text.size()) {
            const char16_t unit = m_text[m_next++].unicode();
            if (!TextNormalizer::isTrimWhitespace(unit)) {
                // White space before the first kept unit is dropped.
                if (!std::exchange(m_started, true) || m_gap.isEmpty()) {
                    m_gap.clear();
                    return unit;
                }
                m_held = unit;
                return m_gap[m_gapRead++].unicode();
            }
            if (!TextNormalizer::isRunWhitespace(unit))
                m_gap.append(QChar(unit));
            else if (!m_gap.endsWith(u' '))
                m_gap.append(u' ');
        }
        return std::nullopt;
    }

private:
    QStringView m_text;
    qsizetype m_next;
    bool m_started;
    // What stands before the held unit, as in comparablePrefix().
    QString m_gap;
    qsizetype m_gapRead = 0;
    std::optional<char16_t> m_held;
};

qsizetype commonPrefixLength(QStringView a, QStringView b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    // Whole blocks through memcmp first: a large prompt differs from its last save in one place.
    constexpr qsizetype block = 4096;
    qsizetype i = 0;
    while (i + block <= shorter &&
           std::memcmp(a.data() + i, b.data() + i, block * sizeof(QChar)) == 0)
        i += block;
    while (i < shorter && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

bool TextNormalizer::comparableTextEquals(QStringView a, QStringView b)
{
    qsizetype start = commonPrefixLength(a, b);
    if (start == a.size() && start == b.size())
        return true;
    // Back to just after the last kept unit the two share: from there both forms go on alike.
    while (start > 0 && isTrimWhitespace(a[start - 1].unicode()))
        --start;
    ComparableUnits left(a, start);
    ComparableUnits right(b, start);
    for (;;) {
        const std::optional<char16_t> unit = left.next();
        if (unit != right.next())
            return false;
        if (!unit)
            return true;
    }
}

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
    return comparablePrefix(text, text.size());
}

QString TextNormalizer::normalizeTagName(const QString& text)
{
    return toLowerFull(normalizeComparableText(text));
}

bool TextNormalizer::hasMeaningfulText(const QString& text)
{
    return !comparablePrefix(text, 1).isEmpty();
}

QString TextNormalizer::previewText(const QString& text, int maxLength)
{
    // One unit past the cut tells whether the text needs cutting.
    QString comparable = comparablePrefix(text, qsizetype(std::max(maxLength, 0)) + 1);
    if (comparable.size() <= maxLength)
        return comparable;
    if (maxLength < 3)
        throw std::invalid_argument("previewText needs a maxLength of at least 3");
    comparable.truncate(maxLength - 3);
    comparable.append(u"..."_s);
    return comparable;
}

} // namespace vellora
