/*
 * Drives the workspace screen controller over a real library fixture, with fakes for the screen's
 * widgets and its sidebar, and checks which project and view it starts with, when it writes the
 * saved view, how it restores a project's view, and how it handles the kanban board, task history,
 * layout keys, quick search reveals and notepad mode. The fixture builds the controller lazily in
 * screen(), so anything set in a derived fixture's constructor is read when the first test step
 * touches the screen; startedScreen() then runs the start-up restore. Project switches go through
 * the real sidebar commands, wired back to the controller the way the real sidebar wires them.
 * Steps the controller defers to the next frame wait in FakeScreenHost until a test calls
 * runFrame(), which lets a test check the state before and after the frame. CountingViewStore
 * counts writes of the view bundle, and each test resets the count right before the step it
 * measures.
 */
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "application/services/workspace_view_state_controller.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/statement_log.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"
#include "presentation/kanban/conversation_kanban_view_state_controller.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/recording_text_clipboard.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The view state store, counting the writes.
class CountingViewStore final : public WorkspaceViewPreferencesStore
{
public:
    // Wraps a shared-preferences store over the same preferences that storedBundle() and
    // storeBundle() use, so counted writes land where the tests read them back.
    explicit CountingViewStore(PreferenceStore& preferences)
        : m_store(preferences)
    {}

    // Reads pass straight through and are not counted; only writes are counted.
    WorkspaceViewStateBundle read() override { return m_store.read(); }
    void write(const WorkspaceViewStateBundle& bundle) override
    {
        // Counted before delegating, so every call to write is counted, whatever the bundle holds.
        ++writes;
        m_store.write(bundle);
    }

    // Public so tests can zero it right before the step they measure, which keeps writes made
    // during setup and start-up out of their counts.
    int writes = 0;

private:
    SharedPreferencesWorkspaceViewPreferencesStore m_store;
};

// The screen's widgets as the controller sees them; steps after the frame wait for runFrame().
class FakeScreenHost final : public WorkspaceScreenHost
{
public:
    bool isScreenShown() const override { return shown; }
    bool isWideLayout() const override { return wide; }
    // Queues the step instead of running it, so a test can assert that a focus or reveal has not
    // happened yet and then call runFrame() to let it happen.
    void afterNextFrame(std::function<void()> step) override { frames.push_back(std::move(step)); }
    void focusMainScope() override { ++mainFocus; }
    void focusQuickSearchField() override { ++quickSearchFocus; }

    void runFrame()
    {
        // Moves the queue out before running it: a step that asks for another frame adds to the
        // fresh queue and waits for the next runFrame(), and the loop never iterates a vector that
        // is being appended to.
        const auto steps = std::move(frames);
        // A moved-from vector is valid but its contents are unspecified, so it is cleared to start
        // the next frame empty.
        frames.clear();
        for (const auto& step : steps)
            step();
    }

    // Read through isScreenShown(); the kanban reconcile test sets it false to check that a screen
    // no longer shown changes nothing.
    bool shown = true;
    // Read through isWideLayout(); narrow-layout tests set it false before checking the back step
    // and the mobile pane.
    bool wide = true;
    std::vector<std::function<void()>> frames;
    // Counts calls to focusMainScope(); tests compare it after runFrame() because the controller
    // asks for focus after a frame.
    int mainFocus = 0;
    int quickSearchFocus = 0;
};

// A shown sidebar: its project switch runs the real sidebar commands; reveals are recorded.
class FakeSidebar final : public SidebarCommandTarget
{
public:
    // Must be set before selectProject() is called; the fixture's constructor routes it through a
    // fresh SidebarCommands so a project picked in the sidebar takes the real switch path.
    std::function<void(const std::optional<QString>&)> onSelectProject;
    // Holds "reveal <task id>" for tile reveal requests and "quick <match key>" for quick search
    // reveals, which the tests filter by prefix.
    QStringList calls;
    // Returned by captureViewState() and overwritten by restoreViewState(), so a test can set an
    // offset, switch modes and compare what comes back.
    WorkspaceSidebarViewState state;

    WorkspaceSidebarViewState captureViewState() override { return state; }
    // Always reports a laid-out list, so the controller never has to wait for the sidebar's layout
    // here.
    bool hasListLaidOutSinceAttach() const override { return true; }
    void restoreViewState(const WorkspaceSidebarViewState& restored) override { state = restored; }
    void requestConversationReveal(const SidebarConversationRevealRequest& request) override
    {
        // Only tile targets are recorded; requests with any other target leave no trace in calls.
        if (const auto* tile = std::get_if<SidebarConversationTileRevealTarget>(&request.target))
            calls.append(u"reveal "_s + tile->conversationId);
    }
    void adoptPendingReveal(const SidebarConversationRevealRequest&) override {}
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override
    {
        calls.append(u"quick "_s + match.stableKey());
    }
    void selectProject(const std::optional<QString>& projectId) override
    {
        onSelectProject(projectId);
    }
    // The sidebar commands below are not exercised by these tests and do nothing.
    void copyInitialSnippets() override {}
    void togglePriorityNumbers() override {}
    void togglePriorityGrouping() override {}
    void toggleStatusGrouping() override {}
    void toggleStatusFilterMenu() override {}
    void toggleProjectMenu() override {}
    void selectAdjacentConversation(int) override {}
    void openTagSearch() override {}
    void focusSearchField() override {}
    void openNewTaskDialog() override {}
};

// The screen's controller over a real library: project p1 with task c1 (from the editor
// fixture), project p2 with task c2 and its prompts d2a and d2b.
class WorkspaceScreenControllerTest : public test::EditorTest
{
protected:
    // The search service runs queries through a manual runner over the fixture's database, and the
    // display settings get a callback that ignores every change.
    WorkspaceScreenControllerTest()
        : search(std::make_unique<test::ManualSearchRunner>(*database, db()), clock)
        , viewStore(preferences)
        , display(preferences, [](bool) {})
    {
        // Adds the second project; p1 and its task c1 come from the editor fixture.
        addProject(u"p2"_s, u"Beta"_s);
        addTask(u"c2"_s, u"p2"_s);
        // Two open prompts let the restore tests tell the saved prompt apart from the latest open
        // one.
        addDialog(u"d2a"_s, u"c2"_s, {.status = u"OPEN"_s});
        addDialog(u"d2b"_s, u"c2"_s, {.status = u"OPEN"_s});
        // d2b is the task's latest open prompt.
        db().execute(u"UPDATE dialogs SET updated_at = 2 WHERE id = 'd2b'"_s, {});
        // The editor must exist before screen() dereferences it.
        makeEditor(false);
        // Each project pick builds new sidebar commands, which in turn build the screen if it does
        // not exist yet.
        sidebar.onSelectProject = [this](const std::optional<QString>& projectId) {
            sidebarCommands().selectProject(projectId);
        };
    }

    // Builds the view-state controllers and the screen on first use and reuses them until
    // destroyScreen(); presentationModeForScreen and notepadForScreen are read only here, so they
    // must be set before the first call.
    WorkspaceScreenController& screen()
    {
        if (!m_screen) {
            m_viewState = std::make_unique<WorkspaceViewStateController>(viewStore, clock);
            m_kanbanViewState =
                std::make_unique<ConversationKanbanViewStateController>(kanbanStore, clock);
            // The services hold references to the fixture's members, so those members must outlive
            // the screen; m_screen is declared last and destroyed first.
            m_screen = std::make_unique<WorkspaceScreenController>(
                WorkspaceScreenServices{
                    .editor = *editor,
                    .search = search,
                    .quickSearch = quickSearch,
                    .conversations = conversations,
                    .dialogs = dialogs,
                    .projects = projects,
                    .preferences = preferences,
                    .viewState = *m_viewState,
                    .display = display,
                    .sidebar = sidebarController,
                    .pane = paneController,
                    .viewStateStorageKey = viewStateKey(),
                    .kanbanViewState = m_kanbanViewState.get(),
                    .presentationMode = presentationModeForScreen,
                    .notepad = notepadForScreen,
                    .notepadScreen = &notepadScreen,
                },
                host);
            // The sidebar is attached only after the screen exists, so the screen is in place
            // before the sidebar controller can hand it anything.
            sidebarController.attach(sidebar);
        }
        return *m_screen;
    }

