#pragma once

#include "core/prompt_target.h"

#include <QList>
#include <QString>

namespace vellora {

// One row of the copy target menu.
struct PromptTargetMenuRow
{
    PromptTarget target = defaultPromptTarget;
    // "to Codex CLI", "to Claude CLI", "others".
    QString text;
    // Only the row of the current target is checked; a current target the menu does not list
    // checks none.
    bool isSelected = false;

    bool operator==(const PromptTargetMenuRow&) const = default;
};

// The targets the copy target menu offers, in their order; the third stands for the web tools.
const QList<PromptTarget>& promptTargetMenuTargets();

// The short name a target goes by in the copy target menu ("Claude CLI", "others"); the full
// label for a target the menu does not list.
QString promptTargetCopyLabel(PromptTarget target);

// The rows of the copy target menu with `current` checked when it is listed.
QList<PromptTargetMenuRow> promptTargetMenuRows(PromptTarget current);

} // namespace vellora
