#pragma once

#include "core/prompt_target.h"
#include "domain/models/saved_dialog_snapshot.h"
#include "infrastructure/clipboard/clipboard_bundle_writer.h"
#include "infrastructure/clipboard/prompt_clipboard_copies.h"
#include "infrastructure/clipboard/prompt_clipboard_copy_plan.h"
#include "infrastructure/clipboard/web_prompt_clipboard_cycle.h"
#include "infrastructure/storage/app_storage_layout.h"

namespace vellora {

// The one operation behind every copy command.
class PromptClipboardService
{
public:
    virtual ~PromptClipboardService() = default;

    // `resetCopyCycle` is true when the user picked the target from the copy-target menu.
    // Throws when the plan cannot be built or the clipboard fails other than by the bundle
    // channel's two fallback failures; the caller shows "Copying to the clipboard failed.".
    virtual PromptClipboardCopyResult copySavedDialog(const SavedDialogSnapshot& snapshot,
                                                      PromptTarget target, bool resetCopyCycle) = 0;
};

class PlatformPromptClipboardService final : public PromptClipboardService
{
public:
    PlatformPromptClipboardService(const AppStorageLayout& layout, PlainTextClipboard& clipboard,
                                   ClipboardBundleWriter& bundleWriter);

    PromptClipboardCopyResult copySavedDialog(const SavedDialogSnapshot& snapshot,
                                              PromptTarget target, bool resetCopyCycle) override;

private:
    PromptClipboardCopyResult copyForCodexWeb(const SavedDialogSnapshot& snapshot,
                                              const PromptClipboardCopyPlan& plan,
                                              bool resetCopyCycle);
    // False when the channel reported one of its two fallback failures.
    bool tryWriteBundle(const ClipboardBundle& bundle);

    PromptClipboardCopyCatalog m_catalog;
    PlainTextClipboard& m_clipboard;
    ClipboardBundleWriter& m_bundleWriter;
    WebPromptClipboardCycle m_cycle;
};

} // namespace vellora
