/*
 * Tests the text normalizer against fixed tables and worked cases. It checks which UTF-16 units
 * are trimmed at the ends and which collapse inside the text, and the search, comparable and
 * tag-name forms. It also checks that the fast equality test agrees with comparing comparable
 * forms, and that previews are cut to a maximum length with an ellipsis.
 */
#include "core/utils/text_normalizer.h"

#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Builds a string unit by unit, so any single code unit, U+0085 included, can be placed exactly.
QString units(std::initializer_list<char16_t> codeUnits)
{
    QString text;
    for (const char16_t unit : codeUnits)
        text.append(QChar(unit));
    return text;
}

// Every unit of the trim set, with whether ECMAScript's \s (the run set) holds it as well.
struct WhitespaceCase
{
    char16_t unit;
    // Whether the unit also collapses to a single space inside the text; U+0085 is the only trim
    // unit that does not.
    bool isRun;
};

const std::vector<WhitespaceCase>& whitespaceTable()
{
    // Twenty-six units. U+0085 is trimmed at the ends but is not ECMAScript white space, so it
    // never collapses.
    static const std::vector<WhitespaceCase> table{
        {0x0009, true}, {0x000A, true},  {0x000B, true}, {0x000C, true}, {0x000D, true},
        {0x0020, true}, {0x0085, false}, {0x00A0, true}, {0x1680, true}, {0x2000, true},
        {0x2001, true}, {0x2002, true},  {0x2003, true}, {0x2004, true}, {0x2005, true},
        {0x2006, true}, {0x2007, true},  {0x2008, true}, {0x2009, true}, {0x200A, true},
        {0x2028, true}, {0x2029, true},  {0x202F, true}, {0x205F, true}, {0x3000, true},
        {0xFEFF, true},
    };
    return table;
}

TEST(TextNormalizerTest, WhitespaceTablesMatchExactly)
{
    // Every one of the 65,536 units is checked, so a unit missing from either set, or added to it,
    // fails.
    std::vector<bool> trimExpected(0x10000, false);
    std::vector<bool> runExpected(0x10000, false);
    for (const auto& entry : whitespaceTable()) {
        trimExpected[entry.unit] = true;
        runExpected[entry.unit] = entry.isRun;
    }
    // A char32_t counter can pass 0xFFFF and stop; a char16_t counter would wrap to zero and loop
    // forever.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const auto u16 = static_cast<char16_t>(unit);
        EXPECT_EQ(TextNormalizer::isTrimWhitespace(u16), trimExpected[unit])
            << "unit " << std::hex << static_cast<unsigned>(unit);
        EXPECT_EQ(TextNormalizer::isRunWhitespace(u16), runExpected[unit])
            << "unit " << std::hex << static_cast<unsigned>(unit);
    }
}

TEST(TextNormalizerTest, EveryTrimUnitIsTrimmedAndOnlyRunUnitsCollapse)
{
    for (const auto& entry : whitespaceTable()) {
        SCOPED_TRACE(static_cast<unsigned>(entry.unit));
        // For a unit u the input is u a u u b u. The search form only trims the ends and keeps the
        // inner pair. The comparable form collapses that pair to one space, but only for run
        // units.
        const QString padded = units({entry.unit}) + u"a"_s + units({entry.unit, entry.unit}) +
                               u"b"_s + units({entry.unit});
        EXPECT_EQ(TextNormalizer::normalizeSearchText(padded),
                  u"a"_s + units({entry.unit, entry.unit}) + u"b"_s);
        const QString expectedComparable =
            entry.isRun ? u"a b"_s : u"a"_s + units({entry.unit, entry.unit}) + u"b"_s;
        EXPECT_EQ(TextNormalizer::normalizeComparableText(padded), expectedComparable);
    }
}

TEST(TextNormalizerTest, LookalikesOfWhitespaceAreKept)
{
    // Zero-width space, Mongolian vowel separator, backspace and the information separators are
    // no white space in either table.
    for (const char16_t unit : {u'\u200B', u'\u180E', u'\u0008', u'\u001C', u'\u001F'}) {
        const QString text = units({unit}) + u"x"_s + units({unit});
        EXPECT_EQ(TextNormalizer::normalizeComparableText(text), text)
            << static_cast<unsigned>(unit);
    }
}

