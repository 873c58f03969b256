#pragma once

#include "core/prompt_target.h"

#include <functional>

class QWidget;

namespace vellora {

class AnchoredDropdownSurface;
struct AppThemeData;

// Opens the copy target menu at `anchor` with `current` checked and focused, and calls
// `onChosen` only for a choice, and only while the anchor still exists: a dismissed menu
// chooses nothing. Returns the menu's layer, which deletes itself once closed.
AnchoredDropdownSurface* showPromptTargetMenu(QWidget& anchor, PromptTarget current,
                                              const AppThemeData& theme,
                                              std::function<void(PromptTarget)> onChosen);

} // namespace vellora
