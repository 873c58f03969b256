#pragma once

#include <functional>

namespace vellora {

// What follows the new-task dialog, decided before it opens: a user who was typing in a
// composer goes on typing while the task is made in the background; anyone else gets the new
// task selected and shown, with the focus back on the main view.
struct NewTaskCreationBehavior
{
    bool selectsCreatedTask = true;
    bool revealsCreatedTask = true;
    bool refocusesComposer = false;

    static constexpr NewTaskCreationBehavior whileTypingInComposer()
    {
        return {
            .selectsCreatedTask = false, .revealsCreatedTask = false, .refocusesComposer = true};
    }
    static constexpr NewTaskCreationBehavior selectAndReveal() { return {}; }

    bool operator==(const NewTaskCreationBehavior&) const = default;
};

class NewTaskCreationBehaviorResolver
{
public:
    // `composerHasFocus`: whether the composer of the active mode (the notepad's in notepad
    // mode, else the pane's) holds the keyboard focus. `revealAndFocusComposer`: brings that
    // composer into view and gives it the focus.
    NewTaskCreationBehaviorResolver(std::function<bool()> composerHasFocus,
                                    std::function<void()> revealAndFocusComposer);

    NewTaskCreationBehavior capture() const;
    // Gives the focus back after a new-task flow, however it ended: to the composer when the
    // user was typing there, else through `restoreMainShortcutFocus`.
    void restoreFocus(const NewTaskCreationBehavior& behavior,
                      const std::function<void()>& restoreMainShortcutFocus) const;

private:
    std::function<bool()> m_composerHasFocus;
    std::function<void()> m_revealAndFocusComposer;
};

} // namespace vellora
