#pragma once

#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vellora::test {

// Callbacks that note which action ran and answer each predicate from a flag the test sets, so
// the bindings of a table can be checked by the names of the callbacks they were given. The
// callbacks refer to the recorder, which must outlive the bindings made from them.
class ShortcutCallbackRecorder
{
public:
    std::function<void()> action(const std::string& name);
    // A predicate answering the flag `name`, which starts (and is reset) to `initially`.
    std::function<bool()> predicate(const std::string& name, bool initially);

    void setFlag(const std::string& name, bool value);
    // Every flag back to its initial answer.
    void resetFlags();

    // The actions run since the last call, in order.
    std::vector<std::string> takeInvoked();

private:
    struct Flag
    {
        bool initially;
        bool value;
    };

    std::vector<std::string> m_invoked;
    std::map<std::string, Flag> m_flags;
};

// One field of a callback record: an action or a predicate, by name.
template<typename Record>
struct CallbackField
{
    const char* name;
    std::function<void()> Record::*action = nullptr;
    std::function<bool()> Record::*predicate = nullptr;
    // The predicate's answer unless a test changes it.
    bool initially = true;
};

// The fields of each record in their declared order. Predicates start true, except the kanban
// board's "search field focused", which starts false (the board's usual state).
const std::vector<CallbackField<GlobalViewShortcutCallbacks>>& globalCallbackFields();
const std::vector<CallbackField<MainViewShortcutCallbacks>>& mainViewCallbackFields();
const std::vector<CallbackField<KanbanViewShortcutCallbacks>>& kanbanCallbackFields();

// A complete record whose every field reports to `recorder` under its own name.
template<typename Record>
Record recordedCallbacks(ShortcutCallbackRecorder& recorder,
                         const std::vector<CallbackField<Record>>& fields)
{
    Record record;
    for (const CallbackField<Record>& field : fields) {
        if (field.action)
            record.*field.action = recorder.action(field.name);
        else
            record.*field.predicate = recorder.predicate(field.name, field.initially);
    }
    return record;
}

// The lists the workspace screen keeps: the global bindings first, then those of the view.
WorkspaceShortcutBindings mainViewList(ShortcutCallbackRecorder& recorder);
WorkspaceShortcutBindings kanbanList(ShortcutCallbackRecorder& recorder);

// A key event; the phase is down unless given.
ShortcutKeyEvent keyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                          ShortcutKeyPhase phase = ShortcutKeyPhase::down);
// The key-down event that the key combination describes.
ShortcutKeyEvent keyDownOf(const KeyCombination& combination);

} // namespace vellora::test
