#pragma once

#include "application/services/prompt_copy_toast.h"
#include "core/prompt_target.h"
#include "domain/models/saved_dialog_snapshot.h"

#include <QString>

#include <functional>

namespace vellora {

class AttachmentRepository;
class PromptClipboardService;

struct PromptCopyRequest
{
    SavedDialogSnapshot snapshot;
    PromptTarget target = defaultPromptTarget;
    // True when the user chose the target from the menu: a two-step copy starts over.
    bool resetCopyCycle = false;
};

// The one copy routine every copy of the workspace goes through: tells `onTargetUsed` the
// target (also when the copy then fails), copies, runs `onCopied` after a copy that did not
// fail, and reports with one toast. No failure reaches the caller: each ends in the one error
// toast.
void copySavedDialogSnapshotToClipboard(
    PromptClipboardService& clipboard, const PromptCopyRequest& request,
    const std::function<void(PromptTarget)>& onTargetUsed, const std::function<void()>& onCopied,
    const std::function<void(const PromptCopyToast&)>& showToast);

// The same, for a caller that tells only errors from the rest.
void copySavedDialogSnapshotToClipboard(
    PromptClipboardService& clipboard, const PromptCopyRequest& request,
    const std::function<void(PromptTarget)>& onTargetUsed, const std::function<void()>& onCopied,
    const std::function<void(const QString& message, bool isError)>& showToast);

// The same for a prompt of the library: its attachments, as the library lists them, go with
// the snapshot. When they cannot be listed nothing is copied and the error toast says so.
void copyDialogWithAttachments(const AttachmentRepository& attachments,
                               PromptClipboardService& clipboard, PromptCopyRequest request,
                               const std::function<void(PromptTarget)>& onTargetUsed,
                               const std::function<void()>& onCopied,
                               const std::function<void(const PromptCopyToast&)>& showToast);

} // namespace vellora