struct FormCase
{
    QString input;
    QString search;
    QString comparable;
    QString tagName;
};

TEST(TextNormalizerTest, Forms)
{
    // The search form trims the ends and turns CRLF into LF. The comparable form also collapses
    // runs of white space to one space. The tag-name form also lowercases.
    const std::vector<FormCase> cases{
        {u"\r\n  a\r\nb \r"_s, u"a\nb"_s, u"a b"_s, u"a b"_s},
        {u"  a \t\n b  "_s, u"a \t\n b"_s, u"a b"_s, u"a b"_s},
        {u" Foo  BAR "_s, u"Foo  BAR"_s, u"Foo BAR"_s, u"foo bar"_s},
        // A lone CR inside the text is not a line break pair and stays as run white space.
        {u"a\rb"_s, u"a\rb"_s, u"a b"_s, u"a b"_s},
        // CR CR LF: only the pair collapses.
        {u"a\r\r\nb"_s, u"a\r\nb"_s, u"a b"_s, u"a b"_s},
        {u"a\u0085b"_s, u"a\u0085b"_s, u"a\u0085b"_s, u"a\u0085b"_s},
        {u"\u0085a\u0085"_s, u"a"_s, u"a"_s, u"a"_s},
        {QString(), QString(), QString(), QString()},
        // Full lower-case mapping: capital I with dot above becomes two units.
        {u"\u0130X"_s, u"\u0130X"_s, u"\u0130X"_s, u"i\u0307x"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(TextNormalizer::normalizeSearchText(c.input), c.search);
        EXPECT_EQ(TextNormalizer::normalizeComparableText(c.input), c.comparable);
        EXPECT_EQ(TextNormalizer::normalizeTagName(c.input), c.tagName);
    }
}

TEST(TextNormalizerTest, ComparableEqualityAgreesWithTheComparableForms)
{
    // Pairs that differ at every kind of place: inside a run of white space, at the ends, in
    // U+0085 runs, after a long shared start (past the blocks compared whole) and not at all.
    const QString shared = u"word "_s.repeated(2000);
    // Each pair is checked both ways against equality of the two comparable forms, so the fast
    // check needs no expected values of its own.
    const std::vector<std::pair<QString, QString>> pairs{
        {u"a b"_s, u"a  b"_s},
        {u"a b"_s, u"a\tb"_s},
        {u"a b"_s, u"ab"_s},
        {u"a b "_s, u"a b"_s},
        {u" a b"_s, u"a b"_s},
        {u"a\u0085b"_s, u"a b"_s},
        {u"a\u0085 b"_s, u"a \u0085b"_s},
        {u"a \u0085b"_s, u"a\u0085\u0085b"_s},
        {u"a\u0085"_s, u"a"_s},
        {u"a\r\nb"_s, u"a\nb"_s},
        {u"ab"_s, u"abc"_s},
        {u"abc"_s, u"abd"_s},
        {u"x"_s, QString()},
        {u"  "_s, QString()},
        {QString(), QString()},
        {shared + u"end"_s, shared + u" end"_s},
        {shared + u"end"_s, shared + u"\n\nend  "_s},
        {shared + u"end"_s, shared + u"ends"_s},
        {shared + u"a  b"_s, shared + u"a b"_s},
        {u"start "_s + shared, u"start  "_s + shared},
        {u"start "_s + shared, u"Start "_s + shared},
        {shared, shared},
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.left(40).toStdString() + " | " + b.left(40).toStdString());
        const bool expected = TextNormalizer::normalizeComparableText(a) ==
                              TextNormalizer::normalizeComparableText(b);
        EXPECT_EQ(TextNormalizer::comparableTextEquals(a, b), expected);
        EXPECT_EQ(TextNormalizer::comparableTextEquals(b, a), expected);
    }
}

