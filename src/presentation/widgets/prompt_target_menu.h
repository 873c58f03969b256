#pragma once

#include "core/prompt_target.h"

#include <functional>

class QRect;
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

// The same at a rectangle in global coordinates, for a view whose anchor is no widget of its
// own; a choice counts only while `context` is still shown.
AnchoredDropdownSurface* showPromptTargetMenu(QWidget& context, const QRect& globalAnchor,
                                              PromptTarget current, const AppThemeData& theme,
                                              std::function<void(PromptTarget)> onChosen);

} // namespace vellora
