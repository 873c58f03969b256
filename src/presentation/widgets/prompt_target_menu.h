#pragma once

#include "core/prompt_target.h"

#include <functional>

class QWidget;

namespace vellora {

struct AppThemeData;

// Opens the copy target menu below `anchor` with `current` checked and focused; calls
// `onChosen` only for a choice, and only while the anchor still exists. A dismissed menu
// chooses nothing.
void showPromptTargetMenu(QWidget& anchor, PromptTarget current, const AppThemeData& theme,
                          std::function<void(PromptTarget)> onChosen);

} // namespace vellora
