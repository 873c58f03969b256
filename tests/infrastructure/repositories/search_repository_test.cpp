/*
 * Tests the queries of the search repository over the SearchLibraryTest fixture: full-text prompt
 * searches together with the task-level hits they add, the case-sensitive and punctuation-only
 * paths, regex and tag searches, snippet searches, excerpts made later for the rows shown, and the
 * first-screen search. Results are compared by stable keys, "dialog:<id>" for a prompt hit,
 * "conversation:<id>" for a task found without a prompt hit and "snippet:<id>" for a snippet, so
 * the order of hits is checked as well. The last group runs a repository on a worker connection
 * with a SearchTaskCache and checks that reported table writes, with or without row keys, keep its
 * tasks current. A cancel check passed to the constructor stops a search with its own exception.
 */
#include "infrastructure/repositories/search_repository.h"

#include "core/utils/regex_text_search.h"
#include "search_library_test_support.h"
#include "statement_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {} // namespace
} // namespace vellora

// PrintTo is declared in Qt's namespace so that gtest finds it by argument-dependent lookup for
// QString values.
QT_BEGIN_NAMESPACE
// Readable failures: gtest prints the strings instead of their bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vellora {
namespace {

// The stable keys in result order, so comparisons check the order of hits too.
QStringList keysOf(const QList<DialogSearchResult>& results)
{
    QStringList keys;
    for (const DialogSearchResult& result : results)
        keys.append(result.stableKey());
    return keys;
}

QStringList keysOf(const QList<SnippetSearchResult>& results)
{
    QStringList keys;
    for (const SnippetSearchResult& result : results)
        keys.append(result.stableKey());
    return keys;
}

// Two projects, four tasks (one without prompts, one untitled), four prompts with tags; every
// prompt indexed.
class SearchRepositoryTest : public test::SearchLibraryTest
{
protected:
    // d1's body has a CRLF; c3 has notes and no prompts; c4 is untitled and holds d4, the
    // lower-case "foo". "urgent" is on d1 only and "backend" on d1 and d3.
    SearchRepositoryTest()
    {
        addProject(u"p1"_s, u"Work"_s);
        addProject(u"p2"_s, u"Home"_s);
        addTask(u"c1"_s, u"p1"_s, u"Auth rework"_s);
        addTask(u"c2"_s, u"p1"_s, u"Release plan"_s);
        addTask(u"c3"_s, u"p2"_s, u"Groceries"_s, u"buy milk and bread"_s);
        addTask(u"c4"_s, u"p2"_s, {});
        addDialog(u"d1"_s, u"c1"_s, u"Fix login bug\r\nin the auth module"_s);
        addDialog(u"d2"_s, u"c1"_s, u"Write docs for the Foo API"_s);
        addDialog(u"d3"_s, u"c2"_s, u"deploy -> prod after review"_s);
        addDialog(u"d4"_s, u"c4"_s, u"foo bar baz"_s);
        addTag(u"t1"_s, u"urgent"_s);
        addTag(u"t2"_s, u"backend"_s);
        linkTag(u"d1"_s, u"t1"_s);
        linkTag(u"d1"_s, u"t2"_s);
        linkTag(u"d3"_s, u"t2"_s);
        indexAll();
    }

