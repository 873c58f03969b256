/*
 * Checks the pure helpers behind a dialog card and the timeline metrics that size it. The helpers
 * cover which text a card shows, how the collapsed preview is cut and normalised, and when a
 * search highlight forces the prompt open. They also cover how per-dialog expansion overrides
 * behave and which footer texts appear. The metrics tests mostly rebuild expected heights from the
 * same metric and text_measurement calls, so they pin how rows add up rather than absolute pixel
 * values. The attachment strip is the exception, where tile sizes and gaps are spelt out.
 */
#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"

#include "core/utils/dialog_prompt_text_projection.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/text_measurement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Sets createdAt and updatedAt to the same fixed millisecond timestamp, so an age badge depends
// only on how far a test moves "now" past it.
DialogListItem promptItem(const QString& draft, const QString& saved = {})
{
    DialogListItem item;
    item.dialog.id = u"d1"_s;
    item.dialog.draftText = draft;
    item.latestSavedText = saved;
    item.dialog.createdAt = 1'700'000'000'000;
    item.dialog.updatedAt = 1'700'000'000'000;
    return item;
}

TEST(DialogCardModelTest, BodyIsTheDraftElseTheLatestSavedVersion)
{
    // The draft wins whenever it is non-empty, the latest saved text is the fallback, and with
    // neither the body is an empty string.
    EXPECT_EQ(dialogBodyText(promptItem(u"draft"_s, u"saved"_s)), u"draft"_s);
    EXPECT_EQ(dialogBodyText(promptItem(QString(), u"saved"_s)), u"saved"_s);
    EXPECT_EQ(dialogBodyText(promptItem(QString())), QString());
}

TEST(DialogCardModelTest, CollapsedPreviewCutsBeyondItsLength)
{
    // 320 characters is the collapsed limit: exactly 320 pass untouched, while 321 become 317
    // characters plus three dots, so the cut text is still 320 long.
    const QString exact(320, u'a');
    const QString longer(321, u'a');
    EXPECT_EQ(dialogPromptProjection(promptItem(exact), false).text, exact);
    const QString cut = dialogPromptProjection(promptItem(longer), false).text;
    EXPECT_EQ(cut, QString(317, u'a') + u"..."_s);
    EXPECT_EQ(dialogPromptProjection(promptItem(longer), true).text, longer);
    // Collapsed, the ends are trimmed and every whitespace run, CRLF line breaks included, becomes
    // one space. Expanded, only the ends are trimmed and CRLF turns into LF, so the inner
    // indentation of "  b" survives.
    EXPECT_EQ(dialogPromptProjection(promptItem(u"  a\r\n\r\n  b  "_s), false).text, u"a b"_s);
    EXPECT_EQ(dialogPromptProjection(promptItem(u"  a\r\n\r\n  b  "_s), true).text, u"a\n\n  b"_s);
}

TEST(DialogCardModelTest, AHighlightBeyondThePreviewExpandsThePrompt)
{
    // With 400 characters, the range 10 to 14 lies inside the preview, 350 to 354 lies past it,
    // and 315 to 325 crosses the 317-character cut.
    const DialogListItem item = promptItem(QString(400, u'x'));
    const TextMatchHighlight visible{{10, 14}};
    const TextMatchHighlight hidden{{350, 354}};
    const TextMatchHighlight straddling{{315, 325}};
    // One hidden highlight among visible ones is enough to expand. An explicit expanded flag
    // expands whatever the highlights are.
    EXPECT_FALSE(dialogHasEffectivelyExpandedPrompt(false, item, {}));
    EXPECT_FALSE(dialogHasEffectivelyExpandedPrompt(false, item, {visible}));
    EXPECT_TRUE(dialogHasEffectivelyExpandedPrompt(false, item, {visible, hidden}));
    EXPECT_TRUE(dialogHasEffectivelyExpandedPrompt(false, item, {straddling}));
    EXPECT_TRUE(dialogHasEffectivelyExpandedPrompt(true, item, {}));
}

