/*
 * Checks WorkspaceViewStateBundle storage and behaviour. It writes every field in a fixed order
 * with nulls, and stored text reads back to an equal bundle, apart from empty ids that come back
 * as none. Reading is lenient: each missing or mistyped field takes its default. The file also
 * covers the status filter of a quick-action mode, how the none scope is keyed, the order of
 * scopes and copyWith. Equality and hashing ignore scope order. The text helpers go through
 * encodeJson and decodeJsonObject, so each round trip passes through the same JSON form the bundle
 * is stored in.
 */
#include "domain/models/workspace_view_state.h"

#include "core/utils/json_payload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>

using namespace Qt::StringLiterals;

namespace vellora {

// Failures show the bundle as the JSON it is stored as.
void PrintTo(const WorkspaceViewStateBundle& bundle, std::ostream* out)
{
    *out << encodeJson(bundle.toJson()).toStdString();
}

namespace {

QString storedText(const WorkspaceViewStateBundle& bundle)
{
    // Writes the bundle's JSON as text.
    return encodeJson(bundle.toJson());
}

WorkspaceViewStateBundle readText(const QString& text)
{
    // Reads text back through the same JSON decoding used for storage.
    return WorkspaceViewStateBundle::fromJson(decodeJsonObject(text, u"test"_s));
}

// A bundle holding one project state under "p", and the stored text of one under "p".
WorkspaceViewStateBundle inProject(const WorkspaceProjectViewState& state)
{
    // Builds a bundle with a single scope keyed "p".
    return WorkspaceViewStateBundle{}.withProjectState(u"p"_s, state);
}

QString projectText(const QString& projectObject)
{
    // projectObject must be the text of a JSON object, because it is pasted under key "p" without
    // any checks.
    return uR"({"projectStatesByScopeKey":{"p":)"_s + projectObject + u"}}"_s;
}

WorkspaceProjectViewState withSidebar(WorkspaceSidebarViewState sidebar)
{
    WorkspaceProjectViewState state;
    state.sidebar = std::move(sidebar);
    return state;
}

WorkspaceViewStateBundle richBundle()
{
    // Every field differs from its default, and the search query holds an unpaired high surrogate,
    // so the round trip must carry every field and odd UTF-16 text.
    WorkspaceProjectViewState state{
        .mobileShowsWorkspace = true,
        .mobileShowsWorkspaceBeforeKanban = true,
        .showKanbanBoard = true,
        .search = {.query = u"lone \xD800 surrogate"_s,
                   .isRegexMode = true,
                   .isCaseSensitive = true,
                   .isWholeWord = true},
        .quickSearch = {.isVisible = true,
                        .query = u"find"_s,
                        .isRegexMode = true,
                        .isCaseSensitive = true,
                        .isWholeWord = true,
                        .activeMatchListIndex = 4},
        .sidebar = {.conversationListOffset = 120.5,
                    .showConversationPriorityBadges = false,
                    .normalQuickActions = {.selectedStatuses = {u"OPEN"_s},
                                           .isStatusGroupingEnabled = true,
                                           .isPriorityGroupingEnabled = false,
                                           .collapsedStatuses = {u"DONE"_s},
                                           .collapsedDoneDayKeys = {u"2025-01-05"_s}},
                    .searchQuickActions = {.selectedStatuses = {},
                                           .isStatusGroupingEnabled = false,
                                           .isPriorityGroupingEnabled = true}},
        .pane = {.selectedConversationId = u"c1"_s,
                 .selectedDialogId = u"d1"_s,
                 .isComposerExpanded = true,
                 .isInputMinimized = true,
                 .composerBodyHeightOverride = 240,
                 .dialogListOffset = 3,
                 .expandedPromptDialogIds = {u"d1"_s, u"d2"_s},
                 .expandedAttachmentDialogIds = {u"d2"_s}},
    };
    // Three scopes in order: "p1", the none scope and a key made of a lone low surrogate. Test 532
    // checks that this last key keeps index 2.
    return WorkspaceViewStateBundle{.selectedProjectId = u"p1"_s,
                                    .previousSelectedProjectId = u"p2"_s}
        .withProjectState(u"p1"_s, state)
        .withProjectState(std::nullopt, WorkspaceProjectViewState{})
        .withProjectState(u"\xDC00"_s,
                          WorkspaceProjectViewState{}.withPane({.dialogListOffset = 8}));
}

TEST(WorkspaceViewStateTest, WritesEveryFieldInOrderWithNulls)
{
    const WorkspaceViewStateBundle bundle = WorkspaceViewStateBundle{}.withProjectState(
        std::nullopt, WorkspaceProjectViewState{}.withPane({.dialogListOffset = 2}));
    // Absent ids are written as null and offsets as reals (2.0, 0.0). The none scope is keyed
    // "__all__". Both default status lists hold all five statuses, and priority grouping is on
    // only in normal mode.
    EXPECT_EQ(
        storedText(bundle),
        uR"({"selectedProjectId":null,"previousSelectedProjectId":null,"projectStatesByScopeKey":)"
        uR"({"__all__":{"mobileShowsWorkspace":false,"mobileShowsWorkspaceBeforeKanban":false,)"
        uR"("showKanbanBoard":false,)"
        uR"("search":{"query":"","isRegexMode":false,"isCaseSensitive":false,"isWholeWord":false},)"
        uR"("quickSearch":{"isVisible":false,"query":"","isRegexMode":false,)"
        uR"("isCaseSensitive":false,"isWholeWord":false,"activeMatchListIndex":0},)"
        uR"("sidebar":{"conversationListOffset":0.0,"showConversationPriorityBadges":true,)"
        uR"("normalQuickActions":{"selectedStatuses":["DRAFT","OPEN","EXECUTING","DONE",)"
        uR"("REJECTED"],"isStatusGroupingEnabled":false,"isPriorityGroupingEnabled":true,)"
        uR"("collapsedStatuses":[],"collapsedDoneDayKeys":[]},)"
        uR"("searchQuickActions":{"selectedStatuses":["DRAFT","OPEN","EXECUTING","DONE",)"
        uR"("REJECTED"],"isStatusGroupingEnabled":false,"isPriorityGroupingEnabled":false,)"
        uR"("collapsedStatuses":[],"collapsedDoneDayKeys":[]}},)"
        uR"("pane":{"selectedConversationId":null,"selectedDialogId":null,)"
        uR"("isComposerExpanded":false,"isInputMinimized":false,)"
        uR"("composerBodyHeightOverride":null,"dialogListOffset":2.0,)"
        uR"("expandedPromptDialogIds":[],"expandedAttachmentDialogIds":[]}}}})"_s);
}

TEST(WorkspaceViewStateTest, StoredTextReadsBackEqualButEmptyIdsAsNone)
{
    const WorkspaceViewStateBundle rich = richBundle();
    // The rich bundle comes back equal, and the order of its scopes is kept.
    EXPECT_EQ(readText(storedText(rich)), rich);
    EXPECT_EQ(readText(storedText(rich)).projectStatesByScopeKey.entries().at(2).first,
              u"\xDC00"_s);

    // Empty-string ids, at the top level and in the pane, read back as none, so the result matches
    // a default scope.
    WorkspaceViewStateBundle emptyIds =
        WorkspaceViewStateBundle{.selectedProjectId = u""_s, .previousSelectedProjectId = u""_s}
            .withProjectState(u"p"_s,
                              WorkspaceProjectViewState{}.withPane(
                                  {.selectedConversationId = u""_s, .selectedDialogId = u""_s}));
    const WorkspaceViewStateBundle expected =
        WorkspaceViewStateBundle{}.withProjectState(u"p"_s, WorkspaceProjectViewState{});
    EXPECT_EQ(readText(storedText(emptyIds)), expected);
}

TEST(WorkspaceViewStateTest, ReadsLenientlyWithTheDefaultOfEachField)
{
    using Mode = WorkspaceSidebarQuickActionModeViewState;
    struct Case
    {
        const char* name;
        QString text;
        WorkspaceViewStateBundle expected;
    };
    WorkspaceProjectViewState taskOnly;
    taskOnly.pane.selectedConversationId = u"c1"_s;
    // A mode whose other fields keep their own defaults, with both groupings off. This differs
    // from the sidebar's default normal mode, where priority grouping is on and all statuses are
    // selected.
    const Mode emptyMode{.selectedStatuses = {}};

    // Offsets take any number, but the match index must be an integer that fits in an int, so 2.0
    // and 9999999999 both read as 0. Strings never convert. Status lists keep their strings in
    // order, duplicates included, and drop anything else. A mode object that is present but empty
    // takes emptyMode, not the sidebar default.
    const Case cases[] = {
        {"empty object", u"{}"_s, {}},
        {"empty ids are none, wrong types too",
         uR"({"selectedProjectId":"","previousSelectedProjectId":5})"_s,
         {}},
        {"project holding only a selected task",
         projectText(uR"({"pane":{"selectedConversationId":"c1"}})"_s), inProject(taskOnly)},
        {"empty sidebar keeps priority grouping on", projectText(uR"({"sidebar":{}})"_s),
         inProject({})},
        {"empty normal mode has both groupings off and no statuses",
         projectText(uR"({"sidebar":{"normalQuickActions":{}}})"_s),
         inProject(withSidebar({.normalQuickActions = emptyMode}))},
        {"integer offset is a real",
         projectText(uR"({"sidebar":{"conversationListOffset":120}})"_s),
         inProject(withSidebar({.conversationListOffset = 120.0}))},
        {"text offset is 0", projectText(uR"({"sidebar":{"conversationListOffset":"120"}})"_s),
         inProject({})},
        {"badges only off as a boolean",
         projectText(uR"({"sidebar":{"showConversationPriorityBadges":"false"}})"_s),
         inProject({})},
        {"match index 2.0 is 0", projectText(uR"({"quickSearch":{"activeMatchListIndex":2.0}})"_s),
         inProject({})},
        {"match index beyond int is 0",
         projectText(uR"({"quickSearch":{"activeMatchListIndex":9999999999}})"_s), inProject({})},
        {"match index 2", projectText(uR"({"quickSearch":{"activeMatchListIndex":2}})"_s),
         inProject({.quickSearch = {.activeMatchListIndex = 2}})},
        {"status list keeps its strings in order",
         projectText(uR"({"sidebar":{"normalQuickActions":)"
                     uR"({"selectedStatuses":["OPEN","DONE",7,"OPEN"]}}})"_s),
         inProject(withSidebar(
             {.normalQuickActions = {.selectedStatuses = {u"OPEN"_s, u"DONE"_s, u"OPEN"_s}}}))},
        {"status list that is no array is empty",
         projectText(uR"({"sidebar":{"searchQuickActions":{"selectedStatuses":"OPEN"}}})"_s),
         inProject(withSidebar({.searchQuickActions = emptyMode}))},
        {"height override integer, offset integer",
         projectText(uR"({"pane":{"composerBodyHeightOverride":240,"dialogListOffset":7}})"_s),
         inProject(WorkspaceProjectViewState{}.withPane(
             {.composerBodyHeightOverride = 240.0, .dialogListOffset = 7.0}))},
        {"height override of another type is none",
         projectText(uR"({"pane":{"composerBodyHeightOverride":"240"}})"_s), inProject({})},
        {"records of another type take their defaults",
         projectText(uR"({"search":[],"quickSearch":1,"sidebar":null,"pane":"x",)"
                     uR"("showKanbanBoard":1})"_s),
         inProject({})},
        {"state members that are no object are skipped",
         uR"({"projectStatesByScopeKey":{"a":{},"b":3}})"_s,
         WorkspaceViewStateBundle{}.withProjectState(u"a"_s, {})},
        {"state map that is no object is empty", uR"({"projectStatesByScopeKey":[{}]})"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(c.text), c.expected);
    }
    // A top-level value that is not an object gives the default bundle.
    EXPECT_EQ(WorkspaceViewStateBundle::fromJson(nlohmann::ordered_json::array()),
              WorkspaceViewStateBundle{});
}

TEST(WorkspaceViewStateTest, StatusFilterSelectsKnownStatusesOrAll)
{
    // Duplicates, unknown names and wrongly cased names are dropped, and the rest come out in the
    // order of DialogStatus::all(). For example REJECTED, draft, DRAFT gives DRAFT, REJECTED. If
    // nothing is left, the filter selects all statuses.
    const std::pair<QStringList, QStringList> cases[] = {
        {{u"OPEN"_s, u"DONE"_s, u"OPEN"_s}, {u"OPEN"_s, u"DONE"_s}},
        {{u"REJECTED"_s, u"draft"_s, u"DRAFT"_s}, {u"DRAFT"_s, u"REJECTED"_s}},
        {{u"LATER"_s, u"open"_s}, DialogStatus::all()},
        {{}, DialogStatus::all()},
    };
    for (const auto& [selected, expected] : cases) {
        SCOPED_TRACE(selected.join(u',').toStdString());
        const WorkspaceSidebarQuickActionModeViewState mode{.selectedStatuses = selected};
        EXPECT_EQ(mode.statusFilter().statuses(), expected);
    }
}

TEST(WorkspaceViewStateTest, ScopeKeysAndCopies)
{
    const WorkspaceProjectViewState first{.showKanbanBoard = true};
    const WorkspaceProjectViewState second{.mobileShowsWorkspace = true};
    const WorkspaceViewStateBundle base{.selectedProjectId = u"p"_s,
                                        .previousSelectedProjectId = u"q"_s};

    // The none scope and an empty id share the key "__all__". Lookups with "" or "__all__" find
    // it, an unknown id gives none, and the selected ids are left alone.
    const WorkspaceViewStateBundle byNone = base.withProjectState(std::nullopt, first);
    EXPECT_EQ(byNone, base.withProjectState(u""_s, first));
    EXPECT_EQ(byNone.stateForProject(u""_s), first);
    EXPECT_EQ(byNone.stateForProject(u"__all__"_s), first);
    EXPECT_EQ(byNone.stateForProject(u"p"_s), std::nullopt);
    EXPECT_EQ(byNone.selectedProjectId, u"p"_s);
    EXPECT_EQ(byNone.previousSelectedProjectId, u"q"_s);

    // A stored key keeps its place; a new one goes last.
    const WorkspaceViewStateBundle replaced =
        byNone.withProjectState(u"b"_s, first).withProjectState(std::nullopt, second);
    ASSERT_EQ(replaced.projectStatesByScopeKey.size(), 2);
    EXPECT_EQ(replaced.projectStatesByScopeKey.entries().at(0),
              WorkspaceProjectStateMap::Entry(u"__all__"_s, second));
    EXPECT_EQ(replaced.projectStatesByScopeKey.entries().at(1).first, u"b"_s);

    EXPECT_EQ(replaced.copyWith({}), replaced);
    // An empty optional clears the previous id while the other fields are kept.
    const WorkspaceViewStateBundle cleared =
        replaced.copyWith({.previousSelectedProjectId = std::optional<QString>()});
    EXPECT_EQ(cleared.selectedProjectId, u"p"_s);
    EXPECT_EQ(cleared.previousSelectedProjectId, std::nullopt);
    EXPECT_EQ(cleared.projectStatesByScopeKey, replaced.projectStatesByScopeKey);
    EXPECT_TRUE(replaced.copyWith({.projectStatesByScopeKey = WorkspaceProjectStateMap{}})
                    .projectStatesByScopeKey.isEmpty());
}

TEST(WorkspaceViewStateTest, EqualityIgnoresTheOrderOfScopes)
{
    const WorkspaceProjectViewState a{.showKanbanBoard = true};
    const WorkspaceProjectViewState b =
        WorkspaceProjectViewState{}.withPane({.dialogListOffset = 1});
    // The same key-to-state pairs inserted in the opposite order give equal bundles and equal
    // hashes.
    const WorkspaceViewStateBundle ab =
        WorkspaceViewStateBundle{}.withProjectState(u"a"_s, a).withProjectState(u"b"_s, b);
    const WorkspaceViewStateBundle ba =
        WorkspaceViewStateBundle{}.withProjectState(u"b"_s, b).withProjectState(u"a"_s, a);
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(qHash(ab), qHash(ba));
    EXPECT_EQ(qHash(richBundle()), qHash(readText(storedText(richBundle()))));

    // Equality still depends on which state sits under which key, on the set of keys and on each
    // state's values.
    const WorkspaceViewStateBundle swapped =
        WorkspaceViewStateBundle{}.withProjectState(u"a"_s, b).withProjectState(u"b"_s, a);
    EXPECT_NE(ab, swapped);
    EXPECT_NE(ab, WorkspaceViewStateBundle{}.withProjectState(u"a"_s, a));
    EXPECT_NE(ab, ab.withProjectState(u"b"_s, b.withPane({.dialogListOffset = 1.5})));
}

} // namespace
} // namespace vellora
