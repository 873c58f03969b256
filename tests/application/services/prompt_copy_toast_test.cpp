/*
 * Checks that promptCopyToast picks a message and a tone from the prompt target and a clipboard
 * copy result, and that the copy-failed toast is an error. Three helpers build the copy results
 * the table shares: a finished copy, a copy with a step still to come, and one that left
 * attachments out. Each row of the table names itself, so a failing row shows which target and
 * result went wrong.
 */
#include "application/services/prompt_copy_toast.h"

#include "infrastructure/clipboard/prompt_clipboard_copy_plan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Everything was copied and no step follows. hasExternal tells whether there were external
// attachments; for codexWeb it alone switches the toast from "Text copied." to the
// attachments-step message.
PromptClipboardCopyResult complete(bool hasExternal = false)
{
    return {.copiedAllAttachments = true,
            .hasExternalAttachments = hasExternal,
            .copiedExternalItems = true,
            .awaitingMoreCopySteps = false};
}

// The text is on the clipboard and the external attachments wait for another Copy click, so the
// toasts expected for it carry the info tone.
PromptClipboardCopyResult awaitingAttachments()
{
    return {.copiedAllAttachments = false,
            .hasExternalAttachments = true,
            .copiedExternalItems = false,
            .awaitingMoreCopySteps = true};
}

// There were external attachments, none reached the clipboard and no step follows. Every target,
// codexWeb included, expects the same info toast for it.
PromptClipboardCopyResult attachmentsLeftOut()
{
    return {.copiedAllAttachments = false,
            .hasExternalAttachments = true,
            .copiedExternalItems = false,
            .awaitingMoreCopySteps = false};
}

TEST(PromptCopyToastTest, MessagesAndTonesPerTargetAndResult)
{
    using Tone = PromptCopyToastTone;
    // name is only streamed into the failure output, to find the failing row.
    struct Case
    {
        const char* name;
        PromptTarget target;
        PromptClipboardCopyResult result;
        QString message;
        Tone tone;
    };
    const std::vector<Case> cases{
        {"Codex CLI", PromptTarget::codexCli, complete(), u"Copied for Codex CLI."_s,
         Tone::success},
        {"Claude Code CLI goes by its short name", PromptTarget::claudeCodeCli, complete(true),
         u"Copied for Claude CLI."_s, Tone::success},
        {"ChatGPT Web, a target the menu no longer offers", PromptTarget::chatGptWeb, complete(),
         u"Copied for ChatGPT Web."_s, Tone::success},
        {"Claude Web", PromptTarget::claudeWeb, complete(true), u"Copied for Claude Web."_s,
         Tone::success},
        {"Claude Code Web", PromptTarget::claudeCodeWeb, complete(),
         u"Copied for Claude Code Web."_s, Tone::success},
        {"Codex Web, text without attachments", PromptTarget::codexWeb, complete(),
         u"Text copied."_s, Tone::success},
        {"Codex Web, attachments step done", PromptTarget::codexWeb, complete(true),
         u"Attachments copied. Click Copy again to copy text."_s, Tone::success},
        {"Codex Web, text step done", PromptTarget::codexWeb, awaitingAttachments(),
         u"Text copied. Click Copy again to copy attachments."_s, Tone::info},
        {"another web tool with a step to come", PromptTarget::claudeWeb, awaitingAttachments(),
         u"Prompt text copied for Claude Web. Click Copy again to copy attachments."_s, Tone::info},
        {"attachments left out", PromptTarget::claudeCodeCli, attachmentsLeftOut(),
         u"Prompt text copied, but some attachments could not be added to the clipboard."_s,
         Tone::info},
        {"Codex Web attachments step that could not put them on the clipboard",
         PromptTarget::codexWeb, attachmentsLeftOut(),
         u"Prompt text copied, but some attachments could not be added to the clipboard."_s,
         Tone::info},
    };
    for (const Case& c : cases) {
        // Message and tone are compared together through PromptCopyToast equality, so a right
        // message with the wrong tone still fails.
        EXPECT_EQ(promptCopyToast(c.target, c.result), (PromptCopyToast{c.message, c.tone}))
            << c.name;
    }
    EXPECT_EQ(promptCopyFailedToast(),
              (PromptCopyToast{u"Copying to the clipboard failed."_s, Tone::error}));
}

} // namespace
} // namespace vellora
