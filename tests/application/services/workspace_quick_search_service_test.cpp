/*
 * Tests the find bar over the workspace. The service keeps scopes of shown texts, reported by the
 * sidebar, the notepad bar and the open task. While the bar is open, it matches the query in each
 * text, numbers the hits in one sweep order and tracks an active match. The QuickSearchTest
 * fixture sets the query through the service's text controller and then opens the bar. A
 * QSignalSpy on changed counts notifications, and several tests expect that count to stay at zero.
 * Other tests follow composer matches through typing, restored positions across a start, control
 * characters inside scopes, and the followComposerEdit helper on its own.
 */
#include "application/services/workspace_quick_search_service.h"

#include "application/services/composer_match_tracking.h"
#include "core/utils/search_text_edit_delta.h"
#include "core/utils/text_editing_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Target = WorkspaceQuickSearchTarget;
using Service = WorkspaceQuickSearchService;

// Builds the open task's workspace scope, always with conversation id c1 and a final flag of true;
// only the title, prompts and composer text vary.
WorkspaceQuickSearchWorkspaceScope openTask(const QString& title,
                                            QList<WorkspaceQuickSearchDialogScope> dialogs,
                                            const QString& composer)
{
    return {u"c1"_s, title, std::move(dialogs), composer, true};
}

// Entry ids in match order, so one comparison checks both which texts matched and the order of the
// sweep.
QStringList entryIdsOf(const QList<WorkspaceQuickSearchMatch>& matches)
{
    QStringList ids;
    for (const WorkspaceQuickSearchMatch& match : matches)
        ids.append(match.entryId);
    return ids;
}

// Only the ranges, without the global index or the modified flag.
QList<TextRange> rangesOf(const QList<WorkspaceQuickSearchEntryMatch>& matches)
{
    QList<TextRange> ranges;
    for (const WorkspaceQuickSearchEntryMatch& match : matches)
        ranges.append(match.range);
    return ranges;
}

class QuickSearchTest : public ::testing::Test
{
protected:
    // The text is set before open, so the search runs when the bar opens; setting text while the
    // bar is hidden does not search.
    void find(const QString& query)
    {
        service.queryController().setText(query);
        service.open();
    }

    QList<WorkspaceQuickSearchEntryMatch> composerMatches() const
    {
        return service.entryMatches(Service::composerEntryId(u"c1"_s));
    }

    Service service;
    // Records every changed signal from construction on; tests clear it just before the step whose
    // notifications they count.
    QSignalSpy notifications{&service, &Service::changed};
};

TEST_F(QuickSearchTest, MatchesAreNumberedInSweepOrder)
{
    // Sidebar cards are swept before the open task. The card title "abab" gives matches 0 at [0,2)
    // and 1 at [2,4), and the composer "ab" gives match 2; the empty task title adds nothing.
    service.updateSidebarScope({{{u"c1"_s, u"abab"_s, u""_s}}, {}}); // an empty preview is skipped
    service.updateWorkspaceScope(openTask(u""_s, {}, u"ab"_s));
    find(u"ab"_s);

    ASSERT_EQ(service.matches().size(), 3);
    // Each entry match is {range, global index, modified}.
    EXPECT_EQ(service.entryMatches(Service::conversationCardTitleEntryId(u"c1"_s)),
              (QList<WorkspaceQuickSearchEntryMatch>{{{0, 2}, 0, false}, {{2, 4}, 1, false}}));
    EXPECT_EQ(composerMatches(), (QList<WorkspaceQuickSearchEntryMatch>{{{0, 2}, 2, false}}));
    // The first match becomes current; its stable key joins the target kind, the id and the range
    // ends.
    EXPECT_EQ(service.currentMatch()->stableKey(), u"conversation-card-title:c1:0:2"_s);
}

