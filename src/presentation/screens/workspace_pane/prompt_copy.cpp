/*
 * Wraps each clipboard copy of the workspace. Callers' callbacks run around
 * PromptClipboardService::copySavedDialog, and every outcome ends in a single toast. The overload
 * that takes a message and a flag adapts to the one that takes a toast. The attachment variant
 * first appends the library's attachments to its own copy of the request, then hands over to the
 * main routine.
 */
#include "presentation/screens/workspace_pane/prompt_copy.h"

#include "core/logging/app_logger.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/repositories/attachment_repository.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

void logCopyFailure(PromptTarget target, const QString& error)
{
    // A warning in the app category, with the target's storage name as a field and the error text
    // attached.
    AppLogger::instance().warning(u"prompt copy failed"_s, LogCategory::app,
                                  {{u"target"_s, toStorageName(target)}}, error);
}

} // namespace

void copySavedDialogSnapshotToClipboard(
    PromptClipboardService& clipboard, const PromptCopyRequest& request,
    const std::function<void(PromptTarget)>& onTargetUsed, const std::function<void()>& onCopied,
    const std::function<void(const PromptCopyToast&)>& showToast)
{
    // Every path below assigns this before it is shown.
    PromptCopyToast toast;
    // Recording the target, the copy and the step after it each end in the one error toast.
    try {
        // An exception from onTargetUsed skips the copy entirely and ends in the failure toast.
        if (onTargetUsed)
            onTargetUsed(request.target);
        const PromptClipboardCopyResult result =
            clipboard.copySavedDialog(request.snapshot, request.target, request.resetCopyCycle);
        // This runs only after copySavedDialog returned. If onCopied throws, the text is already
        // on the clipboard, but the failure toast is shown.
        if (onCopied)
            onCopied();
        toast = promptCopyToast(request.target, result);
    } catch (const std::exception& error) {
        logCopyFailure(request.target, QString::fromUtf8(error.what()));
        toast = promptCopyFailedToast();
    } catch (...) {
        logCopyFailure(request.target, u"unknown error"_s);
        toast = promptCopyFailedToast();
    }
    if (showToast)
        showToast(toast);
}

void copySavedDialogSnapshotToClipboard(
    PromptClipboardService& clipboard, const PromptCopyRequest& request,
    const std::function<void(PromptTarget)>& onTargetUsed, const std::function<void()>& onCopied,
    const std::function<void(const QString& message, bool isError)>& showToast)
{
    // Capturing showToast by reference holds because the inner routine calls the lambda only
    // before it returns. Only the error tone maps to true.
    copySavedDialogSnapshotToClipboard(
        clipboard, request, onTargetUsed, onCopied, [&showToast](const PromptCopyToast& toast) {
            if (showToast) {
                showToast(toast.message, toast.tone == PromptCopyToastTone::error);
            }
        });
}

void copyDialogWithAttachments(const AttachmentRepository& attachments,
                               PromptClipboardService& clipboard, PromptCopyRequest request,
                               const std::function<void(PromptTarget)>& onTargetUsed,
                               const std::function<void()>& onCopied,
                               const std::function<void(const PromptCopyToast&)>& showToast)
{
    // request is taken by value, so appending attachments leaves the caller's snapshot as it was.
    try {
        for (const Attachment& attachment : attachments.listAttachments(request.snapshot.dialogId))
            request.snapshot.attachments.append(
                {attachment.originalFilename, attachment.storagePath, attachment.mimeType});
    } catch (...) {
        // Any failure here returns before onTargetUsed, so the target is not recorded and nothing
        // is copied.
        AppLogger::instance().error(u"prompt copy failed"_s, LogCategory::storage, {},
                                    u"attachments could not be listed"_s);
        if (showToast)
            showToast(promptCopyFailedToast());
        return;
    }
    copySavedDialogSnapshotToClipboard(clipboard, request, onTargetUsed, onCopied, showToast);
}

} // namespace vellora
