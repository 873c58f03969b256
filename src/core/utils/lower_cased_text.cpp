/*
 * Builds the full lower-case form of a text, plus a per-unit map back to the original that is
 * built only when the two lengths differ. The constructor lowers the whole text once. If the
 * length is unchanged, it keeps the map empty; otherwise it rebuilds the text character by
 * character. originalOffset and originalRange read the map, and pass offsets through unchanged
 * when it is empty.
 */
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
    m_sourceStart.reserve(static_cast<size_t>(original.size()) + 8);
    m_sourceEnd.reserve(static_cast<size_t>(original.size()) + 8);
    qsizetype i = 0;
    while (i < original.size()) {
        // A valid surrogate pair is lowered as one character; a lone surrogate is lowered on its
        // own.
        const bool pair = QChar::isHighSurrogate(original[i].unicode()) &&
                          i + 1 < original.size() &&
                          QChar::isLowSurrogate(original[i + 1].unicode());
        const qsizetype width = pair ? 2 : 1;
        const char16_t unit = original[i].unicode();
        if (unit < 0x80) {
            // ASCII lowers to one unit; no call needed for the bulk of most texts.
            m_text.append(QChar(unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit));
        } else {
            m_text.append(
                TextNormalizer::toLowerFull(QStringView(original).sliced(i, width).toString()));
        }
        // Every unit this character produced, such as the two from U+0130, gets the same source
        // span [i, i + width).
        while (qsizetype(m_sourceStart.size()) < m_text.size()) {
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
    // Offsets at or past the end of the lower-case text map to the original's end.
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
    // The start comes from the first unit's source and the end from the last unit's source, so a
    // range inside one expansion covers the whole character.
    return {m_sourceStart[static_cast<size_t>(start)], m_sourceEnd[static_cast<size_t>(end - 1)]};
}

} // namespace vellora
