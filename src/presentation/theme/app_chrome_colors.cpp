#include "presentation/theme/app_chrome_colors.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"

#include <optional>

namespace vellora {
namespace {

quint32 stateLayer(quint32 fill, quint32 content, double opacity)
{
    return argb::sourceOver(argb::withAlphaFraction(content, opacity), fill);
}

// A control whose hover and press lay `layer` (by default its own foreground) over its fill.
AppControlColors controlColors(quint32 fill, quint32 content, quint32 border, quint32 onSurface,
                               std::optional<quint32> layer = std::nullopt)
{
    AppControlColors colors;
    colors.background = fill;
    colors.hoverBackground = stateLayer(fill, layer.value_or(content), appHoverStateOpacity);
    colors.pressedBackground = stateLayer(fill, layer.value_or(content), appPressedStateOpacity);
    colors.foreground = content;
    colors.disabledForeground = argb::withAlphaFraction(onSurface, appDisabledContentOpacity);
    colors.border = border;
    colors.activeBorder = border;
    colors.disabledBorder =
        border ? argb::withAlphaFraction(onSurface, appDisabledContainerOpacity) : 0;
    // A transparent control stays transparent when disabled; a filled one fades to a neutral
    // fill, so a disabled primary button no longer looks like the main action.
    colors.disabledBackground =
        argb::alpha(fill) == 0 ? 0
                               : argb::withAlphaFraction(onSurface, appDisabledContainerOpacity);
    return colors;
}

} // namespace

AppChromeColors AppChromeColors::fromTheme(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    const AppThemeTokens& tokens = appThemeTokens(theme);
    const AppBackgroundTheme background = appBackgroundTheme(theme);
    const quint32 onSurface = scheme.onSurface;
    constexpr quint32 transparent = 0;

    AppChromeColors c;
    c.window = theme.scaffoldBackground;
    c.text = onSurface;
    c.secondaryText = scheme.onSurfaceVariant;
    c.error = scheme.error;
    c.placeholderText = theme.hintColor;
    c.link = scheme.primary;
    c.panel = background.resolvePanelSurfaceColor(scheme.surface);
    c.panelBorder = scheme.outline;
    // Selected text keeps its own colour on a tint of the accent that is strong enough to see
    // on white and on the dark surfaces alike.
    c.textSelection = argb::sourceOver(argb::withAlphaFraction(scheme.primary, 0.28),
                                       argb::withAlpha(scheme.surface, 0xFF));
    c.textSelectionForeground = onSurface;
    c.itemSelected = tokens.strongSelectionSurface;
    c.itemHovered = tokens.subtleSelectionSurface;
    c.divider = theme.dividerColor;

    // The label on an accent would lose contrast if the fill moved towards it under the
    // pointer: a light label's button darkens, a dark label's lightens.
    const bool lightLabelOnAccent =
        argb::relativeLuminance(scheme.onPrimary) > argb::relativeLuminance(scheme.primary);
    c.filledButton = controlColors(scheme.primary, scheme.onPrimary, 0, onSurface,
                                   lightLabelOnAccent ? 0xFF000000 : 0xFFFFFFFF);
    c.outlinedButton = controlColors(transparent, onSurface, scheme.outline, onSurface);
    c.textButton = controlColors(transparent, scheme.primary, 0, onSurface);
    c.iconButton = controlColors(transparent, onSurface, 0, onSurface);
    c.chip = controlColors(scheme.surfaceContainer, onSurface, scheme.outline, onSurface);
    c.selectedChip =
        controlColors(tokens.strongSelectionSurface, onSurface, scheme.outline, onSurface);
    c.segment = controlColors(scheme.surface, scheme.onSurfaceVariant, scheme.outline, onSurface);
    c.selectedSegment =
        controlColors(tokens.strongSelectionSurface, scheme.primary, scheme.primary, onSurface);

    c.textField = controlColors(scheme.surface, onSurface, scheme.outline, onSurface);
    // A field does not change its fill under the pointer; focus shows in the outline.
    c.textField.hoverBackground = scheme.surface;
    c.textField.pressedBackground = scheme.surface;
    c.textField.activeBorder = scheme.primary;
    c.textField.disabledBackground = stateLayer(scheme.surface, onSurface, 0.04);

    c.menuBackground = scheme.surface;
    c.menuBorder = scheme.outline;
    c.menuText = onSurface;
    c.menuItemHovered = tokens.subtleSelectionSurface;
    c.dialogBackground = scheme.surface;
    c.dialogBorder = scheme.outline;
    c.sheetBackground = scheme.surface;
    c.tooltipBackground = scheme.inverseSurface ? scheme.inverseSurface : onSurface;
    c.tooltipText = scheme.onInverseSurface ? scheme.onInverseSurface : scheme.surface;
    c.snackBarBackground = appSnackBarBackground(theme);
    c.snackBarText = appSnackBarForeground(theme);
    c.scrollHandle = argb::withAlphaFraction(scheme.onSurfaceVariant, 0.35);
    c.scrollHandleHovered = argb::withAlphaFraction(scheme.onSurfaceVariant, 0.6);
    return c;
}

} // namespace vellora
