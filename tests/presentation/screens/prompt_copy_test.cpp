/*
 * Checks copySavedDialogSnapshotToClipboard, which records the chosen target, has the clipboard
 * service copy a saved dialog snapshot, runs a step after the copy and then reports one toast. A
 * recording fake service and the three callbacks append to one shared list. A test therefore sees
 * both which calls happened and their order, including where a thrown exception cut the sequence
 * short. A second test uses the form that takes a message-and-error callback, with no target or
 * after-copy step.
 */
#include "presentation/screens/workspace_pane/prompt_copy.h"

#include "infrastructure/clipboard/prompt_clipboard_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Records every step of a copy in one list, so that the order is seen.
class RecordingClipboardService final : public PromptClipboardService
{
public:
    // Keeps a reference to the caller's list, which must outlive the service.
    explicit RecordingClipboardService(QStringList& steps)
        : m_steps(steps)
    {}

    PromptClipboardCopyResult copySavedDialog(const SavedDialogSnapshot& snapshot,
                                              PromptTarget target, bool resetCopyCycle) override
    {
        // Logs the dialog id, the target's storage name and whether the copy cycle restarts.
        m_steps.append(u"copy %1 %2 %3"_s.arg(snapshot.dialogId, toStorageName(target),
                                              resetCopyCycle ? u"reset"_s : u"continue"_s));
        // The snapshot is kept before a possible throw, so even a failed copy shows what it was
        // given.
        lastSnapshot = snapshot;
        if (fails)
            throw std::runtime_error("clipboard unavailable");
        return result;
    }

    bool fails = false;
    // The default result, with all attachments copied, leads to a success toast.
    PromptClipboardCopyResult result{.copiedAllAttachments = true,
                                     .hasExternalAttachments = false,
                                     .copiedExternalItems = true,
                                     .awaitingMoreCopySteps = false};
    SavedDialogSnapshot lastSnapshot;

private:
    QStringList& m_steps;
};

// Builds the same snapshot on each call, which lets the test compare it with what the service
// received.
PromptCopyRequest request(PromptTarget target, bool resetCopyCycle)
{
    SavedDialogSnapshot snapshot;
    snapshot.dialogId = u"d1"_s;
    snapshot.text = u"Fix the login form"_s;
    snapshot.attachments = {{u"shot.png"_s, u"attachments/d1/shot.png"_s, u"image/png"_s}};
    return {snapshot, target, resetCopyCycle};
}

TEST(PromptCopyTest, TellsTheTargetCopiesRunsTheStepAfterItAndReportsOnce)
{
    const PromptClipboardCopyResult leftOut{.copiedAllAttachments = false,
                                            .hasExternalAttachments = true,
                                            .copiedExternalItems = false,
                                            .awaitingMoreCopySteps = false};
    struct Case
    {
        const char* name;
        PromptTarget target = PromptTarget::claudeCodeCli;
        bool reset = false;
        bool targetFails = false;
        bool copyFails = false;
        bool stepFails = false;
        std::optional<PromptClipboardCopyResult> result = std::nullopt;
        QStringList steps;
    };
    // Each case ends in exactly one toast. A result with attachments left out gives info, not
    // error. A throw from the target callback, the copy or the step after it gives the same error
    // toast, and every later step is skipped.
    const std::vector<Case> cases{
        {.name = "a copy",
         .steps = {u"target claudeCodeCli"_s, u"copy d1 claudeCodeCli continue"_s, u"copied"_s,
                   u"toast success: Copied for Claude CLI."_s}},
        {.name = "a menu choice starts the two steps over",
         .target = PromptTarget::chatGptWeb,
         .reset = true,
         .steps = {u"target chatGptWeb"_s, u"copy d1 chatGptWeb reset"_s, u"copied"_s,
                   u"toast success: Copied for ChatGPT Web."_s}},
        {.name = "attachments left out are not a failure",
         .result = leftOut,
         .steps = {u"target claudeCodeCli"_s, u"copy d1 claudeCodeCli continue"_s, u"copied"_s,
                   u"toast info: Prompt text copied, but some attachments could not be added "
                   u"to the clipboard."_s}},
        {.name = "a failed copy keeps the target and skips the step after it",
         .copyFails = true,
         .steps = {u"target claudeCodeCli"_s, u"copy d1 claudeCodeCli continue"_s,
                   u"toast error: Copying to the clipboard failed."_s}},
        {.name = "a failure to record the target copies nothing",
         .targetFails = true,
         .steps = {u"target claudeCodeCli"_s, u"toast error: Copying to the clipboard failed."_s}},
        {.name = "a failed step after the copy",
         .stepFails = true,
         .steps = {u"target claudeCodeCli"_s, u"copy d1 claudeCodeCli continue"_s, u"copied"_s,
                   u"toast error: Copying to the clipboard failed."_s}},
    };
    const auto toneName = [](PromptCopyToastTone tone) {
        switch (tone) {
        case PromptCopyToastTone::info:
            return u"info"_s;
        case PromptCopyToastTone::success:
            return u"success"_s;
        case PromptCopyToastTone::error:
            return u"error"_s;
        }
        // Reached only for a value outside the three named tones.
        return QString();
    };
    for (const Case& c : cases) {
        QStringList steps;
        RecordingClipboardService clipboard(steps);
        clipboard.fails = c.copyFails;
        if (c.result)
            clipboard.result = *c.result;
        copySavedDialogSnapshotToClipboard(
            clipboard, request(c.target, c.reset),
            [&](PromptTarget target) {
                steps.append(u"target "_s + toStorageName(target));
                if (c.targetFails)
                    throw std::runtime_error("preferences unavailable");
            },
            [&] {
                steps.append(u"copied"_s);
                if (c.stepFails)
                    throw std::runtime_error("status not saved");
            },
            [&](const PromptCopyToast& toast) {
                steps.append(u"toast %1: %2"_s.arg(toneName(toast.tone), toast.message));
            });
        EXPECT_EQ(steps, c.steps) << c.name;
        // When recording the target throws, the service is never called and lastSnapshot keeps its
        // default.
        if (!c.targetFails) {
            EXPECT_EQ(clipboard.lastSnapshot, request(c.target, c.reset).snapshot) << c.name;
        }
    }
}

TEST(PromptCopyTest, AMessageAndErrorCallerHearsOnlyWhetherItFailed)
{
    QStringList steps;
    RecordingClipboardService clipboard(steps);
    QList<std::pair<QString, bool>> toasts;
    const auto copy = [&] {
        // Both other callbacks are passed empty as {}; success is reported as "Text copied." with
        // false, a failure with true.
        copySavedDialogSnapshotToClipboard(clipboard, request(PromptTarget::codexWeb, false), {},
                                           {}, [&](const QString& message, bool isError) {
                                               toasts.append({message, isError});
                                           });
    };
    copy();
    clipboard.fails = true;
    copy();
    const QList<std::pair<QString, bool>> expected{{u"Text copied."_s, false},
                                                   {u"Copying to the clipboard failed."_s, true}};
    EXPECT_EQ(toasts, expected);
}

} // namespace
} // namespace vellora
