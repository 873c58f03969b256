#pragma once

#include <QtGlobal>

#include <optional>

namespace vellora {

// What a drag on the composer's edge asks for: minimized, and a new body height when one was
// chosen.
struct ComposerResizeResult
{
    bool minimize = false;
    std::optional<qreal> bodyHeight;

    bool operator==(const ComposerResizeResult&) const = default;
};

// How much of the pane the composer takes: all of it (expanded), only its bar (minimized), or
// its body height (chosen by dragging, else the default).
struct ComposerSizeState
{
    bool isExpanded = false;
    bool isInputMinimized = false;
    std::optional<qreal> bodyHeightOverride;

    void toggleInputMinimized();
    void toggleExpanded();
    void restoreToNormalSizeIfMinimized();
    void applyResize(const ComposerResizeResult& result);
    void resetToDefaultSize();

    // The default body height: 0.45 of the height available, within 140..420.
    static qreal defaultBodyHeight(qreal availableHeight);

    bool operator==(const ComposerSizeState&) const = default;
};

} // namespace vellora
