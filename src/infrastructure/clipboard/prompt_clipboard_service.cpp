/*
 * Carries out one copy command: the catalog gives the strategy for the normalized target, the
 * strategy builds a plan, and the plan goes on the clipboard as plain text or as a bundle of text,
 * images and files. Codex Web alternates between a text paste and an attachments paste, and the
 * cycle tracks this per prompt. Every other target clears that prompt's cycle, so a later Codex
 * Web copy starts with the text again. A bundle that fails with ClipboardBundleError falls back to
 * text; any other exception leaves the method.
 */
#include "infrastructure/clipboard/prompt_clipboard_service.h"

#include "core/logging/app_logger.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// copiedExternalItems is also true when there was nothing to copy externally. Example: 3
// attachments, 1 inlined, 2 paths, not copied externally gives copiedAllAttachments false (1 < 3)
// and copiedExternalItems false.
PromptClipboardCopyResult copyResultFor(const PromptClipboardCopyPlan& plan, bool copiedExternally,
                                        bool awaitingMoreCopySteps = false)
{
    return PromptClipboardCopyResult{
        .copiedAllAttachments = plan.copiedAllAttachments(copiedExternally),
        .hasExternalAttachments = plan.hasExternalAttachments(),
        .copiedExternalItems = copiedExternally || !plan.hasExternalAttachments(),
        .awaitingMoreCopySteps = awaitingMoreCopySteps,
    };
}

} // namespace

PlatformPromptClipboardService::PlatformPromptClipboardService(const AppStorageLayout& layout,
                                                               PlainTextClipboard& clipboard,
                                                               ClipboardBundleWriter& bundleWriter)
    : m_catalog(buildDefaultPromptClipboardCopies(layout))
    , m_clipboard(clipboard)
    , m_bundleWriter(bundleWriter)
{}

PromptClipboardCopyResult
PlatformPromptClipboardService::copySavedDialog(const SavedDialogSnapshot& snapshot,
                                                PromptTarget target, bool resetCopyCycle)
{
    const PromptTarget normalized = normalizedTarget(target);
    // A plan that cannot be built throws here, before the clipboard or the cycle changes.
    const PromptClipboardCopyPlan plan = m_catalog.forTarget(normalized).buildPlan(snapshot);
    if (normalized == PromptTarget::codexWeb)
        return copyForCodexWeb(snapshot, plan, resetCopyCycle);

    // Any copy other than Codex Web forgets where this prompt stood in the Codex Web cycle.
    m_cycle.clear(snapshot);
    if (plan.hasExternalAttachments()) {
        if (tryWriteBundle(
                {plan.textForClipboard(true), plan.imagePaths, plan.filePaths, normalized}))
            return copyResultFor(plan, true);
        // The bundle failed, so the plan's fallback text replaces the text that assumed the paths
        // were on the clipboard.
        m_clipboard.setText(plan.fallbackText);
        return copyResultFor(plan, false);
    }
    m_clipboard.setText(plan.textForClipboard(false));
    return copyResultFor(plan, false);
}

PromptClipboardCopyResult PlatformPromptClipboardService::copyForCodexWeb(
    const SavedDialogSnapshot& snapshot, const PromptClipboardCopyPlan& plan, bool resetCopyCycle)
{
    // With no paths there is no second step, so the text is copied at once and no cursor is kept.
    if (!plan.hasExternalAttachments()) {
        m_cycle.clear(snapshot);
        m_clipboard.setText(plan.text);
        return copyResultFor(plan, false);
    }
    // segmentFor gives the text on a reset, on a first copy or when the snapshot changed since the
    // cursor was recorded.
    if (m_cycle.segmentFor(snapshot, resetCopyCycle) == WebPromptClipboardSegment::text) {
        m_clipboard.setText(plan.text);
        m_cycle.recordTextCopied(snapshot);
        return copyResultFor(plan, false, true);
    }
    // The bundle carries no text, so the attachments paste does not repeat the prompt. On failure
    // nothing is recorded and the cursor still points at the attachments, so the next copy tries
    // this step again.
    if (!tryWriteBundle({QString(), plan.imagePaths, plan.filePaths, PromptTarget::codexWeb}))
        return copyResultFor(plan, false);
    m_cycle.recordAttachmentsCopied(snapshot);
    return copyResultFor(plan, true);
}

bool PlatformPromptClipboardService::tryWriteBundle(const ClipboardBundle& bundle)
{
    // Only ClipboardBundleError becomes false; any other exception reaches the caller.
    try {
        m_bundleWriter.writeBundle(bundle);
        return true;
    } catch (const ClipboardBundleError& error) {
        AppLogger::instance().warning(u"clipboard bundle could not be written"_s, LogCategory::app,
                                      {{u"target"_s, toStorageName(bundle.target)}},
                                      QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace vellora