    // The stable keys of a full dialog search with no scope and no project.
    QStringList search(const QString& query, const TextMatchOptions& options = {})
    {
        return keysOf(repository.searchDialogs(query, options));
    }
};

TEST_F(SearchRepositoryTest, QueriesFindPromptsAndTasksByTheirWords)
{
    struct Case
    {
        QString query;
        TextMatchOptions options;
        QStringList expected;
    };
    // Without whole-word the last token matches as a prefix, so "log" finds "login"; whole-word
    // turns that off. In case-sensitive mode "fix urgent" fails only because the body has "Fix".
    const Case cases[] = {
        {u"log"_s, {}, {u"dialog:d1"_s}}, // the last token is a prefix
        {u"log"_s, {.isWholeWord = true}, {}},
        {u"login"_s, {.isWholeWord = true}, {u"dialog:d1"_s}},
        {u"LOGIN"_s, {}, {u"dialog:d1"_s}},
        {u"fix urgent"_s, {}, {u"dialog:d1"_s}}, // body and tag, one chunk each
        {u"Fix urgent"_s, {.isCaseSensitive = true}, {u"dialog:d1"_s}},
        {u"fix urgent"_s, {.isCaseSensitive = true}, {}},
        {u"auth-module"_s, {}, {u"dialog:d1"_s}},                // a hyphen splits tokens
        {u"Foo"_s, {.isCaseSensitive = true}, {u"dialog:d2"_s}}, // exact case decides
        {u"foo"_s, {.isCaseSensitive = true}, {u"dialog:d4"_s}},
        {u"milk"_s, {}, {u"conversation:c3"_s}},            // a task without prompts
        {u"->"_s, {}, {u"dialog:d3"_s}},                    // punctuation only: literal text
        {u"->"_s, {.isWholeWord = true}, {u"dialog:d3"_s}}, // whole-word plays no part there
        {u"\"login\""_s, {}, {}},                           // quoted token: nothing at all
        {u"\"milk"_s, {}, {}},
        {u"\""_s, {}, {}}, // a lone quote is literal text, found nowhere
        {u"   "_s, {}, {}},
    };
    for (const Case& c : cases) {
        // The trace names the options, since several queries appear in more than one mode.
        SCOPED_TRACE(c.query.toStdString() + (c.options.isCaseSensitive ? " case" : "") +
                     (c.options.isWholeWord ? " word" : ""));
        EXPECT_EQ(search(c.query, c.options), c.expected);
    }
}

TEST_F(SearchRepositoryTest, QuerySyntaxInTheTextNeitherFailsNorWidensTheSearch)
{
    // d5 is made of FTS5 keywords and column names, so queries that spell them out can be checked
    // to match only as plain words.
    addDialog(u"d5"_s, u"c2"_s, u"near body title OR NOT"_s);
    repository.syncDialogIndex(u"d5"_s);
    struct Case
    {
        QString query;
        QStringList expected;
    };
    // Quotes, operators, column filters, a backslash, a NUL character, a lone star and SQL text
    // must all come back without error; only words that d3 or d5 really hold may match.
    const Case cases[] = {
        {u"\" OR *"_s, {}},
        {u"NEAR(a b)"_s, {}},
        {u"body:x"_s, {}},
        {u"\\0"_s, {}},
        {QString(QChar(u'\0')), {}},
        {u"*"_s, {}},
        {u"^deploy"_s, {u"dialog:d3"_s}}, // the word, not an anchor
        {u"OR"_s, {u"dialog:d5"_s}},      // a word, not an operator
        {u"body:title"_s, {u"dialog:d5"_s}},
        {u"NOT login"_s, {}},
        {u"x' OR 1=1 --"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Each query runs in both letter-case modes because the case-sensitive search takes
        // another path. The snippet search only has to run without throwing.
        for (bool caseSensitive : {false, true}) {
            const TextMatchOptions options{.isCaseSensitive = caseSensitive};
            EXPECT_NO_THROW(EXPECT_EQ(search(c.query, options), c.expected));
            EXPECT_NO_THROW(repository.searchSnippets(c.query, options));
        }
    }
}

TEST_F(SearchRepositoryTest, MatchTextHoldsOnlyQuotedTokens)
{
    // With the second argument false every token gets a trailing star; with it true none does. The
    // hyphen splits "log-in" into two tokens, and text with no tokens at all gives an empty quoted
    // phrase.
    EXPECT_EQ(SearchRepository::ftsQuery(u"fix log-in"_s, false), u"\"fix\"* \"log\"* \"in\"*"_s);
    EXPECT_EQ(SearchRepository::ftsQuery(u"NEAR(a b)"_s, true), u"\"NEAR\" \"a\" \"b\""_s);
    EXPECT_EQ(SearchRepository::ftsQuery(u"\" * :"_s, false), u"\"\""_s);
}

TEST_F(SearchRepositoryTest, FullTextHitsCarryMarkedExcerptsAndTaskFields)
{
    // A body match: the preview marks the matched word and has the CRLF turned into LF, and the
    // hit carries its task's title, status and project name.
    const QList<DialogSearchResult> results = repository.searchDialogs(u"login"_s, {});
    ASSERT_EQ(results.size(), 1);
    const DialogSearchResult& hit = results.front();
    EXPECT_EQ(hit.conversationId, u"c1"_s);
    EXPECT_EQ(hit.conversationTitle, u"Auth rework"_s);
    EXPECT_EQ(hit.status, u"OPEN"_s);
    EXPECT_EQ(hit.projectName, u"Work"_s);
    EXPECT_EQ(hit.preview, u"Fix <mark>login</mark> bug\nin the auth module"_s);

    // An untitled task shows the display default.
    const QList<DialogSearchResult> untitled = repository.searchDialogs(u"baz"_s, {});
    ASSERT_EQ(untitled.size(), 1);
    EXPECT_EQ(untitled.front().conversationTitle, u"Untitled task"_s);
}

// A prompt without text is found through its task, tags or project; its preview names where,
// in either letter-case mode. A prompt with text found the same way keeps the start of its text
// (the case-sensitive search labels it).
TEST_F(SearchRepositoryTest, PromptsWithoutTextShowWhereTheyMatched)
{
    // d5's text is empty, d6's is only whitespace, and d7 has text; all three are reached through
    // the project "Parser", d5 also through its task title and its tag.
    addProject(u"p3"_s, u"Parser"_s);
    addTask(u"c5"_s, u"p3"_s, u"Unicode identifiers"_s);
    addTask(u"c6"_s, u"p3"_s, u"Tokeniser speed"_s);
    addDialog(u"d5"_s, u"c5"_s, u""_s);
    addDialog(u"d6"_s, u"c5"_s, u"  \n "_s);
    addDialog(u"d7"_s, u"c6"_s, u"Profile the lexer first"_s);
    addTag(u"t3"_s, u"Grammar"_s);
    linkTag(u"d5"_s, u"t3"_s);
    indexAll();
    // A missing hit yields "(not found)", so the failing expectation shows which key did not come
    // back.
    const auto previewOf = [](const QList<DialogSearchResult>& results, const QString& key) {
        for (const DialogSearchResult& result : results) {
            if (result.stableKey() == key)
                return result.preview;
        }
        return u"(not found)"_s;
    };
    struct Case
    {
        QString query;
        QString key;
        QString preview;
        QString caseSensitivePreview;
    };
    // For d7 the case-insensitive preview is the start of its text and the case-sensitive one is
    // the label. For "Grammar Parser" d5 matches both a tag and the project, and the tag label is
    // the one shown.
    const Case cases[] = {
        {u"Parser"_s, u"dialog:d5"_s, u"Project: Parser"_s, u"Project: Parser"_s},
        {u"Parser"_s, u"dialog:d6"_s, u"Project: Parser"_s, u"Project: Parser"_s},
        {u"Parser"_s, u"dialog:d7"_s, u"Profile the lexer first"_s, u"Project: Parser"_s},
        {u"Unicode"_s, u"dialog:d5"_s, u"Task: Unicode identifiers"_s,
         u"Task: Unicode identifiers"_s},
        {u"Grammar"_s, u"dialog:d5"_s, u"Tags: Grammar"_s, u"Tags: Grammar"_s},
        {u"Grammar Parser"_s, u"dialog:d5"_s, u"Tags: Grammar"_s, u"Tags: Grammar"_s},
    };
    for (const Case& test : cases) {
        for (const bool caseSensitive : {false, true}) {
            TextMatchOptions options;
            options.isCaseSensitive = caseSensitive;
            EXPECT_EQ(previewOf(repository.searchDialogs(test.query, options), test.key),
                      caseSensitive ? test.caseSensitivePreview : test.preview)
                << test.query.toStdString() << " " << test.key.toStdString()
                << (caseSensitive ? " case-sensitive" : "");
        }
    }
}

// A search that leaves the index's excerpts out finds the same hits in the same order; the
// excerpts made afterwards for the hits shown are the previews the whole search gives.
TEST_F(SearchRepositoryTest, ExcerptsMadeLaterAreThePreviewsOfTheWholeSearch)
{
    addProject(u"p3"_s, u"Parser"_s);
    addTask(u"c5"_s, u"p3"_s, u"Unicode identifiers"_s);
    addDialog(u"d5"_s, u"c5"_s, u""_s);
    addDialog(u"d6"_s, u"c5"_s, u"Profile the parser and the lexer first"_s);
    addTag(u"t3"_s, u"Grammar"_s);
    linkTag(u"d5"_s, u"t3"_s);
    indexAll();
    struct Case
    {
        QString query;
        TextMatchOptions options;
    };
    const Case cases[] = {
        {u"log"_s, {}},
        {u"fix urgent"_s, {}},
        {u"login"_s, {.isWholeWord = true}},
        {u"Parser"_s, {}},  // a prompt without text shows where it matched
        {u"Grammar"_s, {}}, // in a tag only
        {u"auth"_s, {}},    // in a title too
        {u"Fix urgent"_s, {.isCaseSensitive = true}}, // the exact path makes its own
        {u"milk"_s, {}},                              // a task without prompts
        {u"->"_s, {}},                                // literal text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + (c.options.isCaseSensitive ? " case" : "") +
                     (c.options.isWholeWord ? " word" : ""));
        // The same query both ways: the whole search, and the one that gives hits with index rows
        // in place of excerpts.
        const QList<DialogSearchResult> whole = repository.searchDialogs(c.query, c.options);
        const SearchRepository::DialogHits hits =
            repository.searchDialogsWithoutExcerpts(c.query, c.options);
        ASSERT_EQ(keysOf(hits.results), keysOf(whole));
        ASSERT_EQ(hits.excerptRows.size(), whole.size());
        QList<qint64> rows;
        QList<int> later;
        for (int i = 0; i < whole.size(); ++i) {
            // A zero row means the hit already has its final preview, such as a label or literal
            // text, and must equal the whole search's hit. Any other value is the index row to ask
            // for an excerpt, and the preview is left empty.
            if (hits.excerptRows[i] == 0) {
                EXPECT_EQ(hits.results[i], whole[i]);
                continue;
            }
            EXPECT_TRUE(hits.results[i].preview.isEmpty());
            rows.append(hits.excerptRows[i]);
            later.append(i);
        }
        // Asked for out of order, as rows scrolled to are.
        std::reverse(rows.begin(), rows.end());
        std::reverse(later.begin(), later.end());
        const QList<std::optional<QString>> excerpts =
            repository.dialogExcerpts(c.query, c.options, rows);
        ASSERT_EQ(excerpts.size(), rows.size());
        for (int i = 0; i < later.size(); ++i)
            EXPECT_EQ(excerpts[i], std::optional<QString>(whole[later[i]].preview))
                << whole[later[i]].stableKey().toStdString();
    }
    const SearchRepository::DialogHits fullText =
        repository.searchDialogsWithoutExcerpts(u"the"_s, {});
    EXPECT_EQ(std::count(fullText.excerptRows.begin(), fullText.excerptRows.end(), 0), 0);
}

// A common word finds tens of thousands of prompts in a few thousand tasks: the hits of one task
// hold one copy of its texts between them.
TEST_F(SearchRepositoryTest, HitsOfOneTaskShareItsTexts)
{
    // Two new prompts in c1 and one in c2, all holding "zebra" and no other fixture text does.
    addDialog(u"d5"_s, u"c1"_s, u"zebra one"_s);
    addDialog(u"d6"_s, u"c2"_s, u"zebra two"_s);
    addDialog(u"d7"_s, u"c1"_s, u"zebra three"_s);
    indexAll();
    const QList<DialogSearchResult> hits =
        repository.searchDialogsWithoutExcerpts(u"zebra"_s, {}).results;
    ASSERT_EQ(hits.size(), 3);
    QList<DialogSearchResult> ofTask;
    for (const DialogSearchResult& hit : hits) {
        if (hit.conversationId == u"c1"_s)
            ofTask.append(hit);
        else
            EXPECT_EQ(hit.conversationTitle, u"Release plan"_s);
    }
    ASSERT_EQ(ofTask.size(), 2);
    const DialogSearchResult& first = ofTask[0];
    const DialogSearchResult& second = ofTask[1];
    EXPECT_EQ(first.conversationTitle, u"Auth rework"_s);
    EXPECT_EQ(first.projectName, u"Work"_s);
    EXPECT_NE(first.dialogId, second.dialogId);
    // isSharedWith tests whether two QStrings use the same data: the two hits of c1 hold one copy
    // of each task field, not one each.
    EXPECT_TRUE(first.conversationId.isSharedWith(second.conversationId));
    EXPECT_TRUE(first.conversationTitle.isSharedWith(second.conversationTitle));
    EXPECT_TRUE(first.status.isSharedWith(second.status));
    EXPECT_TRUE(first.projectName.isSharedWith(second.projectName));
}

// The first screen of a common word searches only the leading tasks' prompts, found by their
// index slots: what it gives them is what the whole search gives them, previews, ties and
// task-level hits included, so the whole answer only adds rows after it.
TEST_F(SearchRepositoryTest, FirstDialogsOfTasksAreWhatTheWholeSearchGivesThem)
{
    // p3 "Zoo" holds only c6. d7 ties with d5 in rank, and d9 is marked pending delete once
    // indexed. c5 is found only by its title and c6 by its title, while its prompt d10 does not
    // match.
    addProject(u"p3"_s, u"Zoo"_s);
    addDialog(u"d5"_s, u"c1"_s, u"zebra one"_s);
    addDialog(u"d6"_s, u"c2"_s, u"zebra two"_s);
    addDialog(u"d7"_s, u"c1"_s, u"zebra six"_s); // ties with d5
    addDialog(u"d8"_s, u"c4"_s, u"zebra and more words after it"_s);
    addDialog(u"d9"_s, u"c2"_s, u"zebra hidden"_s);
    addTask(u"c5"_s, u"p2"_s, u"Zebra crossing"_s); // found by its title, no prompts
    addTask(u"c6"_s, u"p3"_s, u"Zebra notes"_s);    // found by its title, not by its prompt
    addDialog(u"d10"_s, u"c6"_s, u"nothing here"_s);
    indexAll();
    markPendingDelete(u"dialog"_s, u"d9"_s); // still in the index, no longer shown

    struct Case
    {
        const char* name;
        QString query;
        TextMatchOptions options;
        QStringList tasks;
        int indexRows;
        std::optional<QString> projectId;
        // The tasks whose hits the answer holds: walked until their index rows suffice.
        QStringList walked;
    };
    const Case cases[] = {
        {"stops once the rows suffice",
         u"zebra"_s,
         {},
         {u"c2"_s, u"c1"_s, u"c4"_s},
         2,
         {},
         {u"c2"_s}},
        {"takes tasks whole, task-level hits too",
         u"zebra"_s,
         {},
         {u"c5"_s, u"c6"_s, u"c1"_s, u"c2"_s},
         3,
         {},
         {u"c5"_s, u"c6"_s, u"c1"_s}},
        {"exact case",
         u"Zebra"_s,
         {.isCaseSensitive = true},
         {u"c6"_s, u"c1"_s, u"c5"_s},
         9,
         {},
         {u"c6"_s, u"c1"_s, u"c5"_s}},
        {"whole words", u"zeb"_s, {.isWholeWord = true}, {u"c1"_s}, 1, {}, {u"c1"_s}},
        {"within the project",
         u"zebra"_s,
         {},
         {u"c1"_s, u"c4"_s, u"c5"_s},
         9,
         u"p2"_s,
         {u"c1"_s, u"c4"_s, u"c5"_s}},
        {"literal text", u"->"_s, {}, {u"c2"_s, u"c1"_s}, 1, {}, {u"c2"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DialogSearchResult> expected;
        for (const DialogSearchResult& hit :
             repository.searchDialogs(c.query, c.options, std::nullopt, c.projectId)) {
            if (c.walked.contains(hit.conversationId))
                expected.append(hit);
        }
        const std::optional<QList<DialogSearchResult>> first =
            repository.searchFirstDialogsOf(c.query, c.options, c.tasks, c.projectId, c.indexRows);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(keysOf(*first), keysOf(expected));
        EXPECT_EQ(*first, expected);
    }

    // Many times the rows asked for: too many excerpts for a first screen.
    addDialog(u"d12"_s, u"c1"_s, u"zebra twelve"_s);
    repository.syncDialogIndex(u"d12"_s);
    EXPECT_EQ(repository.searchFirstDialogsOf(u"zebra"_s, {}, {u"c1"_s}, std::nullopt, 2)->size(),
              3);
    EXPECT_FALSE(repository.searchFirstDialogsOf(u"zebra"_s, {}, {u"c1"_s}, std::nullopt, 1));
    // A row of an earlier version is found only by reading the whole index.
    db().execute(u"INSERT INTO dialog_fts (rowid, dialog_id, conversation_id, body, tags,"
                 u" conversation_title, project_name) VALUES (7, 'd11', 'c4', 'zebra', '', '',"
                 u" 'Home')"_s,
                 {});
    EXPECT_FALSE(
        repository.searchFirstDialogsOf(u"zebra"_s, {}, {u"c4"_s}, std::nullopt, 1).has_value());
}

// A prompt written after its hit was found and no longer holding the words has no excerpt to
// give; the others still come.
TEST_F(SearchRepositoryTest, ExcerptOfARowThatNoLongerMatchesIsNone)
{
    // Both searches take their index rows before d2 changes.
    const SearchRepository::DialogHits hits =
        repository.searchDialogsWithoutExcerpts(u"docs"_s, {});
    const SearchRepository::DialogHits others =
        repository.searchDialogsWithoutExcerpts(u"login"_s, {});
    ASSERT_EQ(keysOf(hits.results), QStringList{u"dialog:d2"_s});
    ASSERT_EQ(keysOf(others.results), QStringList{u"dialog:d1"_s});
    // d2 is rewritten and reindexed, so its old index row no longer holds "docs", while d1's row
    // still matches "login".
    db().execute(u"UPDATE dialogs SET draft_text = 'Nothing left' WHERE id = 'd2'"_s, {});
    repository.syncDialogIndex(u"d2"_s);

    // The excerpt of d2 is nullopt, not an empty string.
    EXPECT_EQ(repository.dialogExcerpts(u"docs"_s, {}, hits.excerptRows),
              QList<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(repository.dialogExcerpts(u"login"_s, {}, others.excerptRows),
              QList<std::optional<QString>>{u"Fix <mark>login</mark> bug\nin the auth module"_s});
}

TEST_F(SearchRepositoryTest, BodyOutranksTheSameWordInATag)
{
    // d5 has "zebra" only as a tag and d6 has it in its body; every other word is shared, so only
    // the field decides the order.
    addTask(u"c5"_s, u"p1"_s, u"Ranking"_s);
    addDialog(u"d5"_s, u"c5"_s, u"one two three four"_s);
    addDialog(u"d6"_s, u"c5"_s, u"zebra two three four"_s);
    addTag(u"t3"_s, u"zebra"_s);
    linkTag(u"d5"_s, u"t3"_s);
    indexAll();
    EXPECT_EQ(search(u"zebra"_s), (QStringList{u"dialog:d6"_s, u"dialog:d5"_s}));
}

TEST_F(SearchRepositoryTest, ExcerptsShowEllipsesWhereTextWasLeftOut)
{
    addTask(u"c5"_s, u"p1"_s, u"Long"_s);
    // 300 'x's. nearStart replaces 6 of them at index 5 with the 7 characters " Token ", leaving
    // "xxxxx" before it; middle replaces 7 at index 100, so the match starts at index 101.
    const QString filler = QString(u"x"_s).repeated(300);
    QString nearStart = filler;
    nearStart.replace(5, 6, u" Token "_s);
    QString middle = filler;
    middle.replace(100, 7, u" Token "_s);
    addDialog(u"d5"_s, u"c5"_s, nearStart);
    addDialog(u"d6"_s, u"c5"_s, middle);
    indexAll();

    // The case-sensitive path makes its own excerpts (40 before, 68 after the match).
    const QList<DialogSearchResult> results =
        repository.searchDialogs(u"Token"_s, {.isCaseSensitive = true}, QStringList{u"c5"_s});
    ASSERT_EQ(results.size(), 2);
    for (const DialogSearchResult& hit : results) {
        if (hit.dialogId == u"d5"_s) {
            // d5's match starts 6 characters in, fewer than the 40 kept before it, so nothing is
            // cut at the start and no ellipsis leads. Text is left out after the 68 following
            // characters, hence the trailing " …".
            EXPECT_FALSE(hit.preview.startsWith(u"\u2026"_s)) << hit.preview.toStdString();
            EXPECT_TRUE(hit.preview.endsWith(u" \u2026"_s));
            EXPECT_TRUE(hit.preview.startsWith(u"xxxxx Token xxx"_s));
        } else {
            // d6's match starts at 101; the 40 characters before it are 39 'x's and the space, and
            // the 61 characters cut before them give the leading "… ".
            EXPECT_TRUE(hit.preview.startsWith(u"\u2026 "_s + QString(u"x"_s).repeated(39) +
                                               u" Token x"_s));
            EXPECT_TRUE(hit.preview.endsWith(u" \u2026"_s));
        }
    }
}

TEST_F(SearchRepositoryTest, RenamedTaskIsFoundByItsNewTitleAsOneTaskHit)
{
    // Only the title changes; nothing is reindexed, yet the task is still found by its new title.
    db().execute(u"UPDATE conversations SET title = 'Quarterly roadmap' WHERE id = 'c2'"_s, {});
    const QList<DialogSearchResult> results = repository.searchDialogs(u"roadmap"_s, {});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front().stableKey(), u"conversation:c2"_s);
    EXPECT_EQ(results.front().preview, u"Task: Quarterly roadmap"_s);

    // A task already found through a prompt is not repeated by the title pass.
    db().execute(u"UPDATE conversations SET title = 'deploy notes' WHERE id = 'c2'"_s, {});
    // After the rename c2 is found both through d3's body and by its title, and appears once, as
    // the prompt hit.
    EXPECT_EQ(search(u"deploy"_s), QStringList{u"dialog:d3"_s});
}

TEST_F(SearchRepositoryTest, TaskHitsSortByFieldThenPlaceThenNewestFirst)
{
    // Only the times differ among the title matches: t-title-new has 9, while t-title-old and
    // t-title-late both have 1, so for them the place of "kiwi" in the title decides.
    addTask(u"t-notes"_s, u"p1"_s, u"Other"_s, u"mentions kiwi here"_s, 5);
    addTask(u"t-title-late"_s, u"p1"_s, u"Buy a kiwi"_s, std::nullopt, 1);
    addTask(u"t-title-old"_s, u"p1"_s, u"kiwi first"_s, std::nullopt, 1);
    addTask(u"t-title-new"_s, u"p1"_s, u"kiwi again"_s, std::nullopt, 9);
    addProject(u"p3"_s, u"Kiwi farm"_s);
    addTask(u"t-project"_s, u"p3"_s, u"Unrelated"_s, std::nullopt, 99);
    // A task with a prompt that does not match comes in the title pass, before all of these.
    addTask(u"t-with-prompt"_s, u"p1"_s, u"Other"_s);
    addDialog(u"d9"_s, u"t-with-prompt"_s, u"nothing relevant"_s);
    indexAll();
    // This title is set after indexAll, so the index still holds the old title "Other", and the
    // task comes only from the title pass, ahead of the task-only hits.
    db().execute(u"UPDATE conversations SET title = 'kiwi in title' WHERE id = 't-with-prompt'"_s,
                 {});

    const QList<DialogSearchResult> results = repository.searchDialogs(u"kiwi"_s, {});
    EXPECT_EQ(keysOf(results),
              (QStringList{u"conversation:t-with-prompt"_s, u"conversation:t-title-new"_s,
                           u"conversation:t-title-old"_s, u"conversation:t-title-late"_s,
                           u"conversation:t-notes"_s, u"conversation:t-project"_s}));
    // Fields go title, then notes, then project, each with its label in the preview.
    EXPECT_EQ(results[4].preview, u"Task notes: mentions kiwi here"_s);
    EXPECT_EQ(results[5].preview, u"Project: Kiwi farm"_s);
}

TEST_F(SearchRepositoryTest, ScopeProjectAndVisibilityNarrowEveryPath)
{
    // "o" in either case matches text in every prompt and task of the fixture.
    const CompiledRegex anything = *CompiledRegex::compile(u"o"_s, Qt::CaseInsensitive);
    // Present scope: ids trimmed, blanks dropped.
    EXPECT_EQ(keysOf(repository.searchDialogs(u"prod"_s, {}, QStringList{u" c2 "_s, u""_s})),
              QStringList{u"dialog:d3"_s});
    // A scope holding only blank ids finds nothing, and so does an empty list in the regex search;
    // neither widens to the whole library.
    EXPECT_TRUE(repository.searchDialogs(u"login"_s, {}, QStringList{u"  "_s}).isEmpty());
    EXPECT_TRUE(repository.searchDialogsByRegex(anything, QStringList{}).isEmpty());
    // "bread" is in c3's notes, and c3 is in p2.
    EXPECT_EQ(keysOf(repository.searchDialogs(u"bread"_s, {}, std::nullopt, u"p1"_s)),
              QStringList{});
    EXPECT_EQ(keysOf(repository.searchDialogs(u"bread"_s, {}, std::nullopt, u"p2"_s)),
              QStringList{u"conversation:c3"_s});

    // Hidden rows stay hidden even while their index rows are stale.
    markPendingDelete(u"dialog"_s, u"d1"_s);
    markPendingDelete(u"project"_s, u"p2"_s);
    db().execute(u"UPDATE conversations SET archived_at = 5 WHERE id = 'c2'"_s, {});
    for (bool caseSensitive : {false, true}) {
        const TextMatchOptions options{.isCaseSensitive = caseSensitive};
        EXPECT_EQ(search(u"login"_s, options), QStringList{});
        // Insensitive "foo" still finds d2 ("Foo API"); case-sensitive "foo" could only match d4,
        // which p2 hides.
        EXPECT_EQ(search(u"foo"_s, options),
                  caseSensitive ? QStringList{} : QStringList{u"dialog:d2"_s});
        EXPECT_EQ(search(u"bread"_s, options), QStringList{});
        EXPECT_EQ(search(u"->"_s, options), QStringList{});
    }
    // Of all prompts and tasks only d2 is left visible, so the regex finds just that one.
    EXPECT_EQ(keysOf(repository.searchDialogsByRegex(anything)), QStringList{u"dialog:d2"_s});
}

TEST_F(SearchRepositoryTest, RegexFindsTheFirstMatchingFieldAndSortsByIt)
{
    addTask(u"c5"_s, u"p1"_s, u"Rx title"_s);
    // The two prompts in c5 differ only in updated_at, 3 and 7; neither text matches the pattern,
    // only their task's title "Rx title" does.
    addDialog(u"d5"_s, u"c5"_s, u"nothing here"_s, 3);
    addDialog(u"d6"_s, u"c5"_s, u"nothing there"_s, 7);
    indexAll();
    const CompiledRegex pattern =
        *CompiledRegex::compile(u"rx|back\\w+|log\\w+"_s, Qt::CaseInsensitive);
    // d1 matches in its body ("login") before its tag; d5 and d6 match by the task title; d3 only
    // by its "backend" tag.
    const QList<DialogSearchResult> results = repository.searchDialogsByRegex(pattern);
    // Body matches first, then title matches (the newer prompt first), then tag matches.
    EXPECT_EQ(keysOf(results),
              (QStringList{u"dialog:d1"_s, u"dialog:d6"_s, u"dialog:d5"_s, u"dialog:d3"_s}));
    EXPECT_EQ(results[1].preview, u"Task: Rx title"_s);
    EXPECT_EQ(results[3].preview, u"Tags: backend"_s);

    // An empty match counts: every visible prompt and every task without prompts.
    const QList<DialogSearchResult> all =
        repository.searchDialogsByRegex(*CompiledRegex::compile(u"z*"_s, Qt::CaseSensitive));
    EXPECT_EQ(all.size(), 7);
    EXPECT_EQ(all.back().stableKey(), u"conversation:c3"_s);
    EXPECT_EQ(all.back().preview, u"Task: Groceries"_s);
}

TEST_F(SearchRepositoryTest, TagSearchNeedsEveryTagAndListsNewestFirst)
{
    // d3 becomes the newest and gets a padded text, so the check at the end shows its preview
    // trimmed.
    db().execute(u"UPDATE dialogs SET updated_at = 50, draft_text = '  spaced  ' WHERE id = 'd3'"_s,
                 {});
    // d2 gets "backend" with no reindex, and the tag search still finds it, so it reads the links
    // themselves rather than the index's tag column.
    linkTag(u"d2"_s, u"t2"_s);
    db().execute(u"UPDATE dialogs SET updated_at = 20 WHERE id = 'd2'"_s, {});

    // " t2 " and "" collapse into t2, giving d3 (updated 50), d2 (20) and d1 (1).
    EXPECT_EQ(keysOf(repository.searchDialogsByTagIds({u"t2"_s, u" t2 "_s, u""_s})),
              (QStringList{u"dialog:d3"_s, u"dialog:d2"_s, u"dialog:d1"_s}));
    // All the tags must be on a prompt, so only d1, which has both, matches.
    EXPECT_EQ(keysOf(repository.searchDialogsByTagIds({u"t1"_s, u"t2"_s})),
              QStringList{u"dialog:d1"_s});
    EXPECT_TRUE(repository.searchDialogsByTagIds({u" "_s}).isEmpty());
    EXPECT_TRUE(repository.searchDialogsByTagIds({u"t2"_s}, u"p2"_s).isEmpty());
    EXPECT_EQ(repository.searchDialogsByTagIds({u"t2"_s}).front().preview, u"spaced"_s);
}

TEST_F(SearchRepositoryTest, SnippetSearchStopsAtSixteen)
{
    for (int i = 0; i < 17; ++i)
        addSnippet(u"s%1"_s.arg(i, 2, 10, QChar(u'0')), u"Common %1"_s.arg(i), u"shared words"_s);
    for (bool caseSensitive : {false, true}) {
        const TextMatchOptions options{.isCaseSensitive = caseSensitive};
        EXPECT_EQ(repository.searchSnippets(u"shared"_s, options).size(), 16);
        EXPECT_EQ(repository.searchSnippets(u"Common"_s, options).size(), 16);
    }
    // Case-sensitive "Shared" matches nothing, since every content has "shared" in lower case. A
    // quoted token matches nothing either, and neither does a blank query.
    EXPECT_TRUE(repository.searchSnippets(u"Shared"_s, {.isCaseSensitive = true}).isEmpty());
    EXPECT_TRUE(repository.searchSnippets(u"\"shared\""_s, {}).isEmpty());
    EXPECT_TRUE(repository.searchSnippets(u"   "_s, {}).isEmpty());
}

TEST_F(SearchRepositoryTest, SnippetHitsAndTheirExcerpts)
{
    // updated_at 5, 4 and 3, so s1 comes before s2 in the literal search.
    addSnippet(u"s1"_s, u"Review checklist"_s, u"Look for -> arrows and tests"_s, 5);
    addSnippet(u"s2"_s, u"Arrow -> title"_s, u"body"_s, 4);
    addSnippet(u"s3"_s, u"Deploy"_s, u"Run the deploy script"_s, 3);

    const QList<SnippetSearchResult> literal = repository.searchSnippets(u"->"_s, {});
    // "->" is only punctuation, so it is matched as literal text. In s1 it is in the content,
    // which becomes the preview; in s2 it is in the title, which comes labelled.
    EXPECT_EQ(keysOf(literal), (QStringList{u"snippet:s1"_s, u"snippet:s2"_s}));
    EXPECT_EQ(literal[0].preview, u"Look for -> arrows and tests"_s);
    EXPECT_EQ(literal[1].preview, u"Title: Arrow -> title"_s);

    const QList<SnippetSearchResult> marked = repository.searchSnippets(u"script"_s, {});
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked.front().title, u"Deploy"_s);
    EXPECT_EQ(marked.front().preview, u"Run the deploy <mark>script</mark>"_s);

    const QList<SnippetSearchResult> exact =
        repository.searchSnippets(u"Deploy"_s, {.isCaseSensitive = true});
    ASSERT_EQ(keysOf(exact), QStringList{u"snippet:s3"_s});
    // The content has only "deploy" in lower case, so the case-sensitive match lies in the title,
    // and the preview is that title.
    EXPECT_EQ(exact.front().preview, u"Deploy"_s); // the title, without a label
}

TEST_F(SearchRepositoryTest, LiteralSnippetSearchLooksOnlyAtTheMostRecent)
{
    addSnippet(u"old"_s, u"Old"_s, u"a -> b"_s, 1);
    // literalSnippetScanLimit newer snippets, updated 100 and later, none of them holding "->", so
    // the old one falls outside what the literal search reads.
    for (int i = 0; i < SearchRepository::literalSnippetScanLimit; ++i)
        addSnippet(u"new%1"_s.arg(i), u"New"_s, u"plain"_s, 100 + i);
    EXPECT_TRUE(repository.searchSnippets(u"->"_s, {}).isEmpty());
}

TEST_F(SearchRepositoryTest, TaskPassesFindEveryTaskWithATokenOfThePrefix)
{
    // Tasks are looked up by the first letters of their tokens: prefixes shorter than, as long
    // as and longer than what the lookup compares, and text inside a token, which never matches.
    addTask(u"k1"_s, u"p1"_s, u"Abcd"_s);
    addTask(u"k2"_s, u"p1"_s, u"Abcdef"_s, u"notes"_s);
    addTask(u"k3"_s, u"p1"_s, u"abc"_s);
    addTask(u"k4"_s, u"p1"_s, u"xabcd"_s);
    // The expected results for several cases. k4 never matches, since "abcd" sits inside its token
    // "xabcd".
    const QStringList k1{u"conversation:k1"_s};
    const QStringList k12{u"conversation:k1"_s, u"conversation:k2"_s};
    const QStringList k123{u"conversation:k1"_s, u"conversation:k2"_s, u"conversation:k3"_s};
    struct Case
    {
        QString query;
        TextMatchOptions options;
        QStringList expected;
    };
    // "bcd" also lies inside a token and matches nothing. Whole-word "abcd" keeps only k1.
    // Case-sensitive "Abcd" finds k1 and k2 but not the lower-case k3. In "abcdef not" the last
    // token is a prefix of k2's notes.
    const Case cases[] = {
        {u"ab"_s, {}, k123},
        {u"ABC"_s, {}, k123},
        {u"abcd"_s, {}, k12},
        {u"abcde"_s, {}, QStringList{u"conversation:k2"_s}},
        {u"abcdf"_s, {}, {}},
        {u"bcd"_s, {}, {}},
        {u"abcd"_s, {.isWholeWord = true}, k1},
        {u"Abcd"_s, {.isCaseSensitive = true}, k12},
        {u"abcd"_s, {.isCaseSensitive = true}, {}},
        {u"abcdef not"_s, {}, QStringList{u"conversation:k2"_s}}, // title and notes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + (c.options.isCaseSensitive ? " case" : "") +
                     (c.options.isWholeWord ? " word" : ""));
        EXPECT_EQ(search(c.query, c.options), c.expected);
    }
}

TEST_F(SearchRepositoryTest, TaskPassesFindTitlesWhoseLowerCaseDiffersInLength)
{
    // Lower-casing lengthens U+0130 and maps the Kelvin sign onto "k": the quick pre-check of
    // the task passes must not lose them.
    addTask(u"kelvin"_s, u"p1"_s, u"\u212Aelvin scale"_s);
    addTask(u"dotted"_s, u"p1"_s, u"\u0130stanbul"_s);
    EXPECT_EQ(search(u"kelvin"_s), QStringList{u"conversation:kelvin"_s});
    // The lower-cased title of the dotted task starts with "i" and a combining dot, so a search
    // for plain "istanbul" finds nothing.
    EXPECT_EQ(search(u"istanbul"_s), QStringList{});
    // (the full-text index folds it to "i" and finds "in" too)
    EXPECT_EQ(search(u"\u0130"_s), (QStringList{u"dialog:d1"_s, u"conversation:dotted"_s}));
}

// A search worker's connection and the tasks it keeps, under writes made as the program makes
// them: each names the tables it writes, and the database reports them.
class KeptSearchTasksTest : public SearchRepositoryTest
{
protected:
    // Searches the kept repository, which reads over the worker connection and takes its tasks
    // from the cache.
    QStringList findKept(const QString& query,
                         const std::optional<QString>& projectId = std::nullopt)
    {
        return keysOf(kept.searchDialogs(query, {}, std::nullopt, projectId));
    }

