/*
 * Decides before the new-task dialog opens whether the created task gets selected and revealed or
 * the user keeps typing, by asking the focus callback. Afterwards it hands the focus back to the
 * composer or to the caller's main shortcut target.
 */
#include "presentation/screens/workspace_sidebar/new_task_dialog_creation_behavior.h"

namespace vellora {

NewTaskCreationBehaviorResolver::NewTaskCreationBehaviorResolver(
    std::function<bool()> composerHasFocus, std::function<void()> revealAndFocusComposer)
    : m_composerHasFocus(std::move(composerHasFocus))
    , m_revealAndFocusComposer(std::move(revealAndFocusComposer))
{}

NewTaskCreationBehavior NewTaskCreationBehaviorResolver::capture() const
{
    // An empty callback counts as no focus, which gives selectAndReveal.
    return m_composerHasFocus && m_composerHasFocus()
               ? NewTaskCreationBehavior::whileTypingInComposer()
               : NewTaskCreationBehavior::selectAndReveal();
}

void NewTaskCreationBehaviorResolver::restoreFocus(
    const NewTaskCreationBehavior& behavior,
    const std::function<void()>& restoreMainShortcutFocus) const
{
    if (behavior.refocusesComposer) {
        if (m_revealAndFocusComposer)
            m_revealAndFocusComposer();
    } else if (restoreMainShortcutFocus) {
        restoreMainShortcutFocus();
    }
}

} // namespace vellora
