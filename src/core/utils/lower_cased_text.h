#pragma once

#include "core/utils/text_range.h"

#include <QString>

#include <vector>

namespace vellora {

// A text in its full lower-case form that remembers where every lower-case unit came from.
// Lower-casing may lengthen a character (U+0130 becomes "i" and U+0307), so offsets found in
// the lower-case form must be mapped back before they are used on the original text.
class LowerCasedText
{
public:
    explicit LowerCasedText(const QString& original);

    const QString& text() const { return m_text; }

    // The range of the original text that the lower-case units [start, end) stand for. A range
    // that begins or ends inside the expansion of one character widens to that whole character.
    TextRange originalRange(qsizetype start, qsizetype end) const;
    qsizetype originalOffset(qsizetype lowerOffset) const;

private:
    QString m_text;
    // Empty when every character kept its length; else, per lower-case unit, the original
    // span of the character it came from.
    std::vector<qsizetype> m_sourceStart;
    std::vector<qsizetype> m_sourceEnd;
    qsizetype m_originalLength = 0;
};

} // namespace vellora
