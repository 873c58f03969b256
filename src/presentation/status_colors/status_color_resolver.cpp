/*
 * Turns a palette into drawing colours: each lookup takes the status's accent hex from the palette
 * and builds a visual or a badge from it.
 */
#include "presentation/status_colors/status_color_resolver.h"

#include "presentation/status_colors/status_color_settings_controller.h"

namespace vellora {

StatusColorResolver StatusColorResolver::of(const StatusColorSettingsController* controller)
{
    // The resolver keeps its own palette, taken as of this call; a null controller gives the
    // defaults.
    return StatusColorResolver(controller ? controller->palette() : StatusColorPalette::defaults());
}

StatusColorVisual StatusColorResolver::resolve(const QString& status) const
{
    return StatusColorVisual::fromAccentHex(m_palette.accentHexOf(status));
}

StatusBadgeVisual StatusColorResolver::resolveBadge(const AppThemeData& theme,
                                                    const QString& status) const
{
    return StatusBadgeVisual::fromAccentHex(m_palette.accentHexOf(status), status, theme);
}

} // namespace vellora