TEST(TextNormalizerTest, MeaningfulText)
{
    // A no-break space, a BOM and an ideographic space count as blank. A zero-width space does
    // not, because it is outside the trim set.
    for (const QString& blank : {QString(), u"   "_s, u"\t\r\n "_s, u"\u00A0"_s, u"\uFEFF\u3000"_s})
        EXPECT_FALSE(TextNormalizer::hasMeaningfulText(blank)) << blank.toStdString();
    EXPECT_TRUE(TextNormalizer::hasMeaningfulText(u"."_s));
    EXPECT_TRUE(TextNormalizer::hasMeaningfulText(u" \u200B "_s));
}

TEST(TextNormalizerTest, PreviewCutsAtMaxLength)
{
    // A text of exactly the default maximum, 160 units, comes back whole.
    const QString exact(160, u'x');
    EXPECT_EQ(TextNormalizer::previewText(exact), exact);

    // 161 units exceed 160, so 157 are kept and "..." fills the last three, for exactly 160.
    const QString longer = QString(157, u'a') + QString(4, u'b');
    const QString preview = TextNormalizer::previewText(longer);
    EXPECT_EQ(preview, QString(157, u'a') + u"..."_s);
    EXPECT_EQ(preview.size(), 160);

    const QString wide(221, u'w');
    // With a maximum of 220, 221 units keep 217 plus the ellipsis.
    EXPECT_EQ(TextNormalizer::previewText(wide, 220), QString(217, u'w') + u"..."_s);

    // The cut applies to the comparable form, not to the raw text.
    EXPECT_EQ(TextNormalizer::previewText(u"  a   b  "_s, 3), u"a b"_s);
    // With a maximum of 3, nothing of abcd fits before the ellipsis, so the preview is just "...".
    EXPECT_EQ(TextNormalizer::previewText(u"abcd"_s, 3), u"..."_s);
}

TEST(TextNormalizerTest, PreviewDecidesTheCutOnTheComparableFormAroundIt)
{
    // White space right after the cut is trimmed, not counted; inside it is.
    const struct
    {
        QString text;
        int maxLength;
        QString preview;
    } cases[] = {
        {u"abc   \r\n\u0085 "_s, 3, u"abc"_s},
        {u"abcd \u0085"_s, 4, u"abcd"_s},
        {u"ab \u0085 c"_s, 5, u"ab..."_s},
        {u"ab \u0085 c"_s, 6, u"ab \u0085 c"_s},
        {u"\u0085 a\r\n\r\nb  c"_s, 5, u"a b c"_s},
        {u"a\r\n\r\nb  c d"_s, 5, u"a ..."_s},
        {QString(100'000, u' ') + u"a"_s, 3, u"a"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(TextNormalizer::previewText(c.text, c.maxLength), c.preview);
        EXPECT_TRUE(TextNormalizer::hasMeaningfulText(c.text));
    }
}

TEST(TextNormalizerTest, PreviewRejectsTooSmallMaxLengthOnlyWhenCutting)
{
    // A maximum of 2 leaves no room for the ellipsis, yet it throws only when a cut is needed:
    // "abc" must be cut and throws, while "ab" fits and comes back.
    EXPECT_THROW(TextNormalizer::previewText(u"abc"_s, 2), std::invalid_argument);
    EXPECT_EQ(TextNormalizer::previewText(u"ab"_s, 2), u"ab"_s);
}

TEST(TextNormalizerTest, PreviewMayCutBetweenSurrogateHalves)
{
    // Lengths count UTF-16 units, so the cut lands after the high surrogate.
    const QString text = u"ab\U0001F600cde"_s;
    // "ab", a surrogate pair and "cde" make 7 units. A maximum of 6 keeps 3 units plus "...", and
    // the third unit kept is the high half.
    const QString preview = TextNormalizer::previewText(text, 6);
    ASSERT_EQ(preview.size(), 6);
    EXPECT_EQ(preview.left(3), text.left(3));
    EXPECT_TRUE(preview.at(2).isHighSurrogate());
}

} // namespace
} // namespace vellora