    WorkspaceScreenController& startedScreen()
    {
        // Runs the start-up restore on every call; tests call it once per screen, and the notepad
        // loops destroy the screen between cases before calling it again.
        screen().restoreProjectFilterAndInitialize();
        return screen();
    }

    // The sidebar's own switch, wired to the screen as the real sidebar is.
    SidebarCommands sidebarCommands()
    {
        // The callbacks capture this reference, so the commands returned here must not be used
        // after destroyScreen() releases the screen.
        WorkspaceScreenController& s = screen();
        return SidebarCommands(
            SidebarCommandServices{
                .editor = *editor,
                .search = search,
                .projects = projects,
                .preferences = preferences,
                .clipboard = clipboard,
                .controller = sidebarController,
            },
            SidebarScreenCallbacks{
                .rememberPreviousProjectSelection =
                    [&s](const std::optional<QString>& id) {
                        // Each callback forwards to the screen one-to-one, as the real sidebar is
                        // wired.
                        s.rememberPreviousProjectSelection(id);
                    },
                .persistViewState = [&s] { s.persistWorkspaceViewStateBestEffort(); },
                .restoreProjectViewState =
                    [&s](const std::optional<QString>& id) { s.restoreProjectViewState(id); },
                .runProjectSwitch =
                    [&s](std::function<void()> change) { s.runProjectSwitch(std::move(change)); },
            });
    }

    // Tears the screen down in the reverse order of screen(): detach the sidebar, drop the screen,
    // then dispose the view-state controller it used; the next screen() call builds everything
    // again.
    void destroyScreen()
    {
        sidebarController.detach(sidebar);
        m_screen.reset();
        // Disposed before release, so the disposal step runs while the object still exists.
        m_viewState->dispose();
        m_viewState.reset();
    }

    static QString viewStateKey()
    {
        // The empty namespace gives the same key that the counting store's inner store uses.
        return SharedPreferencesWorkspaceViewPreferencesStore::storageKeyForNamespace({});
    }

    // A bundle saved by an earlier run.
    void storeBundle(const WorkspaceViewStateBundle& bundle)
    {
        // A separate store over the same preferences, so the write bypasses the counter and looks
        // like data saved by an earlier run.
        SharedPreferencesWorkspaceViewPreferencesStore(preferences).write(bundle);
    }

    WorkspaceViewStateBundle storedBundle()
    {
        return SharedPreferencesWorkspaceViewPreferencesStore(preferences).read();
    }

    std::optional<QString> storedProjectKey()
    {
        // The sidebar's stored project filter, kept apart from the bundle; the start-up cases
        // check that it is cleared, kept or overwritten.
        return preferences.string(sidebar_preferences::selectedProjectFilterKey);
    }

    WorkspaceSearchService search;
    // Declared before every member that takes it, so it is constructed first and destroyed last.
    InMemoryPreferenceStore preferences;
    CountingViewStore viewStore;
    WorkspaceDisplaySettings display;
    WorkspaceQuickSearchService quickSearch;
    SidebarController sidebarController;
    WorkspacePaneController paneController;
    FakeSidebar sidebar;
    FakeScreenHost host;
    test::RecordingTextClipboard clipboard;
    // A second store over the same preferences; the kanban test reads it back after a lifecycle
    // change to see what the screen wrote.
    SharedPreferencesConversationKanbanViewPreferencesStore kanbanStore{preferences};

    ConversationKanbanViewStateController& kanbanViewState()
    {
        // The kanban controller exists only once the screen is built, so the screen is built
        // first.
        screen();
        return *m_kanbanViewState;
    }
    // Set before the screen is built to give it notepad mode.
    AppPresentationModeController* presentationModeForScreen = nullptr;
    NotepadModeController* notepadForScreen = nullptr;
    // Passed to the screen by address; a notepad test attaches a notepad screen state to it to
    // receive find reveals.
    NotepadModeScreenController notepadScreen;

private:
    // Members are destroyed in reverse order, so m_screen goes before the controllers it refers
    // to.
    std::unique_ptr<WorkspaceViewStateController> m_viewState;
    std::unique_ptr<ConversationKanbanViewStateController> m_kanbanViewState;
    std::unique_ptr<WorkspaceScreenController> m_screen;
};

// --- start-up ---------------------------------------------------------------------------------

struct StartupCase
{
    // Used as the generated test name suffix by the instantiation below.
    const char* name;
    // A bundle saved by an earlier run; none: never saved.
    std::optional<WorkspaceViewStateBundle> bundle;
    // The sidebar's project filter key as saved by an earlier run; none leaves the key unset.
    std::optional<QString> storedKey;
    // "archive" archives p2, "delete" marks it pending delete.
    const char* p2Change;
    // None means the editor shows all projects.
    std::optional<QString> expectedProject;
    // The sidebar key expected after start-up; none means it was removed.
    std::optional<QString> expectedKey;
};

class WorkspaceScreenStartupTest : public WorkspaceScreenControllerTest,
                                   public testing::WithParamInterface<StartupCase>
{};

TEST_P(WorkspaceScreenStartupTest, ChoosesTheStartupProjectAndWritesTheBundle)
{
    const StartupCase& c = GetParam();
    if (c.bundle)
        storeBundle(*c.bundle);
    if (c.storedKey)
        preferences.setString(sidebar_preferences::selectedProjectFilterKey, *c.storedKey);
    // Converted to QByteArray so the const char* values compare by content, not by address.
    if (QByteArray(c.p2Change) == "archive")
        db().execute(u"UPDATE projects SET archived_at = 5 WHERE id = 'p2'"_s, {});
    else if (QByteArray(c.p2Change) == "delete")
        markPendingDelete(SyncEntityType::project, u"p2"_s);
    // Start-up is expected to write the bundle exactly once, so the count starts from zero here.
    viewStore.writes = 0;

    startedScreen();

    EXPECT_TRUE(screen().isReady());
    EXPECT_EQ(editor->projectFilterId(), c.expectedProject);
    EXPECT_EQ(search.projectFilter(), c.expectedProject);
    EXPECT_EQ(storedProjectKey(), c.expectedKey);
    // A single write: start-up saves the chosen project even when nothing else changed.
    EXPECT_EQ(viewStore.writes, 1);
    EXPECT_EQ(storedBundle().selectedProjectId, c.expectedProject);
}

// A stored key naming an archived or deleted project falls back to all projects and clears the
// key; a saved bundle decides over the key, and a bundle naming p1 leaves the key p2 untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceScreenStartupTest,
    testing::Values(StartupCase{"FirstStartShowsTheDefaultProject", std::nullopt, std::nullopt, "",
                                u"project_no_project"_s, std::nullopt},
                    StartupCase{"StoredKeyNamesAProject", std::nullopt, u"p2"_s, "", u"p2"_s,
                                u"p2"_s},
                    StartupCase{"StoredKeyNamesAnArchivedProject", std::nullopt, u"p2"_s, "archive",
                                std::nullopt, std::nullopt},
                    StartupCase{"StoredKeyNamesAProjectDeletedElsewhere", std::nullopt, u"p2"_s,
                                "delete", std::nullopt, std::nullopt},
                    StartupCase{"BundleWithAllProjectsBeatsTheKey", WorkspaceViewStateBundle{},
                                u"p2"_s, "", std::nullopt, std::nullopt},
                    StartupCase{"BundleProjectBeatsTheKey",
                                WorkspaceViewStateBundle{.selectedProjectId = u"p1"_s}, u"p2"_s, "",
                                u"p1"_s, u"p2"_s},
                    StartupCase{"BundleProjectDeletedFallsBackToAll",
                                WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s},
                                std::nullopt, "delete", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<StartupCase>& param) { return param.param.name; });

