/*
 * Routes the pane's copy commands into one copy routine, copyDialogWithAttachments, each time with
 * a dialog id, a text and a normalized target. copyPrimary and openCopyTargetMenu pick the source
 * by focus: the composer's current text while its field has focus, otherwise the body of the
 * prompt open in the editor, looked up through the queries. Copies made from a target menu or with
 * a chosen target pass resetCopyCycle as true, and direct copies pass false. The routine's
 * callbacks report the target it used, show its toast, and move a prompt from OPEN to EXECUTING
 * when the setting asks for that.
 */
#include "presentation/screens/workspace_pane/workspace_pane_copy_commands.h"

#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/screens/workspace_pane/prompt_copy.h"
#include "presentation/screens/workspace_pane/workspace_pane_queries.h"
#include "presentation/screens/workspace_pane/workspace_pane_services.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/prompt_target_menu.h"

#include <QPointer>
#include <QWidget>

namespace vellora {

WorkspacePaneCopyCommands::WorkspacePaneCopyCommands(const WorkspacePaneServices& services,
                                                     const WorkspacePaneInputs& inputs,
                                                     const AppThemeData& theme,
                                                     const WorkspacePaneQueries& queries,
                                                     WorkspacePaneCopyView view, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_queries(queries)
    , m_view(std::move(view))
{}

std::optional<DialogListItem> WorkspacePaneCopyCommands::openDialogItem() const
{
    const auto& context = m_services.editor.editorContext();
    // No prompt without an editor context, or when the queries return no item for its id.
    return context ? m_queries.dialogItem(context->dialogId) : std::nullopt;
}

void WorkspacePaneCopyCommands::copyPrimary()
{
    // Focus decides the source; a composer copy never looks up the open prompt.
    if (m_view.composerHasFocus()) {
        copyComposer();
        return;
    }
    if (const std::optional<DialogListItem> item = openDialogItem())
        copyDialogItem(*item);
}

void WorkspacePaneCopyCommands::openCopyTargetMenu()
{
    // Read from the inputs when the menu opens, and passed to the menu as the current target.
    const PromptTarget current = normalizedTarget(m_inputs.promptTarget);
    // The menu's callback may run after these commands are destroyed; the guard then skips the
    // copy.
    QPointer<WorkspacePaneCopyCommands> self(this);
    if (m_view.composerHasFocus()) {
        // With no composer anchor nothing opens. The early return keeps the menu from falling back
        // to the open prompt.
        if (QWidget* anchor = m_view.composerAnchor()) {
            showPromptTargetMenu(*anchor, current, m_theme, [self](PromptTarget target) {
                if (self)
                    self->copyComposerToTarget(target);
            });
        }
        return;
    }
    const std::optional<DialogListItem> item = openDialogItem();
    if (!item)
        return;
    QWidget* anchor = m_view.promptAnchor(item->dialog.id);
    if (!anchor)
        return;
    // The item is captured by value, so the choice copies the prompt as it was when the menu
    // opened. The chosen target is normalized again, and the copy cycle restarts.
    showPromptTargetMenu(*anchor, current, m_theme, [self, item = *item](PromptTarget target) {
        if (self)
            self->copyDialogItem(item, true, normalizedTarget(target));
    });
}

void WorkspacePaneCopyCommands::copyDialog(const QString& dialogId,
                                           std::optional<PromptTarget> chosenTarget)
{
    const std::optional<DialogListItem> item = m_queries.dialogItem(dialogId);
    if (!item)
        return;
    // A chosen target restarts the cycle. Without one, the target from the inputs is used and the
    // cycle continues.
    if (chosenTarget)
        copyDialogItem(*item, true, normalizedTarget(*chosenTarget));
    else
        copyDialogItem(*item);
}

void WorkspacePaneCopyCommands::copyComposer()
{
    copyComposerWithTarget(normalizedTarget(m_inputs.promptTarget));
}

void WorkspacePaneCopyCommands::copyComposerToTarget(PromptTarget target)
{
    copyComposerWithTarget(normalizedTarget(target), true);
}

void WorkspacePaneCopyCommands::copyDialogItem(const DialogListItem& item, bool resetCopyCycle,
                                               std::optional<PromptTarget> targetOverride)
{
    // Without an override, the target comes from the inputs at copy time; both paths are
    // normalized. The item's status is passed as the status before the copy.
    copySnapshot(item.dialog.id, dialogBodyText(item),
                 normalizedTarget(targetOverride.value_or(m_inputs.promptTarget)), resetCopyCycle,
                 item.dialog.status);
}

void WorkspacePaneCopyCommands::copyComposerWithTarget(PromptTarget target, bool resetCopyCycle)
{
    const auto& context = m_services.editor.editorContext();
    // With no prompt open in the editor, a focused composer copies nothing.
    if (!context)
        return;
    // A draft that was never stored has no status to move on.
    std::optional<QString> status;
    if (const std::optional<Dialog> row = m_services.dialogs.getById(context->dialogId))
        status = row->status;
    // The composer's text is read at call time, so edits not yet saved are copied too.
    copySnapshot(context->dialogId, m_services.editor.composer().text(), target, resetCopyCycle,
                 status);
}

void WorkspacePaneCopyCommands::copySnapshot(const QString& dialogId, const QString& text,
                                             PromptTarget target, bool resetCopyCycle,
                                             std::optional<QString> statusBeforeCopy)
{
    // The setting and the status are captured by value. The move-on check uses their values from
    // the moment of the copy, not from when the callback runs.
    const bool moveOnWhenOpen = m_inputs.setExecutingOnCopyWhenOpen;
    copyDialogWithAttachments(
        m_services.attachments, m_services.clipboard,
        {.snapshot = {.dialogId = dialogId, .text = text, .attachments = {}},
         .target = target,
         .resetCopyCycle = resetCopyCycle},
        [this](PromptTarget used) {
            // Each callback is optional; an unset one is skipped.
            if (m_services.onPromptTargetChanged)
                m_services.onPromptTargetChanged(used);
        },
        [this, dialogId, moveOnWhenOpen, statusBeforeCopy] {
            // Only OPEN moves on. For example, a prompt already EXECUTING or DONE, or a draft with
            // no status, keeps its status.
            if (moveOnWhenOpen && statusBeforeCopy == QLatin1String("OPEN"))
                m_services.editor.setDialogStatus(dialogId, QStringLiteral("EXECUTING"));
        },
        [this](const PromptCopyToast& toast) {
            if (m_services.showToast)
                m_services.showToast(toast.message, toast.tone);
        });
}

} // namespace vellora

#include "moc_workspace_pane_copy_commands.cpp"
