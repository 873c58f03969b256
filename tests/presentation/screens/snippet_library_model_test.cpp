/*
 * Checks the plain helpers behind the snippet library and its editor, with no widgets involved.
 * The helpers covered are the filter that picks which snippets a query keeps, the card preview and
 * usage label texts, the parsing of the include-order field, the editor's field messages, and the
 * save built from those fields. Most tests run a table of cases through one helper and compare its
 * whole output. On failure they stream the input, so the failing case is named. snippetOf builds
 * each Snippet, and idsKept turns the filter's indices back into ids.
 */
#include "presentation/screens/workspace_pane/snippet_editor_dialog.h"
#include "presentation/screens/workspace_pane/snippet_library_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Sets only id, title and content and leaves every other field at its default, so the filter cases
// depend on these three alone.
Snippet snippetOf(const QString& id, const QString& title, const QString& content)
{
    Snippet snippet;
    snippet.id = id;
    snippet.title = title;
    snippet.content = content;
    return snippet;
}

// Maps each index that SnippetFilter::matching returns back to its snippet's id, in the order the
// filter yields them, so a case can state its expected result as a list of ids.
QStringList idsKept(const std::vector<Snippet>& snippets, const QString& filterText)
{
    QStringList ids;
    for (const int index : SnippetFilter(snippets).matching(filterText))
        ids.append(snippets[size_t(index)].id);
    return ids;
}

