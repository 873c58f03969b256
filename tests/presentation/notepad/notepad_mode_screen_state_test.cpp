/*
 * Tests NotepadModeScreenState over the real editing service on a temporary library, with a fake
 * host that counts focus requests, records reveals and holds after-frame steps until the test runs
 * them. The fixture builds the state lazily, attaches it to a NotepadModeScreenController handle,
 * and records exits, shortcut calls and prompt-command futures through the services' callbacks.
 * The cases cover several areas: text mirrored between the service's composer and each tab's own
 * text, and the editor area during navigation and mode changes. They also cover restored tabs
 * pruned against the first task list, task creation, shortcuts, and focus after a prompt command.
 * The rest are adjacent selection, a detached handle, quick-search routing, and tab closing with
 * hand-over of the selection.
 */
#include "presentation/notepad/notepad_mode_screen_state.h"

#include "application/services/editor_test_support.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"

#include <QSignalSpy>

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The notepad screen's widgets as its state sees them; steps after the frame wait for runFrame().
class FakeNotepadHost final : public NotepadModeScreenHost
{
public:
    // Queued rather than run, so a test decides when the frame has passed by calling runFrame().
    // Focus given after a frame is only counted then.
    void afterNextFrame(std::function<void()> step) override { frames.push_back(std::move(step)); }
    void focusComposer() override { ++composerFocus; }
    bool hasComposerFocus() const override { return composerFocused; }
    // A fixed, non-empty rectangle. The fixture's shortcut callbacks ignore the rect they are
    // passed, so its value is never checked.
    std::optional<QRect> activePromptAnchorRect() const override { return QRect(1, 2, 3, 4); }
    void revealTab(const std::optional<QString>& id, bool animate) override
    {
        // One string per call: the tab id, or "-" when there is none, with " animated" appended
        // when animation was asked for. For example, an animated reveal of c2 records "c2
        // animated".
        reveals.append(id.value_or(u"-"_s) + (animate ? u" animated"_s : u""_s));
    }
    void revealEditorQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override
    {
        // Records the match's stable key. The routing test only counts the entries to see which
        // side a match reached.
        editorReveals.append(match.stableKey());
    }
    void revealTaskBarQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override
    {
        taskBarReveals.append(match.stableKey());
    }
    void focusTaskSearch() override { ++taskSearchFocus; }

    // Runs only the steps queued so far. Steps they queue in turn wait for the next call, as they
    // would for a real next frame.
    void runFrame()
    {
        // Moving the queue out first means steps that call afterNextFrame during the loop append
        // to a fresh list and do not change the vector being iterated.
        const auto steps = std::move(frames);
        // A moved-from vector is valid but not guaranteed empty, so it is cleared before any step
        // can append to it.
        frames.clear();
        for (const auto& step : steps)
            step();
    }

    std::vector<std::function<void()>> frames;
    // Each counter is raised once per call, so tests zero them after setup and then compare exact
    // counts.
    int composerFocus = 0;
    int taskSearchFocus = 0;
    // Returned as is by hasComposerFocus(); tests set it to act as if the composer held the
    // keyboard focus.
    bool composerFocused = false;
    QStringList reveals;
    QStringList editorReveals;
    QStringList taskBarReveals;
};

// The notepad screen's state over the real editing service on a temporary library: p1 with c1
// (from the editor fixture), p2 with c2 and its prompt d2.
class NotepadModeScreenStateTest : public test::EditorTest
{
protected:
    // The store uses the same preference key that the pruning test writes to directly. The
    // project, task and prompt are added before the editor is made and initialized, so the service
    // loads them. mode.restore() then reads the saved tabs.
    NotepadModeScreenStateTest()
        : store(preferences, u"workspace.notepad.openTabs.default"_s)
        , mode(store, clock)
    {
        addProject(u"p2"_s, u"Beta"_s);
        addTask(u"c2"_s, u"p2"_s);
        DialogsCompanion text;
        text.draftText = u"second task"_s;
        addDialog(u"d2"_s, u"c2"_s, text);
        makeEditor(false);
        editor->initialize();
        mode.restore();
    }