// --- what is written when ---------------------------------------------------------------------

TEST_F(WorkspaceScreenControllerTest, WritesOnceForEachBackgroundStateAndNeverOtherwise)
{
    startedScreen();
    viewStore.writes = 0;
    // Each state is paired with the number of writes it must cause on its own.
    const struct
    {
        AppLifecycleState state;
        int writes;
    } cases[] = {
        {AppLifecycleState::resumed, 0},  {AppLifecycleState::hidden, 0},
        {AppLifecycleState::inactive, 1}, {AppLifecycleState::paused, 1},
        {AppLifecycleState::detached, 1},
    };
    for (const auto& c : cases) {
        // Zeroed for each state so a write from one state never counts toward the next.
        viewStore.writes = 0;
        screen().didChangeAppLifecycleState(c.state);
        // The cast names the failing state in the message, since the enum has no printer here.
        EXPECT_EQ(viewStore.writes, c.writes) << int(c.state);
    }
}

TEST_F(WorkspaceScreenControllerTest, AProjectSwitchWritesBeforeAndAfterAndDisposalNever)
{
    startedScreen();
    viewStore.writes = 0;
    sidebarCommands().selectProject(u"p2"_s);
    // One write saves the project being left and one saves the project arrived at.
    EXPECT_EQ(viewStore.writes, 2);
    EXPECT_EQ(storedBundle().selectedProjectId, u"p2"_s);
    // The project shown at start is recorded as the previous one for the alternate shortcut.
    EXPECT_EQ(storedBundle().previousSelectedProjectId, u"project_no_project"_s);

    editor->selectConversation(u"c2"_s);
    viewStore.writes = 0;
    // The screen goes with its scope: what was not written stays unwritten.
    destroyScreen();
    EXPECT_EQ(viewStore.writes, 0);
}

TEST_F(WorkspaceScreenControllerTest, TheBundleCarriesBothSearchesTheFlagsSidebarAndPane)
{
    startedScreen();
    sidebarCommands().selectProject(u"p2"_s);
    editor->selectConversation(u"c2"_s, u"d2a"_s);
    search.queryController().setText(u"needle"_s);
    quickSearch.queryController().setText(u"c"_s);
    quickSearch.open();
    // Read back through the fake sidebar's captureViewState() when the bundle is built.
    sidebar.state.conversationListOffset = 120;
    screen().showWorkspaceInNarrowLayout();

    // Written for p2 because the switch above made it the selected project.
    screen().persistWorkspaceViewState();

    const auto saved = storedBundle().stateForProject(u"p2"_s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->search.query, u"needle"_s);
    EXPECT_TRUE(saved->quickSearch.isVisible);
    EXPECT_EQ(saved->quickSearch.query, u"c"_s);
    EXPECT_EQ(saved->sidebar.conversationListOffset, 120);
    // Set by showWorkspaceInNarrowLayout() above.
    EXPECT_TRUE(saved->mobileShowsWorkspace);
}

// --- restoring a project ----------------------------------------------------------------------

struct PaneRestoreCase
{
    // Used as the generated test name suffix.
    const char* name;
    QString savedTask;
    QString savedPrompt;
    // SQL run before the restore.
    QString change;
    // None means no task is selected after start-up.
    std::optional<QString> expectedTask;
    // None leaves the prompt unchecked.
    std::optional<QString> expectedPrompt;
    // Prompt rows (text and all) read on the way: each at most once, none for nothing.
    qsizetype promptRowsRead;
};

// The statements among `statements` that read a prompt's stored text.
qsizetype promptTextReads(const QStringList& statements)
{
    // Matches a statement that starts with SELECT, names draft_text and reads FROM the dialogs
    // table, quoted or not; DotMatchesEverythingOption lets the pattern span multi-line SQL, and
    // static compiles it once.
    static const QRegularExpression readsText(
        uR"(^SELECT\b.*\bdraft_text\b.*\bFROM "?dialogs\b)"_s,
        QRegularExpression::DotMatchesEverythingOption);
    // Counts each matching statement, so a prompt read twice counts as two.
    return std::ranges::count_if(statements, [](const QString& statement) {
        return readsText.match(statement).hasMatch();
    });
}

class WorkspaceScreenPaneRestoreTest : public WorkspaceScreenControllerTest,
                                       public testing::WithParamInterface<PaneRestoreCase>
{};

TEST_P(WorkspaceScreenPaneRestoreTest, SelectsOnlyWhatTheListsStillShow)
{
    const PaneRestoreCase& c = GetParam();
    WorkspaceProjectViewState state;
    // The saved pane names a task and a prompt for p2, and the bundle selects p2, so start-up
    // restores this pane.
    state.pane.selectedConversationId = c.savedTask;
    state.pane.selectedDialogId = c.savedPrompt;
    storeBundle(
        WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s}.withProjectState(u"p2"_s, state));
    // The change runs before the log starts, so its own SQL is not counted.
    if (!c.change.isEmpty())
        db().execute(c.change, {});
    // Logs every statement from here on, start-up included.
    test::StatementLog log(db());

    startedScreen();

    EXPECT_EQ(editor->selectedConversationId(), c.expectedTask);
    // Checked only when a prompt is expected.
    if (c.expectedPrompt) {
        ASSERT_TRUE(editor->editorContext());
        EXPECT_EQ(editor->editorContext()->dialogId, *c.expectedPrompt);
    }
    // A restored prompt is read once; a task that is skipped reads no prompt at all.
    EXPECT_EQ(promptTextReads(log.take()), c.promptRowsRead);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceScreenPaneRestoreTest,
    testing::Values(
        PaneRestoreCase{"TheSavedTaskAndPrompt", u"c2"_s, u"d2a"_s, {}, u"c2"_s, u"d2a"_s, 1},
        PaneRestoreCase{"AnArchivedTaskStaysAway", u"c2"_s, u"d2a"_s,
                        u"UPDATE conversations SET archived_at = 5 WHERE id = 'c2'"_s, std::nullopt,
                        std::nullopt, 0},
        PaneRestoreCase{"ATaskDeletedElsewhereStaysAway", u"c2"_s, u"d2a"_s,
                        u"INSERT INTO entity_sync_meta (entity_type, entity_id, pending_delete,"
                        u" updated_at) VALUES ('conversation', 'c2', 1, 2)"_s,
                        std::nullopt, std::nullopt, 0},
        PaneRestoreCase{"ATaskMovedToAnotherProjectStaysAway", u"c2"_s, u"d2a"_s,
                        u"UPDATE conversations SET project_id = 'p1' WHERE id = 'c2'"_s,
                        std::nullopt, std::nullopt, 0},
        PaneRestoreCase{"APromptDeletedElsewhereGivesWayToTheLatestOpenOne", u"c2"_s, u"d2a"_s,
                        u"INSERT INTO entity_sync_meta (entity_type, entity_id, pending_delete,"
                        u" updated_at) VALUES ('dialog', 'd2a', 1, 2)"_s,
                        u"c2"_s, u"d2b"_s, 1},
        PaneRestoreCase{"APromptOfAnotherTaskIsNotOpenedHere", u"c2"_s, u"p1-prompt"_s,
                        u"INSERT INTO dialogs (id, conversation_id, sort_order, created_at,"
                        u" updated_at) VALUES ('p1-prompt', 'c1', 1, 1, 1)"_s,
                        u"c2"_s, std::nullopt, 1}),
    [](const testing::TestParamInfo<PaneRestoreCase>& param) { return param.param.name; });

