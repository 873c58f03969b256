#include "core/utils/regex_text_search.h"

#include "core/utils/ecma_script_pattern.h"

#include <QChar>
#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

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

// The next start position after offset, stepping over a whole surrogate pair as a search in
// Unicode mode does.
qsizetype nextStart(const QString& subject, qsizetype offset)
{
    if (offset + 1 < subject.size() && subject[offset].isHighSurrogate() &&
        subject[offset + 1].isLowSurrogate())
        return offset + 2;
    return offset + 1;
}

QRegularExpression::PatternOptions patternOptions(Qt::CaseSensitivity caseSensitivity)
{
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return options;
}

QRegularExpression limitedExpression(const QString& pcrePattern,
                                     Qt::CaseSensitivity caseSensitivity)
{
    return QRegularExpression(u"(*LIMIT_MATCH=%1)"_s.arg(RegexTextSearch::matchLimit) + pcrePattern,
                              patternOptions(caseSensitivity));
}

// Walks the matches of `expression` in order and hands each to `onMatch`, which returns false
// to stop. Empty matches are handed over too when `withEmpty` is set. Returns false when part of
// the text went unsearched.
template<typename OnMatch>
bool scanMatches(const QRegularExpression& expression, const QString& text,
                 std::chrono::milliseconds budget, bool withEmpty, OnMatch&& onMatch)
{
    const QString subject = withUnpairedSurrogatesReplaced(text);
    const QDeadlineTimer deadline(budget);
    bool complete = true;
    // When the engine gives up somewhere at or after offset, the start positions are tried one
    // by one (anchored), so that only the ones it gives up on are skipped; the first ordinary
    // position after them hands back to the normal search.
    enum class Step
    {
        search,
        findCostlyStart,
        skipCostlyStarts,
    };
    Step step = Step::search;
    qsizetype offset = 0;
    while (offset <= subject.size()) {
        if (deadline.hasExpired())
            return false;
        // The subject holds no lone surrogate any more; checking it again on every call would
        // make the search quadratic in the length of the text.
        QRegularExpression::MatchOptions matchOptions =
            QRegularExpression::DontCheckSubjectStringMatchOption;
        if (step != Step::search)
            matchOptions |= QRegularExpression::AnchorAtOffsetMatchOption;
        const QRegularExpressionMatch match =
            expression.match(subject, offset, QRegularExpression::NormalMatch, matchOptions);
        if (!match.isValid()) {
            if (step == Step::search) {
                step = Step::findCostlyStart;
            } else {
                complete = false;
                step = Step::skipCostlyStarts;
                offset = nextStart(subject, offset);
            }
            continue;
        }
        if (!match.hasMatch()) {
            if (step == Step::search)
                break;
            if (step == Step::skipCostlyStarts)
                step = Step::search;
            offset = nextStart(subject, offset);
            continue;
        }
        step = Step::search;
        const TextRange range{match.capturedStart(), match.capturedEnd()};
        if (range.length() > 0 || withEmpty) {
            if (!onMatch(range))
                break;
        }
        offset = range.length() > 0 ? range.end : nextStart(subject, range.end);
    }
    return complete;
}

} // namespace

std::optional<CompiledRegex> CompiledRegex::compile(const QString& pattern,
                                                    Qt::CaseSensitivity caseSensitivity)
{
    const std::optional<QString> translated = translateEcmaScriptPattern(pattern);
    if (!translated)
        return std::nullopt;
    QRegularExpression expression = limitedExpression(*translated, caseSensitivity);
    if (!expression.isValid())
        return std::nullopt;
    return CompiledRegex(std::move(expression));
}

CompiledRegex CompiledRegex::literal(const QString& text, Qt::CaseSensitivity caseSensitivity)
{
    return CompiledRegex(limitedExpression(QRegularExpression::escape(text), caseSensitivity));
}

std::optional<TextRange> CompiledRegex::findFirst(const QString& text,
                                                  std::chrono::milliseconds budget) const
{
    std::optional<TextRange> first;
    scanMatches(m_expression, text, budget, true, [&](TextRange range) {
        first = range;
        return false;
    });
    return first;
}

RegexSearchResult CompiledRegex::findAll(const QString& text,
                                         std::chrono::milliseconds budget) const
{
    RegexSearchResult result;
    result.isComplete = scanMatches(m_expression, text, budget, false, [&](TextRange range) {
        result.ranges.append(range);
        return true;
    });
    return result;
}

std::optional<RegexSearchResult> RegexTextSearch::findAll(const QString& text,
                                                          const QString& pattern,
                                                          Qt::CaseSensitivity caseSensitivity,
                                                          std::chrono::milliseconds budget)
{
    const std::optional<CompiledRegex> compiled = CompiledRegex::compile(pattern, caseSensitivity);
    if (!compiled)
        return std::nullopt;
    return compiled->findAll(text, budget);
}

} // namespace vellora
