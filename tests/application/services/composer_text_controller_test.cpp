/*
 * Tests composerTextSegments, which splits a text editing value into consecutive ranges that carry
 * tab widths, search-match backgrounds and a composing underline, and also tests
 * ComposerTextController's change signals. valueOf builds values with the caret collapsed at the
 * end of the text. plainSegments shows composing but passes no match ranges, flags or active
 * index.
 */
#include "application/services/composer_text_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellora {
namespace {

TextEditingValue valueOf(const QString& text, TextRange composing = TextRange::none())
{
    return {text, TextSelection::collapsed(text.size()), composing};
}

std::vector<ComposerTextSegment> plainSegments(const QString& text)
{
    return composerTextSegments(valueOf(text), true, {}, {}, std::nullopt);
}

// The tab boxes' widths in order, in space widths.
std::vector<int> tabWidths(const std::vector<ComposerTextSegment>& segments)
{
    // Only segments with a positive tabSpaces count, so plain text segments add nothing.
    std::vector<int> widths;
    for (const ComposerTextSegment& segment : segments) {
        if (segment.tabSpaces > 0)
            widths.push_back(segment.tabSpaces);
    }
    return widths;
}

// Each tab fills to the next multiple of four columns, and a newline resets the column. In "a\tb"
// the tab sits at column 1 and fills 3. In "abcd\t" it sits at column 4 and fills a whole stop of
// 4, never 0. In "ab\tcd\nabcde\t" the first tab fills 2 and the second, at column 5, fills 3.
TEST(ComposerTextSegmentsTest, TabsAreDrawnUpToTheNextStopOfFourColumns)
{
    struct Case
    {
        QString text;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {QStringLiteral("a\tb"), {3}},
        {QStringLiteral("abcd\t"), {4}},
        {QStringLiteral("\t\t"), {4, 4}},
        {QStringLiteral("a\tb\tc"), {3, 3}},
        {QStringLiteral("abcdefg\nx\ty"), {3}},
        {QStringLiteral("abc\n\tq"), {4}},
        {QStringLiteral("ab\tcd\nabcde\t"), {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabWidths(plainSegments(c.text)), c.widths) << c.text.toStdString();
}

TEST(ComposerTextSegmentsTest, SegmentsCoverTheTextInOrderAndTheEmptyTextHasNone)
{
    // "one\ttwo" gives the segments one, the tab and two; together they end at 7, the text's
    // length.
    const auto segments = plainSegments(QStringLiteral("one\ttwo"));
    ASSERT_EQ(segments.size(), 3u);
    qsizetype at = 0;
    for (const ComposerTextSegment& segment : segments) {
        EXPECT_EQ(segment.from, at);
        at = segment.to;
    }
    EXPECT_EQ(at, 7);
    EXPECT_TRUE(plainSegments(QString()).empty());
}

TEST(ComposerTextSegmentsTest, MatchesAreClampedDroppedAndColouredByTheirPlaceInTheKeptList)
{
    // The second range lies past the end of the shortened text and is dropped, so the third
    // takes its place for the flags and the active index.
    const QList<TextRange> ranges{{0, 2}, {10, 12}, {4, 20}};
    // Flags and the active index 1 are read against the kept list, where {4, 20}, clamped to {4,
    // 6}, is index 1: it is touched and active. The gap from 2 to 4 gets no background.
    const QList<bool> flags{false, true};
    const auto segments =
        composerTextSegments(valueOf(QStringLiteral("abcdef")), true, ranges, flags, 1);
    const std::vector<ComposerTextSegment> expected{
        {0, 2, ComposerTextController::matchBackground},
        {2, 4, std::nullopt},
        {4, 6, ComposerTextController::activeTouchedMatchBackground},
    };
    EXPECT_EQ(segments, expected);
}

TEST(ComposerTextSegmentsTest, AnActiveUntouchedMatchAndAnInactiveTouchedOneTakeTheirColours)
{
    // Index 0 is active with a false flag; the second match is flagged but not active. segments[1]
    // is the space between them.
    const auto segments = composerTextSegments(valueOf(QStringLiteral("xx yy")), true,
                                               {{0, 2}, {3, 5}}, {false, true}, 0);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].background, ComposerTextController::activeMatchBackground);
    EXPECT_EQ(segments[2].background, ComposerTextController::touchedMatchBackground);
}

TEST(ComposerTextSegmentsTest, ComposingInsideAMatchIsUnderlinedAndKeepsTheMatchBackground)
{
    // The composing range {2, 3} splits the match {1, 5} into three pieces, and only the middle
    // piece is underlined.
    const auto segments = composerTextSegments(valueOf(QStringLiteral("abcdef"), {2, 3}), true,
                                               {{1, 5}}, {}, std::nullopt);
    const std::vector<ComposerTextSegment> expected{
        {0, 1, std::nullopt},
        {1, 2, ComposerTextController::matchBackground},
        {2, 3, ComposerTextController::matchBackground, true},
        {3, 5, ComposerTextController::matchBackground},
        {5, 6, std::nullopt},
    };
    EXPECT_EQ(segments, expected);
}

TEST(ComposerTextSegmentsTest, ComposingIsUnderlinedOnlyWhenShownAndValid)
{
    const auto shown =
        composerTextSegments(valueOf(QStringLiteral("abc"), {1, 2}), true, {}, {}, std::nullopt);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[1].underlined);

