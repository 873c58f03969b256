/*
 * Tests three parts of the dialog timeline: building its ordered entries (task notes, prompts, the
 * empty-state hint), measuring those entries with the extent resolver, and the scroll jobs that
 * restore a saved offset or reveal a prompt. The extent tests build a resolver from the default
 * theme's metrics and count how often it asks whether a prompt is expanded. The scroll job tests
 * drive the jobs against a fake scroll position. The jobs' steps are queued and then run by hand
 * as frames. Each build call gives the jobs a fresh snapshot of pane state.
 */
#include "presentation/screens/workspace_pane/dialog_timeline.h"
#include "presentation/screens/workspace_pane/dialog_timeline_scroll_jobs.h"

#include "presentation/theme/app_theme_catalog.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Makes prompts with ids d0, d1 and so on; each repeats its sentence i+1 times, so prompt 2
// carries three copies and later prompts wrap to more lines.
std::vector<DialogListItem> prompts(int count)
{
    std::vector<DialogListItem> items;
    for (int i = 0; i < count; ++i) {
        DialogListItem item;
        item.dialog.id = u"d%1"_s.arg(i);
        item.dialog.draftText =
            u"Prompt %1 asks for something rather long. "_s.arg(i).repeated(i + 1);
        items.push_back(item);
    }
    return items;
}

using Kind = DialogTimelineEntry::Kind;

QList<Kind> kinds(const QList<DialogTimelineEntry>& entries)
{
    QList<Kind> result;
    for (const DialogTimelineEntry& entry : entries)
        result.append(entry.kind);
    return result;
}

TEST(DialogTimelineTest, EntriesPlaceNotesAndTheHint)
{
    const QString notes = u"Remember the staging logs"_s;
    EXPECT_EQ(kinds(buildDialogTimelineEntries(prompts(3), notes, TaskNotesPlacement::first)),
              (QList<Kind>{Kind::notes, Kind::dialog, Kind::dialog, Kind::dialog}));
    EXPECT_EQ(kinds(buildDialogTimelineEntries(prompts(2), notes, TaskNotesPlacement::last)),
              (QList<Kind>{Kind::dialog, Kind::dialog, Kind::notes}));
    // With no prompts the placement makes no difference: the notes come first and the hint
    // follows.
    for (TaskNotesPlacement placement : {TaskNotesPlacement::first, TaskNotesPlacement::last}) {
        const QList<DialogTimelineEntry> entries = buildDialogTimelineEntries({}, notes, placement);
        EXPECT_EQ(kinds(entries), (QList<Kind>{Kind::notes, Kind::hint}));
        EXPECT_EQ(entries.last().text, u"Start typing below. Drafts persist automatically."_s);
    }
    // With neither prompts nor notes there is no hint either; the list is empty.
    EXPECT_TRUE(buildDialogTimelineEntries({}, QString(), TaskNotesPlacement::first).isEmpty());
    const QList<DialogTimelineEntry> indexed =
        buildDialogTimelineEntries(prompts(2), notes, TaskNotesPlacement::first);
    // Position 2 holds the second prompt, so index counts prompts only and skips the notes entry
    // at position 0.
    EXPECT_EQ(indexed.at(2).index, 1);
    EXPECT_EQ(parseTaskNotesPlacement(u"first"_s), TaskNotesPlacement::first);
    // Any text other than first falls back to last.
    EXPECT_EQ(parseTaskNotesPlacement(u"elsewhere"_s), TaskNotesPlacement::last);
}

class DialogTimelineExtentTest : public ::testing::Test
{
protected:
    // The expansion callback counts its calls so tests can tell a cached height from a fresh
    // measurement.
    DialogTimelineExtentResolver resolver(const QList<DialogTimelineEntry>& entries)
    {
        DialogTimelineExtentResolver::Inputs inputs;
        inputs.metrics =
            DialogTimelineLayoutMetrics::fromTheme(AppThemeCatalog::of(defaultAppThemeId).theme);
        inputs.isEffectivelyExpanded = [this](const DialogListItem& item) {
            ++expansionQuestions;
            return expanded.contains(item.dialog.id);
        };
        inputs.isAttachmentsExpanded = [](const QString&) {
            return false;
        };
        return DialogTimelineExtentResolver(entries, inputs);
    }

    QStringList expanded;
    int expansionQuestions = 0;
};

