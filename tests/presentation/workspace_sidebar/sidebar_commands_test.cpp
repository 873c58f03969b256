/*
 * Drives SidebarCommands against a real editor library and checks what each command leaves behind:
 * the order of the screen callbacks, the editor and search project filters, stored preferences,
 * new rows in the database, clipboard text and toasts. The fixture wires the commands to recording
 * callbacks that log, on every call, which project the editor and the search were filtering at
 * that moment. This shows whether a filter changed before or after a given callback. Table-driven
 * tests run several rows on one fixture, so a row either undoes its database changes or advances
 * the clock before the next. The last test checks the free adjacentConversationId helper on its
 * own.
 */
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_search_service.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/recording_text_clipboard.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The sidebar's commands on a real library (project p1 with task c1), with recording stand-ins
// for the screen's callbacks, the clipboard and the toasts.
class SidebarCommandsTest : public test::EditorTest
{
protected:
    // Adds a second project p2 with its own task c2, so project switches have a target besides p1
    // and c1.
    SidebarCommandsTest()
        : search(std::make_unique<test::ManualSearchRunner>(*database, db()), clock)
    {
        makeEditor(false);
        addProject(u"p2"_s, u"Beta"_s);
        addTask(u"c2"_s, u"p2"_s);
    }

    SidebarCommands& commands()
    {
        // Built on first use and then reused for the rest of the test, so all commands in one test
        // share one SidebarCommands and one set of callbacks. m_commands is declared last, so it
        // is destroyed before the fixture members it was given.
        if (!m_commands) {
            m_commands = std::make_unique<SidebarCommands>(
                SidebarCommandServices{
                    .editor = *editor,
                    .search = search,
                    .projects = projects,
                    .preferences = preferences,
                    .clipboard = clipboard,
                    .controller = controller,
                    .showToast =
                        [this](const QString& message, PromptCopyToastTone tone) {
                            // Toasts are kept with their tone so tests can tell a success message
                            // from an error.
                            toasts.append({message, tone});
                        },
                },
                callbacks());
        }
        return *m_commands;
    }

    // Each callback notes what the editor and the search showed when it ran.
    SidebarScreenCallbacks callbacks()
    {
        // Reads both filters at the moment a callback fires, with "all" standing for no project
        // filter. Comparing the editor part with the search part shows whether the two were
        // switched together.
        const auto where = [this] {
            return u"(editor %1, search %2)"_s.arg(editor->projectFilterId().value_or(u"all"_s),
                                                   search.projectFilter().value_or(u"all"_s));
        };
        return {
            .rememberPreviousProjectSelection =
                [this, where](const std::optional<QString>& id) {
                    calls.append(u"remember "_s + id.value_or(u"all"_s) + u" "_s + where());
                },
            .persistViewState = [this, where] { calls.append(u"persist "_s + where()); },
            .restoreProjectViewState =
                [this, where](const std::optional<QString>& id) {
                    calls.append(u"restore "_s + id.value_or(u"all"_s) + u" "_s + where());
                },
            .restoreMainShortcutFocus = [this] { calls.append(u"main focus"_s); },
            .preserveNavigationHistory = [this] { calls.append(u"history"_s); },
            .conversationOpened = [this] { calls.append(u"opened"_s); },
        };
    }

    WorkspaceSearchService search;
    InMemoryPreferenceStore preferences;
    test::RecordingTextClipboard clipboard;
    SidebarController controller;
    QList<std::pair<QString, PromptCopyToastTone>> toasts;
    // One entry per callback run, in call order. Tests clear it so they can look at a single
    // command.
    QStringList calls;

private:
    std::unique_ptr<SidebarCommands> m_commands;
};

TEST_F(SidebarCommandsTest, AProjectSwitchSavesSwitchesStoresAndRestoresInOrder)
{
    editor->selectConversation(u"c1"_s);
    commands().selectProject(u"p2"_s);

    // Switching away from the current filter first persists the view under the old filter and
    // remembers the new choice. Only then are both filters set to p2, so the restore and the final
    // persist already see p2 in the editor and the search.
    EXPECT_EQ(calls, QStringList({
                         u"persist (editor all, search all)"_s,
                         u"remember p2 (editor all, search all)"_s,
                         u"restore p2 (editor p2, search p2)"_s,
                         u"persist (editor p2, search p2)"_s,
                     }));
    EXPECT_EQ(preferences.string(sidebar_preferences::selectedProjectFilterKey), u"p2"_s);
    EXPECT_FALSE(editor->selectedConversationId()) << "a new project starts without a task";
}

