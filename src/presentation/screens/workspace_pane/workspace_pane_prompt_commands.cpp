/*
 * Carries out the pane's commands on single prompts: status, moving, tags, attachments, deletion,
 * version history, the reorder menu and the snippet library, all through the editor service in the
 * services bundle. Menu choices run inside runMenuChoice, which turns a thrown std::exception into
 * a storage log entry and an error toast carrying the same message. removeAttachment, deleteDialog
 * and setDialogStatus call the editor directly. Callbacks that may fire after the commands are
 * gone hold a QPointer and then do nothing. Commands needing an optional service (versions with
 * its clipboard, or snippets) return quietly when it is unset.
 */
#include "presentation/screens/workspace_pane/workspace_pane_prompt_commands.h"

#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"
#include "presentation/screens/workspace_pane/dialog_version_history_sheet.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/screens/workspace_pane/snippet_editor_dialog.h"
#include "presentation/screens/workspace_pane/snippet_library_sheet.h"
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace vellora {

WorkspacePanePromptCommands::WorkspacePanePromptCommands(const WorkspacePaneServices& services,
                                                         const AppThemeData& theme,
                                                         const WorkspacePaneQueries& queries,
                                                         WorkspacePanePromptView view,
                                                         QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_theme(theme)
    , m_queries(queries)
    , m_view(std::move(view))
{}

void WorkspacePanePromptCommands::showToast(const QString& message, bool success) const
{
    // Nothing is shown when the screen gave no toast callback; success only picks the tone.
    if (m_services.showToast)
        m_services.showToast(message,
                             success ? PromptCopyToastTone::success : PromptCopyToastTone::error);
}

void WorkspacePanePromptCommands::runMenuChoice(const QString& failure,
                                                const std::function<void()>& choice)
{
    // Only std::exception is caught; anything else thrown passes on to the caller.
    try {
        choice();
    } catch (const std::exception& error) {
        // The failure message goes to both the log and the toast; the exception's own text goes
        // only to the log.
        AppLogger::instance().error(failure, LogCategory::storage, {},
                                    QString::fromUtf8(error.what()));
        showToast(failure, false);
    }
}

void WorkspacePanePromptCommands::setDialogStatus(const QString& dialogId, const QString& status)
{
    m_services.editor.setDialogStatus(dialogId, status);
}

void WorkspacePanePromptCommands::showStatusMenu(const QString& dialogId,
                                                 const QPoint& globalPosition,
                                                 const QString& currentStatus)
{
    QWidget* card = m_view.card(dialogId);
    // No card for the prompt means no menu.
    if (!card)
        return;
    QPointer<WorkspacePanePromptCommands> self(this);
    showDialogStatusMenu(
        *card, globalPosition, currentStatus, m_theme,
        StatusColorResolver::of(m_services.statusColors).palette(),
        [self, dialogId](const QString& status) {
            if (!self)
                return;
            // Capturing by reference is enough here: runMenuChoice calls the choice before it
            // returns.
            self->runMenuChoice(QStringLiteral("Could not change the prompt's status."),
                                [&] { self->m_services.editor.setDialogStatus(dialogId, status); });
        });
}

void WorkspacePanePromptCommands::moveDialog(const QString& dialogId, bool up)
{
    runMenuChoice(QStringLiteral("Could not move the prompt."), [&] {
        if (up)
            m_services.editor.moveDialogUp(dialogId);
        else
            m_services.editor.moveDialogDown(dialogId);
    });
}

void WorkspacePanePromptCommands::removeTag(const QString& dialogId, const QString& tagName)
{
    runMenuChoice(QStringLiteral("Could not remove the tag."),
                  [&] { m_services.editor.removeTagFromDialog(dialogId, tagName); });
}

void WorkspacePanePromptCommands::removeAttachment(const Attachment& attachment)
{
    // No runMenuChoice here: an exception from the editor reaches the caller and no toast is
    // shown.
    m_services.editor.removeAttachment(attachment.id);
    showToast(QStringLiteral("Removed ") + attachment.originalFilename, true);
}

void WorkspacePanePromptCommands::deleteDialog(const QString& dialogId)
{
    m_services.editor.deleteDialog(dialogId);
}

void WorkspacePanePromptCommands::showVersionHistory(const QString& dialogId)
{
    // Both the version store and its clipboard are needed, or no history opens.
    if (!m_services.versions || !m_services.versionClipboard)
        return;
    QPointer<WorkspacePanePromptCommands> self(this);
    showDialogVersionHistory(m_view.context, *m_services.versions, dialogId,
                             {.clipboard = *m_services.versionClipboard,
                              .showToast =
                                  [self](const QString& message, bool success) {
                                      if (self)
                                          self->showToast(message, success);
                                  }},
                             m_theme);
}

void WorkspacePanePromptCommands::openVersionHistory()
{
    if (const auto& context = m_services.editor.editorContext())
        showVersionHistory(context->dialogId);
}

void WorkspacePanePromptCommands::openDialogReorderMenu()
{
    const auto& context = m_services.editor.editorContext();
    const std::vector<DialogListItem>* shown = m_queries.shownDialogItems();
    // Needs a prompt open in the editor, a selected task and a shown list, and the open prompt
    // must be in that list.
    if (!context || !m_services.editor.selectedConversationId() || !shown)
        return;
    const std::vector<DialogListItem>& prompts = *shown;
    const auto open = std::ranges::find(prompts, context->dialogId,
                                        [](const DialogListItem& item) { return item.dialog.id; });
    if (open == prompts.end())
        return;
    const QString dialogId = context->dialogId;
    DialogCard* card = m_view.card(dialogId);
    // A visible reorder button on the card takes precedence, and its own menu opens.
    if (card && card->reorderButton()->isVisible()) {
        card->reorderButton()->showMenu(true);
        return;
    }
    QWidget* anchor =
        card && card->isVisible() ? static_cast<QWidget*>(card) : m_view.fallbackAnchor();
    if (!anchor || !anchor->isVisible())
        return;
    // For example, with three shown prompts, index 0 allows only down, index 2 only up, and index
    // 1 both; a lone prompt allows neither.
    const auto index = int(open - prompts.begin());
    const DialogReorderMenuRequest request{
        .anchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()),
        .canMoveUp = index > 0,
        .canMoveDown = index < int(prompts.size()) - 1,
        .focusFirstOption = true};
    showDialogReorderMenu(m_view.context, request, m_theme,
                          [this, dialogId](DialogReorderAction action) {
                              // Goes through moveDialog, so a failed move is logged and shown as a
                              // toast.
                              moveDialog(dialogId, action == DialogReorderAction::moveUp);
                          });
}

void WorkspacePanePromptCommands::openSnippetLibrary()
{
    if (!m_services.snippets)
        return;
    const SnippetRepository& snippets = *m_services.snippets;
    QPointer<WorkspacePanePromptCommands> self(this);
    auto showError = [self](const QString& message) {
        if (self)
            self->showToast(message, false);
    };
    // The sheet is made with new and not kept here. Its callbacks hold the editor and the snippet
    // repository by reference, so both must outlive the sheet.
    new SnippetLibrarySheet(
        *m_view.context.window(),
        {.snippets = snippets,
         .insertSnippet = [&editor =
                               m_services.editor](const QString& id) { editor.insertSnippet(id); },
         .clock = m_services.clock,
         .openEditor =
             [&snippets, showError](QWidget& context, const std::optional<Snippet>& snippet) {
                 showSnippetEditorDialog(context, snippet, snippets, showError);
             },
         .showErrorToast = showError},
        m_theme);
}

} // namespace vellora

#include "moc_workspace_pane_prompt_commands.cpp"
