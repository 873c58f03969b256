/*
 * Chooses the toast text and tone after a clipboard copy, from the normalised target and the
 * copy's result. A step still to come or attachments left out give an info tone, a finished copy
 * gives success, and every failure shares one error message.
 */
#include "application/services/prompt_copy_toast.h"

#include "infrastructure/clipboard/prompt_clipboard_copy_plan.h"

namespace vellora {

PromptCopyToast promptCopyToast(PromptTarget target, const PromptClipboardCopyResult& result)
{
    // The label and both target checks use the normalised target.
    const PromptTarget copied = normalizedTarget(target);
    const QString name = label(copied);
    const bool codexWeb = copied == PromptTarget::codexWeb;
    // A step still to come is checked before the attachment check, so a multi-step copy is not
    // reported as a partial failure.
    if (result.awaitingMoreCopySteps) {
        return {codexWeb ? QStringLiteral("Text copied. Click Copy again to copy attachments.")
                         : QStringLiteral("Prompt text copied for %1. Click Copy again to copy "
                                          "attachments.")
                               .arg(name),
                PromptCopyToastTone::info};
    }
    if (!result.copiedAllAttachments) {
        return {QStringLiteral("Prompt text copied, but some attachments could not be added to "
                               "the clipboard."),
                PromptCopyToastTone::info};
    }
    QString message;
    // For Codex Web, when external attachments were copied, the message tells the user the text
    // needs another Copy; otherwise Codex Web gets a bare "Text copied."
    if (copied == PromptTarget::claudeCodeCli)
        message = QStringLiteral("Copied for Claude CLI.");
    else if (codexWeb && result.hasExternalAttachments && result.copiedExternalItems)
        message = QStringLiteral("Attachments copied. Click Copy again to copy text.");
    else if (codexWeb)
        message = QStringLiteral("Text copied.");
    else
        message = QStringLiteral("Copied for %1.").arg(name);
    return {message, PromptCopyToastTone::success};
}

PromptCopyToast promptCopyFailedToast()
{
    // The same error toast is shown for every failed copy.
    return {QStringLiteral("Copying to the clipboard failed."), PromptCopyToastTone::error};
}

} // namespace vellora