    // Built on first call so each test can select tasks or set preferences before the state
    // exists. Later calls return the same instance until destroyState().
    NotepadModeScreenState& state()
    {
        if (!m_state) {
            m_state = std::make_unique<NotepadModeScreenState>(
                NotepadModeScreenServices{
                    .editor = *editor,
                    .mode = mode,
                    .onExit = [this] { ++exits; },
                    .onConversationShortcut =
                        [this](NotepadConversationShortcutAction,
                               const ConversationListOrderRecord& r,
                               const std::optional<QRect>&) { shortcutTasks.append(r.id); },
                    .onPromptShortcut =
                        [this](NotepadPromptShortcutAction, const QString& dialogId,
                               const std::optional<QRect>&) {
                            // Every prompt shortcut returns the future of the single promise. It
                            // stays unfinished until a test calls start() and then finish() on
                            // promptCommandClosed.
                            shortcutPrompts.append(dialogId);
                            return promptCommandClosed.future();
                        },
                },
                host);
            // Wires the handle to this state. Once destroyState() has run, the detached-handle
            // tests check what the handle does without it.
            m_state->attach(handle);
        }
        return *m_state;
    }
    // Resetting the pointer destroys the state, leaving the handle without one. The next state()
    // call builds and attaches a fresh instance.
    void destroyState() { m_state.reset(); }

