/*
 * Implements the recorder whose callbacks log action names and answer predicates from named flags,
 * and the tables listing every field of the three callback records so that recordedCallbacks can
 * fill a whole record. mainViewList and kanbanList build the global bindings from their own
 * recorded record and append the view's bindings, with all callbacks reporting to one recorder.
 * keyEvent and keyDownOf build the ShortcutKeyEvents that tests feed to those bindings.
 */
#include "shortcut_callback_recorder.h"

namespace vellora::test {

// The lambda captures the recorder and its own copy of the name; each call appends that name to
// m_invoked.
std::function<void()> ShortcutCallbackRecorder::action(const std::string& name)
{
    return [this, name] {
        m_invoked.push_back(name);
    };
}

std::function<bool()> ShortcutCallbackRecorder::predicate(const std::string& name, bool initially)
{
    // insert_or_assign: registering a name a second time resets both its initial and its current
    // value to `initially`, and every predicate of that name reads the same entry.
    m_flags.insert_or_assign(name, Flag{initially, initially});
    // Looks the flag up at call time, so setFlag after the bindings are built changes what the
    // predicate answers.
    return [this, name] {
        return m_flags.at(name).value;
    };
}

void ShortcutCallbackRecorder::setFlag(const std::string& name, bool value)
{
    // at() throws std::out_of_range for a name that no predicate registered, so a misspelt flag
    // name fails instead of adding a new flag.
    m_flags.at(name).value = value;
}

void ShortcutCallbackRecorder::resetFlags()
{
    // Only the current values change; the set of names and their initial values stays.
    for (auto& [name, flag] : m_flags)
        flag.value = flag.initially;
}

std::vector<std::string> ShortcutCallbackRecorder::takeInvoked()
{
    // Hands back the log and leaves it empty, so each call sees only the actions run since the
    // previous one.
    return std::exchange(m_invoked, {});
}

// #field turns the member name into the recorded name, so a log entry equals the field it came
// from. An action entry sets only the action pointer and a predicate entry only the predicate
// pointer; initially keeps its default of true.
#define CALLBACK_ACTION(field)                                                                     \
    {                                                                                              \
#field, &Record::field, nullptr                                                            \
    }
#define CALLBACK_PREDICATE(field)                                                                  \
    {                                                                                              \
#field, nullptr, &Record::field                                                            \
    }

const std::vector<CallbackField<GlobalViewShortcutCallbacks>>& globalCallbackFields()
{
    using Record = GlobalViewShortcutCallbacks;
    // A function-local static, built on the first call and returned by reference afterwards.
    static const std::vector<CallbackField<Record>> fields{
        CALLBACK_PREDICATE(isNotepadModeGuideVisible),
        CALLBACK_PREDICATE(canToggleNotepadMode),
        CALLBACK_ACTION(toggleNotepadMode),
        CALLBACK_PREDICATE(isTaskBarPlacementGuideVisible),
        CALLBACK_PREDICATE(canToggleTaskBarPlacement),
        CALLBACK_ACTION(toggleTaskBarPlacement),
    };
    // Order follows the record's declaration; recordedCallbacks uses it only to fill each field.
    return fields;
}

const std::vector<CallbackField<MainViewShortcutCallbacks>>& mainViewCallbackFields()
{
    using Record = MainViewShortcutCallbacks;
    static const std::vector<CallbackField<Record>> fields{
        CALLBACK_PREDICATE(canToggleDesktopLeftPane),
        CALLBACK_PREDICATE(canUseMobileBackShortcut),
        CALLBACK_PREDICATE(canUseConversationShortcuts),
        CALLBACK_PREDICATE(canUsePromptShortcuts),
        CALLBACK_ACTION(openQuickSearch),
        CALLBACK_ACTION(navigateToPreviousConversation),
        CALLBACK_ACTION(navigateToNextConversation),
        CALLBACK_ACTION(openNewTask),
        CALLBACK_ACTION(toggleProjectMenu),
        CALLBACK_ACTION(selectPreviousProject),
        CALLBACK_ACTION(focusTaskSearch),
        CALLBACK_ACTION(toggleDesktopLeftPaneCollapsed),
        CALLBACK_ACTION(returnToMobileConversationList),
        CALLBACK_ACTION(openNavigationDrawer),
        CALLBACK_ACTION(openTagSearch),
        CALLBACK_ACTION(selectConversationAbove),
        CALLBACK_ACTION(selectConversationBelow),
        CALLBACK_ACTION(openStatusFilterMenu),
        CALLBACK_ACTION(toggleStatusGrouping),
        CALLBACK_ACTION(togglePriorityGrouping),
        CALLBACK_ACTION(togglePriorityNumbers),
        CALLBACK_ACTION(openKanbanBoard),
        CALLBACK_ACTION(copyInitialSnippets),
        CALLBACK_ACTION(openThemeMenu),
        CALLBACK_ACTION(openBackgroundImageMenu),
        CALLBACK_ACTION(toggleComposerExpanded),
        CALLBACK_ACTION(toggleComposerMinimized),
        CALLBACK_ACTION(startNewPrompt),
        CALLBACK_ACTION(openConversationContextMenu),
        CALLBACK_ACTION(togglePinConversation),
        CALLBACK_ACTION(renameConversation),
        CALLBACK_ACTION(openMarkAllPromptsOrChangeStatusMenu),
        CALLBACK_ACTION(openChangeStatusMenu),
        CALLBACK_ACTION(openPriorityMenu),
        CALLBACK_ACTION(openConversationTaskNotes),
        CALLBACK_ACTION(copyPrimary),
        CALLBACK_ACTION(openCopyTargetMenu),
        CALLBACK_ACTION(openVersionHistory),
        CALLBACK_ACTION(openTagEditor),
        CALLBACK_ACTION(openSnippetLibrary),
        CALLBACK_ACTION(saveVersion),
        CALLBACK_ACTION(attachFiles),
        CALLBACK_ACTION(attachPhoto),
        CALLBACK_ACTION(openDialogReorderMenu),
    };
    return fields;
}

const std::vector<CallbackField<KanbanViewShortcutCallbacks>>& kanbanCallbackFields()
{
    using Record = KanbanViewShortcutCallbacks;
    // Written out in full to set initially to false; every other field in these three tables
    // starts true.
    static const std::vector<CallbackField<Record>> fields{
        {"isSearchFieldFocused", nullptr, &Record::isSearchFieldFocused, false},
        CALLBACK_ACTION(closeBoard),
        CALLBACK_ACTION(focusSearchField),
        CALLBACK_ACTION(toggleGroupingMode),
        CALLBACK_ACTION(toggleOrderMode),
        CALLBACK_ACTION(toggleStatusFilterMenu),
        CALLBACK_ACTION(toggleProjectMenu),
        CALLBACK_ACTION(selectPreviousProject),
        CALLBACK_ACTION(expandAllGroups),
        CALLBACK_ACTION(collapseAllGroups),
    };
    return fields;
}

#undef CALLBACK_ACTION
#undef CALLBACK_PREDICATE

namespace {

// The global bindings come first and the view's are appended after them, in their own order; the
// global record is recorded into the same recorder as the view's.
WorkspaceShortcutBindings globalsFollowedBy(ShortcutCallbackRecorder& recorder,
                                            WorkspaceShortcutBindings view)
{
    WorkspaceShortcutBindings list =
        buildGlobalViewShortcutBindings(recordedCallbacks(recorder, globalCallbackFields()));
    list.insert(list.end(), view.begin(), view.end());
    return list;
}

} // namespace

WorkspaceShortcutBindings mainViewList(ShortcutCallbackRecorder& recorder)
{
    // The view's record is filled before the global one, since it is the argument of
    // globalsFollowedBy; both log into the one recorder.
    return globalsFollowedBy(recorder, buildMainViewShortcutBindings(
                                           recordedCallbacks(recorder, mainViewCallbackFields())));
}

WorkspaceShortcutBindings kanbanList(ShortcutCallbackRecorder& recorder)
{
    return globalsFollowedBy(recorder, buildKanbanViewShortcutBindings(
                                           recordedCallbacks(recorder, kanbanCallbackFields())));
}

ShortcutKeyEvent keyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers, ShortcutKeyPhase phase)
{
    // Side is not set here, so it keeps ShortcutKeyEvent's default.
    return ShortcutKeyEvent{.key = key, .modifiers = modifiers, .phase = phase};
}

ShortcutKeyEvent keyDownOf(const KeyCombination& combination)
{
    // Starts with no modifiers; each of the four is set or cleared from the combination's matching
    // field, and the event's phase is the default down.
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, combination.control);
    modifiers.setFlag(Qt::ShiftModifier, combination.shift);
    modifiers.setFlag(Qt::AltModifier, combination.alt);
    modifiers.setFlag(Qt::MetaModifier, combination.meta);
    return keyEvent(combination.trigger, modifiers);
}

} // namespace vellora::test