TEST_F(QuickSearchTest, EveryShownTextIsSweptInItsPlace)
{
    WorkspaceQuickSearchSidebarScope sidebar;
    sidebar.cards = {{u"c9"_s, u"x card"_s, u"x preview"_s}};
    sidebar.resultEntries = {{u"workspace-search-dialog-title:dialog:d7"_s, u"dialog:d7"_s,
                              u"x result"_s, u"c7"_s, Target::conversationCardTitle}};
    service.updateSidebarScope(sidebar);
    service.updateNotepadBarScope(
        {{{u"p1"_s, true, u"x project"_s}, {u"c8"_s, false, u"x task"_s}}});
    service.updateWorkspaceScope(
        openTask(u"x title"_s, {{u"d1"_s, u"x prompt"_s}}, u"x composer"_s));
    find(u"x"_s);

    const QList<WorkspaceQuickSearchMatch>& matches = service.matches();
    // The sweep runs card titles, then card previews, then sidebar result entries, then notepad
    // labels in their reported order, and finally the open task's title, its prompts and its
    // composer.
    EXPECT_EQ(entryIdsOf(matches),
              (QStringList{u"conversation-card-title:c9"_s, u"conversation-card-preview:c9"_s,
                           u"workspace-search-dialog-title:dialog:d7"_s,
                           u"notepad-project-name:p1"_s, u"notepad-task-title:c8"_s,
                           u"conversation-title:c1"_s, u"dialog-text:d1"_s, u"composer:c1"_s}));
    ASSERT_EQ(matches.size(), 8);
    // A sidebar result keeps its own reveal id and its conversation, although its target is the
    // card-title kind.
    EXPECT_EQ(matches[2].sidebarResultRevealId, u"dialog:d7"_s);
    EXPECT_EQ(matches[2].conversationId, u"c7"_s);
    EXPECT_EQ(matches[3].target, Target::notepadProjectName);
    EXPECT_EQ(matches[3].conversationId, std::nullopt); // a project label has no task
    EXPECT_EQ(matches[4].conversationId, u"c8"_s);
    EXPECT_EQ(matches[6].target, Target::dialogText);
    EXPECT_EQ(matches[6].dialogId, u"d1"_s);
    EXPECT_EQ(matches[7].target, Target::composerText);
    // globalIndex equals the list position for every match.
    for (int i = 0; i < matches.size(); ++i)
        EXPECT_EQ(matches[i].globalIndex, i);
}

TEST_F(QuickSearchTest, PromptMatchesAreFoundAsShownAndStoredAsWritten)
{
    // A prompt is matched as shown, with whitespace runs collapsed, so "the bug" is found; the
    // range then maps back to the stored text, where "the" starts at 8 and "bug" ends at 16 in "
    // fix   the\n\nbug".
    service.updateWorkspaceScope(openTask(u"T"_s, {{u"d1"_s, u"  fix   the\n\nbug"_s}}, u""_s));
    find(u"the bug"_s);
    EXPECT_EQ(rangesOf(service.entryMatches(Service::dialogTextEntryId(u"d1"_s))),
              (QList<TextRange>{{8, 16}}));
}

TEST_F(QuickSearchTest, NavigationWrapsAround)
{
    service.updateWorkspaceScope(openTask(u"a a a"_s, {}, u""_s));
    service.nextMatch(); // without matches: nothing
    EXPECT_EQ(notifications.count(), 0);
    // The title "a a a" gives three matches. Stepping back from the first wraps to index 2,
    // stepping on from the last wraps to 0, and three more steps go round once to 0 again.
    find(u"a"_s);
    ASSERT_EQ(service.matches().size(), 3);
    service.previousMatch();
    EXPECT_EQ(service.activeMatchListIndex(), 2);
    service.nextMatch();
    EXPECT_EQ(service.activeMatchListIndex(), 0);
    service.nextMatch();
    service.nextMatch();
    service.nextMatch();
    EXPECT_EQ(service.activeMatchListIndex(), 0);
    EXPECT_EQ(service.currentMatch()->range, (TextRange{0, 1}));
}

TEST_F(QuickSearchTest, InvalidPatternShowsTheErrorUntilCorrected)
{
    service.updateWorkspaceScope(openTask(u"abc"_s, {}, u""_s));
    find(u"a"_s);
    // Whole word is switched on, and then regex mode turns it off again.
    service.toggleWholeWordMode();
    service.toggleRegexMode();
    EXPECT_FALSE(service.isWholeWord());
    service.toggleWholeWordMode(); // no whole words in regular-expression mode
    EXPECT_FALSE(service.isWholeWord());

    // In regex mode "a(" fails to compile, so the error replaces every match and the current
    // match. Regex mode stays on, so "a(b)" then finds "ab" at [0,2).
    service.queryController().setText(u"a("_s);
    EXPECT_EQ(service.matcherError(), u"Invalid regular expression"_s);
    EXPECT_TRUE(service.matches().isEmpty());
    EXPECT_EQ(service.currentMatch(), std::nullopt);
    EXPECT_TRUE(service.isRegexMode());

    service.queryController().setText(u"a(b)"_s);
    EXPECT_EQ(service.matcherError(), std::nullopt);
    ASSERT_EQ(service.matches().size(), 1);
    EXPECT_EQ(service.currentMatch()->range, (TextRange{0, 2}));
}