    // Precondition: mode must already hold an editor session for id, which it does once that
    // task's tab has been opened or shown.
    ComposerTextController& sessionText(const QString& id)
    {
        return *mode.editorSessionFor(id)->composerController();
    }
    static TextEditingValue typed(const QString& text)
    {
        // Puts the caret collapsed at the end with no composing range, as if the text had just
        // been typed. For example, typed("kept") leaves the caret at 4.
        return {text, TextSelection::collapsed(text.size()), TextRange::none()};
    }
    // Only the id and the project are set; the rest of the record keeps its defaults. That is
    // enough for the state to match tasks to projects.
    static ConversationListOrderRecord record(const QString& id, const QString& projectId)
    {
        ConversationListOrderRecord r;
        r.id = id;
        r.projectId = projectId;
        return r;
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesNotepadModePreferencesStore store;
    NotepadModeController mode;
    FakeNotepadHost host;
    NotepadModeScreenController handle;
    int exits = 0;
    QStringList shortcutTasks;
    QStringList shortcutPrompts;
    // What a prompt command opened, closed when the test says so.
    QPromise<void> promptCommandClosed;

private:
    std::unique_ptr<NotepadModeScreenState> m_state;
};

// --- the mirror ------------------------------------------------------------------------------

TEST_F(NotepadModeScreenStateTest, EachEditCrossesToTheServiceOnceAndNeverBounces)
{
    // Selected before the state exists, so the state must pick up the task already shown when it
    // is built.
    editor->selectConversation(u"c2"_s);
    state();
    const NotepadEditorArea area = state().editorArea();
    ASSERT_EQ(area.kind, NotepadEditorArea::Kind::editor);
    EXPECT_FALSE(area.readOnly);
    EXPECT_EQ(area.composer, &sessionText(u"c2"_s));
    EXPECT_EQ(sessionText(u"c2"_s).text(), u"second task"_s);

    // Spying on both sides shows that one edit fires each controller exactly once. An edit
    // bouncing back between the mirrors would push the counts past 1.
    QSignalSpy serviceChanged(&editor->composer(), &ComposerTextController::changed);
    QSignalSpy sessionChanged(&sessionText(u"c2"_s), &ComposerTextController::changed);
    sessionText(u"c2"_s).setValue(typed(u"second task!"_s));
    EXPECT_EQ(serviceChanged.count(), 1);
    EXPECT_EQ(sessionChanged.count(), 1);
    EXPECT_EQ(editor->composer().text(), u"second task!"_s);

    // An undo or a reload in the service reaches the tab's text without coming back.
    editor->composer().setValue(typed(u"second"_s));
    EXPECT_EQ(sessionText(u"c2"_s).text(), u"second"_s);
    // Each side changed once more, not twice, so the mirrored value was not echoed back into the
    // service.
    EXPECT_EQ(serviceChanged.count(), 2);
    EXPECT_EQ(sessionChanged.count(), 2);
}

TEST_F(NotepadModeScreenStateTest, ATabsTextIsKeptWhileAnotherTaskIsShown)
{
    editor->selectConversation(u"c2"_s);
    state();
    sessionText(u"c2"_s).setValue(typed(u"kept"_s));
    // Switching away from c2 keeps its session and its typed text while c1 becomes the shown task.
    state().selectConversation(u"c1"_s, u"p1"_s);
    EXPECT_EQ(state().displayedConversationId(), u"c1"_s);
    EXPECT_EQ(sessionText(u"c2"_s).text(), u"kept"_s);
    // Typing in c1 leaves c2's text alone.
    sessionText(u"c1"_s).setValue(typed(u"first"_s));
    EXPECT_EQ(sessionText(u"c2"_s).text(), u"kept"_s);
    EXPECT_EQ(editor->composer().text(), u"first"_s);
    // Tabs keep the order they were opened in: c2 was opened first, and showing c1 appended it.
    EXPECT_EQ(mode.state().openConversationIds, (QStringList{u"c2"_s, u"c1"_s}));
}

// --- the editor area and the guard -----------------------------------------------------------

TEST_F(NotepadModeScreenStateTest, WithNothingSelectedAndNoTabsTheEditorIsEmpty)
{
    // Clears the selection before the state is built. With no saved tabs either, nothing can be
    // shown.
    editor->resetSelectedConversationView();
    EXPECT_EQ(state().editorArea().kind, NotepadEditorArea::Kind::empty);
}

TEST_F(NotepadModeScreenStateTest, DuringASwitchARememberedTaskShowsReadOnlyAndANewOneLoads)
{
    editor->selectConversation(u"c2"_s);
    state();
    editor->selectConversation(u"c1"_s);
    // Precondition for the read-only case: c2's session outlived the switch to c1.
    ASSERT_NE(mode.editorSessionFor(u"c2"_s), nullptr);
    std::optional<NotepadEditorArea> during;
    // The lambda runs while navigation toward c2 is under way, so editorArea() reports the
    // mid-switch view. The second argument names the target task.
    state().runNavigation([&] { during = state().editorArea(); }, u"c2"_s);
    EXPECT_EQ(during->kind, NotepadEditorArea::Kind::editor);
    EXPECT_TRUE(during->readOnly);
    EXPECT_EQ(during->composer, &sessionText(u"c2"_s));

    // With c2's tab closed there is no session to show, so the same switch reports loading
    // instead.
    mode.closeConversation(u"c2"_s);
    state().runNavigation([&] { during = state().editorArea(); }, u"c2"_s);
    EXPECT_EQ(during->kind, NotepadEditorArea::Kind::loading);
}

TEST_F(NotepadModeScreenStateTest, AFailingSwitchShowsTheLiveTaskAgainAndPassesTheFailureOn)
{
    editor->selectConversation(u"c2"_s);
    state();
    editor->selectConversation(u"c1"_s);
    // The exception leaves runNavigation, yet the state has already ended the navigation and gone
    // back to the live task c1 by the time it reaches the test.
    EXPECT_THROW(state().runNavigation([] { throw std::runtime_error("refused"); }, u"c2"_s),
                 std::runtime_error);
    EXPECT_EQ(state().displayedConversationId(), u"c1"_s);
    EXPECT_FALSE(state().isNavigating());
    EXPECT_FALSE(state().editorArea().readOnly);
}

TEST_F(NotepadModeScreenStateTest, ANavigationStartedDuringAnotherIsDropped)
{
    state();
    int inner = 0;
    // The inner call arrives while the outer navigation runs and is dropped rather than deferred.
    // Had it been deferred, the later call would leave inner at 2, not 1.
    state().runNavigation([&] { state().runNavigation([&] { ++inner; }); });
    EXPECT_EQ(inner, 0);
    state().runNavigation([&] { ++inner; });
    EXPECT_EQ(inner, 1);
}

TEST_F(NotepadModeScreenStateTest, NothingRunsWhileTheModeChangesThenTheComposerGetsTheFocus)
{
    editor->selectConversation(u"c2"_s);
    state();
    // Flushes the focus steps queued while the state was being built and zeros the counter, so
    // only focus caused by the transition's end is counted.
    host.runFrame();
    host.composerFocus = 0;
    // While the mode changes, create, exit and select are all ignored, and the editor area is
    // read-only.
    state().setModeTransitioning(true);
    state().createTask();
    state().exit();
    state().selectConversation(u"c1"_s);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(state().editorArea().readOnly, true);

    state().setModeTransitioning(false);
    // The frame after the transition ends delivers exactly one composer focus.
    host.runFrame();
    EXPECT_EQ(host.composerFocus, 1);
    // The exit attempted during the transition was dropped, not deferred, so a fresh call is
    // needed to count a single exit.
    state().exit();
    EXPECT_EQ(exits, 1);
}

// --- selections, tabs and commands -----------------------------------------------------------

TEST_F(NotepadModeScreenStateTest, ASelectionMadeByTheWorkspaceOpensItsTab)
{
    state();
    // Selected in the service after the state exists. The state reacts by opening and activating
    // the tab and asking the host for an animated reveal.
    editor->selectConversation(u"c2"_s);
    EXPECT_TRUE(mode.state().openConversationIds.contains(u"c2"_s));
    EXPECT_EQ(mode.state().activeConversationId, u"c2"_s);
    EXPECT_EQ(state().displayedConversationId(), u"c2"_s);
    EXPECT_EQ(host.reveals.last(), u"c2 animated"_s);
}

TEST_F(NotepadModeScreenStateTest, TabsOfTasksGoneSinceCloseAfterTheFirstList)
{
    // Saved tabs include "gone", an id with no task in the library. c2 is saved as the active tab.
    preferences.setString(
        u"workspace.notepad.openTabs.default"_s,
        uR"({"conversationIds":["c1","gone","c2"],"activeConversationId":"c2"})"_s);
    NotepadModeController restored(store, clock);
    restored.restore();
    // Built without exit or shortcut callbacks and never attached to the handle; only pruning is
    // under test here.
    NotepadModeScreenState notepad(NotepadModeScreenServices{.editor = *editor, .mode = restored},
                                   host);
    // The first list lacks "gone", so after the next frame that tab is dropped while c1 and c2
    // stay in order.
    notepad.setConversationRecords({record(u"c1"_s, u"p1"_s), record(u"c2"_s, u"p2"_s)});
    host.runFrame();
    EXPECT_EQ(restored.state().openConversationIds, (QStringList{u"c1"_s, u"c2"_s}));
    // Only the first list counts.
    notepad.setConversationRecords({record(u"c1"_s, u"p1"_s)});
    host.runFrame();
    EXPECT_EQ(restored.state().openConversationIds, (QStringList{u"c1"_s, u"c2"_s}));

    // With none missing the tabs are not touched (nothing is written).
    preferences.remove(u"workspace.notepad.openTabs.default"_s);
    NotepadModeScreenState again(NotepadModeScreenServices{.editor = *editor, .mode = restored},
                                 host);
    again.setConversationRecords({record(u"c1"_s, u"p1"_s), record(u"c2"_s, u"p2"_s)});
    host.runFrame();
    EXPECT_FALSE(preferences.contains(u"workspace.notepad.openTabs.default"_s));
}

TEST_F(NotepadModeScreenStateTest, ANewTaskLandsInTheFilteredProjectAsTheLastActiveTab)
{
    struct Case
    {
        std::optional<QString> filter;
        QString expectedProject;
    };
    // Two cases: with project p2 filtered, the task goes to p2; with no filter, it goes to
    // project_no_project.
    for (const Case& c : {Case{u"p2"_s, u"p2"_s}, Case{std::nullopt, u"project_no_project"_s}}) {
        SCOPED_TRACE(c.expectedProject.toStdString());
        editor->setProjectFilter(c.filter);
        editor->selectConversation(u"c2"_s);
        state();
        // Toggles the target group first, so the test can check that creating a task leaves the
        // group expanded.
        mode.toggleProjectGroup(c.expectedProject);
        state().createTask();
        const std::optional<QString> created = editor->selectedConversationId();
        ASSERT_TRUE(created && *created != u"c2"_s);
        EXPECT_EQ(conversations.getById(*created)->projectId, c.expectedProject);
        // The new task is appended as the last open tab, made active, and put first among the
        // recently created.
        EXPECT_EQ(mode.state().openConversationIds.last(), *created);
        EXPECT_EQ(mode.state().activeConversationId, created);
        EXPECT_EQ(mode.state().recentlyCreatedConversationIds.first(), *created);
        EXPECT_FALSE(mode.isProjectGroupCollapsed(c.expectedProject));
        // Destroyed each round so the next case builds a fresh state under its own filter.
        destroyState();
    }
}

TEST_F(NotepadModeScreenStateTest, ShortcutsActOnTheShownTaskAndItsOpenPrompt)
{
    editor->selectConversation(u"c2"_s);
    // No records have been given yet, so the state cannot find c2's record and the task shortcut
    // callback is not called.
    state().invokeConversationShortcut(NotepadConversationShortcutAction::togglePin);
    EXPECT_TRUE(shortcutTasks.isEmpty()); // no task list yet
    state().setConversationRecords({record(u"c2"_s, u"p2"_s)});
    state().invokeConversationShortcut(NotepadConversationShortcutAction::togglePin);
    // Acts on the shown task's open prompt, d2, which is c2's only prompt.
    state().invokePromptShortcut(NotepadPromptShortcutAction::copyPrimary);
    EXPECT_EQ(shortcutTasks, QStringList{u"c2"_s});
    EXPECT_EQ(shortcutPrompts, QStringList{u"d2"_s});
}

TEST_F(NotepadModeScreenStateTest, APromptCommandGivesTheEditorTheKeysOnlyOnceItsViewCloses)
{
    editor->selectConversation(u"c2"_s);
    state();
    host.runFrame();
    host.composerFocus = 0;
    // start() marks the promise running; its future stays unfinished until finish() ends the
    // command.
    promptCommandClosed.start();
    state().invokePromptShortcut(NotepadPromptShortcutAction::openVersionHistory);
    // Events are processed and a frame is run, yet with the future unfinished the composer is not
    // given focus.
    QCoreApplication::processEvents();
    host.runFrame();
    EXPECT_EQ(host.composerFocus, 0) << "the sheet keeps Escape while it is open";

    promptCommandClosed.finish();
    // Once the future has finished, both an event pass and a frame are needed before the composer
    // gets focus, exactly once.
    QCoreApplication::processEvents();
    host.runFrame();
    EXPECT_EQ(host.composerFocus, 1);
}

TEST_F(NotepadModeScreenStateTest, PreviousAndNextFollowTheBarWithoutWrapping)
{
    editor->selectConversation(u"c1"_s);
    state().setConversationRecords({record(u"c1"_s, u"p1"_s), record(u"c2"_s, u"p2"_s)});
    state().setVisibleConversationIds({u"c1"_s, u"c2"_s});
    // c1 is the first visible id, so stepping back stays on it. Likewise the second step forward
    // stays on c2, the last: stepping clamps rather than wrapping.
    state().selectAdjacentConversation(-1);
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    state().selectAdjacentConversation(1);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    state().selectAdjacentConversation(1);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
}

TEST_F(NotepadModeScreenStateTest, ADetachedHandleAnswersFalseAndDoesNothing)
{
    editor->selectConversation(u"c2"_s);
    host.composerFocused = true;
    // Moves the task bar to the left, the placement in which the status filter can open, so
    // canOpenStatusFilter answers true while attached.
    mode.toggleTaskBarPlacement();
    state();
    // While attached, the handle passes questions through to the state, which reads the host's
    // composerFocused flag.
    EXPECT_TRUE(handle.hasComposerFocus());
    EXPECT_TRUE(handle.canOpenStatusFilter());
    destroyState();
    EXPECT_FALSE(handle.hasComposerFocus());
    EXPECT_FALSE(handle.canOpenStatusFilter());
    // Commands on a detached handle do nothing: no task is created and the selection stays on c2.
    handle.createTask();
    handle.startNewPrompt();
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
}

TEST_F(NotepadModeScreenStateTest, TheTaskSearchShortcutReachesTheTaskBarUnlessTheScreenIsBusy)
{
    editor->selectConversation(u"c2"_s);
    state();
    handle.focusTaskSearch();
    EXPECT_EQ(host.taskSearchFocus, 1);
    state().setModeTransitioning(true);
    // A transition in progress blocks the shortcut, so the count stays at 1.
    handle.focusTaskSearch();
    EXPECT_EQ(host.taskSearchFocus, 1);
    state().setModeTransitioning(false);
    destroyState();
    // After the state is destroyed the handle no longer reaches the host.
    handle.focusTaskSearch();
    EXPECT_EQ(host.taskSearchFocus, 1);
}

TEST_F(NotepadModeScreenStateTest, FindMatchesGoToTheEditorOrTheTaskBarThatShowsThem)
{
    using Target = WorkspaceQuickSearchTarget;
    struct Case
    {
        Target target;
        bool reachesEditor;
        bool reachesTaskBar;
    };
    // Prompt and composer text go to the editor, and task titles and project names go to the task
    // bar. Conversation card and conversation title targets reach neither.
    const Case cases[] = {
        {Target::dialogText, true, false},
        {Target::composerText, true, false},
        {Target::notepadTaskTitle, false, true},
        {Target::notepadProjectName, false, true},
        {Target::conversationCardTitle, false, false},
        {Target::conversationCardPreview, false, false},
        {Target::conversationTitle, false, false},
    };
    state();
    for (const Case& c : cases) {
        host.editorReveals.clear();
        host.taskBarReveals.clear();
        WorkspaceQuickSearchMatch match;
        // Only the entry id and the target are set; routing depends on the target alone.
        match.entryId = u"entry"_s;
        match.target = c.target;
        handle.revealQuickSearchMatch(match);
        // The target is streamed as its integer value, so a failure names the case that broke.
        EXPECT_EQ(host.editorReveals.size(), c.reachesEditor ? 1 : 0) << int(c.target);
        EXPECT_EQ(host.taskBarReveals.size(), c.reachesTaskBar ? 1 : 0) << int(c.target);
    }
    destroyState();
    // A default match sent to a detached handle must simply return; no reveal is recorded
    // anywhere.
    handle.revealQuickSearchMatch(WorkspaceQuickSearchMatch{});
}

// --- closing tabs ----------------------------------------------------------------------------

class NotepadTabClosingTest : public NotepadModeScreenStateTest
{
protected:
    // Adds c3 in p2 and c4 in p1, builds the state, then opens tabs in the order c1, c2, c3, c4.
    NotepadTabClosingTest()
    {
        addTask(u"c3"_s, u"p2"_s);
        addTask(u"c4"_s, u"p1"_s);
        state();
        for (const QString& id : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s})
            mode.openConversation(id);
    }
    // Selects through the service and asserts the state followed, so each closing case starts from
    // a known shown tab.
    void show(const QString& id)
    {
        editor->selectConversation(id);
        ASSERT_EQ(state().displayedConversationId(), id);
    }
};