TEST_F(SidebarCommandsTest, TheSelectedProjectAgainSkipsTheFirstSaveAndTheReset)
{
    // The first call makes p1 the current filter. After c1 is selected and the log is cleared, the
    // second call is a reselection.
    commands().selectProject(u"p1"_s);
    editor->selectConversation(u"c1"_s);
    calls.clear();

    commands().selectProject(u"p1"_s);
    // Reselecting the shown project drops the leading persist and keeps task c1 selected, but
    // still remembers, restores and persists.
    EXPECT_EQ(calls, QStringList({
                         u"remember p1 (editor p1, search p1)"_s,
                         u"restore p1 (editor p1, search p1)"_s,
                         u"persist (editor p1, search p1)"_s,
                     }));
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
}

TEST_F(SidebarCommandsTest, AllProjectsRemovesTheStoredProject)
{
    commands().selectProject(u"p2"_s);
    // nullopt stands for all projects. The stored key is removed rather than written, and both
    // filters are cleared.
    commands().selectProject(std::nullopt);

    EXPECT_FALSE(preferences.string(sidebar_preferences::selectedProjectFilterKey));
    EXPECT_FALSE(editor->projectFilterId());
    EXPECT_FALSE(search.projectFilter());
}

TEST_F(SidebarCommandsTest, ANewProjectIsCreatedAndShown)
{
    // The name is given padded with spaces and stored trimmed. The created project's id becomes
    // the filter in both the editor and the search.
    commands().createProject(u"  Gamma "_s);

    const std::optional<QString> shown = editor->projectFilterId();
    ASSERT_TRUE(shown);
    EXPECT_EQ(projects.getById(*shown)->name, u"Gamma"_s);
    EXPECT_EQ(search.projectFilter(), shown);
}

TEST_F(SidebarCommandsTest, AMissingProjectIsClearedOnlyWhenItIsGoneFromThePicker)
{
    const QString archive = u"UPDATE projects SET archived_at = 5 WHERE id = 'p2'"_s;
    // The first three rows clear because p2 is deleted, archived or pending deletion. The fourth
    // keeps p2, since it still exists unarchived. The last keeps it because the predicate reports
    // that the selection has moved on.
    const struct
    {
        const char* name;
        QStringList statements;
        bool markedPendingDelete;
        bool stillSelected;
        bool cleared;
    } cases[] = {
        {"deleted for good",
         {u"DELETE FROM conversations WHERE project_id = 'p2'"_s,
          u"DELETE FROM projects WHERE id = 'p2'"_s},
         false,
         true,
         true},
        {"archived", {archive}, false, true, true},
        {"awaiting deletion", {}, true, true, true},
        {"just made, not listed yet", {}, false, true, false},
        {"the user moved on meanwhile", {archive}, false, false, false},
    };
    for (const auto& row : cases) {
        commands().selectProject(u"p2"_s);
        for (const QString& statement : row.statements)
            db().execute(statement, {});
        if (row.markedPendingDelete)
            markPendingDelete(SyncEntityType::project, u"p2"_s);
        // The predicate tells the command whether p2 is still the selection. In the last row it
        // returns false, so even an archived p2 is left as the filter.
        commands().reconcileMissingProjectSelection(u"p2"_s, [&row] { return row.stillSelected; });
        EXPECT_EQ(!editor->projectFilterId().has_value(), row.cleared) << row.name;
        // Checked again whenever a build finds it missing: not once for good.
        if (!row.cleared && row.stillSelected) {
            // Only the "just made" row gets here. Archiving p2 now makes a second reconcile clear
            // it.
            db().execute(archive, {});
            commands().reconcileMissingProjectSelection(u"p2"_s, [] { return true; });
            EXPECT_FALSE(editor->projectFilterId()) << row.name << ", then archived";
        }
        // Puts p2 back for the next row: the insert recreates it if the first row deleted it (OR
        // IGNORE leaves an existing row alone), then it is unarchived and its pending-delete mark
        // is removed.
        db().execute(u"INSERT OR IGNORE INTO projects (id, name, normalized_name, created_at,"
                     u" updated_at) VALUES ('p2', 'Beta', 'beta', 1, 1)"_s,
                     {});
        db().execute(u"UPDATE projects SET archived_at = NULL WHERE id = 'p2'"_s, {});
        markPendingDelete(SyncEntityType::project, u"p2"_s, false);
    }
}

