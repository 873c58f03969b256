/*
 * Updates the composer's size flags. Each change clears the other flag, so expanded and minimized
 * are never both set, and a drag always leaves expanded mode.
 */
#include "presentation/screens/workspace_pane/composer_size_state.h"

#include <algorithm>

namespace vellora {

void ComposerSizeState::toggleInputMinimized()
{
    isInputMinimized = !isInputMinimized;
    isExpanded = false;
}

void ComposerSizeState::toggleExpanded()
{
    if (isInputMinimized)
        isInputMinimized = false;
    isExpanded = !isExpanded;
}

void ComposerSizeState::restoreToNormalSizeIfMinimized()
{
    if (!isInputMinimized)
        return;
    isInputMinimized = false;
    isExpanded = false;
}

void ComposerSizeState::applyResize(const ComposerResizeResult& result)
{
    isExpanded = false;
    isInputMinimized = result.minimize;
    // A result without a height keeps the stored override, so a minimizing drag keeps the height
    // to return to.
    if (result.bodyHeight)
        bodyHeightOverride = result.bodyHeight;
}

void ComposerSizeState::resetToDefaultSize()
{
    *this = ComposerSizeState{};
}

qreal ComposerSizeState::defaultBodyHeight(qreal availableHeight)
{
    // For example, 600 gives 270, 200 gives 140, and 1000 gives 420.
    return std::clamp(availableHeight * 0.45, 140.0, 420.0);
}

} // namespace vellora