TEST(DialogCardModelTest, ExpansionOverridesFlipWithTheDefault)
{
    // toggle stores a flip of the default, not an absolute state: after one toggle isExpanded
    // returns the opposite of whatever default the caller passes.
    DialogPromptExpansionState state;
    EXPECT_FALSE(state.isExpanded(u"a"_s, false));
    state.toggle(u"a"_s);
    EXPECT_TRUE(state.isExpanded(u"a"_s, false));
    EXPECT_FALSE(state.isExpanded(u"a"_s, true));
    // Toggling "a" a second time drops its override, so only "b" is left in the list.
    state.toggle(u"b"_s);
    state.toggle(u"a"_s);
    EXPECT_EQ(state.overrideDialogIds(), QStringList{u"b"_s});
    // replaceAll drops the duplicate "c" and keeps the order in which each id first appeared.
    // After clear, isExpanded falls back to the passed default.
    state.replaceAll({u"c"_s, u"d"_s, u"c"_s});
    EXPECT_EQ(state.overrideDialogIds(), (QStringList{u"c"_s, u"d"_s}));
    state.clear();
    EXPECT_TRUE(state.overrideDialogIds().isEmpty());
    EXPECT_TRUE(state.isExpanded(u"c"_s, true));
}

TEST(DialogCardModelTest, FooterTextsInWrapOrder)
{
    DialogListItem item = promptItem(u"p"_s);
    item.tagNames = {u"alpha"_s, u"beta"_s};
    // Five minutes after updatedAt formats as "5m". With zero attachments and the date flag off,
    // both optional texts are absent.
    const qint64 now = item.dialog.updatedAt + 5 * 60'000;
    const DialogCardFooterTexts none = dialogCardFooterTexts(item, 0, false, now);
    EXPECT_EQ(none.tags, item.tagNames);
    EXPECT_FALSE(none.attachments);
    EXPECT_EQ(none.age, u"5m"_s);
    EXPECT_FALSE(none.creationDate);
    // A count of 1 takes the singular "attachment" and 2 the plural. The creation-date text
    // appears whenever its flag is set, even with no attachments.
    EXPECT_EQ(dialogCardFooterTexts(item, 1, true, now).attachments, u"1 attachment"_s);
    EXPECT_EQ(dialogCardFooterTexts(item, 2, true, now).attachments, u"2 attachments"_s);
    EXPECT_TRUE(dialogCardFooterTexts(item, 0, true, now).creationDate);
}

class DialogTimelineLayoutMetricsTest : public ::testing::Test
{
protected:
    // Built from the default theme, whose values the literal pixel figures below depend on.
    DialogTimelineLayoutMetrics metrics =
        DialogTimelineLayoutMetrics::fromTheme(AppThemeCatalog::of(defaultAppThemeId).theme);
};

TEST_F(DialogTimelineLayoutMetricsTest, AttachmentTilesFoldBeyondFour)
{
    struct Case
    {
        int count;
        bool expanded;
        int tiles;
    };
    // Collapsed, at most five tiles are shown: nine files still give five tiles. Expanded, every
    // file gets a tile.
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 1}, Case{4, false, 4},
                          Case{5, false, 5}, Case{9, false, 5}, Case{9, true, 9}}) {
        EXPECT_EQ(DialogTimelineLayoutMetrics::attachmentTileCount(c.count, c.expanded), c.tiles)
            << c.count << (c.expanded ? " expanded" : " collapsed");
    }
    // Even with no attachments the section keeps 8 px.
    EXPECT_EQ(metrics.attachmentsSectionHeight(0, false, 500), 8);
    // Five tiles of 54 with gaps of 6 fit in 294 px: one run, 8 above and below.
    EXPECT_EQ(metrics.attachmentsSectionHeight(5, false, 294), 54 + 16);
    // 5 × 54 + 4 × 6 = 294, so at 293 px the fifth tile wraps and adds a gap of 6 plus a second
    // row of 54.
    EXPECT_EQ(metrics.attachmentsSectionHeight(5, false, 293), 54 + 6 + 54 + 16);
}

