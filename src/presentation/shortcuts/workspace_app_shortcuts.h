#pragma once

#include "core/target_platform.h"
#include "presentation/shortcuts/shortcut_key_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

// A trigger key with the modifiers that must be held with it, exactly: left and right keys of a
// modifier count alike and Num Lock does not matter.
struct KeyCombination
{
    Qt::Key trigger = Qt::Key_unknown;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    // Whether the event's key is the trigger with exactly these modifiers held (the phase is the
    // binding's concern).
    bool accepts(const ShortcutKeyEvent& event) const;
    // The flagged modifiers as the toolkit names them.
    Qt::KeyboardModifiers modifiers() const;

    bool operator==(const KeyCombination&) const = default;
};

// Where and how the shortcut guide lists a binding. Bindings with one guide id in one section
// share a guide row.
struct WorkspaceShortcutGuideMetadata
{
    QString guideId;
    QString sectionTitle;
    QString label;

    bool operator==(const WorkspaceShortcutGuideMetadata&) const = default;
};

// One keyboard shortcut: its key combinations, its action, when it is enabled and how the guide
// lists it. The predicates are asked at every key event and every guide build, so a binding
// follows the screen without being rebuilt.
struct WorkspaceShortcutBinding
{
    QString id;
    QList<KeyCombination> activators;
    std::function<void()> onInvoke;
    // None: always enabled.
    std::function<bool()> isEnabled;
    // None: listed in the guide whenever it has guide metadata.
    std::function<bool()> isGuideVisible;
    // A further way to match, besides the activators.
    std::function<bool(const ShortcutKeyEvent&)> extraMatcher;
    std::optional<WorkspaceShortcutGuideMetadata> guideMetadata;

    // Only a key-down of an enabled binding matches: an activator accepts it, or the extra
    // matcher does.
    bool matches(const ShortcutKeyEvent& event) const;
    void invoke() const;
};

using WorkspaceShortcutBindings = std::vector<WorkspaceShortcutBinding>;

enum class ShortcutKeyEventResult
{
    handled,
    ignored,
};

// Runs the first binding of the list that matches the event (the order of the list decides
// between bindings that share a chord); ignored when none does.
ShortcutKeyEventResult handleWorkspaceShortcutBindings(const ShortcutKeyEvent& event,
                                                       const WorkspaceShortcutBindings& bindings);

// The key with Control, then the same key with Meta (the Windows logo key), each with the given
// Shift and Alt.
QList<KeyCombination> controlOrMetaActivators(Qt::Key trigger, bool shift = false,
                                              bool alt = false);

// The left or the right Control key (Command on macOS, where the toolkit maps it to Control).
bool isPrimaryShortcutModifierKey(Qt::Key key);
// "Command" on macOS and iOS, "Control" elsewhere.
QString primaryShortcutModifierLabel(TargetPlatform platform);

// What notepad mode does for the task-level and prompt-level shortcuts while it is shown.
enum class NotepadConversationShortcutAction
{
    openMenu,
    togglePin,
    rename,
    openMarkPromptsOrStatusMenu,
    openStatusMenu,
    openPriorityMenu,
    openTaskNotes,
};

enum class NotepadPromptShortcutAction
{
    copyPrimary,
    openCopyTargetMenu,
    openVersionHistory,
    openTagEditor,
    saveVersion,
    openReorderMenu,
};

// What the workspace screen supplies to the builders. Every field is required: a builder throws
// std::invalid_argument naming the first empty one.
struct GlobalViewShortcutCallbacks
{
    std::function<bool()> isNotepadModeGuideVisible;
    std::function<bool()> canToggleNotepadMode;
    std::function<void()> toggleNotepadMode;
    std::function<bool()> isTaskBarPlacementGuideVisible;
    std::function<bool()> canToggleTaskBarPlacement;
    std::function<void()> toggleTaskBarPlacement;
};