    template<typename... Args>
    void write(const QString& sql, const sql::TableWrites& tables, const Args&... args)
    {
        // The write names its tables, and drainChanges runs right after it so those reports are
        // taken before the next search.
        db().execute(sql, tables, args...);
        drainChanges();
    }

    // The repository reads over the worker connection with no cancel check, while its task cache
    // stands over the main database, whose change reports it takes.
    const std::unique_ptr<sql::Connection> worker = database->openWorkerConnection();
    SearchTaskCache cache{*database};
    const SearchRepository kept{*worker, {}, &cache};
};

TEST_F(KeptSearchTasksTest, PromptEditsLeaveTheKeptTasksAlone)
{
    // This first search fills the cache with every task.
    EXPECT_EQ(findKept(u"bread"_s), QStringList{u"conversation:c3"_s});
    // A write that names no table is reported to nobody: whether the next searches still find
    // the old notes shows whether they read the tasks again.
    db().execute(u"UPDATE conversations SET task_notes = 'cheese' WHERE id = 'c3'"_s, {});
    // What saving a prompt writes: its row, its index row and its sync record.
    write(u"UPDATE dialogs SET draft_text = 'Fix login bug quickly' WHERE id = 'd1'"_s,
          {sql::updatedIn(DialogsTable::tableId)});
    // syncDialogIndex is called through the main repository; no table is named for it here.
    repository.syncDialogIndex(u"d1"_s);
    write(u"INSERT INTO entity_sync_meta (entity_type, entity_id, dirty, updated_at)"
          u" VALUES ('dialog', 'd1', 1, 2)"_s,
          {sql::insertedInto(EntitySyncMetasTable::tableId)});
    drainChanges();

    // Neither the prompt write nor the sync record is a task write, so the cache still holds c3's
    // old notes: "bread" finds it and "cheese" does not.
    EXPECT_EQ(findKept(u"bread"_s), QStringList{u"conversation:c3"_s});
    EXPECT_EQ(findKept(u"cheese"_s), QStringList{});
    EXPECT_EQ(findKept(u"quickly"_s), QStringList{u"dialog:d1"_s}); // prompts are read afresh

    // A reported write to the tasks makes the next search read them again.
    write(u"UPDATE conversations SET status = 'DONE' WHERE id = 'c1'"_s,
          {sql::updatedIn(ConversationsTable::tableId)});
    // The cache reads the tasks again and now finds c3's new notes, though the write named c1
    // only.
    EXPECT_EQ(findKept(u"cheese"_s), QStringList{u"conversation:c3"_s});
}

// One parametrized case: a write, the tables it reports, and the results of one query before and
// after it.
struct TaskWriteCase
{
    const char* name;
    QString sql;
    sql::TableWrites tables;
    QString query;
    std::optional<QString> projectId;
    QStringList before;
    QStringList after;
    // The keys of the task or project rows it wrote, as the program's writes name them.
    QStringList rows = {};
};

// Each write twice: naming no rows, and naming its rows.
class KeptSearchTasksAfterWriteTest
    : public KeptSearchTasksTest,
      public ::testing::WithParamInterface<std::tuple<TaskWriteCase, bool>>
{
protected:
    // The writes of the case, naming the rows it lists when asked to.
    static sql::TableWrites tablesOf(const TaskWriteCase& c, bool named)
    {
        // The case's tables are copied, and row keys are put only on entries for the conversations
        // or projects table, only when `named` is set and the case lists rows. Cases without rows
        // therefore run the same in both modes.
        sql::TableWrites tables = c.tables;
        for (sql::TableWrite& table : tables) {
            const bool ofTasks =
                table.table == ConversationsTable::tableId || table.table == ProjectsTable::tableId;
            if (named && ofTasks && !c.rows.isEmpty())
                table.rows = sql::RowKeys(c.rows.cbegin(), c.rows.cend());
        }
        return tables;
    }
};

TEST_P(KeptSearchTasksAfterWriteTest, FindWhatTheLibraryHoldsNow)
{
    const auto& [c, named] = GetParam();
    // The last check runs a plain repository on the main connection and must agree with the kept
    // answer.
    EXPECT_EQ(findKept(c.query, c.projectId), c.before);
    write(c.sql, tablesOf(c, named));
    EXPECT_EQ(findKept(c.query, c.projectId), c.after);
    EXPECT_EQ(keysOf(repository.searchDialogs(c.query, {}, std::nullopt, c.projectId)), c.after);
}

// A conversations update that names no rows; tablesOf adds the case's rows when asked.
const sql::TableWrites taskUpdate{sql::updatedIn(ConversationsTable::tableId)};
const QStringList groceries{u"conversation:c3"_s};

INSTANTIATE_TEST_SUITE_P(
    TaskWrites, KeptSearchTasksAfterWriteTest,
    ::testing::Combine(
        ::testing::Values(
            TaskWriteCase{"Rename",
                          u"UPDATE conversations SET title = 'Shopping' WHERE id = 'c3'"_s,
                          taskUpdate,
                          u"shopping"_s,
                          std::nullopt,
                          {},
                          groceries,
                          {u"c3"_s}},
            TaskWriteCase{"RenameDropsTheOldTitle",
                          u"UPDATE conversations SET title = 'Shopping' WHERE id = 'c3'"_s,
                          taskUpdate,
                          u"groceries"_s,
                          std::nullopt,
                          groceries,
                          {},
                          {u"c3"_s}},
            TaskWriteCase{"RenameOfATaskWithPrompts",
                          u"UPDATE conversations SET title = 'Auth overhaul' WHERE id = 'c1'"_s,
                          taskUpdate,
                          u"overhaul"_s,
                          std::nullopt,
                          {},
                          {u"conversation:c1"_s},
                          {u"c1"_s}},
            TaskWriteCase{"MoveToAnotherProject",
                          u"UPDATE conversations SET project_id = 'p1' WHERE id = 'c3'"_s,
                          taskUpdate,
                          u"milk"_s,
                          u"p1"_s,
                          {},
                          groceries,
                          {u"c3"_s}},
            TaskWriteCase{"Archive",
                          u"UPDATE conversations SET archived_at = 5 WHERE id = 'c3'"_s,
                          taskUpdate,
                          u"milk"_s,
                          std::nullopt,
                          groceries,
                          {},
                          {u"c3"_s}},
            TaskWriteCase{"Delete",
                          u"DELETE FROM conversations WHERE id = 'c3'"_s,
                          {sql::deletedFrom(ConversationsTable::tableId)},
                          u"milk"_s,
                          std::nullopt,
                          groceries,
                          {},
                          {u"c3"_s}},
            TaskWriteCase{"DeleteAwaitingSync",
                          u"INSERT INTO entity_sync_meta (entity_type, entity_id, pending_delete,"
                          u" updated_at) VALUES ('conversation', 'c3', 1, 2)"_s,
                          {sql::insertedInto(EntitySyncMetasTable::tableId)},
                          u"milk"_s,
                          std::nullopt,
                          groceries,
                          {}},
            TaskWriteCase{"ProjectRename",
                          u"UPDATE projects SET name = 'House' WHERE id = 'p2'"_s,
                          {sql::updatedIn(ProjectsTable::tableId)},
                          u"house"_s,
                          std::nullopt,
                          {},
                          groceries,
                          {u"p2"_s}},
            // Which tasks have prompts is not kept: a task without prompts that gains one leaves
            // the task-only pass, one whose last prompt goes joins it.
            TaskWriteCase{"FirstPrompt",
                          u"INSERT INTO dialogs (id, conversation_id, draft_text, created_at,"
                          u" updated_at) VALUES ('d9', 'c3', 'list', 1, 1)"_s,
                          {sql::insertedInto(DialogsTable::tableId)},
                          u"milk"_s,
                          std::nullopt,
                          groceries,
                          {}},
            TaskWriteCase{"LastPromptDeleted",
                          u"DELETE FROM dialogs WHERE id = 'd3'"_s,
                          {sql::deletedFrom(DialogsTable::tableId)},
                          u"release"_s,
                          std::nullopt,
                          {u"dialog:d3"_s},
                          {u"conversation:c2"_s}},
            TaskWriteCase{
                "NewTask",
                u"INSERT INTO conversations (id, project_id, title, task_notes, created_at,"
                u" updated_at, last_activity_at) VALUES ('c5', 'p1', 'Market',"
                u" 'buy milk', 1, 1, 1)"_s,
                {sql::insertedInto(ConversationsTable::tableId)},
                u"milk"_s,
                std::nullopt,
                groceries,
                {u"conversation:c3"_s, u"conversation:c5"_s},
                {u"c5"_s}},
            // A bulk write names no rows, whatever the others do.
            TaskWriteCase{"BulkRename",
                          u"UPDATE conversations SET title = 'Milk run' WHERE project_id = 'p1'"_s,
                          taskUpdate,
                          u"milk"_s,
                          std::nullopt,
                          groceries,
                          {u"conversation:c1"_s, u"conversation:c2"_s, u"conversation:c3"_s}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TaskWriteCase, bool>>& param) {
        // Test names such as Rename_Named and Rename_Unnamed.
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) ? "_Named" : "_Unnamed");
    });

// Tasks that tie in every search by "milk" come out in the order of a whole read, which the
// kept tasks must keep as named writes insert, move and remove them.
TEST_F(KeptSearchTasksTest, NamedWritesReadOnlyTheirRowsAndKeepTheOrderOfAWholeRead)
{
    // Six tasks with the same title and the same notes tie in every search for "milk".
    for (int i = 0; i < 6; ++i)
        addTask(u"t%1"_s.arg(i), u"p2"_s, u"Errand"_s, u"buy milk"_s);
    drainChanges();
    // Records the statements the worker connection runs, so each step can be checked for a read of
    // every task.
    test::StatementLog statements(*worker);
    // The check treats a statement that joins conversations and projects without using json_each
    // as a read of every task.
    const auto readsEveryTask = [](const QStringList& run) {
        return std::any_of(run.cbegin(), run.cend(), [](const QString& statement) {
            return statement.contains(u"FROM conversations c JOIN projects p"_s) &&
                   !statement.contains(u"json_each"_s);
        });
    };
    const auto fresh = [&] {
        return keysOf(repository.searchDialogs(u"milk"_s, {}));
    };
    // The first kept search fills the cache with a read of every task, and its answer must match
    // the fresh search's.
    ASSERT_EQ(findKept(u"milk"_s), fresh());
    ASSERT_TRUE(readsEveryTask(statements.take()));

    // Builds a write of one kind that names a single row; an id starting with 'p' names a projects
    // row, any other a conversations row.
    const auto named = [](sql::TableWrite (*kind)(sql::TableId, std::optional<sql::RowKeys>),
                          const QString& id) {
        const bool project = id.startsWith(u'p');
        return sql::TableWrites{
            kind(project ? ProjectsTable::tableId : ConversationsTable::tableId, sql::RowKeys{id})};
    };
    const std::vector<std::tuple<const char*, QString, sql::TableWrites>> steps = {
        {"rename", u"UPDATE conversations SET title = 'Errand two' WHERE id = 't1'"_s,
         named(&sql::updatedIn, u"t1"_s)},
        {"archive", u"UPDATE conversations SET archived_at = 5 WHERE id = 't2'"_s,
         named(&sql::updatedIn, u"t2"_s)},
        {"restore", u"UPDATE conversations SET archived_at = NULL WHERE id = 't2'"_s,
         named(&sql::updatedIn, u"t2"_s)},
        {"move", u"UPDATE conversations SET project_id = 'p1' WHERE id = 't3'"_s,
         named(&sql::updatedIn, u"t3"_s)},
        {"delete", u"DELETE FROM conversations WHERE id = 't0'"_s,
         named(&sql::deletedFrom, u"t0"_s)},
        {"new task",
         u"INSERT INTO conversations (id, project_id, title, task_notes, created_at, updated_at,"
         u" last_activity_at) VALUES ('t9', 'p1', 'Errand', 'buy milk', 1, 1, 1)"_s,
         named(&sql::insertedInto, u"t9"_s)},
        {"project rename", u"UPDATE projects SET name = 'Milk farm' WHERE id = 'p1'"_s,
         named(&sql::updatedIn, u"p1"_s)},
    };
    // After each named write the kept answer must equal a fresh search's, ties in the same order,
    // without any read of every task.
    for (const auto& [name, sql, tables] : steps) {
        SCOPED_TRACE(name);
        write(sql, tables);
        EXPECT_EQ(findKept(u"milk"_s), fresh());
        EXPECT_FALSE(readsEveryTask(statements.take()));
    }

    // A write that names no rows reads them all.
    write(u"UPDATE conversations SET task_notes = 'milk' WHERE project_id = 'p2'"_s,
          {sql::updatedIn(ConversationsTable::tableId)});
    EXPECT_EQ(findKept(u"milk"_s), fresh());
    EXPECT_TRUE(readsEveryTask(statements.take()));
}

TEST_F(SearchRepositoryTest, CancelledSearchStopsWithItsOwnError)
{
    // 600 tasks titled "Bulk", so the search has enough to go through for the cancel check to be
    // asked.
    for (int i = 0; i < 600; ++i)
        addTask(u"bulk%1"_s.arg(i), u"p1"_s, u"Bulk"_s);
    // A cancel check that always answers true stops the search with SearchCancelledException; one
    // that always answers false lets all 600 task hits come back.
    SearchRepository cancelled(db(), [] { return true; });
    EXPECT_THROW(cancelled.searchDialogs(u"bulk"_s, {}), SearchCancelledException);
    SearchRepository running(db(), [] { return false; });
    EXPECT_EQ(running.searchDialogs(u"bulk"_s, {}).size(), 600);
}

} // namespace
} // namespace vellora