TEST_F(WorkspaceScreenControllerTest, AProjectWithNoSavedViewOpensItsLatestTaskReadOnce)
{
    // The bundle selects p2 but holds no view for it.
    storeBundle(WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s});
    test::StatementLog log(db());

    startedScreen();

    // c2 is p2's only task, and d2b its latest open prompt.
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    ASSERT_TRUE(editor->editorContext());
    EXPECT_EQ(editor->editorContext()->dialogId, u"d2b"_s);
    // The latest task's prompt is read once, not once to choose and again to show.
    EXPECT_EQ(promptTextReads(log.take()), 1);
}

TEST_F(WorkspaceScreenControllerTest, TheLatestTaskOpenedAtStartIsWrittenBeforeThePaneExists)
{
    storeBundle(WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s});

    startedScreen();

    // The start writes the view before any pane is built; a program ended without a goodbye
    // (a crash, a kill) must find the task it showed, not "Select a task".
    const std::optional<WorkspaceProjectViewState> saved = storedBundle().stateForProject(u"p2"_s);
    ASSERT_TRUE(saved);
    // Saved by the start-up write itself, before any pane exists to be captured.
    EXPECT_EQ(saved->pane.selectedConversationId, u"c2"_s);
    EXPECT_EQ(saved->pane.selectedDialogId, u"d2b"_s);
}

TEST_F(WorkspaceScreenControllerTest, ABlankSavedQueryFiltersByTheTaskListsStatuses)
{
    WorkspaceProjectViewState state;
    // Whitespace only, so the query counts as blank.
    state.search.query = u"  "_s;
    // The task list keeps separate status choices for plain browsing and for searching.
    state.sidebar.normalQuickActions.selectedStatuses = {u"OPEN"_s};
    state.sidebar.searchQuickActions.selectedStatuses = {u"DONE"_s};
    storeBundle(
        WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s}.withProjectState(u"p2"_s, state));
    startedScreen();
    // A blank query takes the plain list's statuses.
    EXPECT_TRUE(search.statusFilter().selectsExactly({u"OPEN"_s}));

    state.search.query = u"needle"_s;
    // Restoring a snapshot with a real query switches to the search list's statuses.
    screen().restoreProjectViewStateSnapshot(u"p2"_s, state);
    EXPECT_TRUE(search.statusFilter().selectsExactly({u"DONE"_s}));
}

TEST_F(WorkspaceScreenControllerTest, AProjectWithNothingSavedKeepsWhatIsShown)
{
    startedScreen();
    search.queryController().setText(u"kept"_s);
    sidebarCommands().selectProject(u"p2"_s);
    // p2 has nothing saved, so switching to it leaves the typed query in place.
    EXPECT_EQ(search.queryController().text(), u"kept"_s);
}

TEST_F(WorkspaceScreenControllerTest, ASavedVisibleQuickSearchComesBackFocused)
{
    WorkspaceProjectViewState state;
    state.quickSearch = {.isVisible = true, .query = u"abc"_s};
    storeBundle(
        WorkspaceViewStateBundle{.selectedProjectId = u"p2"_s}.withProjectState(u"p2"_s, state));
    startedScreen();
    EXPECT_TRUE(quickSearch.isVisible());
    EXPECT_EQ(quickSearch.queryController().text(), u"abc"_s);
    // Focus waits for the frame in which the bar is built.
    EXPECT_EQ(host.quickSearchFocus, 0) << "the field is focused once the bar is built";
    host.runFrame();
    EXPECT_EQ(host.quickSearchFocus, 1);
}

// --- projects -----------------------------------------------------------------------------------

TEST_F(WorkspaceScreenControllerTest, ThePreviousProjectShortcutAlternatesTwoProjects)
{
    startedScreen();
    sidebarCommands().selectProject(u"p2"_s);
    // The previous project is the one shown at start.
    screen().selectPreviousProject();
    EXPECT_EQ(editor->projectFilterId(), u"project_no_project"_s);
    // Going back again returns to p2: the two projects alternate.
    screen().selectPreviousProject();
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s);
}

TEST_F(WorkspaceScreenControllerTest, APreviousProjectDeletedSinceIsForgotten)
{
    startedScreen();
    sidebarCommands().selectProject(u"p2"_s);
    sidebarCommands().selectProject(u"p1"_s);
    // p2 was the previous project when p1 was chosen.
    markPendingDelete(SyncEntityType::project, u"p2"_s);

    screen().selectPreviousProject();

    EXPECT_EQ(editor->projectFilterId(), u"p1"_s);
    // The deleted project is dropped from the shortcut rather than kept for later.
    EXPECT_EQ(screen().previousProjectSelection(), std::nullopt);
}

TEST_F(WorkspaceScreenControllerTest, ASwitchAskedForDuringASwitchRunsAfterIt)
{
    startedScreen();
    QStringList order;
    // The inner request arrives while the outer change is still running.
    screen().runProjectSwitch([&] {
        order.append(u"first begins"_s);
        screen().runProjectSwitch([&] { order.append(u"second"_s); });
        order.append(u"first ends"_s);
    });
    // The second switch waits until the first change returns, so switches never interleave.
    EXPECT_EQ(order, QStringList({u"first begins"_s, u"first ends"_s, u"second"_s}));
}

// --- kanban board -------------------------------------------------------------------------------

TEST_F(WorkspaceScreenControllerTest, OpeningTheBoardHidesTheQuickSearchBarAndClosingKeepsItShut)
{
    startedScreen();
    quickSearch.open();
    screen().openKanbanBoard();
    EXPECT_TRUE(screen().showsKanbanBoard());
    EXPECT_EQ(screen().presentation(), WorkspacePresentation::kanban);
    // The bar is hidden on opening the board.
    EXPECT_FALSE(quickSearch.isVisible());
    host.runFrame();
    // The main scope is focused one frame after the board opens.
    EXPECT_EQ(host.mainFocus, 1);

    screen().closeKanbanBoard();
    EXPECT_FALSE(screen().showsKanbanBoard());
    // Closing the board does not reopen the quick search bar.
    EXPECT_FALSE(quickSearch.isVisible());
    host.runFrame();
    // Closing focuses the main scope again, one frame later.
    EXPECT_EQ(host.mainFocus, 2);
}

TEST_F(WorkspaceScreenControllerTest, TheNarrowLayoutGetsItsPaneBackAndShowsATaskOpenedFromTheBoard)
{
    startedScreen();
    host.wide = false;
    screen().showWorkspaceInNarrowLayout();
    screen().openKanbanBoard();
    // The board handles its own back step, so the layout's shortcut is off while it shows.
    EXPECT_FALSE(screen().canUseMobileBackShortcut()) << "the board has its own back step";
    screen().closeKanbanBoard();
    // The workspace shown before the board is shown again after it.
    EXPECT_TRUE(screen().mobileShowsWorkspace());

    // From the task list this time, so the task from the board must bring the workspace back.
    screen().returnToMobileConversationList();
    screen().openKanbanBoard();
    screen().openConversationFromKanban(u"c1"_s);
    EXPECT_FALSE(screen().showsKanbanBoard());
    EXPECT_TRUE(screen().mobileShowsWorkspace());
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
}

TEST_F(WorkspaceScreenControllerTest, ATaskOpenedFromTheBoardIsSelectedAndRevealed)
{
    startedScreen();
    screen().openKanbanBoard();
    screen().openConversationFromKanban(u"c2"_s);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    EXPECT_TRUE(sidebar.calls.contains(u"reveal c2"_s));
    EXPECT_FALSE(screen().showsKanbanBoard());
    // The wide layout shows list and workspace together, so the narrow flag stays off.
    EXPECT_FALSE(screen().mobileShowsWorkspace()) << "the wide layout shows both anyway";
}

