/*
 * Carries out the header and shortcut commands for the task selected in the editor service. Each
 * command reads the selected task from the repository first and returns quietly when there is
 * none. The rename and notes dialogs share one QPointer slot, so a second open only raises the
 * first, and each dialog deletes itself on close, which empties the slot. The context menu is
 * built anew on each open with the current theme, status palette and project list, and errors
 * reach the toast callback only when it is set.
 */
#include "presentation/screens/workspace_pane/workspace_pane_task_commands.h"

#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"
#include "presentation/screens/workspace_pane/conversation_task_notes_dialog.h"
#include "presentation/screens/workspace_pane/conversation_view_model.h"
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"

#include "application/services/conversation_editor_service.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"

#include <QDialog>
#include <QUrl>
#include <QWidget>

namespace vellora {

WorkspacePaneTaskCommands::WorkspacePaneTaskCommands(const WorkspacePaneServices& services,
                                                     const AppThemeData& theme,
                                                     WorkspacePaneTaskView view, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_theme(theme)
    , m_view(std::move(view))
{}

void WorkspacePaneTaskCommands::showErrorToast(const QString& message) const
{
    if (m_services.showToast)
        m_services.showToast(message, PromptCopyToastTone::error);
}

std::optional<Conversation> WorkspacePaneTaskCommands::selectedConversation() const
{
    // The row is read on every command, so each acts on the task as stored at that moment rather
    // than on a kept copy.
    if (const std::optional<QString>& taskId = m_services.editor.selectedConversationId())
        return m_services.conversations.getById(*taskId);
    return std::nullopt;
}

void WorkspacePaneTaskCommands::toggleSelectedConversationPin()
{
    if (const std::optional<Conversation> task = selectedConversation())
        m_services.editor.togglePinnedForConversation(task->id);
}

void WorkspacePaneTaskCommands::openTaskDialog(QDialog* dialog)
{
    // The new dialog is already built, so it is deleted here; the open one keeps its typed state
    // and only comes forward.
    if (m_taskDialog) {
        delete dialog;
        m_taskDialog->raise();
        m_taskDialog->activateWindow();
        return;
    }
    m_taskDialog = dialog;
    // Deleted on close, the dialog leaves the QPointer null, which lets the next task dialog open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows it window-modal and returns at once, so this command does not wait for the
    // dialog.
    dialog->open();
}

void WorkspacePaneTaskCommands::showRenameConversationDialog()
{
    const std::optional<Conversation> task = selectedConversation();
    if (!task)
        return;
    auto* dialog = new RenameConversationDialog(
        task->title.value_or(QString()),
        [this](const QString& title) { m_services.editor.renameSelectedConversation(title); },
        [this](const QString& message) { showErrorToast(message); }, &m_view.context);
    // After Cancel and after a save the user goes on writing.
    connect(dialog, &QDialog::finished, this, [this] { m_view.refocusComposer(); });
    openTaskDialog(dialog);
}

void WorkspacePaneTaskCommands::showConversationTaskNotesDialog()
{
    const std::optional<Conversation> task = selectedConversation();
    if (!task)
        return;
    auto* dialog = new ConversationTaskNotesDialog(
        task->taskNotes.value_or(QString()),
        [this, taskId = task->id](const QString& notes, std::optional<qint64> typedOnRowVersion) {
            m_services.editor.setConversationTaskNotes(taskId, notes, typedOnRowVersion);
        },
        [this](const QString& message) { showErrorToast(message); }, &m_view.context);
    dialog->followStoredNotes(m_services.editor.watchTaskNotes(task->id));
    openTaskDialog(dialog);
}

void WorkspacePaneTaskCommands::openConversationContextMenu(
    std::optional<ConversationSubmenu> initialSubmenu, bool focusFirstOption)
{
    const std::optional<Conversation> task = selectedConversation();
    if (!task)
        return;
    // No project repository gives an empty list, so the menu offers no move.
    std::vector<Project> projects =
        m_services.projects ? m_services.projects->listProjects() : std::vector<Project>();
    QWidget* anchor = m_view.menuAnchor();
    if (!anchor)
        return;
    // The menu opens at the anchor's bottom-left corner, or bottom-right with a submenu: a 200 by
    // 40 anchor gives (0, 40) or (200, 40) before mapping to screen coordinates.
    const QPoint corner(initialSubmenu ? anchor->width() : 0, anchor->height());
    const ConversationContextMenuLook look{
        .theme = m_theme,
        .statusColors = StatusColorResolver::of(m_services.statusColors).palette(),
        .clock = &m_services.clock};
    // The view model comes from the row just read, so the menu shows the task as it is stored now.
    ConversationContextMenuController::forConversation(
        m_view.context, ConversationViewModel::fromConversation(*task), m_services.editor,
        std::move(projects), look, [this](const QString& message) { showErrorToast(message); })
        .showAt(anchor->mapToGlobal(corner), initialSubmenu, focusFirstOption);
}

void WorkspacePaneTaskCommands::openConversationMarkAllPromptsOrChangeStatusMenu()
{
    const std::optional<Conversation> task = selectedConversation();
    if (!task)
        return;
    // A dialogCount below one means there are no prompts to mark, so the status submenu opens
    // instead of the mark-all one; both open with their first row focused.
    openConversationContextMenu(task->dialogCount < 1 ? ConversationSubmenu::taskStatus
                                                      : ConversationSubmenu::markAllPrompts,
                                true);
}

void WorkspacePaneTaskCommands::openConversationNotesLink(const QUrl& url)
{
    // Used only when the opener fails without a message of its own.
    const QString failure =
        QStringLiteral("Could not open ") + url.toDisplayString() + QStringLiteral(".");
    const ExternalUrlOpenResult result = m_services.urlOpener.open(url);
    if (!result.opened)
        showErrorToast(result.message.value_or(failure));
}

} // namespace vellora

#include "moc_workspace_pane_task_commands.cpp"
