/*
 * Tests two composer helpers. indentComposerText and outdentComposerText change the text and
 * selection of a TextEditingValue. ComposerDisplayText maps a stored text whose breaks may be CR
 * LF, CR or LF to a display text with one line feed per break. Values are written as marked
 * strings: valueOf parses them and markedOf prints them back, so each case reads as text with its
 * selection. The display tests cover position mapping both ways, splices built from document
 * edits, the joined-break check, random edits against a fresh mapping, and buffer sharing with
 * copies of the text already handed out.
 */
#include "core/utils/composer_display_text.h"
#include "core/utils/composer_indentation.h"

#include <QSet>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A value written with its selection inline: '|' is a caret, '[' the base and ']' the extent
// of a selection (either order).
TextEditingValue valueOf(const QString& marked)
{
    TextEditingValue value;
    for (const QChar character : marked) {
        // Markers are not text, so each offset counts only the text characters read so far: in
        // "a[b]" the base is 1 and the extent 2.
        const qsizetype at = value.text.size();
        // A '|' sets base and extent together; a later '[' or ']' overwrites one end.
        if (character == u'|')
            value.selection = TextSelection::collapsed(at);
        else if (character == u'[')
            value.selection.baseOffset = at;
        else if (character == u']')
            value.selection.extentOffset = at;
        else
            value.text.append(character);
    }
    return value;
}

// Inverse of valueOf. A collapsed selection becomes one '|'. Otherwise the marker characters show
// which end is the base.
QString markedOf(const TextEditingValue& value)
{
    QString marked = value.text;
    const TextSelection& selection = value.selection;
    if (selection.isCollapsed())
        return marked.insert(selection.baseOffset, u'|');
    const bool baseFirst = selection.baseOffset < selection.extentOffset;
    // Inserting at end() first keeps start() valid. For "abcd" with base 3 and extent 1, '[' goes
    // in at 3, giving "abc[d", then ']' at 1, giving "a]bc[d".
    marked.insert(selection.end(), baseFirst ? u']' : u'[');
    marked.insert(selection.start(), baseFirst ? u'[' : u']');
    return marked;
}

enum class Command
{
    indent,
    outdent,
};

struct IndentationCase
{
    const char* name;
    Command command;
    QString before;
    QString after;
};

// Lets gtest name a failing parameter by its case name instead of printing its bytes.
void PrintTo(const IndentationCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ComposerIndentationTest : public ::testing::TestWithParam<IndentationCase>
{};

// The case is parsed, the chosen command applied and the result compared in marked form, so text
// and selection are checked together.
TEST_P(ComposerIndentationTest, GivesTheTextAndSelection)
{
    const IndentationCase& testCase = GetParam();
    const TextEditingValue before = valueOf(testCase.before);
    const TextEditingValue after = testCase.command == Command::indent
                                       ? indentComposerText(before)
                                       : outdentComposerText(before);
    EXPECT_EQ(markedOf(after), testCase.after);
}

// A collapsed caret indents by inserting one tab at the caret. A selection instead puts a tab at
// the start of every line it touches, except a line it ends exactly at the start of. Outdent
// removes one tab, or up to four spaces, from each touched line, and with " \t" only the space
// goes. A selection end inside a removed prefix lands at its line start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerIndentationTest,
    ::testing::Values(
        IndentationCase{"caretInAWordGetsOneTab", Command::indent, u"ab|cd"_s, u"ab\t|cd"_s},
        IndentationCase{"caretAtLineEndIndentsNoLine", Command::indent, u"ab\ncd|"_s,
                        u"ab\ncd\t|"_s},
        IndentationCase{"wholeTwoLineText", Command::indent, u"[ab\ncd]"_s, u"\t[ab\n\tcd]"_s},
        IndentationCase{"selectionEndingAtALineStartLeavesThatLine", Command::indent,
                        u"a[b\ncd\n]ef"_s, u"\ta[b\n\tcd\n]ef"_s},
        IndentationCase{"backwardSelectionKeepsItsDirection", Command::indent, u"a]b\ncd["_s,
                        u"\ta]b\n\tcd["_s},
        IndentationCase{"leadingLineFeedIndentsTheEmptyFirstLine", Command::indent, u"[\n]ab"_s,
                        u"\t[\n]ab"_s},
        IndentationCase{"selectionOverEmptyLines", Command::indent, u"a[\n\n]b"_s,
                        u"\ta[\n\t\n]b"_s},
        IndentationCase{"fourSpaces", Command::outdent, u"    x|"_s, u"x|"_s},
        IndentationCase{"sixSpacesKeepTwo", Command::outdent, u"      x|"_s, u"  x|"_s},
        IndentationCase{"oneTabOnlyBeforeSpaces", Command::outdent, u"\t  x|"_s, u"  x|"_s},
        IndentationCase{"twoTabsLoseOne", Command::outdent, u"\t\tx|"_s, u"\tx|"_s},
        IndentationCase{"letterFirstStays", Command::outdent, u"x  |"_s, u"x  |"_s},
        IndentationCase{"caretInsideRemovedSpacesGoesToLineStart", Command::outdent, u"  |  x"_s,
                        u"|x"_s},
        IndentationCase{"caretOutdentsItsOwnLineOnly", Command::outdent, u"\tab\n\tc|d\n\tef"_s,
                        u"\tab\nc|d\n\tef"_s},
        IndentationCase{"selectionOverMixedLines", Command::outdent, u"[    ab\n\tcd\nef]"_s,
                        u"[ab\ncd\nef]"_s},
        IndentationCase{"selectionEndingAfterALineFeedLeavesTheNextLine", Command::outdent,
                        u"[  a\n]  b"_s, u"[a\n]  b"_s},
        IndentationCase{"endsInsidePrefixesLandAtTheirLineStarts", Command::outdent,
                        u"  ]a\n  [  b"_s, u"]a\n[b"_s},
        IndentationCase{"spaceBeforeATabGoesAlone", Command::outdent, u"a[\n \t]b"_s,
                        u"a[\n\t]b"_s},
        IndentationCase{"emptyLastLine", Command::outdent, u"a\n|"_s, u"a\n|"_s}));