TEST_F(WorkspaceScreenControllerTest, TheBoardsProjectSwitchWritesAroundItUnlessTheProjectStays)
{
    startedScreen();
    screen().openKanbanBoard();
    editor->selectConversation(u"c1"_s);
    viewStore.writes = 0;
    // With the flag set, the switch writes before and after and stores the sidebar key.
    screen().setKanbanProjectFilterSelection(u"p2"_s, true);
    EXPECT_EQ(viewStore.writes, 2);
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s);
    EXPECT_EQ(storedProjectKey(), u"p2"_s);
    // The project shown at start becomes the previous one.
    EXPECT_EQ(screen().previousProjectSelection(), u"project_no_project"_s);

    viewStore.writes = 0;
    // Picking the project already shown writes once more, after the switch.
    screen().setKanbanProjectFilterSelection(u"p2"_s);
    EXPECT_EQ(viewStore.writes, 1) << "the same project writes only after the switch";
    // Re-picking the same project does not overwrite the previous selection.
    EXPECT_EQ(screen().previousProjectSelection(), u"project_no_project"_s);

    screen().setKanbanProjectFilterSelection(std::nullopt, true);
    // Picking all projects removes the stored key.
    EXPECT_EQ(storedProjectKey(), std::nullopt);
}

TEST_F(WorkspaceScreenControllerTest, ABoardProjectDeletedSinceFallsBackToAllProjects)
{
    startedScreen();
    screen().openKanbanBoard();
    screen().setKanbanProjectFilterSelection(u"p2"_s, true);

    // p2 is still listed, so nothing changes.
    screen().reconcileMissingKanbanProjectSelection(u"p2"_s);
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s) << "a listed project stays";

    markPendingDelete(SyncEntityType::project, u"p2"_s);
    host.shown = false;
    // The screen is hidden, so the missing project is ignored.
    screen().reconcileMissingKanbanProjectSelection(u"p2"_s);
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s) << "a screen no longer shown changes nothing";
    host.shown = true;
    // The id named is not the project shown, so the shown project stays.
    screen().reconcileMissingKanbanProjectSelection(u"p1"_s);
    EXPECT_EQ(editor->projectFilterId(), u"p2"_s) << "another project chosen meanwhile stays";

    // Now the shown project is both missing and the one named, so the board falls back to all
    // projects and the key is removed.
    screen().reconcileMissingKanbanProjectSelection(u"p2"_s);
    EXPECT_EQ(editor->projectFilterId(), std::nullopt);
    EXPECT_EQ(storedProjectKey(), std::nullopt);
}

TEST_F(WorkspaceScreenControllerTest, ThePreviousProjectOnTheBoardKeepsTheBoard)
{
    startedScreen();
    screen().openKanbanBoard();
    screen().setKanbanProjectFilterSelection(u"p2"_s, true);
    // The project left behind was saved with the board open.
    screen().selectPreviousProject();
    EXPECT_EQ(editor->projectFilterId(), u"project_no_project"_s);
    EXPECT_TRUE(screen().showsKanbanBoard());
    // The project just left becomes the previous one, so the shortcut keeps alternating.
    EXPECT_EQ(screen().previousProjectSelection(), u"p2"_s);
}

TEST_F(WorkspaceScreenControllerTest, TheBoardsLayoutIsRestoredOnceAndWrittenWithTheBundle)
{
    // Saved by an earlier run, before the screen exists.
    SharedPreferencesConversationKanbanViewPreferencesStore(preferences)
        .write(ConversationKanbanViewState({.query = u"stored"_s}));
    startedScreen();
    // The first restore applies the stored layout and reports that it did.
    EXPECT_TRUE(screen().restoreKanbanViewState());
    EXPECT_EQ(kanbanViewState().viewState().query(), u"stored"_s);

    kanbanViewState().update(ConversationKanbanViewState({.query = u"typed"_s}));
    // After the board changed its layout, a second restore reports false and keeps the change.
    EXPECT_FALSE(screen().restoreKanbanViewState()) << "what the board changed is kept";
    // Pausing writes the board's layout along with the bundle.
    screen().didChangeAppLifecycleState(AppLifecycleState::paused);
    EXPECT_EQ(kanbanStore.read().query(), u"typed"_s);
}

// --- task history -------------------------------------------------------------------------------

TEST_F(WorkspaceScreenControllerTest, HistoryStepsBackAndForwardOverDeletedTasks)
{
    // A third task, so there is one to step over in either direction.
    addTask(u"c3"_s, u"p2"_s);
    startedScreen();
    // All projects, so tasks from p1 and p2 are in the same history.
    sidebarCommands().selectProject(std::nullopt);
    for (const QString& id : {u"c1"_s, u"c2"_s, u"c3"_s})
        editor->selectConversation(id);
    // c2 stays in the history but is deleted, so each step must skip it.
    markPendingDelete(SyncEntityType::conversation, u"c2"_s);

    screen().navigateToPreviousConversation();
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    // Stepping back also asks the sidebar to reveal the task.
    EXPECT_TRUE(sidebar.calls.contains(u"reveal c1"_s));
    screen().navigateToPreviousConversation();
    // Nothing is before c1, so the selection stays.
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s) << "nothing before the first";
    screen().navigateToNextConversation();
    // Forward from c1 skips the deleted c2 and lands on c3.
    EXPECT_EQ(editor->selectedConversationId(), u"c3"_s);
}

TEST_F(WorkspaceScreenControllerTest, ABackgroundTapOnADraftKeepsTheHistory)
{
    startedScreen();
    sidebarCommands().selectProject(std::nullopt);
    editor->selectConversation(u"c1"_s);
    editor->selectConversation(u"c2"_s);

    // Marks the next empty selection as a tap on the background rather than a fresh start.
    screen().preserveConversationNavigationHistory();
    editor->resetSelectedConversationView();
    editor->selectConversation(u"c2"_s);
    // The reset and reselect of c2 add nothing and drop nothing.
    EXPECT_EQ(screen().navigationHistory().entries(), QStringList({u"c1"_s, u"c2"_s}));

    editor->resetSelectedConversationView();
    // A plain reset with nothing preserved clears the history.
    EXPECT_TRUE(screen().navigationHistory().entries().isEmpty())
        << "without the tap, an empty selection starts the history over";
}

// --- layout and keys ----------------------------------------------------------------------------

TEST_F(WorkspaceScreenControllerTest, TheNarrowBackStepNeedsThePaneShownAndATask)
{
    startedScreen();
    // Narrow layout with the task list shown.
    host.wide = false;
    EXPECT_FALSE(screen().canUseMobileBackShortcut()) << "the task list is shown";
    screen().showWorkspaceInNarrowLayout();
    EXPECT_FALSE(screen().canUseMobileBackShortcut()) << "no task is selected";
    editor->selectConversation(u"c1"_s);
    EXPECT_TRUE(screen().canUseMobileBackShortcut());
    host.wide = true;
    // Switching the host to wide turns the shortcut off even with a task selected.
    EXPECT_FALSE(screen().canUseMobileBackShortcut()) << "the wide layout has no back step";
    host.wide = false;

    screen().returnToMobileConversationList();
    EXPECT_FALSE(screen().mobileShowsWorkspace());
    host.runFrame();
    // Going back to the list focuses the main scope one frame later.
    EXPECT_EQ(host.mainFocus, 1);
}

TEST_F(WorkspaceScreenControllerTest, CollapsingKeepsTheSidebarsStateForItsReturn)
{
    startedScreen();
    // Captured from the fake sidebar when the pane collapses.
    sidebar.state.conversationListOffset = 340;
    screen().toggleDesktopLeftPaneCollapsed();
    EXPECT_TRUE(display.isLeftPaneCollapsed());
    // The state is kept in the sidebar controller so it can be restored when the pane opens again.
    EXPECT_EQ(sidebarController.lastCapturedViewState().conversationListOffset, 340);
    screen().toggleDesktopLeftPaneCollapsed();
    EXPECT_FALSE(display.isLeftPaneCollapsed());

    // Hiding collapses the pane; choosing a width opens it and stores that width.
    screen().setDesktopLeftPaneOption(DesktopLeftPaneOption::hide);
    EXPECT_TRUE(display.isLeftPaneCollapsed());
    screen().setDesktopLeftPaneOption(DesktopLeftPaneOption::wider);
    EXPECT_FALSE(display.isLeftPaneCollapsed());
    EXPECT_EQ(display.leftPaneWidth(), DesktopLeftPaneWidth::wider);
}