TEST_F(SidebarCommandsTest, ANewTaskIsMadeAsTheBehaviourCapturedBeforeTheDialogSays)
{
    // Titles are trimmed, and a title of only spaces becomes "Untitled task". The priority is
    // taken unchanged from the dialog result.
    const struct
    {
        const char* name;
        NewTaskCreationBehavior behavior;
        NewTaskDialogResult result;
        QString expectedTitle;
        bool selected;
    } cases[] = {
        {"selected and revealed",
         NewTaskCreationBehavior::selectAndReveal(),
         {u" Plan "_s, 4},
         u"Plan"_s,
         true},
        {"while typing in the composer",
         NewTaskCreationBehavior::whileTypingInComposer(),
         {u"Side task"_s, 2},
         u"Side task"_s,
         false},
        {"a title of spaces",
         NewTaskCreationBehavior::selectAndReveal(),
         {u"   "_s, 3},
         u"Untitled task"_s,
         true},
    };
    for (const auto& row : cases) {
        // Each row starts with c1 selected, so selecting the new task shows up as a change of
        // selection.
        editor->selectConversation(u"c1"_s);
        calls.clear();
        bool composerFocused = false;
        // The second function is what the resolver calls to refocus the composer. It sets
        // composerFocused so the test can see whether the behaviour asked for that.
        const NewTaskCreationBehaviorResolver resolver([] { return false; },
                                                       [&] { composerFocused = true; });
        commands().finishNewTask(row.behavior, resolver, row.result);

        // The row's task is the one with the latest createdAt. The clock advance at the end of
        // each row keeps earlier rows' tasks from tying with it.
        const auto made = ConversationRepository::readListOrder(db());
        const auto newest =
            std::ranges::max_element(made, {}, &ConversationListOrderRecord::createdAt);
        ASSERT_NE(newest, made.end()) << row.name;
        EXPECT_EQ(newest->derivedTitle, row.expectedTitle) << row.name;
        EXPECT_EQ(newest->priority, row.result.priority) << row.name;
        // selectAndReveal selects the new task, queues a creation reveal on the controller and
        // fires the opened callback, while whileTypingInComposer does none of these. Main focus is
        // restored exactly when the behaviour does not refocus the composer.
        EXPECT_EQ(editor->selectedConversationId() == newest->id, row.selected) << row.name;
        EXPECT_EQ(controller.pendingReveal() ==
                      SidebarConversationRevealRequest::creation(newest->id),
                  row.selected)
            << row.name;
        EXPECT_EQ(composerFocused, row.behavior.refocusesComposer) << row.name;
        EXPECT_EQ(calls.contains(u"opened"_s), row.selected) << row.name;
        EXPECT_EQ(calls.contains(u"main focus"_s), !row.behavior.refocusesComposer) << row.name;
        clock.advance(10);
    }
}

TEST_F(SidebarCommandsTest, TheFocusComesBackWhenTheDialogIsCancelledOrCreationFails)
{
    // Cancelling, which gives no dialog result, still hands focus back to the main shortcuts and
    // does nothing else.
    const NewTaskCreationBehaviorResolver resolver([] { return false; }, [] {});
    commands().finishNewTask(NewTaskCreationBehavior::selectAndReveal(), resolver, std::nullopt);
    EXPECT_EQ(calls, QStringList({u"main focus"_s}));

    calls.clear();
    // With the library lock held, creating the task throws. The main focus callback has already
    // run by the time the exception leaves finishNewTask.
    holdLibraryLock();
    EXPECT_ANY_THROW(commands().finishNewTask(NewTaskCreationBehavior::selectAndReveal(), resolver,
                                              NewTaskDialogResult{u"x"_s, 3}));
    EXPECT_EQ(calls, QStringList({u"main focus"_s}));
}

TEST_F(SidebarCommandsTest, InitialSnippetsAreCopiedJoinedByLineBreaks)
{
    // The predicate tells the command whether the sidebar is still shown when the copy finishes. A
    // false answer silences the toast.
    const auto mounted = [] {
        return true;
    };
    commands().copyInitialSnippets(mounted);
    EXPECT_TRUE(toasts.isEmpty()) << "nothing marked: nothing to say";

    // With two initial snippets saved, the clipboard gets their two texts joined by a single
    // newline, with no trailing one.
    snippets.saveSnippet(u"First"_s, std::nullopt, true, 1, u"a"_s);
    snippets.saveSnippet(u"Second"_s, std::nullopt, true, 2, u"b"_s);
    commands().copyInitialSnippets(mounted);
    EXPECT_EQ(clipboard.text, u"First\nSecond"_s);
    EXPECT_EQ(toasts.last(),
              std::pair(SidebarCommands::snippetsCopiedMessage, PromptCopyToastTone::success));

    // A failing clipboard turns the success toast into the error toast.
    clipboard.fails = true;
    commands().copyInitialSnippets(mounted);
    EXPECT_EQ(toasts.last(),
              std::pair(SidebarCommands::copyFailedMessage, PromptCopyToastTone::error));

    toasts.clear();
    commands().copyInitialSnippets([] { return false; });
    EXPECT_TRUE(toasts.isEmpty()) << "a sidebar that went says nothing";
}

