/*
 * Runs notepad mode's task and prompt shortcuts over a given screen. Task shortcuts build a fresh
 * context menu controller from the list record and either open the menu, open a submenu or run one
 * selection directly. Prompt shortcuts copy the open prompt, save a version, or open a sheet,
 * dialog or dropdown. Each opened surface is turned into a QFuture through whenEmitted, so the
 * caller can wait until it closes. Shortcuts that open nothing return a future that is already
 * finished. Copying is guarded so that only the prompt open in the editor is copied.
 */
#include "workspace_notepad_shortcuts.h"

#include "app_scope.h"
#include "app_toast_controller.h"
#include "workspace_scope.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "domain/models/conversation_list_order_record.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"
#include "presentation/screens/workspace_pane/conversation_view_model.h"
#include "presentation/screens/workspace_pane/dialog_version_history_sheet.h"
#include "presentation/screens/workspace_pane/prompt_copy.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/dismissible_window_layer.h"
#include "presentation/widgets/prompt_target_menu.h"

#include <QPromise>

#include <memory>

namespace vellora {

namespace {

// Finishes once `sender` emits `signal` (what a command opened is closed again), at once when
// nothing was opened; a sender gone without a word cancels it.
template<typename Sender, typename Signal>
QFuture<void> whenEmitted(Sender* sender, Signal signal)
{
    // A null sender finishes at once. This is the path when, for example, the reorder menu had no
    // request and returned nullptr.
    if (!sender)
        return QtFuture::makeReadyFuture();
    // The promise is shared with the connected lambda, so it lives exactly as long as that
    // connection. The connection itself goes when sender is destroyed.
    auto promise = std::make_shared<QPromise<void>>();
    // The promise is started before its future is handed out, so that the caller sees it running
    // rather than not yet begun.
    promise->start();
    QFuture<void> done = promise->future();
    // Using sender as the context object ties the connection's lifetime to sender.
    QObject::connect(sender, signal, sender, [promise] { promise->finish(); });
    return done;
}

} // namespace

WorkspaceNotepadShortcuts::WorkspaceNotepadShortcuts(WorkspaceNotepadShortcutServices services)
    : m_services(std::move(services))
{}

void WorkspaceNotepadShortcuts::runConversationShortcut(QWidget& screen,
                                                        NotepadConversationShortcutAction action,
                                                        const ConversationListOrderRecord& record,
                                                        const std::optional<QRect>& anchor)
{
    using Action = NotepadConversationShortcutAction;
    // The controller is rebuilt on every shortcut from the record, with the project list and the
    // status palette read at that moment. Any error the menu reports is shown as an error toast.
    const ConversationContextMenuController menu =
        ConversationContextMenuController::forConversation(
            screen, ConversationViewModel::fromListOrderRecord(record), m_services.editor,
            m_services.workspace.projects().listProjects(),
            ConversationContextMenuLook{
                .theme = m_services.theme,
                .statusColors =
                    StatusColorResolver::of(&m_services.app.statusColorSettingsController())
                        .palette(),
                .clock = &m_services.app.clock(),
            },
            [this](const QString& message) { showError(message); });
    // The menus open under the anchor: the whole menu at its left, a submenu at its right.
    const auto openSubmenu = [&menu, &anchor](ConversationSubmenu submenu) {
        // Without an anchor, the submenu shortcuts do nothing.
        if (anchor)
            menu.showAt(anchor->bottomRight(), submenu, true);
    };
    // The cases that run a selection call menu.run directly and need no anchor. The cases that
    // open something need an anchor and are skipped without one.
    switch (action) {
    case Action::openMenu:
        if (anchor)
            menu.showAt(anchor->bottomLeft());
        break;
    case Action::togglePin:
        menu.run(ConversationMenuSelection::of(ConversationAction::pin));
        break;
    case Action::rename:
        menu.run(ConversationMenuSelection::of(ConversationAction::rename));
        break;
    case Action::openTaskNotes:
        menu.run(ConversationMenuSelection::of(ConversationAction::taskNotes));
        break;
    case Action::openMarkPromptsOrStatusMenu:
        // A task with no prompts has nothing to mark, so it gets the status submenu instead. For
        // example, a dialogCount of 0 opens taskStatus, while 3 opens markAllPrompts.
        openSubmenu(record.dialogCount < 1 ? ConversationSubmenu::taskStatus
                                           : ConversationSubmenu::markAllPrompts);
        break;
    case Action::openStatusMenu:
        openSubmenu(ConversationSubmenu::taskStatus);
        break;
    case Action::openPriorityMenu:
        openSubmenu(ConversationSubmenu::priority);
        break;
    }
}

QFuture<void> WorkspaceNotepadShortcuts::runPromptShortcut(QWidget& screen,
                                                           NotepadPromptShortcutAction action,
                                                           const QString& dialogId,
                                                           const std::optional<QRect>& anchor)
{
    // Every surface below is opened over this same widget.
    QWidget& context = screen;
    switch (action) {
    case NotepadPromptShortcutAction::copyPrimary:
        // This copies to the target the controller holds now and keeps the copy cycle. The menu
        // path below resets the cycle instead.
        copyPrompt(dialogId, m_services.controller.promptTarget(), false);
        break;
    case NotepadPromptShortcutAction::saveVersion:
        m_services.editor.saveVersion();
        break;
    case NotepadPromptShortcutAction::openVersionHistory:
        // The returned future finishes when the history layer emits closed. The sheet's toasts map
        // success to the success tone and everything else to the error tone.
        return whenEmitted(showDialogVersionHistory(
                               context, m_services.workspace.dialogVersions(), dialogId,
                               {.clipboard = m_services.clipboard,
                                .showToast =
                                    [this](const QString& message, bool success) {
                                        m_services.toasts.show(
                                            message, AppToastController::defaultDurationMs,
                                            success ? AppToastTone::success : AppToastTone::error);
                                    }},
                               m_services.theme),
                           &DismissibleWindowLayer::closed);
    case NotepadPromptShortcutAction::openTagEditor: {
        // With no prompt open in the editor there are no tags to edit, so this breaks out and
        // returns a finished future.
        if (!m_services.editor.editorContext())
            break;
        auto* dialog = new ComposerTagEditorDialog(
            m_services.editor.currentTagNames(),
            {.replaceTags =
                 [this](const QStringList& names) { m_services.editor.replaceCurrentTags(names); },
             .showErrorToast =
                 [this](const QString& message) {
                     showError(message);
                 }},
            &context);
        // The dialog deletes itself once closed. It is opened without blocking, and the returned
        // future finishes on QDialog::finished.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return whenEmitted(dialog, &QDialog::finished);
    }
    case NotepadPromptShortcutAction::openReorderMenu:
        // Without an anchor the menu cannot be placed, so this falls through to a finished future.
        if (anchor)
            return whenEmitted(showDialogReorderMenu(screen, dialogId, *anchor),
                               &AnchoredDropdownSurface::finished);
        break;
    case NotepadPromptShortcutAction::openCopyTargetMenu:
        if (anchor) {
            // Choosing a target in this menu copies with the copy cycle reset. copyPrompt then
            // stores the chosen target through the controller.
            return whenEmitted(
                showPromptTargetMenu(
                    context, *anchor, m_services.controller.promptTarget(), m_services.theme,
                    [this, dialogId](PromptTarget target) { copyPrompt(dialogId, target, true); }),
                &AnchoredDropdownSurface::finished);
        }
        break;
    }
    // This is reached by copy, save version, and every case that opened nothing.
    return QtFuture::makeReadyFuture();
}

void WorkspaceNotepadShortcuts::copyPrompt(const QString& dialogId, PromptTarget target,
                                           bool resetCopyCycle)
{
    const std::optional<EditorContext>& context = m_services.editor.editorContext();
    // If nothing is open, or the open prompt is another one, nothing is copied, even though the
    // shortcut named dialogId.
    if (!context || context->dialogId != dialogId)
        return;
    const std::optional<Dialog> row = m_services.workspace.dialogs().getById(dialogId);
    // The status is read before the copy. Only a prompt whose stored status is exactly "OPEN",
    // with the display switch on, is later moved to "EXECUTING".
    const bool moveOn = m_services.display.value(DisplaySwitch::setExecutingOnCopyWhenOpen) &&
                        row && row->status == QLatin1String("OPEN");
    // The snapshot's text comes from the composer rather than the stored row. Its attachments list
    // is left empty, and the attachment repository is passed alongside it.
    copyDialogWithAttachments(
        m_services.workspace.attachments(), m_services.workspace.promptClipboardService(),
        {.snapshot = {.dialogId = dialogId,
                      .text = m_services.editor.composer().text(),
                      .attachments = {}},
         .target = normalizedTarget(target),
         .resetCopyCycle = resetCopyCycle},
        [this](PromptTarget used) { m_services.controller.setPromptTarget(used); },
        [this, dialogId, moveOn] {
            // This callback only sets the status. The moveOn decision was fixed at the time of the
            // call.
            if (moveOn)
                m_services.editor.setDialogStatus(dialogId, QStringLiteral("EXECUTING"));
        },
        [this](const PromptCopyToast& toast) {
            m_services.toasts.show(toast.message, AppToastController::defaultDurationMs,
                                   appToastToneOf(toast.tone));
        });
}

AnchoredDropdownSurface* WorkspaceNotepadShortcuts::showDialogReorderMenu(QWidget& screen,
                                                                          const QString& dialogId,
                                                                          const QRect& anchor)
{
    // When the controller gives no request for this prompt, no menu is shown, and nullptr makes
    // whenEmitted finish at once.
    const std::optional<DialogReorderMenuRequest> request =
        m_services.controller.notepadDialogReorderMenu(dialogId, anchor);
    if (!request)
        return nullptr;
    // The vellora:: qualifier is needed because, inside this member function, the unqualified name
    // would find this same-named member instead of the free function.
    return vellora::showDialogReorderMenu(
        screen, *request, m_services.theme, [this, dialogId](DialogReorderAction chosen) {
            // Any exception from the move is caught here, so a failed move becomes a logged
            // failure with a message rather than leaving the menu's callback.
            try {
                if (chosen == DialogReorderAction::moveUp)
                    m_services.editor.moveDialogUp(dialogId);
                else
                    m_services.editor.moveDialogDown(dialogId);
            } catch (...) {
                m_services.reportFailure(QStringLiteral("The prompt could not be moved."));
            }
        });
}

// Error toasts always use the default duration.
void WorkspaceNotepadShortcuts::showError(const QString& message) const
{
    m_services.toasts.show(message, AppToastController::defaultDurationMs, AppToastTone::error);
}

} // namespace vellora
