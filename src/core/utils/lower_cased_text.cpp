#include "core/utils/lower_cased_text.h"

#include "core/utils/text_normalizer.h"

#include <QChar>
#include <QStringView>

namespace vellora {

LowerCasedText::LowerCasedText(const QString& original)
    : m_text(TextNormalizer::toLowerFull(original))
    , m_originalLength(original.size())
{
    if (m_text.size() == original.size())
        return;

    // Some character changed length: lower-case it character by character to learn where
    // each lower-case unit came from.
    m_text.clear();
    m_text.reserve(original.size() + 8);
    qsizetype i = 0;
    while (i < original.size()) {
        const bool pair = QChar::isHighSurrogate(original[i].unicode()) &&
                          i + 1 < original.size() &&
                          QChar::isLowSurrogate(original[i + 1].unicode());
        const qsizetype width = pair ? 2 : 1;
        const QString lowered =
            TextNormalizer::toLowerFull(QStringView(original).sliced(i, width).toString());
        m_text.append(lowered);
        for (qsizetype k = 0; k < lowered.size(); ++k) {
            m_sourceStart.push_back(i);
            m_sourceEnd.push_back(i + width);
        }
        i += width;
    }
}

qsizetype LowerCasedText::originalOffset(qsizetype lowerOffset) const
{
    if (m_sourceStart.empty())
        return lowerOffset;
    if (lowerOffset >= m_text.size())
        return m_originalLength;
    return m_sourceStart[static_cast<size_t>(lowerOffset)];
}

TextRange LowerCasedText::originalRange(qsizetype start, qsizetype end) const
{
    if (m_sourceStart.empty())
        return {start, end};
    if (end <= start)
        return {originalOffset(start), originalOffset(start)};
    return {m_sourceStart[static_cast<size_t>(start)], m_sourceEnd[static_cast<size_t>(end - 1)]};
}

} // namespace vellora
