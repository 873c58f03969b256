#include "application/services/prompt_copy_toast.h"

#include "infrastructure/clipboard/prompt_clipboard_copy_plan.h"

namespace vellora {

PromptCopyToast promptCopyToast(PromptTarget, const PromptClipboardCopyResult&)
{
    return {};
}

PromptCopyToast promptCopyFailedToast()
{
    return {QStringLiteral("Copying to the clipboard failed."), PromptCopyToastTone::error};
}

} // namespace vellora
