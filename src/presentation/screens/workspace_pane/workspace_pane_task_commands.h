#pragma once

#include "domain/models/rows/conversation.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QDialog;
class QUrl;
class QWidget;

namespace vellora {

struct AppThemeData;
struct WorkspacePaneServices;

// Where the task commands meet the pane.
struct WorkspacePaneTaskView
{
    // The parent of the task dialogs and the context of the task menu.
    QWidget& context;
    // Where the task menu opens; none: it does not open.
    std::function<QWidget*()> menuAnchor;
    // Gives the composer the focus back once a dialog is done with.
    std::function<void()> refocusComposer;
};

// What the pane does to the selected task: its pin, its title and notes in their dialogs (one
// task dialog at a time), its menu under the header, and the links in its notes. Without a
// selected task every command does nothing.
class WorkspacePaneTaskCommands final : public QObject
{
    Q_OBJECT

public:
    // All references must outlive the commands; `theme` is read whenever a menu opens.
    WorkspacePaneTaskCommands(const WorkspacePaneServices& services, const AppThemeData& theme,
                              WorkspacePaneTaskView view, QObject* parent = nullptr);

    void toggleSelectedConversationPin();
    void showRenameConversationDialog();
    void showConversationTaskNotesDialog();
    // The task menu: whole from the anchor's left edge, or from its right edge with a submenu
    // open and its first row focused.
    void openConversationContextMenu(std::optional<ConversationSubmenu> initialSubmenu = {},
                                     bool focusFirstOption = false);
    // The menu at "Set all prompts to", or at "Change status" for a task without prompts.
    void openConversationMarkAllPromptsOrChangeStatusMenu();
    // A link in the task's notes; a link that does not open is reported with an error toast.
    void openConversationNotesLink(const QUrl& url);

private:
    std::optional<Conversation> selectedConversation() const;
    // Opens a task dialog unless one is open already, which then comes forward.
    void openTaskDialog(QDialog* dialog);
    void showErrorToast(const QString& message) const;

    const WorkspacePaneServices& m_services;
    const AppThemeData& m_theme;
    WorkspacePaneTaskView m_view;
    QPointer<QDialog> m_taskDialog;
};

} // namespace vellora
