#pragma once

#include "presentation/screens/workspace_pane/conversation_context_menu.h"

#include <QPointer>

#include <functional>

namespace vellora {

class ConversationEditorService;

// What the menu's choices do to its task.
struct ConversationContextMenuActions
{
    std::function<void()> togglePin;
    std::function<void(const QString& projectId)> moveToProject;
    std::function<void(int priority)> setPriority;
    std::function<void(const QString& status)> setStatus;
    std::function<void(const QString& status)> setAllPromptsStatus;
    std::function<void()> rename;
    std::function<void()> showTaskNotes;
    // Runs once the user has confirmed the delete.
    std::function<void()> remove;
};

// The task menu for one task: opens it and runs the choice. Built per opening; it keeps nothing
// after the choice has run.
class ConversationContextMenuController
{
public:
    // Shows a failure of the editing service to the user.
    using ErrorToast = std::function<void(const QString& message)>;

    ConversationContextMenuController(QWidget& context, const ConversationViewModel& conversation,
                                      std::vector<Project> projects,
                                      ConversationContextMenuActions actions,
                                      const ConversationContextMenuLook& look);

    // Binds the actions to the editing service. Its failures are logged and toasted, never
    // left to the event loop; the rename and notes dialogs report their own save failures and
    // stay open.
    static ConversationContextMenuController
    forConversation(QWidget& context, const ConversationViewModel& conversation,
                    ConversationEditorService& editor, std::vector<Project> projects,
                    const ConversationContextMenuLook& look, ErrorToast showError);

    // Opens the menu at a global point and runs the choice once it is made; a dismissed menu
    // runs nothing. None when the context is not shown.
    ConversationContextMenu* showAt(const QPoint& globalPosition,
                                    std::optional<ConversationSubmenu> initialSubmenu = {},
                                    bool focusFirstOption = false) const;

    // Runs a choice: a project, priority or status the task has already runs nothing, "Set all
    // prompts to" always runs, and a delete is asked first while the context still exists.
    void run(const ConversationMenuSelection& selection) const;

    const ConversationViewModel& conversation() const { return m_conversation; }

private:
    QPointer<QWidget> m_context;
    ConversationViewModel m_conversation;
    std::vector<Project> m_projects;
    ConversationContextMenuActions m_actions;
    ConversationContextMenuLook m_look;
};

} // namespace vellora