TEST_F(SidebarCommandsTest, ABackgroundTapClosesAnUnsavedPromptOrStartsANewOne)
{
    commands().handleBackgroundTap();
    EXPECT_TRUE(calls.isEmpty()) << "nothing selected: nothing to do";

    editor->selectConversation(u"c1"_s);
    // A task selected with no dialog counts as an unsaved prompt, so the tap records the history
    // callback and clears the selection.
    ASSERT_FALSE(editor->editorContext()->isPersisted);
    commands().handleBackgroundTap();
    EXPECT_EQ(calls, QStringList({u"history"_s}));
    EXPECT_FALSE(editor->selectedConversationId());

    // Once the saved dialog d1 is open, the tap keeps task c1 but replaces d1 with a new draft.
    addDialog(u"d1"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    ASSERT_TRUE(editor->editorContext()->isPersisted);
    commands().handleBackgroundTap();
    EXPECT_EQ(editor->selectedConversationId(), u"c1"_s);
    EXPECT_NE(editor->editorContext()->dialogId, u"d1"_s) << "a fresh draft in the same task";
}

TEST_F(SidebarCommandsTest, GroupingsBecomePreferencesOnlyForTheTaskList)
{
    using namespace sidebar_preferences;
    WorkspaceSidebarQuickActionController& quickActions = controller.quickActions();
    const bool status = quickActions.isStatusGroupingEnabled();

    // Each setter returns true when the value changed and writes its preference. Repeating the
    // same value returns false and writes nothing.
    EXPECT_TRUE(commands().setStatusGroupingEnabled(!status));
    EXPECT_TRUE(commands().setPriorityGroupingEnabled(true));
    EXPECT_FALSE(commands().setPriorityGroupingEnabled(true)) << "no change, no write";
    EXPECT_EQ(preferences.boolean(statusGroupingKey), !status);
    EXPECT_EQ(preferences.boolean(priorityGroupingKey), true);

    // In search mode the setters act on the search's own grouping. They still report a change, but
    // the stored preferences keep the task-list values.
    quickActions.enterSearchMode();
    EXPECT_TRUE(commands().setStatusGroupingEnabled(status));
    EXPECT_TRUE(commands().setPriorityGroupingEnabled(true));
    quickActions.exitSearchMode();
    EXPECT_EQ(preferences.boolean(statusGroupingKey), !status) << "a search writes nothing";
    // Back in the task list, priority grouping is still on, so turning it off reports a change.
    // Done through the quick-action controller directly, this leaves the stored preference at
    // true.
    EXPECT_TRUE(quickActions.setCurrentPriorityGroupingEnabled(false));
    EXPECT_EQ(preferences.boolean(priorityGroupingKey), true);

    // readStoredPreferences reads back all three stored values, including the badge visibility
    // written just above.
    commands().storePriorityBadgeVisibility(false);
    const SidebarStoredPreferences stored = commands().readStoredPreferences();
    EXPECT_EQ(stored.statusGrouping, !status);
    EXPECT_EQ(stored.priorityGrouping, true);
    EXPECT_EQ(stored.priorityBadgeVisibility, false);
}

TEST(AdjacentConversationTest, StepsOverSeparatorsAndStopsAtEitherEnd)
{
    // Separators are entries in the list but are never returned. Stepping forward from b passes
    // over DONE to reach c.
    const ConversationListEntries entries{
        ConversationStatusSeparatorEntry{u"OPEN"_s, 2, false},
        ConversationIdListEntry{u"a"_s, {}},
        ConversationIdListEntry{u"b"_s, {}},
        ConversationStatusSeparatorEntry{u"DONE"_s, 1, false},
        ConversationIdListEntry{u"c"_s, {}},
    };
    // A step past either end, a zero step, no selection and an id absent from the list all give
    // nullopt.
    const struct
    {
        std::optional<QString> selected;
        int step;
        std::optional<QString> expected;
    } cases[] = {
        {u"b"_s, 1, u"c"_s},
        {u"b"_s, -1, u"a"_s},
        {u"c"_s, 1, std::nullopt},
        {u"a"_s, -1, std::nullopt},
        {u"a"_s, 0, std::nullopt},
        {std::nullopt, 1, std::nullopt},
        {u"hidden"_s, 1, std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(adjacentConversationId(entries, row.selected, row.step), row.expected)
            << row.selected.value_or(u"none"_s).toStdString() << " " << row.step;
    }
}

} // namespace
} // namespace vellora