TEST_F(NotepadTabClosingTest, ShownTabHandsOverToTheNextElseThePreviousElseNothing)
{
    show(u"c3"_s);
    // The second argument is the bar's order. c3 is shown, so the tab after it, c4, takes over.
    state().closeConversationTab(u"c3"_s, {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s});
    EXPECT_EQ(editor->selectedConversationId(), u"c4"_s);
    EXPECT_EQ(mode.state().openConversationIds, (QStringList{u"c1"_s, u"c2"_s, u"c4"_s}));

    // c4 is last in the bar, so the tab before it, c2, is selected.
    state().closeConversationTab(u"c4"_s, {u"c1"_s, u"c2"_s, u"c4"_s});
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);

    // A tab that is not shown closes alone.
    state().closeConversationTab(u"c1"_s, {u"c1"_s, u"c2"_s});
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    EXPECT_EQ(mode.state().openConversationIds, QStringList{u"c2"_s});

    // Closing the only remaining tab leaves no selection and an empty editor area.
    state().closeConversationTab(u"c2"_s, {u"c2"_s});
    EXPECT_EQ(editor->selectedConversationId(), std::nullopt);
    EXPECT_EQ(state().displayedConversationId(), std::nullopt);
    EXPECT_EQ(state().editorArea().kind, NotepadEditorArea::Kind::empty);
    EXPECT_TRUE(mode.state().openConversationIds.isEmpty());
}

