/*
 * Checks the notepad prompt timeline and the one-line prompt preview. The timeline is built from
 * dialog list items plus an optional active id and is queried for indices, row offsets and
 * statuses. The preview tests feed prompt text through notepadPromptPreview, then check the shown
 * text or how source match ranges map onto it. prompt() makes DONE items in conversation c1, with
 * an optional draft text and saved text.
 */
#include "presentation/notepad/notepad_timeline.h"

#include "presentation/notepad/notepad_quick_search.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

DialogListItem prompt(const QString& id, const QString& text = {}, const QString& saved = {},
                      const QString& status = u"DONE"_s)
{
    DialogListItem item;
    item.dialog.id = id;
    item.dialog.conversationId = u"c1"_s;
    item.dialog.draftText = text;
    item.dialog.status = status;
    item.latestSavedText = saved;
    return item;
}

std::vector<DialogListItem> fivePrompts()
{
    std::vector<DialogListItem> items;
    for (int i = 1; i <= 5; ++i)
        items.push_back(prompt(u"d%1"_s.arg(i), u"text %1"_s.arg(i)));
    return items;
}

TEST(NotepadTimelineTest, TheActivePromptStartsWhereTheRowsAboveEnd)
{
    const NotepadTimeline timeline = NotepadTimeline::build(fivePrompts(), u"d3"_s);
    ASSERT_EQ(timeline.entries.size(), 5u);
    EXPECT_EQ(timeline.activeIndex, 2);
    EXPECT_TRUE(timeline.entries[2].isActive);
    // Each row above the active one takes 17, so two rows give 2 × 17 = 34.
    EXPECT_EQ(timeline.offsetOfActive(), 34);
    EXPECT_EQ(timeline.extentOf(1, 500), 17);
    // A non-active row keeps its 17, while the active row takes the full extent it is given, here
    // 500.
    EXPECT_EQ(timeline.extentOf(2, 500), 500);
    EXPECT_EQ(timeline.indexOf(u"d5"_s), 4);
    EXPECT_EQ(timeline.statusOf(2), u"DONE"_s);
}

TEST(NotepadTimelineTest, AnUnsavedActivePromptIsAppendedAsOpen)
{
    const NotepadTimeline timeline =
        NotepadTimeline::build({prompt(u"d1"_s), prompt(u"d2"_s), prompt(u"d3"_s)}, u"new"_s);
    ASSERT_EQ(timeline.entries.size(), 4u);
    EXPECT_EQ(timeline.activeIndex, 3);
    EXPECT_FALSE(timeline.entries[3].item.has_value());
    EXPECT_EQ(timeline.statusOf(3), u"OPEN"_s);
    // Labels are 1-based, so index 3 reads "Prompt 4".
    EXPECT_EQ(notepadPromptLabel(*timeline.activeIndex + 1), u"Prompt 4"_s);
}

TEST(NotepadTimelineTest, WithoutPromptsOrActiveIdItIsEmpty)
{
    const NotepadTimeline timeline = NotepadTimeline::build({}, std::nullopt);
    EXPECT_TRUE(timeline.entries.empty());
    EXPECT_FALSE(timeline.activeIndex);
    EXPECT_EQ(timeline.offsetOfActive(), 0);
    // Without an active id the entries are still all listed; only the active index is absent.
    const NotepadTimeline noActive = NotepadTimeline::build(fivePrompts(), std::nullopt);
    EXPECT_EQ(noActive.entries.size(), 5u);
    EXPECT_FALSE(noActive.activeIndex);
}

struct PreviewCase
{
    const char* name;
    DialogListItem item;
    QString shown;
};

TEST(NotepadPromptPreviewTest, ShowsOneLineOfThePrompt)
{
    // Long enough that the preview must cut it.
    const QString longText(500, u'a');
    const PreviewCase cases[] = {
        {"empty", prompt(u"d"_s), u"Empty prompt"_s},
        {"white_space_only", prompt(u"d"_s, u"  \n\t "_s), u"Empty prompt"_s},
        {"runs_collapse", prompt(u"d"_s, u"  one\n\n  two\tthree "_s), u"one two three"_s},
        {"saved_version_when_text_empty", prompt(u"d"_s, {}, u"saved text"_s), u"saved text"_s},
        {"long_is_cut", prompt(u"d"_s, longText), QString(177, u'a') + u"..."_s},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notepadPromptPreviewText(notepadPromptPreview(c.item)), c.shown);
    }
}

TEST(NotepadPromptPreviewTest, AMatchBeyondTheCutShowsNoHighlight)
{
    const DialogPromptTextProjection preview =
        notepadPromptPreview(prompt(u"d"_s, QString(500, u'a')));
    // Source 300 to 305 lies past the 177 kept characters, so nothing in the preview marks it; 10
    // to 15 falls inside.
    EXPECT_TRUE(preview.displayRangesForSourceRange({300, 305}).isEmpty());
    EXPECT_FALSE(preview.displayRangesForSourceRange({10, 15}).isEmpty());
}

TEST(NotepadPromptPreviewTest, FindMatchesFollowThePreview)
{
    struct Case
    {
        const char* name;
        QString text;
        TextMatchHighlight match;
        QList<TextMatchHighlight> shown;
    };
    const Case cases[] = {
        {"kept with its flags", u"alpha beta"_s, {{6, 10}, true, true}, {{{6, 10}, true, true}}},
        {"across a collapsed run",
         u"  one\n\n  two"_s,
         {{2, 12}, false, false},
         {{{0, 7}, false, false}}},
        {"in the part cut off", QString(500, u'a'), {{300, 305}, true, false}, {}},
        // The "..." stands for the rest of the match.
        {"reaching into the cut",
         QString(500, u'a'),
         {{170, 190}, false, false},
         {{{170, 180}, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two flags of each match are carried to the shown range unchanged.
        EXPECT_EQ(notepadPreviewHighlights(notepadPromptPreview(prompt(u"d"_s, c.text)), {c.match}),
                  c.shown);
    }
}

} // namespace
} // namespace vellora