TEST_F(DialogTimelineExtentTest, NotesFirstAndThreePromptsMakeSevenChildren)
{
    auto timeline =
        resolver(buildDialogTimelineEntries(prompts(3), u"n"_s, TaskNotesPlacement::first));
    // Four entries give seven children, one between each adjacent pair (2n-1); zero entries give
    // zero, not -1.
    EXPECT_EQ(DialogTimelineExtentResolver::childCount(4), 7);
    EXPECT_EQ(DialogTimelineExtentResolver::childCount(0), 0);
    // No estimate exists before any child has been measured.
    EXPECT_FALSE(timeline.estimatedMaxScrollExtent());
    qreal sum = 0;
    for (int child = 0; child < 7; ++child)
        sum += timeline.childExtent(child, 500);
    qreal entries = 0;
    for (int i = 0; i < 4; ++i)
        entries += timeline.extentForEntryIndex(i, 500);
    // Odd children are 8-point gaps; three gaps between four entries add 24, which is why both
    // sums agree.
    EXPECT_DOUBLE_EQ(timeline.childExtent(1, 500), 8);
    ASSERT_TRUE(timeline.estimatedMaxScrollExtent());
    EXPECT_DOUBLE_EQ(*timeline.estimatedMaxScrollExtent(), entries + 24);
    EXPECT_DOUBLE_EQ(*timeline.estimatedMaxScrollExtent(), sum);
}

TEST_F(DialogTimelineExtentTest, HeightsAreKeptPerWidthAndDroppedOnAnother)
{
    auto timeline =
        resolver(buildDialogTimelineEntries(prompts(3), QString(), TaskNotesPlacement::last));
    // Notes are empty here, so there are only three entries and two gaps.
    const qreal wide = timeline.extentForEntryIndex(2, 900);
    const int asked = expansionQuestions;
    // Asking again at the same width returns the kept height without another expansion query.
    EXPECT_DOUBLE_EQ(timeline.extentForEntryIndex(2, 900), wide);
    EXPECT_EQ(expansionQuestions, asked);
    // A narrower width wraps the text into more lines, so the old height is dropped and the entry
    // is measured again.
    const qreal narrow = timeline.extentForEntryIndex(2, 250);
    EXPECT_GT(narrow, wide);
    EXPECT_GT(expansionQuestions, asked);
    // At the new width the estimate is the three entries plus two 8-point gaps, 16.
    EXPECT_DOUBLE_EQ(*timeline.estimatedMaxScrollExtent(),
                     timeline.extentForEntryIndex(0, 250) + timeline.extentForEntryIndex(1, 250) +
                         narrow + 16);
}

TEST_F(DialogTimelineExtentTest, AnExpandedPromptMeasuresItsWholeText)
{
    std::vector<DialogListItem> items = prompts(1);
    // Four hundred words make the text long enough that a collapsed card shows only part of it.
    items[0].dialog.draftText = u"word "_s.repeated(400);
    auto collapsed =
        resolver(buildDialogTimelineEntries(items, QString(), TaskNotesPlacement::last));
    const qreal short_ = collapsed.extentForEntryIndex(0, 500);
    expanded = {u"d0"_s};
    auto whole = resolver(buildDialogTimelineEntries(items, QString(), TaskNotesPlacement::last));
    EXPECT_GT(whole.extentForEntryIndex(0, 500), short_);
}

// A list of a given content height on which the jobs act; steps queue up until run.
class FakeTimeline : public TimelineScrollPosition
{
public:
    bool hasScrollPosition() const override { return laidOut; }
    qreal scrollOffset() const override { return offset; }
    qreal maxScrollOffset() const override { return max; }
    // Clamps the target to the content range and counts the jump. If growOnJump is set, it grows
    // the range once, as content arriving after a scroll would.
    void jumpTo(qreal target) override
    {
        offset = std::clamp(target, 0.0, max);
        ++jumps;
        if (growOnJump > 0) {
            max += growOnJump;
            growOnJump = 0;
        }
    }

    bool laidOut = true;
    qreal offset = 0;
    qreal max = 0;
    qreal growOnJump = 0;
    int jumps = 0;
};

class DialogTimelineScrollJobsTest : public ::testing::Test
{
protected:
    DialogTimelineScrollJobsTest()
    {
        jobs.setScrollable(&timeline);
        jobs.onRevealFinished = [this] {
            ++revealsFinished;
        };
    }

    // Runs steps that were queued while earlier steps ran, so a job that retries on the next frame
    // completes within one call.
    void runFrames()
    {
        while (!queued.empty()) {
            auto step = std::move(queued.front());
            queued.pop_front();
            step();
        }
    }

    void build(bool contentLoaded = true)
    {
        // hasPrompt tells the jobs whether a row for the given prompt id exists yet.
        jobs.onBuild({.composerExpanded = false,
                      .hasEntries = true,
                      .contentLoaded = contentLoaded,
                      .hasPrompt = [this](const QString& id) {
                          return promptIds.contains(id);
                      }});
    }