struct MainViewShortcutCallbacks
{
    std::function<bool()> canToggleDesktopLeftPane;
    std::function<bool()> canUseMobileBackShortcut;
    std::function<bool()> canUseConversationShortcuts;
    std::function<bool()> canUsePromptShortcuts;
    std::function<void()> openQuickSearch;
    std::function<void()> navigateToPreviousConversation;
    std::function<void()> navigateToNextConversation;
    std::function<void()> openNewTask;
    std::function<void()> toggleProjectMenu;
    std::function<void()> selectPreviousProject;
    std::function<void()> focusTaskSearch;
    std::function<void()> toggleDesktopLeftPaneCollapsed;
    std::function<void()> returnToMobileConversationList;
    std::function<void()> openNavigationDrawer;
    std::function<void()> openTagSearch;
    std::function<void()> selectConversationAbove;
    std::function<void()> selectConversationBelow;
    std::function<void()> openStatusFilterMenu;
    std::function<void()> toggleStatusGrouping;
    std::function<void()> togglePriorityGrouping;
    std::function<void()> togglePriorityNumbers;
    std::function<void()> openKanbanBoard;
    std::function<void()> copyInitialSnippets;
    std::function<void()> openThemeMenu;
    std::function<void()> openBackgroundImageMenu;
    std::function<void()> toggleComposerExpanded;
    std::function<void()> toggleComposerMinimized;
    std::function<void()> startNewPrompt;
    std::function<void()> openConversationContextMenu;
    std::function<void()> togglePinConversation;
    std::function<void()> renameConversation;
    std::function<void()> openMarkAllPromptsOrChangeStatusMenu;
    std::function<void()> openChangeStatusMenu;
    std::function<void()> openPriorityMenu;
    std::function<void()> openConversationTaskNotes;
    std::function<void()> copyPrimary;
    std::function<void()> openCopyTargetMenu;
    std::function<void()> openVersionHistory;
    std::function<void()> openTagEditor;
    std::function<void()> openSnippetLibrary;
    std::function<void()> saveVersion;
    std::function<void()> attachFiles;
    std::function<void()> attachPhoto;
    std::function<void()> openDialogReorderMenu;
};

struct KanbanViewShortcutCallbacks
{
    std::function<bool()> isSearchFieldFocused;
    std::function<void()> closeBoard;
    std::function<void()> focusSearchField;
    std::function<void()> toggleGroupingMode;
    std::function<void()> toggleOrderMode;
    std::function<void()> toggleStatusFilterMenu;
    std::function<void()> toggleProjectMenu;
    std::function<void()> selectPreviousProject;
    std::function<void()> expandAllGroups;
    std::function<void()> collapseAllGroups;
};

// The tables of the workspace, each a new list in its fixed order: 2 global, 40 main-view,
// 10 kanban and the 3 composer-override bindings (tried by the composer before its own keys).
WorkspaceShortcutBindings buildGlobalViewShortcutBindings(const GlobalViewShortcutCallbacks& c);
WorkspaceShortcutBindings buildMainViewShortcutBindings(const MainViewShortcutCallbacks& c);
WorkspaceShortcutBindings buildKanbanViewShortcutBindings(const KanbanViewShortcutCallbacks& c);
WorkspaceShortcutBindings buildComposerOverrideShortcutBindings(const MainViewShortcutCallbacks& c);

// The ids of the main view's bindings that notepad mode offers too.
const QStringList& notepadShortcutIds();
// Notepad mode's list: the main view's bindings (globals first) that it offers, in their order,
// each as notepad mode shows it. The status filter binding works only while
// `canOpenNotepadStatusFilter` says so (the task bar stands on the left), and the search binding
// is "Task search" in the guide.
WorkspaceShortcutBindings
buildNotepadShortcutBindings(const WorkspaceShortcutBindings& mainViewBindings,
                             std::function<bool()> canOpenNotepadStatusFilter);

} // namespace vellora