TEST_F(WorkspaceScreenControllerTest, EscapeClosesAnOpenQuickSearchBarOnly)
{
    startedScreen();
    // The first argument false is a release and the second false another key, as the messages say;
    // Escape only closes the bar when it is open.
    EXPECT_FALSE(screen().handleUnmatchedKeyPress(true, true)) << "the bar is hidden";
    quickSearch.open();
    EXPECT_FALSE(screen().handleUnmatchedKeyPress(false, true)) << "a release";
    EXPECT_FALSE(screen().handleUnmatchedKeyPress(true, false)) << "another key";
    // Handled and reported only for an Escape press while the bar is visible.
    EXPECT_TRUE(screen().handleUnmatchedKeyPress(true, true));
    EXPECT_FALSE(quickSearch.isVisible());
}

TEST_F(WorkspaceScreenControllerTest, TaskAndPromptShortcutsNeedASelection)
{
    startedScreen();
    sidebarCommands().selectProject(std::nullopt);
    editor->resetSelectedConversationView();
    EXPECT_FALSE(screen().canUseConversationShortcuts());
    EXPECT_FALSE(screen().canUsePromptShortcuts());
    editor->selectConversation(u"c2"_s);
    EXPECT_TRUE(screen().canUseConversationShortcuts());
    EXPECT_TRUE(screen().canUsePromptShortcuts());
}

TEST(WorkspaceScreenPromptTargetTest, OnlyTheSixNamesRestoreATarget)
{
    using Screen = WorkspaceScreenController;
    EXPECT_EQ(Screen::promptTargetFromPreference(u"claudeWeb"_s), PromptTarget::claudeWeb);
    EXPECT_EQ(Screen::promptTargetFromPreference(u"codexCli"_s), PromptTarget::codexCli);
    // Names match exactly: another word, another case or an empty string gives no target.
    for (const QString& other : {u"claude"_s, u"ClaudeWeb"_s, u""_s})
        EXPECT_EQ(Screen::promptTargetFromPreference(other), std::nullopt) << other.toStdString();
    // A preference never stored also gives none.
    EXPECT_EQ(Screen::promptTargetFromPreference(std::nullopt), std::nullopt);
}

TEST_F(WorkspaceScreenControllerTest, AChosenTargetIsShownAndRemembered)
{
    startedScreen();
    int layouts = 0;
    // Counts layoutChanged emissions with the screen as the connection's context.
    QObject::connect(&screen(), &WorkspaceScreenController::layoutChanged, &screen(),
                     [&layouts] { ++layouts; });
    screen().setPromptTarget(PromptTarget::claudeCodeCli);
    EXPECT_EQ(screen().promptTarget(), PromptTarget::claudeCodeCli);
    // The target is stored under its name, so the next start can read it back.
    EXPECT_EQ(preferences.string(WorkspaceScreenController::lastPromptTargetKey),
              u"claudeCodeCli"_s);
    // One change emits exactly one layout signal.
    EXPECT_EQ(layouts, 1);
}

// --- quick search reveal ------------------------------------------------------------------------

class WorkspaceScreenQuickSearchTest : public WorkspaceScreenControllerTest
{
protected:
    // Three cards whose titles hold "x" once each.
    void showCards()
    {
        // Each card's title holds one "x", so the query "x" gives three matches, one per card.
        WorkspaceQuickSearchSidebarScope scope;
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            scope.cards.append({.conversationId = id, .title = u"x "_s + id, .preview = {}});
        quickSearch.updateSidebarScope(scope);
    }
};

TEST_F(WorkspaceScreenQuickSearchTest, OpeningDoesNotScrollNorDoesTheFirstChangeTheSecondDoes)
{
    startedScreen();
    showCards();
    quickSearch.queryController().setText(u"x"_s);
    screen().openQuickSearch();
    // Opening focuses the field one frame later.
    host.runFrame();
    EXPECT_EQ(host.quickSearchFocus, 1);

    quickSearch.nextMatch();
    host.runFrame();
    // The first step after opening moves the match without scrolling.
    EXPECT_TRUE(sidebar.calls.filter(u"quick"_s).isEmpty());

    quickSearch.nextMatch();
    host.runFrame();
    // The second step reveals exactly the current match.
    EXPECT_EQ(sidebar.calls.filter(u"quick"_s),
              QStringList({u"quick "_s + quickSearch.currentMatch()->stableKey()}));
}

TEST_F(WorkspaceScreenQuickSearchTest, ARestoredPositionMovingAsTheViewsReportIsNotRevealed)
{
    startedScreen();
    WorkspaceProjectViewState saved;
    // The restored bar is visible on the second match.
    saved.quickSearch = {.isVisible = true, .query = u"x"_s, .activeMatchListIndex = 1};
    // Restored for all projects; the third argument false is passed as the API takes it.
    screen().restoreProjectViewStateSnapshot(std::nullopt, saved, false);
    showCards();
    host.runFrame();
    ASSERT_EQ(quickSearch.activeMatchListIndex(), 1);
    // Cards arriving after the restore may move the saved position, but that move is not revealed.
    EXPECT_TRUE(sidebar.calls.filter(u"quick"_s).isEmpty());

    quickSearch.nextMatch();
    host.runFrame();
    // The first step the user takes after the restore is revealed.
    EXPECT_EQ(sidebar.calls.filter(u"quick"_s),
              QStringList({u"quick "_s + quickSearch.currentMatch()->stableKey()}));
}

TEST_F(WorkspaceScreenQuickSearchTest, AMatchGoneBeforeTheFrameIsNotRevealed)
{
    startedScreen();
    showCards();
    quickSearch.queryController().setText(u"x"_s);
    screen().openQuickSearch();
    // Two steps, the second of which would reveal.
    quickSearch.nextMatch();
    quickSearch.nextMatch();
    // The bar closes before the frame, so its match is gone when the step runs.
    quickSearch.close();
    host.runFrame();
    // The queued reveal finds no current match and reveals nothing.
    EXPECT_TRUE(sidebar.calls.filter(u"quick"_s).isEmpty());
}

// --- notepad mode ---------------------------------------------------------------------------

// The screen with notepad mode: a window-less presentation mode and notepad's tabs over the
// same preferences.
class WorkspaceScreenNotepadTest : public WorkspaceScreenControllerTest
{
protected:
    // The presentation mode works over a geometry coordinator without a window; the notepad store
    // uses the same preferences as the rest of the fixture.
    WorkspaceScreenNotepadTest()
        : presentationMode(std::make_unique<WindowModeGeometryCoordinator>())
        , notepadStore(preferences, openTabsKey())
        , notepad(notepadStore, clock)
    {
        // Set here, before any test step calls screen(), so the screen is built with notepad mode.
        presentationModeForScreen = &presentationMode;
        notepadForScreen = &notepad;
        // A third project and task; the notepad tests delete or archive tasks, and c3 gives them
        // one to delete.
        addProject(u"p3"_s, u"Gamma"_s);
        addTask(u"c3"_s, u"p3"_s);
    }

    static QString openTabsKey()
    {
        // The empty namespace matches the key notepadStore was built with.
        return SharedPreferencesNotepadModePreferencesStore::openTabsStorageKeyForNamespace({});
    }
    // Stores the tabs as the raw JSON the notepad store reads back.
    void saveTabs(const QString& json) { preferences.setString(openTabsKey(), json); }
    bool inNotepad() { return screen().presentation() == WorkspacePresentation::notepad; }