// Three values come back unchanged. In the first, the selection reaches offset 5 of a
// two-character text. In the second, valueOf sees no marker and keeps the default selection. In
// the third, an outdent finds nothing to remove, and even its composing range is kept.
TEST(ComposerIndentation, KeepsAValueWithAnInvalidSelectionOrNothingToChange)
{
    TextEditingValue outside = valueOf(u"ab|"_s);
    outside.selection = {0, 5};
    EXPECT_EQ(indentComposerText(outside), outside);
    EXPECT_EQ(outdentComposerText(outside), outside);

    TextEditingValue none = valueOf(u"ab"_s);
    EXPECT_EQ(indentComposerText(none), none);

    TextEditingValue composing = valueOf(u"ab|"_s);
    composing.composing = {0, 2};
    EXPECT_EQ(outdentComposerText(composing), composing);
}

// When the text changes, the composing range becomes none, while the selection's affinity carries
// over.
TEST(ComposerIndentation, ChangedTextDropsTheComposingRangeAndKeepsTheAffinity)
{
    TextEditingValue value = valueOf(u"[ab]"_s);
    value.selection.affinity = TextAffinity::upstream;
    value.composing = {0, 2};
    const TextEditingValue indented = indentComposerText(value);
    EXPECT_EQ(indented.composing, TextRange::none());
    EXPECT_EQ(indented.selection.affinity, TextAffinity::upstream);
}

// CR LF, a lone CR, LF and U+2029 each show as one line feed. U+2028, NUL and the tab stay as they
// are. The noncharacter U+FDD0 shows as the replacement character U+FFFD.
TEST(ComposerDisplayText, ShowsOneLineFeedPerBreakAndKeepsEveryOtherCharacter)
{
    const QString stored = u"a\r\nb\rc\nd\u2029e\u2028f"_s + QChar(u'\0') + u"g\uFDD0\t"_s;
    EXPECT_EQ(ComposerDisplayText::displayOf(stored),
              u"a\nb\nc\nd\ne\u2028f"_s + QChar(u'\0') + u"g\uFFFD\t"_s);
}

