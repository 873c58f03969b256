#pragma once

#include "core/status_color_palette.h"
#include "presentation/status_colors/status_color_visual.h"

namespace vellora {

class StatusColorSettingsController;

// The status colours a view draws with: the controller's palette, or the defaults when the view
// has no controller.
class StatusColorResolver
{
public:
    explicit StatusColorResolver(const StatusColorPalette& palette)
        : m_palette(palette)
    {}
    static StatusColorResolver of(const StatusColorSettingsController* controller);

    const StatusColorPalette& palette() const { return m_palette; }
    // Statuses that are none of the five resolve with OPEN's default colour.
    StatusColorVisual resolve(const QString& status) const;
    StatusBadgeVisual resolveBadge(const AppThemeData& theme, const QString& status) const;

private:
    StatusColorPalette m_palette;
};

} // namespace vellora
