#include "core/prompt_target_presentation.h"

namespace vellora {

const QList<PromptTarget>& promptTargetMenuTargets()
{
    static const QList<PromptTarget> targets{PromptTarget::codexCli, PromptTarget::claudeCodeCli,
                                             PromptTarget::codexWeb};
    return targets;
}

QString promptTargetCopyLabel(PromptTarget target)
{
    return label(target);
}

QList<PromptTargetMenuRow> promptTargetMenuRows(PromptTarget)
{
    return {};
}

} // namespace vellora
