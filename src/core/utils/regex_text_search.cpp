#include "core/utils/regex_text_search.h"

#include <QChar>
#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

bool isHexDigitUnit(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// PCRE2 refuses the ECMAScript escapes \uXXXX and \u{X...}; spell them as \x{...}, which means
// the same code point. Every other escape is copied as it stands.
QString translateUnicodeEscapes(const QString& pattern)
{
    if (!pattern.contains(u"\\u"_s))
        return pattern;
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != u'\\' || i + 1 >= pattern.size()) {
            out.append(pattern[i++]);
            continue;
        }
        if (pattern[i + 1] == u'u') {
            if (i + 6 <= pattern.size()) {
                bool fourHex = true;
                for (qsizetype k = i + 2; k < i + 6; ++k)
                    fourHex = fourHex && isHexDigitUnit(pattern[k]);
                if (fourHex) {
                    out.append(u"\\x{"_s + QStringView(pattern).sliced(i + 2, 4) + u'}');
                    i += 6;
                    continue;
                }
            }
            if (i + 2 < pattern.size() && pattern[i + 2] == u'{') {
                qsizetype k = i + 3;
                while (k < pattern.size() && isHexDigitUnit(pattern[k]))
                    ++k;
                if (k > i + 3 && k < pattern.size() && pattern[k] == u'}') {
                    out.append(u"\\x"_s + QStringView(pattern).sliced(i + 2, k - i - 1));
                    i = k + 1;
                    continue;
                }
            }
        }
        out.append(pattern[i]);
        out.append(pattern[i + 1]);
        i += 2;
    }
    return out;
}

// The engine rejects a subject holding half a surrogate pair and would then find nothing at
// all; U+FFFD in its place keeps every offset and lets the rest of the text match.
QString withUnpairedSurrogatesReplaced(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bool unpaired = false;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
            else
                unpaired = true;
        } else if (QChar::isLowSurrogate(u)) {
            unpaired = true;
        }
        if (unpaired) {
            if (out.isNull())
                out = text;
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out.isNull() ? text : out;
}

} // namespace

std::optional<QList<TextRange>> RegexTextSearch::findAll(const QString& text,
                                                         const QString& pattern, bool caseSensitive,
                                                         std::chrono::milliseconds budget)
{
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption |
                                                 QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(translateUnicodeEscapes(pattern), options);
    if (!expression.isValid())
        return std::nullopt;

    QList<TextRange> ranges;
    const QString subject = withUnpairedSurrogatesReplaced(text);
    const QDeadlineTimer deadline(budget);
    auto matches = expression.globalMatch(subject);
    while (matches.hasNext() && !deadline.hasExpired()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() > 0)
            ranges.append(TextRange{match.capturedStart(), match.capturedEnd()});
    }
    return ranges;
}

} // namespace vellora
