#pragma once

class QWidget;

namespace vellora {

// In-window layers that cover the screen below them (menus, sheets) mark themselves, so that the
// screen's keyboard shortcuts and its shortcut guide stand aside while one is shown.
void markAsCoveringLayer(QWidget& layer);
// Whether a marked layer is shown directly in `window`.
bool hasVisibleCoveringLayer(const QWidget& window);

} // namespace vellora
