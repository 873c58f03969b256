#pragma once

#include "core/utils/text_match_options.h"
#include "core/utils/text_range.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

struct TextQueryMatchResult
{
    QList<TextRange> ranges; // ascending start order
    // Present only when a regular expression does not compile.
    std::optional<QString> errorMessage;
    // False when a regular-expression search had to leave part of the text unsearched (see
    // RegexSearchResult); the ranges are those it found, and the view can say so.
    bool isComplete = true;

    static const TextQueryMatchResult& noMatch();
    static const TextQueryMatchResult& invalidRegularExpression();

    bool operator==(const TextQueryMatchResult& other) const = default;
};

// In-view find over one text: literal, whole-word or regular-expression matching, with or
// without regard to letter case. Every range lies inside the text that was searched.
class TextQueryMatcher
{
public:
    TextQueryMatcher() = delete;

    // The text is searched as given; only the query is normalised.
    static TextQueryMatchResult
    findMatches(const QString& text, const TextQueryMatchOptions& options, const QString& query);

    // A Unicode letter, a Unicode number or "_"; half of a surrogate pair never is one.
    static bool isWordCharacter(char16_t unit);
};

} // namespace vellora