    AppPresentationModeController presentationMode;
    SharedPreferencesNotepadModePreferencesStore notepadStore;
    NotepadModeController notepad;
};

TEST_F(WorkspaceScreenNotepadTest, EnteringOpensTheTaskToShow)
{
    struct Case
    {
        const char* name;
        std::optional<QString> selected;
        // The saved open tabs; none: never saved.
        std::optional<QString> savedTabs;
        QStringList expectedTabs;
        std::optional<QString> expectedSelection;
    };
    // Each case starts from its own saved tabs and checks the tabs and selection after entering.
    const Case cases[] = {
        {"a selection becomes the active tab",
         u"c2"_s,
         uR"({"conversationIds":["c1"],"activeConversationId":"c1"})"_s,
         {u"c1"_s, u"c2"_s},
         u"c2"_s},
        {"the saved active tab is selected",
         std::nullopt,
         uR"({"conversationIds":["c1","c2"],"activeConversationId":"c1"})"_s,
         {u"c1"_s, u"c2"_s},
         u"c1"_s},
        // gone is missing, c3 pending delete, c2 archived: each closes in turn.
        {"tabs of gone tasks close one by one",
         std::nullopt,
         uR"({"conversationIds":["c1","c2","c3","gone"],"activeConversationId":"gone"})"_s,
         {u"c1"_s},
         u"c1"_s},
        {"nothing saved keeps the selection empty", std::nullopt, std::nullopt, {}, std::nullopt},
    };
    // Holds for every case: c3 deleted and c2 archived until a case unarchives it.
    markPendingDelete(SyncEntityType::conversation, u"c3"_s);
    db().execute(u"UPDATE conversations SET archived_at = 5 WHERE id = 'c2'"_s, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with no saved tabs removes the key so an earlier case's tabs do not leak in.
        if (c.savedTabs)
            saveTabs(*c.savedTabs);
        else
            preferences.remove(openTabsKey());
        // A fresh controller per case reads the tabs saved just above.
        NotepadModeController tabs(notepadStore, clock);
        // The screen built below takes this pointer, which stays valid until destroyScreen() at
        // the end of the loop body.
        notepadForScreen = &tabs;
        startedScreen();
        if (c.selected) {
            // c2 is unarchived so it can be selected; it is archived again once the case is over.
            db().execute(u"UPDATE conversations SET archived_at = NULL WHERE id = 'c2'"_s, {});
            editor->selectConversation(*c.selected);
        } else {
            editor->resetSelectedConversationView();
        }
        screen().enterNotepadMode();
        EXPECT_TRUE(inNotepad());
        // Entering completes within the call.
        EXPECT_FALSE(screen().isSwitchingPresentationMode());
        EXPECT_EQ(tabs.state().openConversationIds, c.expectedTabs);
        EXPECT_EQ(editor->selectedConversationId(), c.expectedSelection);
        screen().leaveNotepadMode();
        db().execute(u"UPDATE conversations SET archived_at = 5 WHERE id = 'c2'"_s, {});
        // Releases the screen so the next case builds one over its own notepad controller.
        destroyScreen();
    }
}

// Records the find matches the notepad screen hands its editor.
class RecordingNotepadHost final : public NotepadModeScreenHost
{
public:
    // Only reveals in the editor are recorded; everything else does nothing.
    void afterNextFrame(std::function<void()>) override {}
    void focusComposer() override {}
    bool hasComposerFocus() const override { return false; }
    std::optional<QRect> activePromptAnchorRect() const override { return std::nullopt; }
    void revealTab(const std::optional<QString>&, bool) override {}
    void revealEditorQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override
    {
        editorReveals.append(match.stableKey());
    }
    void revealTaskBarQuickSearchMatch(const WorkspaceQuickSearchMatch&) override {}
    void focusTaskSearch() override {}

    QStringList editorReveals;
};

TEST_F(WorkspaceScreenNotepadTest, FindMatchesGoToTheNotepadScreenInNotepadMode)
{
    startedScreen();
    editor->selectConversation(u"c1"_s);
    screen().enterNotepadMode();
    ASSERT_TRUE(inNotepad());
    RecordingNotepadHost notepadHost;
    // The notepad screen state shares the editor and notepad controller with the screen.
    NotepadModeScreenState notepadState(
        NotepadModeScreenServices{.editor = *editor, .mode = notepad}, notepadHost);
    // Attached to the same notepadScreen the screen was built with, so the screen's find reveals
    // reach this host.
    notepadState.attach(notepadScreen);
    WorkspaceQuickSearchWorkspaceScope scope;
    scope.conversationId = u"c1"_s;
    // Two prompts of c1, each holding "x", give the find two matches.
    scope.quickSearchDialogs = {{u"d1"_s, u"x"_s}, {u"d2"_s, u"x"_s}};
    quickSearch.updateWorkspaceScope(scope);
    quickSearch.queryController().setText(u"x"_s);
    screen().openQuickSearch();
    host.runFrame();

    // The first step after opening never scrolls.
    quickSearch.nextMatch();
    host.runFrame();
    quickSearch.nextMatch();
    host.runFrame();
    // The second step is revealed in the notepad editor.
    EXPECT_EQ(notepadHost.editorReveals, QStringList({quickSearch.currentMatch()->stableKey()}));
    // In notepad mode the sidebar receives no quick search reveal.
    EXPECT_TRUE(sidebar.calls.filter(u"quick"_s).isEmpty());
}

TEST_F(WorkspaceScreenNotepadTest, EnteringWithoutSavedTabsLeavesTheEditorAlone)
{
    startedScreen();
    // No saved tabs and no selection.
    editor->resetSelectedConversationView();
    screen().enterNotepadMode();
    EXPECT_TRUE(notepad.state().openConversationIds.isEmpty());
    // Entering leaves the selection empty rather than picking a task.
    EXPECT_EQ(editor->selectedConversationId(), std::nullopt);
}