// The 7-unit text shows as 5 units. The offset between a CR and its LF maps to the same display
// position as the CR, and a display position maps back to a break's CR. Out-of-range positions
// clamp to the display length or to 0.
TEST(ComposerDisplayText, MapsPositionsAcrossCrLf)
{
    const ComposerDisplayText text(u"a\r\nb\r\nc"_s);
    EXPECT_EQ(text.displayLength(), 5);
    const QList<qsizetype> shown{0, 1, 1, 2, 3, 3, 4, 5};
    for (qsizetype offset = 0; offset < shown.size(); ++offset)
        EXPECT_EQ(text.toDisplay(offset), shown.at(offset)) << offset;
    const QList<qsizetype> stored{0, 1, 3, 4, 6, 7};
    for (qsizetype position = 0; position < stored.size(); ++position)
        EXPECT_EQ(text.toText(position), stored.at(position)) << position;
    EXPECT_EQ(text.toDisplay(99), 5);
    EXPECT_EQ(text.toText(-3), 0);
}

struct SpliceCase
{
    const char* name;
    QString stored;
    qsizetype position;
    qsizetype removed;
    QString inserted;
    QString result;
};

void PrintTo(const SpliceCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ComposerDisplaySpliceTest : public ::testing::TestWithParam<SpliceCase>
{};

// spliceFor takes a document edit in display positions, as a position, a count removed and the
// text inserted, and gives the change to the stored text. After apply, the display length must
// equal that of a fresh computation.
TEST_P(ComposerDisplaySpliceTest, ChangesOnlyWhatTheDocumentChanged)
{
    const SpliceCase& testCase = GetParam();
    ComposerDisplayText text(testCase.stored);
    const std::optional<ComposerTextSplice> splice =
        text.spliceFor(testCase.position, testCase.removed, testCase.inserted);
    ASSERT_TRUE(splice.has_value());
    text.apply(*splice);
    EXPECT_EQ(text.text(), testCase.result);
    EXPECT_EQ(text.displayLength(), ComposerDisplayText::displayOf(testCase.result).size());
}

// Breaks the document reports as U+2029 are written back as the stored breaks they stand for, so a
// whole-range report keeps CR LF and CR. A newly typed break becomes LF. Deleting one display
// break removes both its CR and its LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerDisplaySpliceTest,
    ::testing::Values(
        SpliceCase{"typedAfterMixedBreaks", u"a\r\nb\rc"_s, 5, 0, u"x"_s, u"a\r\nb\rcx"_s},
        SpliceCase{"wholeRangeReportedKeepsTheBreaks", u"a\r\nb\rc"_s, 0, 5, u"a\u2029b\u2029cx"_s,
                   u"a\r\nb\rcx"_s},
        SpliceCase{"deletedBreakTakesCrAndLf", u"a\r\nb"_s, 1, 1, u""_s, u"ab"_s},
        SpliceCase{"enterTypedIsALineFeed", u"a\r\nb"_s, 3, 0, u"\u2029"_s, u"a\r\nb\n"_s},
        SpliceCase{"replacedSelectionOverABreak", u"ab\r\ncd"_s, 1, 3, u"Z"_s, u"aZd"_s},
        SpliceCase{"passedOverNulAndLineSeparator", u"a"_s + QChar(u'\0') + u"\u2028b"_s, 0, 4,
                   u"a"_s + QChar(u'\0') + u"\u2028bc"_s, u"a"_s + QChar(u'\0') + u"\u2028bc"_s}));

// When the reported text equals what is already shown in that range, no splice is made, so the
// stored CR LF stays.
TEST(ComposerDisplayText, NoSpliceWhenTheDocumentShowsTheSameText)
{
    const ComposerDisplayText text(u"a\r\nb"_s);
    EXPECT_FALSE(text.spliceFor(0, 3, u"a\u2029b"_s).has_value());
}

// Removing the 'x' leaves the CR and LF next to each other, where they form one CR LF break, and
// joinedLineBreakAround reports it. Typing after a lone CR joins nothing.
TEST(ComposerDisplayText, TellsWhenAnEditJoinedCrAndLfIntoOneBreak)
{
    ComposerDisplayText text(u"a\rx\nb"_s);
    const ComposerTextSplice removeX = *text.spliceFor(2, 1, u""_s);
    text.apply(removeX);
    EXPECT_EQ(text.text(), u"a\r\nb"_s);
    EXPECT_TRUE(text.joinedLineBreakAround(removeX));

    ComposerDisplayText other(u"a\rb"_s);
    const ComposerTextSplice typed = *other.spliceFor(2, 0, u"y"_s);
    other.apply(typed);
    EXPECT_FALSE(other.joinedLineBreakAround(typed));
}