TEST_F(QuickSearchTest, HiddenBarKeepsItsQueryAndRecomputesWhenReopened)
{
    service.updateWorkspaceScope(openTask(u"one"_s, {}, u""_s));
    find(u"one"_s);
    // Closing empties what the views see, both the entry matches and the current match, but the
    // query and the match list are kept.
    service.close();
    EXPECT_TRUE(service.entryMatches(Service::conversationTitleEntryId(u"c1"_s)).isEmpty());
    EXPECT_EQ(service.currentMatch(), std::nullopt);

    // A different task with two hits, reported while the bar is hidden, is only stored.
    service.updateWorkspaceScope({u"c2"_s, u"one and one"_s, {}, u""_s, false});
    service.queryController().setText(u"one"_s); // unchanged text: nothing
    EXPECT_EQ(service.matches().size(), 1);      // nothing recomputed while hidden
    // Opening again searches the stored scope with the kept query, so both hits appear.
    service.open();
    EXPECT_EQ(service.queryController().text(), u"one"_s);
    EXPECT_EQ(service.matches().size(), 2);

    // Emptying the field while visible clears the matches and the modes.
    service.toggleCaseSensitiveMode();
    // A single space counts as an empty field.
    service.queryController().setText(u" "_s);
    EXPECT_TRUE(service.matches().isEmpty());
    EXPECT_FALSE(service.isCaseSensitive());
}

TEST_F(QuickSearchTest, ChangesOfTheOpenTaskWaitForTheNextRecomputation)
{
    WorkspaceQuickSearchSidebarScope sidebar{
        {{u"c1"_s, u"word"_s, u"draft"_s}, {u"c2"_s, u"other"_s, u"word"_s}}, {}};
    service.updateSidebarScope(sidebar);
    service.updateWorkspaceScope(openTask(u"word"_s, {}, u""_s));
    // Three matches: card c1's title, card c2's preview and the open task's title.
    find(u"word"_s);
    ASSERT_EQ(service.matches().size(), 3);
    notifications.clear();

    // The open task's preview and its own workspace scope: stored, not searched.
    sidebar.cards[0].preview = u"word word"_s;
    service.updateSidebarScope(sidebar);
    // The open task's new prompt is deferred in the same way as its card preview.
    service.updateWorkspaceScope(openTask(u"word"_s, {{u"d1"_s, u"word"_s}}, u""_s));
    EXPECT_EQ(service.matches().size(), 3);
    EXPECT_EQ(notifications.count(), 0);

    // Another card's change: everything is searched again, the deferred scopes included.
    sidebar.cards[1].title = u"word"_s;
    service.updateSidebarScope(sidebar);
    // The recomputation takes in the deferred preview "word word" (2 hits) and prompt (1), plus
    // card c1's title, card c2's new title and preview, and the open title, for 7 in all.
    EXPECT_EQ(service.matches().size(), 7);
}

