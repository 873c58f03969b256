#include "presentation/screens/workspace_pane/prompt_copy.h"

#include "infrastructure/clipboard/prompt_clipboard_service.h"

namespace vellora {

void copySavedDialogSnapshotToClipboard(PromptClipboardService&, const PromptCopyRequest&,
                                        const std::function<void(PromptTarget)>&,
                                        const std::function<void()>&,
                                        const std::function<void(const PromptCopyToast&)>&)
{}

void copySavedDialogSnapshotToClipboard(
    PromptClipboardService& clipboard, const PromptCopyRequest& request,
    const std::function<void(PromptTarget)>& onTargetUsed, const std::function<void()>& onCopied,
    const std::function<void(const QString& message, bool isError)>& showToast)
{
    copySavedDialogSnapshotToClipboard(
        clipboard, request, onTargetUsed, onCopied, [&showToast](const PromptCopyToast& toast) {
            showToast(toast.message, toast.tone == PromptCopyToastTone::error);
        });
}

} // namespace vellora