TEST_F(NotepadTabClosingTest, ClosingAGroupSelectsTheFirstTabAfterItElseTheNearestBefore)
{
    // As the bar groups them: p1 (c1, c4), then p2 (c2, c3).
    const QStringList shown = {u"c1"_s, u"c4"_s, u"c2"_s, u"c3"_s};
    show(u"c4"_s);
    // The shown tab c4 is in the closed group. In the bar order the first tab after the group is
    // c2.
    state().closeProjectGroup({u"c1"_s, u"c4"_s}, shown);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
    EXPECT_EQ(mode.state().openConversationIds, (QStringList{u"c2"_s, u"c3"_s}));

    mode.openConversation(u"c1"_s);
    show(u"c3"_s);
    // No tab follows the p2 group in this order, so the nearest one before it, c1, is selected.
    state().closeProjectGroup({u"c2"_s, u"c3"_s}, {u"c1"_s, u"c2"_s, u"c3"_s});
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    EXPECT_EQ(mode.state().openConversationIds, QStringList{u"c1"_s});
}

TEST_F(NotepadTabClosingTest, NothingClosesWhileBlockedOrForATabThatIsNotOpen)
{
    show(u"c2"_s);
    const QStringList open = mode.state().openConversationIds;
    // "gone" has no open tab, so the call is ignored.
    state().closeConversationTab(u"gone"_s, open);
    state().setModeTransitioning(true);
    // While the mode changes, both the single close and the group close are ignored.
    state().closeConversationTab(u"c2"_s, open);
    state().closeProjectGroup({u"c2"_s, u"c3"_s}, open);
    EXPECT_EQ(mode.state().openConversationIds, open);
    EXPECT_EQ(editor->selectedConversationId(), u"c2"_s);
}

} // namespace
} // namespace vellora