// Shown texts may hold any character, control characters included: a scope that moved text
// from one field or entry into the next is still a new scope.
TEST(QuickSearchScopeTest, ScopeWithTextsRegroupedIsANewScope)
{
    const QChar nul(u'\0');
    const QChar one(u'\x01');
    const QChar two(u'\x02');
    struct Case
    {
        const char* name;
        QString query;
        std::function<void(Service&, bool newer)> report;
    };
    // Each older report puts the newer report's texts into one field, joined by control characters
    // and entry ids. Written out end to end the characters line up, and only the grouping differs.
    const Case cases[] = {
        {"card title into preview", u"c"_s,
         [=](Service& s, bool newer) {
             s.updateSidebarScope(
                 {{newer ? WorkspaceQuickSearchConversationCardScope{u"a"_s, u"b"_s, u"c"_s + nul}
                         : WorkspaceQuickSearchConversationCardScope{u"a"_s, u"b"_s + nul + u"c"_s,
                                                                     u""_s}},
                  {}});
         }},
        {"one task-bar label split in two", u"y"_s,
         [=](Service& s, bool newer) {
             if (newer)
                 s.updateNotepadBarScope({{{u"p1"_s, true, u"x"_s}, {u"c1"_s, false, u"y"_s}}});
             else
                 s.updateNotepadBarScope(
                     {{{u"p1"_s, true, u"x"_s + one + u"notepad-task-title:c1"_s + nul + u"y"_s}}});
         }},
        {"one prompt split in two", u"y"_s,
         [=](Service& s, bool newer) {
             s.updateWorkspaceScope(
                 newer
                     ? openTask(u"T"_s, {{u"d1"_s, u"x"_s}, {u"d2"_s, u"y"_s}}, u""_s)
                     : openTask(u"T"_s, {{u"d1"_s, u"x"_s + one + u"d2"_s + nul + u"y"_s}}, u""_s));
         }},
        {"title into composer", u"k"_s,
         [=](Service& s, bool newer) {
             s.updateWorkspaceScope(newer ? openTask(u"t"_s, {}, u"k"_s + two)
                                          : openTask(u"t"_s + two + u"k"_s, {}, u""_s));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This service searches the older report while open, closes, then receives the newer
        // report and opens again; its matches must equal those of a service that only ever saw the
        // newer report.
        Service moved;
        c.report(moved, false);
        moved.queryController().setText(c.query);
        moved.open();
        moved.close();
        c.report(moved, true);
        moved.open();

        Service fresh;
        c.report(fresh, true);
        fresh.queryController().setText(c.query);
        fresh.open();

        // Ensures the comparison below is not between two empty lists.
        ASSERT_FALSE(fresh.matches().isEmpty());
        EXPECT_EQ(moved.matches(), fresh.matches());
    }
}

TEST_F(QuickSearchTest, ComposerRangesFollowTheTyping)
{
    service.updateWorkspaceScope(openTask(u"T"_s, {}, u"say cat now"_s));
    find(u"cat"_s);
    ASSERT_EQ(rangesOf(composerMatches()), (QList<TextRange>{{4, 7}}));

    struct Step
    {
        QString text;
        TextRange expected;
        bool modified;
    };
    const Step steps[] = {
        {u"say cats now"_s, {4, 7}, false},   // typed right after, never modified: unchanged
        {u"say caxts now"_s, {4, 8}, true},   // typed inside: modified
        {u"say caxtsy now"_s, {4, 8}, true},  // not at the end of the range
        {u"xsay caxtsy now"_s, {5, 9}, true}, // moved by an edit before it
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        // Each step passes the whole composer text after one more edit; the service finds the edit
        // from the previous text and carries the range across it.
        service.trackComposerTextEdit(step.text, u"c1"_s);
        ASSERT_EQ(composerMatches().size(), 1);
        EXPECT_EQ(composerMatches().front().range, step.expected);
        EXPECT_EQ(composerMatches().front().isModified, step.modified);
    }
    // Another task's edit, or no edit at all: nothing.
    notifications.clear();
    // c2 is not the open task, and the second text equals the last one, so neither call changes a
    // range or notifies.
    service.trackComposerTextEdit(u"zzz"_s, u"c2"_s);
    service.trackComposerTextEdit(u"xsay caxtsy now"_s, u"c1"_s);
    EXPECT_EQ(notifications.count(), 0);
}

TEST_F(QuickSearchTest, DeletedComposerMatchMovesTheActiveMatch)
{
    // The title "cat" is match 0; the composer "cat cat" gives match 1 at [0,3) and match 2 at
    // [4,7).
    service.updateWorkspaceScope(openTask(u"cat"_s, {}, u"cat cat"_s));
    find(u"cat"_s);
    ASSERT_EQ(service.matches().size(), 3);
    service.nextMatch();
    service.nextMatch(); // the second composer match
    EXPECT_EQ(service.currentMatch()->stableKey(), u"composer:c1:4:7"_s);

    // Deleting the second "cat" removes match 2, so the active index of 2 clamps to the new last
    // index, 1, which is the remaining composer match.
    service.trackComposerTextEdit(u"cat "_s, u"c1"_s);
    ASSERT_EQ(service.matches().size(), 2);
    EXPECT_EQ(service.activeMatchListIndex(), 1); // the old index, clamped
    EXPECT_EQ(service.currentMatch()->stableKey(), u"composer:c1:0:3"_s);

    // The title match keeps its place while the composer's vanish.
    service.previousMatch();
    // Emptying the composer removes both composer matches, while the active match stays on the
    // title.
    service.trackComposerTextEdit(u""_s, u"c1"_s);
    EXPECT_EQ(service.matches().size(), 1);
    EXPECT_EQ(service.currentMatch()->stableKey(), u"conversation-title:c1:0:3"_s);
    EXPECT_TRUE(composerMatches().isEmpty());
}

TEST_F(QuickSearchTest, LoadedPromptGetsFreshComposerMatches)
{
    service.updateWorkspaceScope(openTask(u"cat"_s, {}, u""_s));
    find(u"cat"_s);
    // A loaded prompt's hits are appended after the title match, so numbering continues at 2.
    service.appendComposerMatchesForLoadedDialog(u"a cat, a cat"_s, u"c1"_s, true);
    EXPECT_EQ(rangesOf(composerMatches()), (QList<TextRange>{{2, 5}, {9, 12}}));
    EXPECT_EQ(service.matches().size(), 3);
    EXPECT_EQ(service.matches()[2].globalIndex, 2);
    // Typing then follows the loaded text.
    service.trackComposerTextEdit(u"a cat, a cat!"_s, u"c1"_s);
    // Typing "!" at the end leaves both ranges in place, because the edit is measured against the
    // loaded text, not the scope's empty composer.
    EXPECT_EQ(rangesOf(composerMatches()), (QList<TextRange>{{2, 5}, {9, 12}}));
}

TEST_F(QuickSearchTest, RestoredStateSearchesWhenVisible)
{
    service.updateWorkspaceScope(openTask(u"a a a a"_s, {}, u""_s));
    // Restoring while hidden applies the modes, except whole word, which regex mode rules out. No
    // search runs, but one change is notified.
    service.restoreState(
        u"a"_s, {.isRegexMode = true, .isCaseSensitive = true, .isWholeWord = true}, false, 2);
    EXPECT_TRUE(service.isRegexMode());
    EXPECT_FALSE(service.isWholeWord());
    EXPECT_TRUE(service.matches().isEmpty()); // hidden: nothing searched
    EXPECT_EQ(notifications.count(), 1);

    // Restoring visible at index 2 lands on the third of four matches; index 9 clamps to the last
    // index, 3.
    service.restoreState(u"a"_s, {}, true, 2);
    ASSERT_EQ(service.matches().size(), 4);
    EXPECT_EQ(service.activeMatchListIndex(), 2);
    service.restoreState(u"a"_s, {}, true, 9);
    EXPECT_EQ(service.activeMatchListIndex(), 3);

    // An empty query clears the matches, resets the modes and sets the index to 0.
    service.restoreState(u""_s, {.isRegexMode = true, .isCaseSensitive = true}, true, 1);
    EXPECT_TRUE(service.matches().isEmpty());
    EXPECT_FALSE(service.isRegexMode());
    EXPECT_FALSE(service.isCaseSensitive());
    EXPECT_EQ(service.activeMatchListIndex(), 0);
}

// After a start the views report one by one: the saved position counts the matches of them all.
TEST_F(QuickSearchTest, ARestoredPositionHoldsWhileTheViewsReportUntilTheUserMoves)
{
    // The saved index 1 is kept while no view has reported yet.
    service.restoreState(u"x"_s, {}, true, 1);
    EXPECT_TRUE(service.matches().isEmpty());
    service.updateWorkspaceScope(openTask(u"x x"_s, {}, u""_s));
    WorkspaceQuickSearchSidebarScope sidebar{{{u"c2"_s, u"x"_s, u""_s}, {u"c3"_s, u"x"_s, u""_s}},
                                             {}};
    // Cards c2 and c3 come first in the sweep, so index 1 is card c3's title rather than the
    // second title hit.
    service.updateSidebarScope(sidebar);
    ASSERT_EQ(service.matches().size(), 4);
    EXPECT_EQ(service.activeMatchListIndex(), 1);
    EXPECT_EQ(service.currentMatch()->entryId, Service::conversationCardTitleEntryId(u"c3"_s));
    EXPECT_TRUE(service.holdsRestoredPosition());

    // Once the user moves, the active match follows its text again.
    service.nextMatch();
    EXPECT_FALSE(service.holdsRestoredPosition());
    const QString active = service.currentMatch()->stableKey();
    // A new card ahead of the active match shifts every index; the active match is found again by
    // its stable key.
    sidebar.cards.prepend({u"c4"_s, u"x"_s, u""_s});
    service.updateSidebarScope(sidebar);
    EXPECT_EQ(service.currentMatch()->stableKey(), active);
}

TEST_F(QuickSearchTest, EditingOrSearchingAnewEndsTheRestoredPosition)
{
    // Each entry is a user action that must end the held position.
    const std::vector<std::pair<const char*, std::function<void(Service&)>>> moves{
        {"query",
         [](Service& quick) {
             quick.queryController().setText(u"xx"_s);
         }},
        {"mode",
         [](Service& quick) {
             quick.toggleCaseSensitiveMode();
         }},
        {"previous",
         [](Service& quick) {
             quick.previousMatch();
         }},
        {"close",
         [](Service& quick) {
             quick.close();
         }},
        {"composer",
         [](Service& quick) {
             quick.trackComposerTextEdit(u"xx"_s, u"c1"_s);
         }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        // Each pass resets the scope and the restored state, so every action starts from a held
        // position.
        service.updateWorkspaceScope(openTask(u"x x x"_s, {}, u"x"_s));
        service.restoreState(u"x"_s, {}, true, 2);
        ASSERT_TRUE(service.holdsRestoredPosition());
        move(service);
        EXPECT_FALSE(service.holdsRestoredPosition());
    }
}

// Tests followComposerEdit alone, with one range and one edit from SearchTextEditDelta::between.
// An insertion at the edge of an unmodified range stays outside it, shifting the range when it
// falls at the start, while a modified range grows to take the insertion in. Inserting inside or
// deleting part of a range marks it modified, and deleting all of it drops it. Edits after a range
// leave it alone, and edits before it shift it by the change in length: +1 moves [3,5) to [4,6).
TEST(ComposerMatchTrackingTest, RangesAcrossOneEdit)
{
    struct Case
    {
        const char* name;
        QString before;
        QString after;
        TrackedComposerRange range;
        std::optional<TrackedComposerRange> expected;
    };
    const Case cases[] = {
        {"insert at end, unmodified", u"ab cd"_s, u"abx cd"_s, {{0, 2}, false}, {{{0, 2}, false}}},
        {"insert at end, modified", u"ab cd"_s, u"abx cd"_s, {{0, 2}, true}, {{{0, 3}, true}}},
        {"insert at start, modified", u"ab cd"_s, u"xab cd"_s, {{0, 2}, true}, {{{0, 3}, true}}},
        {"insert at start, unmodified",
         u"ab cd"_s,
         u"xab cd"_s,
         {{0, 2}, false},
         {{{1, 3}, false}}},
        {"insert inside", u"ab cd"_s, u"axb cd"_s, {{0, 2}, false}, {{{0, 3}, true}}},
        {"delete part", u"ab cd"_s, u"a cd"_s, {{0, 2}, false}, {{{0, 1}, true}}},
        {"delete all of it", u"ab cd"_s, u" cd"_s, {{0, 2}, false}, std::nullopt},
        {"replace after it", u"ab cd"_s, u"ab xy"_s, {{0, 2}, false}, {{{0, 2}, false}}},
        {"replace before it", u"ab cd"_s, u"xyz cd"_s, {{3, 5}, false}, {{{4, 6}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SearchTextEditDelta> edit =
            SearchTextEditDelta::between(c.before, c.after);
        // Before and after differ in every case, so an edit must be found.
        ASSERT_TRUE(edit.has_value());
        const QList<TrackedComposerRange> carried = followComposerEdit({c.range}, *edit);
        if (c.expected)
            EXPECT_EQ(carried, QList<TrackedComposerRange>{*c.expected});
        else
            EXPECT_TRUE(carried.isEmpty());
    }
}

} // namespace
} // namespace vellora