TEST_F(DialogTimelineLayoutMetricsTest, PromptExtentAddsTheCardsFixedRows)
{
    // The content width is the card width less 20. The expected extent is the collapsed prompt
    // height plus the fixed 76 and 8, the footer height, and 12.
    DialogListItem item = promptItem(u"Refactor the parser so that every token keeps its span"_s);
    const qint64 now = item.dialog.updatedAt;
    const qreal width = 600;
    const qreal content = width - 20;
    const DialogCardFooterTexts footer = dialogCardFooterTexts(item, 0, true, now);
    const qreal expected =
        metrics.promptTextHeight(dialogPromptProjection(item, false).text, content) + 76 + 8 +
        metrics.footerHeight(footer, content) + 12;
    EXPECT_DOUBLE_EQ(metrics.dialogExtentFor(item, false, false, true, now, width), expected);
    // The copy button is never shorter than 30, so neither is the footer.
    EXPECT_GE(metrics.footerHeight(footer, content), 30);
}

TEST_F(DialogTimelineLayoutMetricsTest, EmptyTextsMeasureAsOneLine)
{
    // An empty prompt measures the same as a one-character prompt, and an empty notes body still
    // has positive height.
    const DialogListItem empty = promptItem(QString());
    const DialogListItem oneWord = promptItem(u"x"_s);
    EXPECT_DOUBLE_EQ(metrics.dialogExtentFor(empty, false, false, false, 0, 400),
                     metrics.dialogExtentFor(oneWord, false, false, false, 0, 400));
    EXPECT_DOUBLE_EQ(metrics.notesExtentFor(QString(), 400), metrics.notesExtentFor(u"x"_s, 400));
    EXPECT_GT(metrics.notesBodyHeight(QString(), 400), 0);
}

TEST_F(DialogTimelineLayoutMetricsTest, NarrowLayoutLeavesOutTheCreationTime)
{
    // Three tags and the age appear in both footers. Turning the date flag on adds exactly one
    // badge.
    DialogListItem item = promptItem(u"p"_s);
    item.tagNames = {u"one"_s, u"two"_s, u"three"_s};
    const DialogCardFooterTexts wide = dialogCardFooterTexts(item, 0, true, 0);
    const DialogCardFooterTexts narrow = dialogCardFooterTexts(item, 0, false, 0);
    EXPECT_EQ(metrics.footerBadgeSizes(wide).size(), metrics.footerBadgeSizes(narrow).size() + 1);
}

TEST_F(DialogTimelineLayoutMetricsTest, NotesExtentFollowsItsRows)
{
    // The notes extent is the title row (at least 22 px) plus 24, 8 and 28, plus the body wrapped
    // at the width less 72, plus 4. The hint wraps at the width less 16 (484 of 500) and adds 4.
    const QString notes = u"Remember to check the staging logs"_s;
    const qreal bodyWidth = 500 - 72;
    EXPECT_DOUBLE_EQ(
        metrics.notesExtentFor(notes, 500),
        std::max(
            text_measurement::height(metrics.notesTitleTextStyle, u"Task notes"_s, 1.0, {1, false}),
            22.0) +
            24 + 8 + 28 +
            text_measurement::height(metrics.notesBodyTextStyle, notes, 1.0,
                                     TextLayoutLimits{std::nullopt, false, bodyWidth}) +
            4);
    const QString hint = u"Start typing below. Drafts persist automatically."_s;
    EXPECT_DOUBLE_EQ(metrics.hintExtentFor(hint, 500),
                     text_measurement::height(metrics.hintTextStyle, hint, 1.0,
                                              TextLayoutLimits{std::nullopt, false, 484}) +
                         4);
}

} // namespace
} // namespace vellora
