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

} // namespace

std::optional<RegexSearchResult> RegexTextSearch::findAll(const QString& text,
                                                          const QString& pattern,
                                                          Qt::CaseSensitivity caseSensitivity,
                                                          std::chrono::milliseconds budget)
{
    const std::optional<QString> translated = translateEcmaScriptPattern(pattern);
    if (!translated)
        return std::nullopt;
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(u"(*LIMIT_MATCH=%1)"_s.arg(matchLimit) + *translated,
                                        options);
    if (!expression.isValid())
        return std::nullopt;

    RegexSearchResult result;
    const QString subject = withUnpairedSurrogatesReplaced(text);
    const QDeadlineTimer deadline(budget);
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
        if (deadline.hasExpired()) {
            result.isComplete = false;
            break;
        }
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
                result.isComplete = false;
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
        if (match.capturedLength() > 0) {
            result.ranges.append(TextRange{match.capturedStart(), match.capturedEnd()});
            offset = match.capturedEnd();
        } else {
            offset = nextStart(subject, match.capturedEnd());
        }
    }
    return result;
}

} // namespace vellora
