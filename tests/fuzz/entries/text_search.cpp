#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "core/utils/clock.h"
#include "core/utils/ecma_script_pattern.h"
#include "core/utils/regex_text_search.h"
#include "core/utils/text_match_options.h"
#include "core/utils/text_query_matcher.h"
#include "core/utils/workspace_search_matcher.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/search_repository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// Every range lies inside the text, none is empty unless allowed, in ascending start order.
void requireWithin(const QList<TextRange>& ranges, const QString& text, const char* what)
{
    qsizetype previous = 0;
    for (const TextRange& range : ranges) {
        require(range.start >= 0 && range.start <= range.end && range.end <= text.size(), what);
        require(range.start >= previous, what);
        previous = range.start;
    }
}

// The options from the low bits of the number after the reader's name.
TextMatchOptions optionsOf(int number)
{
    return TextMatchOptions{
        .isRegexMode = (number & 1) != 0,
        .isCaseSensitive = (number & 2) != 0,
        .isWholeWord = (number & 4) != 0,
    };
}

std::unique_ptr<AppDatabase>& openSearchLibrary()
{
    static std::unique_ptr<AppDatabase> database;
    return database;
}

// The library the full-text search runs on: one per run, with the program's own index tables.
// It closes with the application object, whose threads it uses.
AppDatabase& searchLibrary()
{
    static const QTemporaryDir folder;
    static SystemClock clock;
    std::unique_ptr<AppDatabase>& database = openSearchLibrary();
    if (!database) {
        database = std::make_unique<AppDatabase>(folder.filePath(u"data.sqlite"_s), clock);
        qAddPostRoutine([] { openSearchLibrary().reset(); });
    }
    return *database;
}

} // namespace

void textSearch(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    const FuzzPair pair = FuzzPair::split(input.payload);
    const QString query = textOf(pair.first);
    const QString text = textOf(pair.second);
    const TextMatchOptions options = optionsOf(input.number);

    if (input.reader == "pattern") {
        (void)translateEcmaScriptPattern(query);
        if (const std::optional<RegexSearchResult> found =
                RegexTextSearch::findAll(text, query, options.caseSensitivity()))
            requireWithin(found->ranges, text, "a regular-expression match outside the text");
    } else if (input.reader == "find") {
        const TextQueryMatchResult found = TextQueryMatcher::findMatches(text, options, query);
        requireWithin(found.ranges, text, "an in-view find match outside the text");
    } else if (input.reader == "workspace") {
        requireWithin(WorkspaceSearchMatcher::findAllMatches(text, options, query), text,
                      "a workspace search highlight outside the text");
        (void)WorkspaceSearchMatcher::parseMarkedText(text);
    } else if (input.reader == "library") {
        // The words become a full-text query of the library's index: it must run, not fail.
        SearchRepository search(searchLibrary());
        if (options.isRegexMode) {
            if (const std::optional<CompiledRegex> pattern =
                    CompiledRegex::compile(query, options.caseSensitivity()))
                (void)search.searchDialogsByRegex(*pattern);
        } else {
            (void)search.searchDialogs(query, options);
            (void)search.searchSnippets(query, options);
        }
    }
}

} // namespace vellora::fuzz