    std::deque<std::function<void()>> queued;
    // The jobs schedule work through this callback, which only queues steps, so nothing happens
    // until runFrames.
    DialogTimelineScrollJobs jobs{[this](std::function<void()> step) {
        queued.push_back(step);
    }};
    FakeTimeline timeline;
    QStringList promptIds{u"d0"_s};
    int revealsFinished = 0;
};

TEST_F(DialogTimelineScrollJobsTest, ASavedOffsetWithinReachIsRestored)
{
    timeline.max = 2000;
    jobs.setPendingOffset(400);
    build();
    build(); // one step per frame however often the pane builds
    EXPECT_EQ(queued.size(), 1u);
    runFrames();
    EXPECT_EQ(timeline.offset, 400);
    EXPECT_FALSE(jobs.pendingOffset());
}

TEST_F(DialogTimelineScrollJobsTest, AnOffsetBeyondTheContentLandsAtTheEndOnceAndClears)
{
    timeline.max = 300;
    jobs.setPendingOffset(5000);
    // With content still loading, the restore is deferred and stays pending rather than landing at
    // a premature end.
    build(/*contentLoaded*/ false);
    runFrames();
    EXPECT_EQ(timeline.jumps, 0) << "waits while the prompts are still loading";
    EXPECT_TRUE(jobs.pendingOffset());
    build();
    runFrames();
    // 5000 exceeds the maximum of 300, so the offset clamps to 300 and the pending offset is
    // cleared.
    EXPECT_EQ(timeline.offset, 300);
    EXPECT_FALSE(jobs.pendingOffset());
    // Later growth (a card expands) no longer snaps the timeline to the end.
    timeline.offset = 120;
    timeline.max = 900;
    build();
    runFrames();
    EXPECT_EQ(timeline.offset, 120);
}

TEST_F(DialogTimelineScrollJobsTest, LateContentReachesAFarOffset)
{
    timeline.max = 0;
    jobs.setPendingOffset(5000);
    build(false);
    runFrames();
    // Content grows after a build that was still loading, so the full 5000 becomes reachable and
    // is restored exactly.
    timeline.max = 8000;
    build();
    runFrames();
    EXPECT_EQ(timeline.offset, 5000);
}

TEST_F(DialogTimelineScrollJobsTest, TheUserScrollingFirstStopsTheRestore)
{
    timeline.max = 2000;
    jobs.setPendingOffset(400);
    // A user scroll before the first build cancels the pending restore.
    jobs.userScrolled();
    build();
    runFrames();
    EXPECT_EQ(timeline.jumps, 0);
}

TEST_F(DialogTimelineScrollJobsTest, WithoutALaidOutListNothingSpins)
{
    timeline.laidOut = false;
    timeline.max = 2000;
    jobs.requestReveal(u"d0"_s);
    build();
    runFrames();
    // The run ends, so no step keeps requeuing itself while the list has no scroll position.
    EXPECT_TRUE(queued.empty());
    timeline.laidOut = true;
    build();
    runFrames();
    // Once the list is laid out, revealing d0 scrolls to the end of the 2000-point content.
    EXPECT_EQ(timeline.offset, 2000);
    EXPECT_FALSE(jobs.pendingReveal());
}

TEST_F(DialogTimelineScrollJobsTest, ANewPromptsRevealFollowsTheEndUntilGrowthStops)
{
    timeline.max = 1000;
    // The first jump grows the content by 150, as a new row would.
    timeline.growOnJump = 150;
    jobs.setPendingOffset(50);
    jobs.requestReveal(u"d1"_s);
    EXPECT_FALSE(jobs.pendingOffset()) << "a reveal drops the restore";
    build();
    runFrames();
    // d1 has no row yet, so the reveal waits.
    EXPECT_EQ(timeline.jumps, 0) << "waits for the new prompt's row";
    promptIds.append(u"d1"_s);
    build();
    runFrames();
    // Trace: jump to 1000, the maximum grows to 1150, jump to 1150, no further growth, stop. That
    // makes two jumps and a single finish callback.
    EXPECT_EQ(timeline.offset, 1150);
    EXPECT_EQ(timeline.jumps, 2);
    EXPECT_FALSE(jobs.pendingReveal());
    EXPECT_EQ(revealsFinished, 1);
}

TEST_F(DialogTimelineScrollJobsTest, OpeningAnotherPromptKeepsOnlyItsOwnReveal)
{
    jobs.requestReveal(u"d1"_s);
    // A matching id keeps the reveal; any other id clears it.
    jobs.keepRevealOnlyFor(u"d1"_s);
    EXPECT_EQ(jobs.pendingReveal(), u"d1"_s);
    jobs.keepRevealOnlyFor(u"d2"_s);
    EXPECT_FALSE(jobs.pendingReveal());
}

} // namespace
} // namespace vellora
