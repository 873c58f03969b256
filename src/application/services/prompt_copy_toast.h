#pragma once

#include "core/prompt_target.h"

#include <QString>

namespace vellora {

struct PromptClipboardCopyResult;

enum class PromptCopyToastTone
{
    info,
    success,
    error,
};

// What the user is told after a copy to an outside tool.
struct PromptCopyToast
{
    QString message;
    PromptCopyToastTone tone = PromptCopyToastTone::info;

    bool operator==(const PromptCopyToast&) const = default;
};

// The message of a copy that did not fail: a step still to come, attachments left out, or done.
PromptCopyToast promptCopyToast(PromptTarget target, const PromptClipboardCopyResult& result);
// The one message of every failed copy.
PromptCopyToast promptCopyFailedToast();

} // namespace vellora
