#pragma once

#include <QString>
#include <QStringView>

namespace vellora {

// The search, comparable, tag-name and preview forms of user text. Every length and cut counts
// UTF-16 code units, so results agree with what the database and the views measure.
class TextNormalizer
{
public:
    TextNormalizer() = delete;

    // CR LF pairs become LF (a lone CR stays), then the ends are trimmed.
    static QString normalizeSearchText(const QString& text);
    // The search form with every run of run white space replaced by one space, trimmed again.
    static QString normalizeComparableText(const QString& text);
    // Whether the comparable forms of `a` and `b` are equal, without building them: the texts
    // are read as one up to their first difference, and from there only as far as needed.
    static bool comparableTextEquals(QStringView a, QStringView b);
    // The comparable form in lower case; the key under which tag and project names compare.
    static QString normalizeTagName(const QString& text);
    static bool hasMeaningfulText(const QString& text);
    // The comparable form, cut to maxLength units ending in "..." when longer. Throws
    // std::invalid_argument when maxLength is below 3 and the text would need cutting.
    static QString previewText(const QString& text, int maxLength = 160);

    // Removes trim white space at both ends and nothing else (inner line breaks stay).
    static QString trim(QStringView text);
    // The white space removed at both ends by every trim.
    static bool isTrimWhitespace(char16_t unit);
    // The white space collapsed inside comparable text: ECMAScript's \s, which lacks U+0085.
    static bool isRunWhitespace(char16_t unit);
    // The full, locale-independent Unicode lower-case mapping (may lengthen the text).
    static QString toLowerFull(const QString& text);
};

} // namespace vellora