TEST_F(WorkspaceScreenNotepadTest, LeavingReturnsToTheProjectTheUserCameFromOrTheTasks)
{
    struct Case
    {
        const char* name;
        std::optional<QString> entryProject;
        QString workedOn;
        std::optional<QString> expectedProject;
    };
    // The project filter after leaving depends on where the user came from and on the task shown
    // last.
    const Case cases[] = {
        {"all projects stay all projects", std::nullopt, u"c2"_s, std::nullopt},
        {"from p1 to the task's project", u"p1"_s, u"c2"_s, u"p2"_s},
        {"a task deleted meanwhile keeps p1", u"p1"_s, u"c3"_s, u"p1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startedScreen();
        sidebarCommands().selectProject(c.entryProject);
        editor->selectConversation(u"c1"_s);
        screen().enterNotepadMode();
        editor->selectConversation(c.workedOn);
        // Deleted after it was selected, so it was shown in notepad mode before it went away.
        if (c.workedOn == u"c3"_s)
            markPendingDelete(SyncEntityType::conversation, u"c3"_s);
        screen().leaveNotepadMode();
        EXPECT_FALSE(inNotepad());
        EXPECT_EQ(editor->projectFilterId(), c.expectedProject);
        EXPECT_EQ(search.projectFilter(), c.expectedProject);
        EXPECT_FALSE(screen().isSwitchingPresentationMode());
        EXPECT_FALSE(screen().isLeavingNotepadMode());
        // The third argument false clears the mark so the next case starts with c3 present.
        markPendingDelete(SyncEntityType::conversation, u"c3"_s, false);
        destroyScreen();
    }
}

TEST_F(WorkspaceScreenNotepadTest, LeavingAppliesTheViewCapturedOnEntryAroundTheTaskShownLast)
{
    startedScreen();
    editor->selectConversation(u"c1"_s);
    // The pane's view on entry: composer expanded with a height, scrolled, one prompt expanded.
    paneController.restoreViewState(WorkspacePaneViewState{
        .selectedConversationId = u"c1"_s,
        .isComposerExpanded = true,
        .composerBodyHeightOverride = 180.0,
        .dialogListOffset = 320,
        .expandedPromptDialogIds = {u"d1"_s},
    });
    quickSearch.open();
    // Non-default sidebar values, so restoring them is visible after the state is wiped below.
    sidebar.state.conversationListOffset = 64;
    sidebar.state.showConversationPriorityBadges = false;
    // Copied before entry for comparison after leaving.
    const WorkspaceSidebarViewState sidebarOnEntry = sidebar.state;
    screen().enterNotepadMode();
    quickSearch.close();
    // Wiped while in notepad mode; leaving must bring back what was captured on entry.
    sidebar.state = {};
    editor->selectConversation(u"c2"_s);
    // Zeroed so only the focus asked for on leaving is counted.
    host.quickSearchFocus = 0;

    screen().leaveNotepadMode();
    host.runFrame();
    // The sidebar gets back the state it had on entry.
    EXPECT_EQ(sidebar.state, sidebarOnEntry);
    EXPECT_TRUE(quickSearch.isVisible());
    // The quick search bar returns and its field is focused one frame later.
    EXPECT_EQ(host.quickSearchFocus, 1);
    const WorkspacePaneViewState pane =
        paneController.captureViewState(u"c2"_s, editor->editorContext()->dialogId);
    EXPECT_EQ(pane.selectedConversationId, u"c2"_s);
    EXPECT_TRUE(pane.isComposerExpanded);
    // Composer settings do not depend on the task, so they carry over.
    EXPECT_EQ(pane.composerBodyHeightOverride, 180.0);
    // Another task than on entry: from the top, nothing expanded.
    EXPECT_EQ(pane.dialogListOffset, 0);
    EXPECT_TRUE(pane.expandedPromptDialogIds.isEmpty());
}

TEST_F(WorkspaceScreenNotepadTest, TheKanbanBoardComesBackAndNamesTheWayBack)
{
    WorkspaceProjectViewState kanban;
    kanban.showKanbanBoard = true;
    // Saved for all projects with the board open.
    storeBundle(WorkspaceViewStateBundle{}.withProjectState(std::nullopt, kanban));
    startedScreen();
    // Picks all projects so that saved view, with the board, is applied.
    sidebarCommands().selectProject(std::nullopt);
    ASSERT_TRUE(screen().showsKanbanBoard());
    // The label for the way back names the board both before and during notepad mode.
    EXPECT_EQ(screen().notepadReturnLabel(), u"Kanban mode"_s);
    screen().enterNotepadMode();
    EXPECT_EQ(screen().notepadReturnLabel(), u"Kanban mode"_s);
    screen().leaveNotepadMode();
    // Leaving brings the board back.
    EXPECT_TRUE(screen().showsKanbanBoard());
}

TEST_F(WorkspaceScreenNotepadTest, ASecondToggleDuringASwitchIsIgnored)
{
    startedScreen();
    editor->selectConversation(u"c1"_s);
    int toggles = 0;
    QObject context;
    // The slot runs while the switch is in progress and tries to toggle again.
    QObject::connect(&presentationMode, &AppPresentationModeController::changed, &context, [&] {
        ++toggles;
        // No toggle is allowed during a switch.
        EXPECT_FALSE(screen().canToggleNotepadMode());
        screen().toggleNotepadMode();
    });
    screen().toggleNotepadMode();
    EXPECT_TRUE(inNotepad());
    // The nested toggle was ignored, so the mode changed once.
    EXPECT_EQ(toggles, 1);
    // Once the switch is done, toggling is allowed again.
    EXPECT_TRUE(screen().canToggleNotepadMode());
    screen().toggleNotepadMode();
    EXPECT_FALSE(inNotepad());
    EXPECT_EQ(toggles, 2);
}

TEST_F(WorkspaceScreenNotepadTest, AFailingSwitchEndsItAndMayBeTriedAgain)
{
    startedScreen();
    editor->selectConversation(u"c1"_s);
    screen().enterNotepadMode();
    QObject context;
    bool fail = true;
    // The slot throws while fail is true, so leaving fails during the switch.
    QObject::connect(&presentationMode, &AppPresentationModeController::changed, &context, [&] {
        if (fail)
            throw std::runtime_error("flush refused");
    });
    // The exception leaves leaveNotepadMode() to the caller.
    EXPECT_THROW(screen().leaveNotepadMode(), std::runtime_error);
    EXPECT_FALSE(screen().isSwitchingPresentationMode());
    // Both progress flags are cleared even though the switch failed.
    EXPECT_FALSE(screen().isLeavingNotepadMode());
    // The mode is not switched back: the user switches again.
    EXPECT_FALSE(inNotepad());
    // With the slot no longer throwing, entering again works.
    fail = false;
    screen().enterNotepadMode();
    EXPECT_TRUE(inNotepad());
}

TEST_F(WorkspaceScreenNotepadTest, LeavingWritesTheSwitchedTabAtOnce)
{
    // c2 is the saved active tab.
    saveTabs(uR"({"conversationIds":["c1","c2"],"activeConversationId":"c2"})"_s);
    startedScreen();
    editor->selectConversation(u"c2"_s);
    screen().enterNotepadMode();
    editor->selectConversation(u"c1"_s);
    // c1 becomes the active tab in notepad mode.
    notepad.openConversation(u"c1"_s);
    screen().leaveNotepadMode();
    // The new active tab is in storage as soon as leaveNotepadMode() returns.
    EXPECT_EQ(preferences.string(openTabsKey()),
              uR"({"conversationIds":["c1","c2"],"activeConversationId":"c1"})"_s);
}

TEST_F(WorkspaceScreenNotepadTest, TheReorderMenuOffersOnlyTheMovesThePromptHas)
{
    addDialog(u"d2c"_s, u"c2"_s);
    // Sets d2a, d2b and d2c in that order, so each end of the list lacks one move.
    db().execute(u"UPDATE dialogs SET sort_order = CASE id WHEN 'd2a' THEN 1 WHEN 'd2b' THEN 2 "
                 u"ELSE 3 END WHERE conversation_id = 'c2'"_s,
                 {});
    // A task with a single prompt, which can move neither way.
    addTask(u"c4"_s, u"p2"_s);
    addDialog(u"d4"_s, u"c4"_s);
    startedScreen();
    struct Case
    {
        QString task;
        QString prompt;
        bool up;
        bool down;
    };
    // Passed through unchanged into the menu request.
    const QRect anchor(10, 20, 30, 0);
    for (const Case& c :
         {Case{u"c2"_s, u"d2a"_s, false, true}, Case{u"c2"_s, u"d2b"_s, true, true},
          Case{u"c2"_s, u"d2c"_s, true, false}, Case{u"c4"_s, u"d4"_s, false, false}}) {
        SCOPED_TRACE(c.prompt.toStdString());
        editor->selectConversation(c.task);
        const std::optional<DialogReorderMenuRequest> menu =
            screen().notepadDialogReorderMenu(c.prompt, anchor);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->canMoveUp, c.up);
        EXPECT_EQ(menu->canMoveDown, c.down);
        EXPECT_EQ(menu->anchor, anchor);
        // The menu asks to focus its first option.
        EXPECT_TRUE(menu->focusFirstOption);
    }
    // A prompt of another task than the shown one has no menu.
    EXPECT_FALSE(screen().notepadDialogReorderMenu(u"d2a"_s, anchor));
    editor->resetSelectedConversationView();
    // With no task shown, no prompt gets a menu.
    EXPECT_FALSE(screen().notepadDialogReorderMenu(u"d4"_s, anchor));
}

} // namespace
} // namespace vellora
