/*
 * Builds the copy target menu from three listed targets and their short copy labels. Every row
 * text except the "others" row gets a "to " prefix, and the row of the current target is checked.
 */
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
    switch (target) {
    case PromptTarget::codexCli:
        return QStringLiteral("Codex CLI");
    case PromptTarget::claudeCodeCli:
        return QStringLiteral("Claude CLI");
    case PromptTarget::codexWeb:
        return QStringLiteral("others");
    default:
        return label(target);
    }
}

QList<PromptTargetMenuRow> promptTargetMenuRows(PromptTarget current)
{
    static const QString others = promptTargetCopyLabel(PromptTarget::codexWeb);
    const PromptTarget checked = normalizedTarget(current);
    QList<PromptTargetMenuRow> rows;
    for (const PromptTarget target : promptTargetMenuTargets()) {
        const QString copyLabel = promptTargetCopyLabel(target);
        // For example, codexCli gives "to Codex CLI" and codexWeb gives "others". With current set
        // to claudeWeb no row is checked, because normalizedTarget maps each target to itself.
        rows.append({target, copyLabel == others ? copyLabel : QStringLiteral("to ") + copyLabel,
                     normalizedTarget(target) == checked});
    }
    return rows;
}

} // namespace vellora
