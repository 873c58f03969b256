// The sidebar's full-text search in the whole program: a typed query shows its hits, also after
// notepad mode searched only its open tabs.

#include "offscreen_program.h"

#include "application/services/workspace_search_service.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"
#include "presentation/screens/workspace_search/sidebar_search_results_view.h"
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every prompt's full-text row written by one statement, as a large library is indexed.
const QString indexEveryPromptSql =
    u"INSERT INTO dialog_fts (dialog_id, conversation_id, body, tags, conversation_title,"
    u" project_name) SELECT d.id, d.conversation_id, trim(d.draft_text), '',"
    u" COALESCE(c.title, ''), p.name FROM dialogs d"
    u" JOIN conversations c ON c.id = d.conversation_id"
    u" JOIN projects p ON p.id = c.project_id;"_s;

// The stable keys of the hits the sidebar's results show once the search typed has settled.
QStringList typeIntoSidebarSearch(test::OffscreenProgram& program, const QString& query)
{
    WorkspaceSidebar& sidebar = program.screen()->sidebar();
    QLineEdit& input = *sidebar.searchField().input();
    input.setFocus();
    input.selectAll();
    QTest::keyClicks(&input, query);
    const WorkspaceSearchService& search = program.workspace().searchService();
    const SidebarSearchResultsView& results = sidebar.searchResults();
    const bool settled = program.waitFor([&] {
        return search.hasCompletedSearch() && !search.isSearchInProgress() && results.isVisible() &&
               results.state() != SidebarSearchResultsView::State::spinner;
    });
    if (!settled)
        return {u"(the search did not settle)"_s};
    QStringList keys;
    for (const DialogSearchResult& result : search.dialogResults())
        keys.append(result.stableKey());
    if (results.state() != SidebarSearchResultsView::State::results)
        keys.append(u"(shown: "_s + results.shownMessage() + u")"_s);
    return keys;
}

void chooseAllProjects(test::OffscreenProgram& program)
{
    emit program.screen()->sidebar().projectPicker().selectProjectRequested(std::nullopt);
    program.waitFor([&] { return !program.workspace().searchService().projectFilter(); });
}

// A first start selects the default project, "[No project]": the search looks there only, as the
// task list does, until all projects are chosen.
TEST(SidebarSearchTest, ATypedQueryShowsThePromptsThatHoldItInTheChosenProjects)
{
    test::OffscreenProgram program(indexEveryPromptSql);
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.workspace().searchService().projectFilter(),
              std::optional<QString>(u"project_no_project"_s));
    EXPECT_EQ(typeIntoSidebarSearch(program, u"parser"_s), QStringList{u"(shown: No matches)"_s});

    chooseAllProjects(program);
    const QStringList keys = typeIntoSidebarSearch(program, u"parser"_s);
    EXPECT_TRUE(keys.contains(u"dialog:d1"_s) && keys.contains(u"dialog:d2"_s))
        << keys.join(u' ').toStdString();
    EXPECT_FALSE(keys.join(u' ').contains(u"(shown"_s)) << keys.join(u' ').toStdString();

    // The cards shown get their previews from the search's worker after the hits.
    const SidebarSearchResultsView& results = program.screen()->sidebar().searchResults();
    EXPECT_TRUE(program.waitFor([&] {
        const SearchTile* tile = results.tileFor(u"workspace-search-dialog:dialog:d1"_s);
        return tile && tile->inputs().preview.contains(u"parser"_s, Qt::CaseInsensitive) &&
               !tile->inputs().previewHighlights.isEmpty();
    }));
}

TEST(SidebarSearchTest, LeavingNotepadModeWithItsBarOnTopLeavesTheSidebarSearchingEveryTask)
{
    test::OffscreenProgram program(indexEveryPromptSql);
    ASSERT_TRUE(program.start());
    chooseAllProjects(program);
    WorkspaceScreenController& controller = program.screen()->controller();
    controller.enterNotepadMode();
    NotepadModeScreen* notepad = nullptr;
    ASSERT_TRUE(program.waitFor([&] {
        notepad = program.window().findChild<NotepadModeScreen*>();
        return notepad && !controller.isSwitchingPresentationMode() && controller.isNotepadMode();
    }));
    ASSERT_TRUE(notepad->taskSearch());
    if (!notepad->taskSearch()->conversationScope()) {
        auto* toTop = notepad->findChild<QToolButton*>(u"notepadToggleTaskBarButton"_s);
        ASSERT_TRUE(toTop);
        toTop->click();
    }
    // On top, notepad mode searches only its open tabs (task c1).
    ASSERT_TRUE(notepad->taskSearch()->conversationScope().has_value());
    EXPECT_FALSE(notepad->taskSearch()->conversationScope()->contains(u"c2"_s));

    controller.leaveNotepadMode();
    ASSERT_TRUE(program.waitFor([&] {
        return !controller.isSwitchingPresentationMode() && !controller.isNotepadMode() &&
               program.screen()->sidebar().isVisible();
    }));
    EXPECT_FALSE(program.workspace().searchService().conversationScope().has_value());
    EXPECT_TRUE(program.workspace().searchService().searchSnippets());
    // Task c2 is not among notepad mode's tabs.
    const QStringList keys = typeIntoSidebarSearch(program, u"notes"_s);
    EXPECT_TRUE(keys.contains(u"dialog:d3"_s)) << keys.join(u' ').toStdString();
}

} // namespace
} // namespace vellora
