/*
 * Tests the tag editor's text codec. Parsing splits text at commas and line feeds into names whose
 * white space is collapsed. Formatting joins names with a comma and a space, so parsing its output
 * gives the same names back.
 */
#include "core/utils/tag_editor_text_codec.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

struct ParseCase
{
    const char* name;
    QString text;
    QStringList names;
};

TEST(TagEditorTextCodecTest, ParseSplitsAtCommasAndLineFeedsAndKeepsComparableNames)
{
    // Empty pieces are dropped, but duplicates and case are kept. A lone CR and a tab become a
    // space inside a name rather than splitting it, and other punctuation stays part of the name.
    const std::vector<ParseCase> cases = {
        {"commas, line feeds and runs of spaces",
         u"ui,\n code   review , ,x"_s,
         {u"ui"_s, u"code review"_s, u"x"_s}},
        {"spaces around words", u"  Foo  Bar ,baz"_s, {u"Foo Bar"_s, u"baz"_s}},
        {"empty text", QString(), {}},
        {"only separators and blanks", u" ,\n,\t, "_s, {}},
        {"windows line breaks", u"one\r\ntwo\r\n"_s, {u"one"_s, u"two"_s}},
        {"a tab inside a name is a space", u"a\tb"_s, {u"a b"_s}},
        {"duplicates and case stay", u"Tag, tag, Tag"_s, {u"Tag"_s, u"tag"_s, u"Tag"_s}},
        {"other punctuation is part of a name", u"c++; rust / go"_s, {u"c++; rust / go"_s}},
        {"a lone carriage return does not split", u"a\rb"_s, {u"a b"_s}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(TagEditorTextCodec::parse(c.text), c.names) << c.name;
}

TEST(TagEditorTextCodecTest, FormatJoinsComparableNamesAndParsesBackToThem)
{
    EXPECT_EQ(TagEditorTextCodec::format({u"ui"_s, u"code review"_s, u"x"_s}),
              u"ui, code review, x"_s);
    // Format normalizes each name the same way and leaves out blank ones before joining.
    EXPECT_EQ(TagEditorTextCodec::format({u"  a \n b "_s, u"   "_s, QString(), u"c"_s}),
              u"a b, c"_s);
    EXPECT_EQ(TagEditorTextCodec::format({}), QString());

    const QStringList names = {u"One"_s, u"two words"_s, u"3"_s};
    // The round trip holds for names already in comparable form.
    EXPECT_EQ(TagEditorTextCodec::parse(TagEditorTextCodec::format(names)), names);
}

} // namespace
} // namespace vellora
