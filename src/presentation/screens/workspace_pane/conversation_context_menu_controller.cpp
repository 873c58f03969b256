/*
 * Builds the actions of one task's context menu, opens the menu and runs the user's choice.
 * forConversation wraps most editing-service calls in reportingFailures, which catches
 * std::exception, logs it under the storage category and passes its message to the optional toast.
 * Rename and task notes instead open dialogs parented to the context widget. showAt connects the
 * menu's finished signal to a copy of the controller, so the original object may be dropped once
 * showAt returns. run compares the chosen value with the task as captured at construction, and
 * sends a delete through a confirmation dialog first.
 */
#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/screens/workspace_pane/conversation_task_notes_dialog.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"

#include <QDialog>

#include <exception>

namespace vellora {

namespace {

// Runs a change of the task; a failure is logged and told to the user with its message.
template<typename Change>
auto reportingFailures(const QString& what, Change change,
                       const ConversationContextMenuController::ErrorToast& toast)
{
    // The returned lambda accepts any arguments and passes them on to change, so one wrapper
    // serves the no-argument, QString and int actions alike; what, change and toast are captured
    // by value, so the wrapper outlives this call.
    return [what, change = std::move(change), toast](const auto&... args) {
        try {
            change(args...);
        } catch (const std::exception& error) {
            // Only exceptions derived from std::exception are caught; the user sees what() decoded
            // as UTF-8.
            const QString message = QString::fromUtf8(error.what());
            AppLogger::instance().error(what, LogCategory::storage, {}, message);
            // An empty toast is allowed, and the failure is then only logged.
            if (toast)
                toast(message);
        }
    };
}

// Shared by rename and notes: the dialog frees itself when closed, and open() shows it
// window-modal without blocking, so the menu action returns at once.
void openTaskMenuDialog(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

ConversationContextMenuController::ConversationContextMenuController(
    QWidget& context, const ConversationViewModel& conversation, std::vector<Project> projects,
    ConversationContextMenuActions actions, const ConversationContextMenuLook& look)
    : m_context(&context)
    , m_conversation(conversation)
    , m_projects(std::move(projects))
    , m_actions(std::move(actions))
    , m_look(look)
{}

ConversationContextMenuController ConversationContextMenuController::forConversation(
    QWidget& context, const ConversationViewModel& conversation, ConversationEditorService& editor,
    std::vector<Project> projects, const ConversationContextMenuLook& look, ErrorToast showError)
{
    // The lambdas capture the id by value and the service as a raw pointer, so the editor must
    // outlive the controller and every copy of its actions.
    const QString id = conversation.id;
    ConversationEditorService* service = &editor;
    // The guard becomes null once the context widget is destroyed; rename and notes check it
    // before parenting a dialog to it.
    QPointer<QWidget> parent(&context);
    ConversationContextMenuActions actions{
        .togglePin = reportingFailures(
            QStringLiteral("Could not pin or unpin the task"),
            [service, id] { service->togglePinnedForConversation(id); }, showError),
        .moveToProject = reportingFailures(
            QStringLiteral("Could not move the task"),
            [service, id](const QString& projectId) {
                service->moveConversationToProject(id, projectId);
            },
            showError),
        .setPriority = reportingFailures(
            QStringLiteral("Could not change the task's priority"),
            [service, id](int priority) { service->setConversationPriority(id, priority); },
            showError),
        .setStatus = reportingFailures(
            QStringLiteral("Could not change the task's status"),
            [service, id](const QString& status) { service->setConversationStatus(id, status); },
            showError),
        .setAllPromptsStatus = reportingFailures(
            QStringLiteral("Could not change the status of the task's prompts"),
            [service, id](const QString& status) { service->setAllDialogsStatus(id, status); },
            showError),
        .rename =
            [service, id, parent, title = conversation.title, showError] {
                // With the view gone, the choice does nothing. The title comes from the capture,
                // so the dialog starts from the title shown when the menu opened.
                if (parent) {
                    openTaskMenuDialog(new RenameConversationDialog(
                        title,
                        [service, id](const QString& text) {
                            // Not wrapped in reportingFailures: showError goes to the dialog
                            // itself, which reports a failed save.
                            service->renameConversation(id, text);
                        },
                        showError, parent));
                }
            },
        .showTaskNotes =
            [service, id, parent, notes = conversation.taskNotes, showError] {
                if (parent) {
                    auto* dialog = new ConversationTaskNotesDialog(
                        notes,
                        [service, id](const QString& text, std::optional<qint64> typedOn) {
                            service->setConversationTaskNotes(id, text, typedOn);
                        },
                        showError, parent);
                    // The dialog starts from the captured notes; followStoredNotes reads the
                    // watch's current value at once, so newer stored notes replace them straight
                    // away.
                    dialog->followStoredNotes(service->watchTaskNotes(id));
                    openTaskMenuDialog(dialog);
                }
            },
        .remove = reportingFailures(
            QStringLiteral("Could not delete the task"),
            [service, id] { service->deleteConversation(id); }, showError),
    };
    // The std::function members are copied with each copy of the controller, so the copy made in
    // showAt runs the same bound calls.
    return ConversationContextMenuController(context, conversation, std::move(projects),
                                             std::move(actions), look);
}

ConversationContextMenu*
ConversationContextMenuController::showAt(const QPoint& globalPosition,
                                          std::optional<ConversationSubmenu> initialSubmenu,
                                          bool focusFirstOption) const
{
    // Null when the widget was destroyed after this controller was built.
    if (!m_context)
        return nullptr;
    ConversationContextMenu* menu =
        ConversationContextMenu::show(*m_context,
                                      {.globalPosition = globalPosition,
                                       .conversation = m_conversation,
                                       .projects = m_projects,
                                       .initialSubmenu = initialSubmenu,
                                       .focusFirstOption = focusFirstOption},
                                      m_look);
    // No menu was opened, so no choice can arrive and nothing is connected.
    if (!menu)
        return nullptr;
    // The connection's context is m_context, so if the view is destroyed before the menu finishes,
    // the lambda is disconnected and the choice is dropped. The captured copy keeps the actions
    // alive for as long as the connection.
    QObject::connect(menu, &ConversationContextMenu::finished, m_context,
                     [controller = *this](const std::optional<ConversationMenuSelection>& chosen) {
                         if (chosen)
                             controller.run(*chosen);
                     });
    return menu;
}

void ConversationContextMenuController::run(const ConversationMenuSelection& selection) const
{
    switch (selection.action) {
    case ConversationAction::pin:
        m_actions.togglePin();
        break;
    case ConversationAction::moveToProject:
        // A missing project id, or the project the task already had when the menu was built (for
        // example "a" to "a"), calls nothing. A move made elsewhere after opening is not seen.
        if (selection.projectId && *selection.projectId != m_conversation.projectId)
            m_actions.moveToProject(*selection.projectId);
        break;
    case ConversationAction::priority:
        // For example, choosing priority 3 for a task captured with priority 3 makes no call.
        if (selection.priority && *selection.priority != m_conversation.priority)
            m_actions.setPriority(*selection.priority);
        break;
    case ConversationAction::changeStatus:
        if (selection.status && *selection.status != m_conversation.status)
            m_actions.setStatus(*selection.status);
        break;
    case ConversationAction::markAllPrompts:
        // There is no comparison here, since the prompts' statuses are not in the view model; any
        // given status runs.
        if (selection.status)
            m_actions.setAllPromptsStatus(*selection.status);
        break;
    case ConversationAction::rename:
        m_actions.rename();
        break;
    case ConversationAction::taskNotes:
        m_actions.showTaskNotes();
        break;
    case ConversationAction::remove:
        // Asked only while the view that opened the menu is still there.
        if (!m_context)
            return;
        // The remove action is copied into the answer callback, so it still runs after this
        // controller copy is gone. Cancelling, or closing any other way, answers false and deletes
        // nothing.
        showDeleteConfirmationDialog(
            m_context, DeleteConfirmationDialog::taskTitle,
            taskDeleteConfirmationMessage(m_conversation.title, m_look.theme), m_look.theme,
            [remove = m_actions.remove](bool confirmed) {
                if (confirmed)
                    remove();
            });
        break;
    }
}

} // namespace vellora
