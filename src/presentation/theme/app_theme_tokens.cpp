#include "presentation/theme/app_theme_tokens.h"

#include "presentation/theme/argb_color.h"

namespace vellora {

AppGlowShadowSpec::Shadow AppGlowShadowSpec::resolve(quint32 color) const
{
    return {argb::withAlphaFraction(color, opacity), blurRadius, spreadRadius, offset};
}

AppGlowShadowSpec AppGlowShadowSpec::lerp(const AppGlowShadowSpec& a, const AppGlowShadowSpec& b,
                                          double t)
{
    return {argb::lerp(a.opacity, b.opacity, t), argb::lerp(a.blurRadius, b.blurRadius, t),
            argb::lerp(a.spreadRadius, b.spreadRadius, t),
            QPointF(argb::lerp(a.offset.x(), b.offset.x(), t),
                    argb::lerp(a.offset.y(), b.offset.y(), t))};
}

AppPrimaryGlowTokens AppPrimaryGlowTokens::lerp(const AppPrimaryGlowTokens& a,
                                                const AppPrimaryGlowTokens& b, double t)
{
    return {AppGlowShadowSpec::lerp(a.hover, b.hover, t),
            AppGlowShadowSpec::lerp(a.selected, b.selected, t),
            AppGlowShadowSpec::lerp(a.drop, b.drop, t)};
}

AppThemeTokens AppThemeTokens::lerp(const AppThemeTokens& a, const AppThemeTokens& b, double t)
{
    static constexpr quint32 AppThemeTokens::*colors[] = {
        &AppThemeTokens::drawerGradientTop,
        &AppThemeTokens::drawerGradientBottom,
        &AppThemeTokens::pageGradientTop,
        &AppThemeTokens::pageGradientBottom,
        &AppThemeTokens::overlayScrimColor,
        &AppThemeTokens::mediaPreviewBackground,
        &AppThemeTokens::strongSelectionSurface,
        &AppThemeTokens::subtleSelectionSurface,
        &AppThemeTokens::activeFilterForeground,
        &AppThemeTokens::activeFilterBackground,
        &AppThemeTokens::activeFilterBorder,
        &AppThemeTokens::snippetButtonBackground,
        &AppThemeTokens::snippetButtonHoverBackground,
        &AppThemeTokens::snippetButtonPressedBackground,
        &AppThemeTokens::snippetButtonForeground,
        &AppThemeTokens::snippetButtonBorder,
        &AppThemeTokens::snippetButtonActiveBorder,
        &AppThemeTokens::attachmentOverflowTileBackground,
        &AppThemeTokens::attachmentThumbnailBackground,
        &AppThemeTokens::attachmentTileBorder,
        &AppThemeTokens::surfaceCardOutlineColor,
        &AppThemeTokens::heroCardOutlineColor,
        &AppThemeTokens::editorPanelOutlineColor,
        &AppThemeTokens::accentGradientStart,
        &AppThemeTokens::accentGradientEnd,
        &AppThemeTokens::accentGlowColor,
        &AppThemeTokens::neutralGradientStart,
        &AppThemeTokens::neutralGradientEnd,
        &AppThemeTokens::neutralGlowColor,
        &AppThemeTokens::filePreviewGradientStart,
        &AppThemeTokens::filePreviewGradientEnd,
        &AppThemeTokens::filePreviewLabelColor};
    AppThemeTokens result;
    for (auto color : colors)
        result.*color = argb::lerp(a.*color, b.*color, t);
    result.primaryGlow = AppPrimaryGlowTokens::lerp(a.primaryGlow, b.primaryGlow, t);
    return result;
}

ConversationNotesCardTheme ConversationNotesCardTheme::lerp(const ConversationNotesCardTheme& a,
                                                            const ConversationNotesCardTheme& b,
                                                            double t)
{
    static constexpr quint32 ConversationNotesCardTheme::*colors[] = {
        &ConversationNotesCardTheme::cardBackground,
        &ConversationNotesCardTheme::cardBorder,
        &ConversationNotesCardTheme::cardShadow,
        &ConversationNotesCardTheme::iconBadgeBackground,
        &ConversationNotesCardTheme::iconColor,
        &ConversationNotesCardTheme::titleColor,
        &ConversationNotesCardTheme::bodyBackground,
        &ConversationNotesCardTheme::bodyBorder,
        &ConversationNotesCardTheme::accentBarColor,
        &ConversationNotesCardTheme::bodyTextColor};
    ConversationNotesCardTheme result;
    for (auto color : colors)
        result.*color = argb::lerp(a.*color, b.*color, t);
    return result;
}

} // namespace vellora