    // With composing not shown, the whole text stays one segment.
    const auto hidden =
        composerTextSegments(valueOf(QStringLiteral("abc"), {1, 2}), false, {}, {}, std::nullopt);
    EXPECT_EQ(hidden.size(), 1u);
    // A composing range that runs past the text's length of 3 is ignored rather than clamped.
    const auto pastTheEnd =
        composerTextSegments(valueOf(QStringLiteral("abc"), {1, 9}), true, {}, {}, std::nullopt);
    EXPECT_EQ(pastTheEnd.size(), 1u);
    EXPECT_FALSE(pastTheEnd[0].underlined);
}

TEST(ComposerTextControllerTest, SameHighlightsNeverNotifyAndNewOnesNotifyOnlyWhenAsked)
{
    ComposerTextController controller;
    QSignalSpy spy(&controller, &ComposerTextController::highlightsChanged);

    // With the last argument false, the new highlights are stored but nothing is signalled.
    controller.setSearchHighlights({{0, 1}}, 0, {false}, false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(controller.highlightRanges(), (QList<TextRange>{{0, 1}}));
    EXPECT_EQ(controller.activeHighlightIndex(), 0);

    // Equal highlights do not signal even when asked to.
    controller.setSearchHighlights({{0, 1}}, 0, {false}, true);
    EXPECT_EQ(spy.count(), 0);

    // A changed flag counts as new highlights, and so does the cleared active index below.
    controller.setSearchHighlights({{0, 1}}, 0, {true}, true);
    EXPECT_EQ(spy.count(), 1);
    controller.setSearchHighlights({{0, 1}}, std::nullopt, {true}, true);
    EXPECT_EQ(spy.count(), 2);
}

TEST(ComposerTextControllerTest, MoveCaretToClampsAndChangesNothingAtTheCurrentCaret)
{
    ComposerTextController controller;
    // The selection starts as {1, 3}, so the first move changes it.
    controller.setValue({QStringLiteral("hello"), {1, 3}, TextRange::none()});
    QSignalSpy spy(&controller, &ComposerTextController::changed);

    // -5 clamps to 0 and 99 clamps to 5, the text's length; each move signals once.
    controller.moveCaretTo(-5);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(0));
    controller.moveCaretTo(99);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(5));
    EXPECT_EQ(spy.count(), 2);

    // The caret is already collapsed at 5, so nothing changes and nothing is signalled.
    controller.moveCaretTo(5);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(controller.text(), QStringLiteral("hello"));
}

TEST(ComposerTextControllerTest, SettingAnEqualValueDoesNotNotify)
{
    ComposerTextController controller;
    QSignalSpy spy(&controller, &ComposerTextController::changed);
    // The first value differs from the controller's initial one and signals; the equal second one
    // does not.
    controller.setValue(valueOf(QStringLiteral("x")));
    controller.setValue(valueOf(QStringLiteral("x")));
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace vellora
