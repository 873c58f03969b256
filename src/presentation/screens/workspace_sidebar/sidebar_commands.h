#pragma once

#include "application/services/prompt_copy_toast.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog_creation_behavior.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

class ConversationEditorService;
class PlainTextClipboard;
class PreferenceStore;
class ProjectRepository;
class SidebarController;
class WorkspaceSearchService;

namespace sidebar_preferences {
inline const QString statusGroupingKey = QStringLiteral("workspace.statusGrouping");
inline const QString priorityGroupingKey = QStringLiteral("workspace.priorityGrouping");
inline const QString priorityBadgeVisibilityKey =
    QStringLiteral("workspace.priorityBadgeVisibility");
inline const QString selectedProjectFilterKey = QStringLiteral("workspace.selectedProjectFilter");
} // namespace sidebar_preferences

// What the screen around the sidebar does for it. Every callback may be left empty.
struct SidebarScreenCallbacks
{
    // The project about to be selected (none: all projects), before the switch.
    std::function<void(const std::optional<QString>& projectId)> rememberPreviousProjectSelection{};
    // Saves the view state of the project shown now.
    std::function<void()> persistViewState{};
    // Shows the saved view state of that project, when there is one.
    std::function<void(const std::optional<QString>& projectId)> restoreProjectViewState{};
    std::function<void()> restoreMainShortcutFocus{};
    // Before the sidebar clears the selection, so that "back" can still return to the task.
    std::function<void()> preserveNavigationHistory{};
    // After the sidebar opened a task, a prompt or a snippet.
    std::function<void()> conversationOpened{};
    // Brings the composer into view with the focus.
    std::function<void()> revealComposer{};
    std::function<void()> syncNow{};
    // The header's "Open navigation" button; none: no button.
    std::function<void()> openNavigationDrawer{};
    // None until there is a board to open: its button stays hidden.
    std::function<void()> openKanbanBoard{};
    // Runs a project switch after the one running has ended; none: at once.
    std::function<void(std::function<void()> change)> runProjectSwitch{};
};

struct SidebarCommandServices
{
    ConversationEditorService& editor;
    WorkspaceSearchService& search;
    ProjectRepository& projects;
    PreferenceStore& preferences;
    PlainTextClipboard& clipboard;
    SidebarController& controller;
    std::function<void(const QString& message, PromptCopyToastTone tone)> showToast{};
};

// The grouping settings kept as preferences, read once when a sidebar starts.
struct SidebarStoredPreferences
{
    std::optional<bool> statusGrouping;
    std::optional<bool> priorityGrouping;
    std::optional<bool> priorityBadgeVisibility;
};

// The sidebar's commands that change the library, the editor or the preferences, without the
// views: the project switch, the end of the new-task flow, the copy of the initial snippets, the
// background tap and the grouping toggles with the preferences they write. Each runs to its end
// on the calling thread; a failure is the caller's to report, except the clipboard's.
class SidebarCommands
{
public:
    static inline const QString snippetsCopiedMessage = QStringLiteral("Initial snippets copied.");
    static inline const QString copyFailedMessage =
        QStringLiteral("Copying to the clipboard failed.");

    SidebarCommands(SidebarCommandServices services, SidebarScreenCallbacks callbacks);

    const SidebarScreenCallbacks& callbacks() const { return m_callbacks; }

    // The picker's choice: the task view starts over when the project changes.
    void selectProject(const std::optional<QString>& projectId);
    // Saves the old project's view state (only when the project changes), switches editor and
    // search, stores the choice and shows the new project's saved view state.
    void setProjectFilterSelection(const std::optional<QString>& projectId,
                                   bool resetConversationView = false);
    // Creates the project and shows it; throws when it cannot be stored.
    void createProject(const QString& name);
    // A filter on a project the picker does not list: cleared when the project is gone from
    // the picker's list for good (archived, deleted, or awaiting deletion) and the user still
    // has it selected. A project just made but not listed yet stays.
    void reconcileMissingProjectSelection(const QString& projectId,
                                          const std::function<bool()>& isStillSelected);

    // What follows a closed new-task dialog. The focus goes back however it ends.
    void finishNewTask(const NewTaskCreationBehavior& behavior,
                       const NewTaskCreationBehaviorResolver& resolver,
                       const std::optional<NewTaskDialogResult>& result);

    // The texts of the snippets marked for new tasks, on the clipboard; nothing when none is.
    // `isMounted` is asked after the load, as the sidebar may have gone meanwhile.
    void copyInitialSnippets(const std::function<bool()>& isMounted);

    // A press on the sidebar that no control took: an unsaved prompt closes with its task, a
    // saved one makes way for a new prompt in the same task.
    void handleBackgroundTap();

    // Each returns whether the setting changed; the task list's values become preferences,
    // a search's do not.
    bool setStatusGroupingEnabled(bool enabled);
    bool setPriorityGroupingEnabled(bool enabled);
    void storePriorityBadgeVisibility(bool visible);
    SidebarStoredPreferences readStoredPreferences() const;

private:
    void storeBoolean(const QString& key, bool value);

    SidebarCommandServices m_services;
    SidebarScreenCallbacks m_callbacks;
};

// The task `step` rows away from the selected one in the shown list (separators skipped), or
// none at either end, when nothing is selected or the selected task is not shown.
std::optional<QString> adjacentConversationId(const ConversationListEntries& entries,
                                              const std::optional<QString>& selectedId, int step);

} // namespace vellora
