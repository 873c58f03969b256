/*
 * Builds the workspace's keyboard shortcut tables: the global, main-view, Kanban-board,
 * composer-override and notepad lists. Each binding pairs key combinations with an action, an
 * enable predicate and usually a shortcut guide entry. The builders check their callback records
 * first and throw std::invalid_argument naming the first empty callback they find.
 * handleWorkspaceShortcutBindings walks a list in order and runs only the first binding that
 * matches a down event, so list order decides between bindings that accept the same keys. The
 * notepad list is derived by copying selected main-view bindings.
 */
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <stdexcept>

namespace vellora {

namespace {

using namespace Qt::StringLiterals;

// The modifiers a chord can name; Num Lock and the keyboard group never take part.
constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

template<typename Callback>
void require(const Callback& callback, const char* name)
{
    // An empty std::function converts to false. The thrown message carries the field name of the
    // first missing callback.
    if (!callback)
        throw std::invalid_argument(std::string("shortcut callback missing: ") + name);
}

// Stringizes the field name for the message; it expects the callback record to be in scope under
// the name c.
#define REQUIRE_CALLBACK(field) require(c.field, #field)

// Both builders of the main view take the whole record, so a record is complete or refused.
void requireComplete(const MainViewShortcutCallbacks& c)
{
    // The can-use predicates are required like the actions, because matches calls a binding's
    // isEnabled on every key press it examines.
    REQUIRE_CALLBACK(canToggleDesktopLeftPane);
    REQUIRE_CALLBACK(canUseMobileBackShortcut);
    REQUIRE_CALLBACK(canUseConversationShortcuts);
    REQUIRE_CALLBACK(canUsePromptShortcuts);
    REQUIRE_CALLBACK(openQuickSearch);
    REQUIRE_CALLBACK(navigateToPreviousConversation);
    REQUIRE_CALLBACK(navigateToNextConversation);
    REQUIRE_CALLBACK(openNewTask);
    REQUIRE_CALLBACK(toggleProjectMenu);
    REQUIRE_CALLBACK(selectPreviousProject);
    REQUIRE_CALLBACK(focusTaskSearch);
    REQUIRE_CALLBACK(toggleDesktopLeftPaneCollapsed);
    REQUIRE_CALLBACK(returnToMobileConversationList);
    REQUIRE_CALLBACK(openNavigationDrawer);
    REQUIRE_CALLBACK(openTagSearch);
    REQUIRE_CALLBACK(selectConversationAbove);
    REQUIRE_CALLBACK(selectConversationBelow);
    REQUIRE_CALLBACK(openStatusFilterMenu);
    REQUIRE_CALLBACK(toggleStatusGrouping);
    REQUIRE_CALLBACK(togglePriorityGrouping);
    REQUIRE_CALLBACK(togglePriorityNumbers);
    REQUIRE_CALLBACK(openKanbanBoard);
    REQUIRE_CALLBACK(copyInitialSnippets);
    REQUIRE_CALLBACK(openThemeMenu);
    REQUIRE_CALLBACK(openBackgroundImageMenu);
    REQUIRE_CALLBACK(toggleComposerExpanded);
    REQUIRE_CALLBACK(toggleComposerMinimized);
    REQUIRE_CALLBACK(startNewPrompt);
    REQUIRE_CALLBACK(openConversationContextMenu);
    REQUIRE_CALLBACK(togglePinConversation);
    REQUIRE_CALLBACK(renameConversation);
    REQUIRE_CALLBACK(openMarkAllPromptsOrChangeStatusMenu);
    REQUIRE_CALLBACK(openChangeStatusMenu);
    REQUIRE_CALLBACK(openPriorityMenu);
    REQUIRE_CALLBACK(openConversationTaskNotes);
    REQUIRE_CALLBACK(copyPrimary);
    REQUIRE_CALLBACK(openCopyTargetMenu);
    REQUIRE_CALLBACK(openVersionHistory);
    REQUIRE_CALLBACK(openTagEditor);
    REQUIRE_CALLBACK(openSnippetLibrary);
    REQUIRE_CALLBACK(saveVersion);
    REQUIRE_CALLBACK(attachFiles);
    REQUIRE_CALLBACK(attachPhoto);
    REQUIRE_CALLBACK(openDialogReorderMenu);
}

WorkspaceShortcutGuideMetadata guide(const QString& id, const QString& section,
                                     const QString& label)
{
    // The guide id starts equal to the binding id; a builder may change it afterwards through
    // guideMetadata.
    return {id, section, label};
}

// One binding of the usual form: the Control/Meta pair of a chord, listed in the guide under
// its own id.
WorkspaceShortcutBinding binding(const QString& id, QList<KeyCombination> activators,
                                 std::function<void()> action, std::function<bool()> enabled,
                                 const QString& section, const QString& label)
{
    // extraMatcher and isGuideVisible stay empty here. Builders that need them set them on the
    // binding just pushed.
    WorkspaceShortcutBinding result;
    result.id = id;
    result.activators = std::move(activators);
    result.onInvoke = std::move(action);
    result.isEnabled = std::move(enabled);
    result.guideMetadata = guide(id, section, label);
    return result;
}

} // namespace

bool KeyCombination::accepts(const ShortcutKeyEvent& event) const
{
    // Example: a combination with trigger Key_K, control and shift accepts a Ctrl+Shift+K event,
    // but not Ctrl+K or Ctrl+Alt+Shift+K. Event flags outside the four chord modifiers are masked
    // away.
    return event.key == trigger && (event.modifiers & chordModifiers) == modifiers();
}

Qt::KeyboardModifiers KeyCombination::modifiers() const
{
    // Builds the flag set from the four booleans, in the form accepts compares against.
    Qt::KeyboardModifiers held;
    held.setFlag(Qt::ControlModifier, control);
    held.setFlag(Qt::ShiftModifier, shift);
    held.setFlag(Qt::AltModifier, alt);
    held.setFlag(Qt::MetaModifier, meta);
    return held;
}

bool WorkspaceShortcutBinding::matches(const ShortcutKeyEvent& event) const
{
    // Only fresh presses trigger; auto-repeats and releases never run an action.
    if (event.phase != ShortcutKeyPhase::down)
        return false;
    // An empty isEnabled counts as enabled. The predicate is checked before any key comparison.
    if (isEnabled && !isEnabled())
        return false;
    for (const KeyCombination& activator : activators) {
        if (activator.accepts(event))
            return true;
    }
    // extraMatcher is a fallback consulted only when no activator accepts; an empty one rejects.
    return extraMatcher && extraMatcher(event);
}

void WorkspaceShortcutBinding::invoke() const
{
    // With no action set the match still counts, and handleWorkspaceShortcutBindings reports the
    // key as handled.
    if (onInvoke)
        onInvoke();
}

ShortcutKeyEventResult handleWorkspaceShortcutBindings(const ShortcutKeyEvent& event,
                                                       const WorkspaceShortcutBindings& bindings)
{
    for (const WorkspaceShortcutBinding& candidate : bindings) {
        // The first match in list order wins and the rest are not tried, even if they would accept
        // the same keys.
        if (candidate.matches(event)) {
            candidate.invoke();
            return ShortcutKeyEventResult::handled;
        }
    }
    return ShortcutKeyEventResult::ignored;
}

QList<KeyCombination> controlOrMetaActivators(Qt::Key trigger, bool shift, bool alt)
{
    // Example: (Key_A, shift true) gives Ctrl+Shift+A and Meta+Shift+A. Each combination holds
    // only one of Control and Meta, so pressing both together matches neither.
    return {
        KeyCombination{.trigger = trigger, .control = true, .shift = shift, .alt = alt},
        KeyCombination{.trigger = trigger, .shift = shift, .alt = alt, .meta = true},
    };
}

bool isPrimaryShortcutModifierKey(Qt::Key key)
{
    // Only Key_Control counts; the double-tap guide controller uses this to recognize its trigger
    // key, and the side comes separately from the event.
    return key == Qt::Key_Control;
}

QString primaryShortcutModifierLabel(TargetPlatform platform)
{
    // Only the label changes per platform; the key matched by isPrimaryShortcutModifierKey stays
    // Key_Control.
    return isApplePlatform(platform) ? u"Command"_s : u"Control"_s;
}

WorkspaceShortcutBindings buildGlobalViewShortcutBindings(const GlobalViewShortcutCallbacks& c)
{
    REQUIRE_CALLBACK(isNotepadModeGuideVisible);
    REQUIRE_CALLBACK(canToggleNotepadMode);
    REQUIRE_CALLBACK(toggleNotepadMode);
    REQUIRE_CALLBACK(isTaskBarPlacementGuideVisible);
    REQUIRE_CALLBACK(canToggleTaskBarPlacement);
    REQUIRE_CALLBACK(toggleTaskBarPlacement);

    const QString modes = u"Modes"_s;
    WorkspaceShortcutBindings bindings;
    // Notepad mode is Shift+A with Control or Meta. The task bar move adds Alt, and exact modifier
    // matching keeps the two apart.
    bindings.push_back(binding(u"global.toggleNotepadMode"_s,
                               controlOrMetaActivators(Qt::Key_A, true), c.toggleNotepadMode,
                               c.canToggleNotepadMode, modes, u"Notepad mode"_s));
    // Set after the push because binding() leaves isGuideVisible empty. This predicate decides the
    // guide entry, while canToggleNotepadMode decides whether the keys act.
    bindings.back().isGuideVisible = c.isNotepadModeGuideVisible;
    bindings.push_back(binding(u"global.toggleNotepadTaskBarPlacement"_s,
                               controlOrMetaActivators(Qt::Key_A, true, true),
                               c.toggleTaskBarPlacement, c.canToggleTaskBarPlacement, modes,
                               u"Move task bar left / top"_s));
    bindings.back().isGuideVisible = c.isTaskBarPlacementGuideVisible;
    return bindings;
}

WorkspaceShortcutBindings buildMainViewShortcutBindings(const MainViewShortcutCallbacks& c)
{
    requireComplete(c);
    const QString views = u"Search & Views"_s;
    const QString list = u"List & Filters"_s;
    const QString task = u"Task"_s;
    const QString prompt = u"Prompt"_s;
    // An empty predicate, which matches treats as always enabled.
    const std::function<bool()> always;
    // References into c. binding() takes its predicate by value, so each binding gets its own
    // copy.
    const std::function<bool()>& forTask = c.canUseConversationShortcuts;
    const std::function<bool()>& forPrompt = c.canUsePromptShortcuts;
    const auto keys = [](Qt::Key key, bool shift = false, bool alt = false) {
        return controlOrMetaActivators(key, shift, alt);
    };

    WorkspaceShortcutBindings b;
    b.push_back(binding(u"main.quickSearch"_s, keys(Qt::Key_F), c.openQuickSearch, always, views,
                        u"Quick search"_s));
    // Alt+Left and Alt+Right with the primary modifier step between tasks. The Shift+Alt+Up and
    // Down bindings below select within the list.
    b.push_back(binding(u"main.navigatePreviousConversation"_s, keys(Qt::Key_Left, false, true),
                        c.navigateToPreviousConversation, always, list, u"Previous task"_s));
    b.push_back(binding(u"main.navigateNextConversation"_s, keys(Qt::Key_Right, false, true),
                        c.navigateToNextConversation, always, list, u"Next task"_s));
    b.push_back(
        binding(u"main.newTask"_s, keys(Qt::Key_N), c.openNewTask, always, list, u"New task"_s));
    b.push_back(binding(u"main.projectMenu"_s, keys(Qt::Key_P), c.toggleProjectMenu, always, list,
                        u"Project menu"_s));
    b.push_back(binding(u"main.pinConversation"_s, keys(Qt::Key_B, true), c.togglePinConversation,
                        forTask, task, u"Pin task"_s));
    b.push_back(binding(u"main.previousProject"_s, keys(Qt::Key_P, true), c.selectPreviousProject,
                        always, list, u"Previous project"_s));
    b.push_back(binding(u"main.focusSidebarSearch"_s, keys(Qt::Key_L), c.focusTaskSearch, always,
                        views, u"Sidebar search"_s));
    b.push_back(binding(u"main.toggleDesktopLeftPane"_s, keys(Qt::Key_Minus, false, true),
                        c.toggleDesktopLeftPaneCollapsed, c.canToggleDesktopLeftPane, views,
                        u"Toggle left pane"_s));
    b.push_back(binding(u"main.mobileBackToConversationList"_s,
                        keys(Qt::Key_Backspace, false, true), c.returnToMobileConversationList,
                        c.canUseMobileBackShortcut, views, u"Back to task list"_s));
    // The same predicate gates both the keys and the guide entry, so this binding is hidden
    // wherever it cannot be used.
    b.back().isGuideVisible = c.canUseMobileBackShortcut;
    b.push_back(binding(u"main.openNavigationDrawer"_s, keys(Qt::Key_U), c.openNavigationDrawer,
                        always, views, u"Menu"_s));
    b.push_back(binding(u"main.openTagSearch"_s, keys(Qt::Key_T, true), c.openTagSearch, always,
                        views, u"Tag search"_s));
    b.push_back(binding(u"main.selectConversationBelow"_s, keys(Qt::Key_Down, true, true),
                        c.selectConversationBelow, always, list, u"Next task in list"_s));
    b.push_back(binding(u"main.selectConversationAbove"_s, keys(Qt::Key_Up, true, true),
                        c.selectConversationAbove, always, list, u"Previous task in list"_s));
    // The digit bindings and the Shift+9 and Shift+0 menus depend on shortcutKeyEventFrom turning
    // a shifted symbol back into its digit key. Without that, Ctrl+Shift+0 would arrive as a
    // parenthesis.
    b.push_back(binding(u"main.openStatusFilterMenu"_s, keys(Qt::Key_1), c.openStatusFilterMenu,
                        always, list, u"Status filter"_s));
    b.push_back(binding(u"main.toggleStatusGrouping"_s, keys(Qt::Key_2), c.toggleStatusGrouping,
                        always, list, u"Status groups"_s));
    b.push_back(binding(u"main.togglePriorityGrouping"_s, keys(Qt::Key_3), c.togglePriorityGrouping,
                        always, list, u"Priority groups"_s));
    b.push_back(binding(u"main.togglePriorityNumbers"_s, keys(Qt::Key_4), c.togglePriorityNumbers,
                        always, list, u"Priority numbers"_s));
    b.push_back(binding(u"main.openKanbanBoard"_s, keys(Qt::Key_5), c.openKanbanBoard, always,
                        views, u"Kanban board"_s));
    b.push_back(binding(u"main.copyInitialSnippets"_s, keys(Qt::Key_6), c.copyInitialSnippets,
                        always, list, u"Copy initial snippets"_s));
    b.push_back(binding(u"main.openThemeMenu"_s, keys(Qt::Key_0, true), c.openThemeMenu, always,
                        views, u"Theme menu"_s));
    b.push_back(binding(u"main.openBackgroundImageMenu"_s, keys(Qt::Key_9, true),
                        c.openBackgroundImageMenu, always, views, u"Background menu"_s));
    // Task-section bindings are gated by canUseConversationShortcuts and prompt-section ones by
    // canUsePromptShortcuts; the list and view bindings are always enabled.
    b.push_back(binding(u"main.toggleComposerExpanded"_s, keys(Qt::Key_W), c.toggleComposerExpanded,
                        forTask, task, u"Expand composer"_s));
    b.push_back(binding(u"main.toggleComposerMinimized"_s, keys(Qt::Key_W, true),
                        c.toggleComposerMinimized, forTask, task, u"Minimize composer"_s));
    b.push_back(binding(u"main.startNewPrompt"_s, keys(Qt::Key_N, true), c.startNewPrompt, forTask,
                        task, u"New prompt"_s));
    b.push_back(binding(u"main.openConversationContextMenu"_s, keys(Qt::Key_O),
                        c.openConversationContextMenu, forTask, task, u"Task menu"_s));
    b.push_back(binding(u"main.renameConversation"_s, keys(Qt::Key_R), c.renameConversation,
                        forTask, task, u"Rename task"_s));
    // K and Shift+K, like R and Shift+R or W and Shift+W, are separate bindings only because
    // modifiers must match exactly.
    b.push_back(binding(u"main.openMarkAllPromptsOrChangeStatusMenu"_s, keys(Qt::Key_K),
                        c.openMarkAllPromptsOrChangeStatusMenu, forTask, task,
                        u"Mark prompts / status"_s));
    b.push_back(binding(u"main.openChangeStatusMenu"_s, keys(Qt::Key_K, true),
                        c.openChangeStatusMenu, forTask, task, u"Change task status"_s));
    b.push_back(binding(u"main.openPriorityMenu"_s, keys(Qt::Key_J), c.openPriorityMenu, forTask,
                        task, u"Priority"_s));
    b.push_back(binding(u"main.openConversationTaskNotes"_s, keys(Qt::Key_I),
                        c.openConversationTaskNotes, forTask, task, u"Task notes"_s));
    b.push_back(binding(u"main.copyPrimary"_s, keys(Qt::Key_C, true), c.copyPrimary, forPrompt,
                        prompt, u"Copy prompt"_s));
    b.push_back(binding(u"main.openCopyTargetMenu"_s, keys(Qt::Key_C, true, true),
                        c.openCopyTargetMenu, forPrompt, prompt, u"Copy target"_s));
    b.push_back(binding(u"main.openVersionHistory"_s, keys(Qt::Key_V, true), c.openVersionHistory,
                        forPrompt, prompt, u"Version history"_s));
    b.push_back(binding(u"main.openTagEditor"_s, keys(Qt::Key_T), c.openTagEditor, forPrompt,
                        prompt, u"Tag editor"_s));
    b.push_back(binding(u"main.openSnippetLibrary"_s, keys(Qt::Key_Y), c.openSnippetLibrary,
                        forPrompt, prompt, u"Snippet library"_s));
    b.push_back(binding(u"main.saveVersion"_s, keys(Qt::Key_S), c.saveVersion, forPrompt, prompt,
                        u"Save version"_s));
    b.push_back(binding(u"main.attachFiles"_s, keys(Qt::Key_G), c.attachFiles, forPrompt, prompt,
                        u"Attach files"_s));
    b.push_back(binding(u"main.attachPhoto"_s, keys(Qt::Key_G, true), c.attachPhoto, forPrompt,
                        prompt, u"Attach photo"_s));
    b.push_back(binding(u"main.openDialogReorderMenu"_s, keys(Qt::Key_R, true),
                        c.openDialogReorderMenu, forPrompt, prompt, u"Reorder prompts"_s));
    return b;
}

WorkspaceShortcutBindings buildKanbanViewShortcutBindings(const KanbanViewShortcutCallbacks& c)
{
    // Only the Kanban callbacks are checked here; requireComplete applies to the main-view record.
    REQUIRE_CALLBACK(isSearchFieldFocused);
    REQUIRE_CALLBACK(closeBoard);
    REQUIRE_CALLBACK(focusSearchField);
    REQUIRE_CALLBACK(toggleGroupingMode);
    REQUIRE_CALLBACK(toggleOrderMode);
    REQUIRE_CALLBACK(toggleStatusFilterMenu);
    REQUIRE_CALLBACK(toggleProjectMenu);
    REQUIRE_CALLBACK(selectPreviousProject);
    REQUIRE_CALLBACK(expandAllGroups);
    REQUIRE_CALLBACK(collapseAllGroups);

    const QString board = u"Board"_s;
    const QString filters = u"Filters & Projects"_s;
    const std::function<bool()> always;
    const auto keys = [](Qt::Key key, bool shift = false) {
        return controlOrMetaActivators(key, shift);
    };

    WorkspaceShortcutBindings b;
    // Backspace leaves the board whatever modifiers are held, but never while the user is
    // editing the board's search text.
    b.push_back(binding(
        u"kanban.back"_s, {KeyCombination{.trigger = Qt::Key_Backspace}}, c.closeBoard,
        [searching = c.isSearchFieldFocused] { return !searching(); }, board,
        u"Back to main view"_s));
    // With this matcher, Backspace matches under any modifiers, and the plain-Backspace activator
    // covers only the case with none. The enabled check runs first and calls a copy of
    // isSearchFieldFocused, so Backspace typed in the board's search field still edits the text.
    b.back().extraMatcher = [](const ShortcutKeyEvent& event) {
        return event.key == Qt::Key_Backspace;
    };
    b.push_back(binding(u"kanban.focusSearchField"_s, keys(Qt::Key_L), c.focusSearchField, always,
                        board, u"Search board"_s));
    b.push_back(binding(u"kanban.toggleGroupingMode"_s, keys(Qt::Key_1), c.toggleGroupingMode,
                        always, board, u"Grouping mode"_s));
    b.push_back(binding(u"kanban.toggleOrderMode"_s, keys(Qt::Key_2), c.toggleOrderMode, always,
                        board, u"Order mode"_s));
    b.push_back(binding(u"kanban.openStatusFilterMenu"_s, keys(Qt::Key_3), c.toggleStatusFilterMenu,
                        always, filters, u"Status filter"_s));
    b.push_back(binding(u"kanban.focusSearchFieldSecondary"_s, keys(Qt::Key_4), c.focusSearchField,
                        always, board, u"Search board"_s));
    // Moves this second combination for the same action under the guide id of the Ctrl+L binding.
    // binding() always fills guideMetadata, so the -> access is valid here.
    b.back().guideMetadata->guideId = u"kanban.focusSearchField"_s;
    b.push_back(binding(u"kanban.openProjectMenu"_s, keys(Qt::Key_5), c.toggleProjectMenu, always,
                        filters, u"Project menu"_s));
    b.push_back(binding(u"kanban.previousProject"_s, keys(Qt::Key_P, true), c.selectPreviousProject,
                        always, filters, u"Previous project"_s));
    // W expands every group and Shift+W collapses them; both are always enabled.
    b.push_back(binding(u"kanban.expandAllGroups"_s, keys(Qt::Key_W), c.expandAllGroups, always,
                        board, u"Expand groups"_s));
    b.push_back(binding(u"kanban.collapseAllGroups"_s, keys(Qt::Key_W, true), c.collapseAllGroups,
                        always, board, u"Collapse groups"_s));
    return b;
}

WorkspaceShortcutBindings buildComposerOverrideShortcutBindings(const MainViewShortcutCallbacks& c)
{
    // Checks the whole main-view record even though only a few callbacks are used, keeping the
    // rule that a record is complete or refused.
    requireComplete(c);
    const auto overriding = [](const QString& id, QList<KeyCombination> activators,
                               std::function<void()> action, std::function<bool()> enabled) {
        // These bindings get no guideMetadata, so they add nothing to the guide. Their ids, keys
        // and actions repeat those of the main-view bindings.
        WorkspaceShortcutBinding result;
        result.id = id;
        result.activators = std::move(activators);
        result.onInvoke = std::move(action);
        result.isEnabled = std::move(enabled);
        return result;
    };
    WorkspaceShortcutBindings b;
    b.push_back(overriding(u"main.openMarkAllPromptsOrChangeStatusMenu"_s,
                           controlOrMetaActivators(Qt::Key_K),
                           c.openMarkAllPromptsOrChangeStatusMenu, c.canUseConversationShortcuts));
    b.push_back(overriding(u"main.openChangeStatusMenu"_s, controlOrMetaActivators(Qt::Key_K, true),
                           c.openChangeStatusMenu, c.canUseConversationShortcuts));
    b.push_back(overriding(u"main.mobileBackToConversationList"_s,
                           controlOrMetaActivators(Qt::Key_Backspace, false, true),
                           c.returnToMobileConversationList, c.canUseMobileBackShortcut));
    return b;
}

#undef REQUIRE_CALLBACK

const QStringList& notepadShortcutIds()
{
    // Built once on the first call. The order here does not matter, since the notepad list keeps
    // the order of the bindings passed in.
    static const QStringList ids = {
        u"global.toggleNotepadMode"_s,
        u"global.toggleNotepadTaskBarPlacement"_s,
        u"main.quickSearch"_s,
        u"main.navigatePreviousConversation"_s,
        u"main.navigateNextConversation"_s,
        u"main.newTask"_s,
        u"main.pinConversation"_s,
        u"main.focusSidebarSearch"_s,
        u"main.selectConversationBelow"_s,
        u"main.selectConversationAbove"_s,
        u"main.openStatusFilterMenu"_s,
        u"main.copyInitialSnippets"_s,
        u"main.startNewPrompt"_s,
        u"main.openConversationContextMenu"_s,
        u"main.renameConversation"_s,
        u"main.openMarkAllPromptsOrChangeStatusMenu"_s,
        u"main.openChangeStatusMenu"_s,
        u"main.openPriorityMenu"_s,
        u"main.openConversationTaskNotes"_s,
        u"main.copyPrimary"_s,
        u"main.openCopyTargetMenu"_s,
        u"main.openVersionHistory"_s,
        u"main.openTagEditor"_s,
        u"main.saveVersion"_s,
        u"main.openDialogReorderMenu"_s,
    };
    return ids;
}

WorkspaceShortcutBindings
buildNotepadShortcutBindings(const WorkspaceShortcutBindings& mainViewBindings,
                             std::function<bool()> canOpenNotepadStatusFilter)
{
    // Both the binding's own predicate and notepad mode's must allow it.
    const auto alsoNeedsStatusFilter = [&canOpenNotepadStatusFilter](std::function<bool()> own) {
        // The inner lambda copies canOpenNotepadStatusFilter, so the result outlives this call
        // even though the outer lambda captures it by reference. canOpen is checked first, and an
        // empty own predicate counts as allowed.
        return [own = std::move(own), canOpen = canOpenNotepadStatusFilter] {
            return canOpen() && (!own || own());
        };
    };
    WorkspaceShortcutBindings bindings;
    for (const WorkspaceShortcutBinding& binding : mainViewBindings) {
        // Bindings are filtered by id against notepadShortcutIds, so an id in that list comes
        // through only if the passed list holds a binding with it.
        if (!notepadShortcutIds().contains(binding.id))
            continue;
        // A copy, so the main-view list keeps its own predicates and labels.
        WorkspaceShortcutBinding notepad = binding;
        if (binding.id == u"main.openStatusFilterMenu"_s) {
            notepad.isEnabled = alsoNeedsStatusFilter(binding.isEnabled);
            // Wrapping isGuideVisible hides the status-filter guide entry whenever notepad mode
            // cannot open it. A binding with no guide predicate follows canOpen alone.
            notepad.isGuideVisible = alsoNeedsStatusFilter(binding.isGuideVisible);
        } else if (binding.id == u"main.focusSidebarSearch"_s && notepad.guideMetadata) {
            // Only the label changes; the id and keys stay those of the main-view sidebar search.
            notepad.guideMetadata->label = u"Task search"_s;
        }
        bindings.push_back(std::move(notepad));
    }
    return bindings;
}

} // namespace vellora