TEST(SnippetFilterTest, KeepsTheSnippetsWhoseComparableTitleOrContentHoldsTheQuery)
{
    // The four snippets are chosen so each query separates them. a and b differ only in the case
    // of their titles. c has a's words padded with spaces and a newline. d holds the phrase only
    // in its content.
    const std::vector<Snippet> library{
        snippetOf(u"a"_s, u"review code"_s, u"Look at the diff."_s),
        snippetOf(u"b"_s, u"Review code"_s, u"Check   the\ttests\r\nfirst."_s),
        snippetOf(u"c"_s, u"  review\n  code  "_s, u"Nothing else."_s),
        snippetOf(u"d"_s, u"Plan"_s, u"write the plan, then review code"_s),
    };
    const struct
    {
        QString filter;
        QStringList kept;
    } cases[] = {
        {QString(), {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        // Only white space is an empty query.
        {u"   \t "_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        // Runs of white space in the query, the title and the content count as one space; case
        // counts.
        {u"review    code"_s, {u"a"_s, u"c"_s, u"d"_s}},
        {u"Review code"_s, {u"b"_s}},
        {u"the tests first"_s, {u"b"_s}},
        {u"  diff.  "_s, {u"a"_s}},
        {u"nowhere"_s, {}},
    };
    // For example, "review    code" collapses to "review code". That phrase is in a's title, c's
    // collapsed title and d's content, while b's capital R misses, so the kept ids are a, c and d
    // in library order.
    for (const auto& each : cases)
        EXPECT_EQ(idsKept(library, each.filter), each.kept) << each.filter.toStdString();
}

TEST(SnippetFilterTest, AnEmptyLibraryKeepsNothing)
{
    // An explicitly empty vector and a default-constructed filter both keep nothing, whatever the
    // query.
    EXPECT_TRUE(SnippetFilter(std::vector<Snippet>{}).matching(QString()).empty());
    EXPECT_TRUE(SnippetFilter().matching(u"x"_s).empty());
}

TEST(SnippetCardTextTest, ThePreviewIsTheComparableContentCutAt220)
{
    const QString long221 = QString(221, u'x');
    // 221 characters are over the limit, so 217 are kept and three dots appended, which lands
    // exactly on 220. A text of exactly 220 is kept whole.
    EXPECT_EQ(snippetCardPreview(long221), QString(217, u'x') + u"..."_s);
    EXPECT_EQ(snippetCardPreview(QString(220, u'y')), QString(220, u'y'));
    // The outer spaces are trimmed and the blank line becomes one space before any cut is made.
    EXPECT_EQ(snippetCardPreview(u"  two\n\nlines  "_s), u"two lines"_s);
    // The label has no singular form, so a count of one still reads "1 uses".
    EXPECT_EQ(snippetUsageLabel(1), u"1 uses"_s);
    EXPECT_EQ(snippetUsageLabel(0), u"0 uses"_s);
}

TEST(IncludeOrderTest, TakesATrimmedSignedIntegerAndRefusesTheRest)
{
    const struct
    {
        QString text;
        bool acceptable;
        std::optional<qint64> value;
    } cases[] = {
        {QString(), true, std::nullopt},
        {u"   "_s, true, std::nullopt},
        {u" 5 "_s, true, 5},
        {u"-3"_s, true, -3},
        {u"+7"_s, true, 7},
        {u"9223372036854775807"_s, true, std::numeric_limits<qint64>::max()},
        {u"9223372036854775808"_s, false, std::nullopt},
        {u"5.0"_s, false, std::nullopt},
        {u"1e3"_s, false, std::nullopt},
        {u"0x10"_s, false, std::nullopt},
        {u"- 4"_s, false, std::nullopt},
        {u"٣"_s, false, std::nullopt}, // Arabic-Indic three: not an ASCII digit
        {u"five"_s, false, std::nullopt},
    };
    for (const auto& each : cases) {
        // Acceptance and value are separate results. Blank text is acceptable with no value, and
        // refused text also carries none. The largest qint64 parses, while one above it is refused
        // rather than wrapped.
        const IncludeOrderInput input = parseIncludeOrder(each.text);
        EXPECT_EQ(input.acceptable, each.acceptable) << each.text.toStdString();
        EXPECT_EQ(input.value, each.value) << each.text.toStdString();
    }
}

TEST(SnippetEditorFieldsTest, MessagesNameEveryRefusedField)
{
    const QString title = u"Title is required"_s;
    const QString content = u"Content is required"_s;
    const QString order = u"Include order must be an integer"_s;
    const struct
    {
        SnippetEditorFields fields;
        SnippetEditorMessages messages;
    } cases[] = {
        {{u"T"_s, u"C"_s, u"5.0"_s, false}, {}},
        {{u"  "_s, u"\n"_s, u""_s, false}, {title, content, std::nullopt}},
        {{u"T"_s, u"C"_s, u"5.0"_s, true}, {std::nullopt, std::nullopt, order}},
        {{u"T"_s, u"C"_s, u" "_s, true}, {}},
        {{u""_s, u"C"_s, u"x"_s, true}, {title, std::nullopt, order}},
    };
    for (const auto& each : cases) {
        // With include off, "5.0" raises no order message, because the order is then ignored. With
        // include on, a blank order passes but "5.0" or "x" is refused. Passing false as the
        // second argument turns every message off.
        EXPECT_EQ(validateSnippetEditorFields(each.fields), each.messages)
            << each.fields.title.toStdString() << "|" << each.fields.includeOrder.toStdString();
        // Before a refused save nothing is marked.
        EXPECT_TRUE(validateSnippetEditorFields(each.fields, false).isEmpty());
    }
}

TEST(SnippetEditorFieldsTest, ASaveTrimsTheTitleKeepsTheContentAndTheOrderOnlyWhileIncluded)
{
    const struct
    {
        SnippetEditorFields fields;
        std::optional<SnippetSave> save;
    } cases[] = {
        {{u"  Title  "_s, u"  body\n"_s, u" 5 "_s, true},
         SnippetSave{u"Title"_s, u"  body\n"_s, true, 5}},
        // The switch off drops an order typed earlier, even one that is not a number.
        {{u"T"_s, u"C"_s, u"12"_s, false}, SnippetSave{u"T"_s, u"C"_s, false, std::nullopt}},
        {{u"T"_s, u"C"_s, u"oops"_s, false}, SnippetSave{u"T"_s, u"C"_s, false, std::nullopt}},
        // Included without an order hands none over.
        {{u"T"_s, u"C"_s, u""_s, true}, SnippetSave{u"T"_s, u"C"_s, true, std::nullopt}},
        {{u"T"_s, u"C"_s, u"5.0"_s, true}, std::nullopt},
        {{u"T"_s, u"   "_s, u""_s, false}, std::nullopt},
    };
    // The title is trimmed but the content is kept exactly, including its leading spaces and
    // newline. The result is nullopt whenever the fields would be refused, such as "5.0" while
    // included or blank content.
    for (const auto& each : cases)
        EXPECT_EQ(snippetSaveOf(each.fields), each.save) << each.fields.title.toStdString();
}

} // namespace
} // namespace vellora