// Random texts built from letters, lone CRs, LFs and CR LF pairs get random edits. After each
// apply, the mapping must equal that of a fresh ComposerDisplayText of the same text. The fixed
// seed makes a failure repeat.
TEST(ComposerDisplayText, KeepsItsMappingThroughAnySplice)
{
    static const QStringList pieces{u"a"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u"bc"_s};
    std::mt19937 engine(20'240'611);
    const auto randomText = [&](int maxPieces) {
        QString text;
        for (int n = std::uniform_int_distribution<int>(0, maxPieces)(engine); n > 0; --n)
            text += pieces.at(std::uniform_int_distribution<int>(0, 4)(engine));
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        ComposerDisplayText text(randomText(12));
        for (int edit = 0; edit < 6; ++edit) {
            const qsizetype length = text.text().size();
            const qsizetype start = std::uniform_int_distribution<qsizetype>(0, length)(engine);
            // end is drawn from start to length, so each range is ordered and inside the text; its
            // ends may fall between a CR and its LF.
            const qsizetype end = std::uniform_int_distribution<qsizetype>(start, length)(engine);
            text.apply({start, end, randomText(3)});
            const ComposerDisplayText fresh(text.text());
            ASSERT_EQ(text.displayLength(), fresh.displayLength()) << round;
            for (qsizetype offset = 0; offset <= text.text().size(); ++offset)
                ASSERT_EQ(text.toDisplay(offset), fresh.toDisplay(offset)) << round;
        }
    }
}

TEST(ComposerDisplayText, ALargeSharedTextChangesWithoutTouchingTheCopiesHandedOut)
{
    // Large enough for a change to write into the buffer of the text before the last change.
    const QString original = QString(40'000, u'a') + u"\r\n"_s + QString(40'000, u'b');
    // Each splice is start, end and replacement in stored offsets of the text left by the previous
    // splice.
    const ComposerTextSplice splices[] = {
        {40'000, 40'000, u"x"_s},        // typed just before the CR LF
        {40'001, 40'003, u"\n"_s},       // the CR LF replaced by an LF
        {0, 3, {}},                      // the start deleted
        {79'990, 79'998, u"tail\r\n"_s}, // near the end
        {100, 100, u"y"_s},
    };
    // Either every copy handed out is kept, or only the latest two. Each kept copy must still
    // equal the text it was, so a change must never write into a buffer a copy shares.
    for (const bool keepsEveryCopy : {false, true}) {
        SCOPED_TRACE(keepsEveryCopy ? "every copy held" : "only the latest copies held");
        ComposerDisplayText text(original);
        QString expected = original;
        QStringList handedOut{text.text()};
        QStringList texts{expected};
        for (const ComposerTextSplice& splice : splices) {
            // A controller lets go of the value it replaces.
            if (!keepsEveryCopy && handedOut.size() > 1)
                handedOut.removeFirst();
            text.apply(splice);
            expected.replace(splice.start, splice.end - splice.start, splice.replacement);
            ASSERT_EQ(text.text(), expected);
            EXPECT_EQ(text.displayLength(), ComposerDisplayText(expected).displayLength());
            handedOut.append(text.text());
            texts.append(expected);
        }
        // Every copy still held is the text it was.
        EXPECT_EQ(handedOut, texts.mid(texts.size() - handedOut.size()));
    }
}

TEST(ComposerDisplayText, TypingIntoALargeTextWritesIntoAFewKeptBuffers)
{
    // A new buffer for each key would cost a page fault per page of the text on every key. The
    // controller holds the latest value until the next key, and a save now and then holds the
    // text it wrote until the next save: the keys still settle on a few buffers.
    ComposerDisplayText text(QString(1 << 17, u'a'));
    QString expected = text.text();
    QString controllerValue = text.text();
    QString savedText = text.text();
    QSet<const QChar*> buffers;
    for (int key = 0; key < 60; ++key) {
        const qsizetype end = text.text().size();
        text.apply({end, end, u"x"_s});
        expected.append(u'x');
        controllerValue = text.text();
        if (key % 7 == 0)
            savedText = text.text();
        buffers.insert(text.text().constData());
    }
    EXPECT_EQ(text.text(), expected);
    // At most three distinct data pointers over 60 keys: buffers the copies let go of are written
    // into again instead of a new one per key.
    EXPECT_LE(buffers.size(), 3);
}

} // namespace
} // namespace vellora
