#pragma once

#include <QtGlobal>

namespace vellora {

struct AppThemeData;

// The colours of one kind of control in each of its states. A zero border means none.
struct AppControlColors
{
    quint32 background = 0;
    quint32 hoverBackground = 0;
    quint32 pressedBackground = 0;
    quint32 disabledBackground = 0;
    quint32 foreground = 0;
    quint32 disabledForeground = 0;
    quint32 border = 0;
    // Hovered or pressed buttons; focused text fields.
    quint32 activeBorder = 0;
    quint32 disabledBorder = 0;
    bool operator==(const AppControlColors&) const = default;
};

// Every colour the toolkit's widgets are drawn with, by role and state, derived from a theme's
// colour scheme, tokens and background. Hover and press lay the control's own foreground over
// its fill at the standard state-layer opacities; disabled controls use the on-surface colour
// faded, so a theme never names a state colour of its own.
struct AppChromeColors
{
    quint32 window = 0;
    quint32 text = 0;
    quint32 secondaryText = 0;
    quint32 error = 0;
    quint32 placeholderText = 0;
    quint32 link = 0;
    // Cards and other panels on the page; softened when a wallpaper shows through.
    quint32 panel = 0;
    quint32 panelBorder = 0;
    quint32 textSelection = 0;
    quint32 textSelectionForeground = 0;
    quint32 itemSelected = 0;
    quint32 itemHovered = 0;
    quint32 divider = 0;

    AppControlColors filledButton;
    AppControlColors outlinedButton;
    AppControlColors textButton;
    AppControlColors iconButton;
    AppControlColors chip;
    AppControlColors selectedChip;
    AppControlColors segment;
    AppControlColors selectedSegment;
    AppControlColors textField;

    quint32 menuBackground = 0;
    quint32 menuBorder = 0;
    quint32 menuText = 0;
    quint32 menuItemHovered = 0;
    quint32 dialogBackground = 0;
    quint32 dialogBorder = 0;
    quint32 sheetBackground = 0;
    quint32 tooltipBackground = 0;
    quint32 tooltipText = 0;
    quint32 snackBarBackground = 0;
    quint32 snackBarText = 0;
    quint32 scrollHandle = 0;
    quint32 scrollHandleHovered = 0;

    static AppChromeColors fromTheme(const AppThemeData& theme);
    bool operator==(const AppChromeColors&) const = default;
};

// State-layer opacities of hovered and pressed controls, and of disabled content and fills.
inline constexpr double appHoverStateOpacity = 0.08;
inline constexpr double appPressedStateOpacity = 0.12;
inline constexpr double appDisabledContentOpacity = 0.38;
inline constexpr double appDisabledContainerOpacity = 0.12;

} // namespace vellora
