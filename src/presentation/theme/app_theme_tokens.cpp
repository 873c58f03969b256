/*
 * Resolves glow shadows against a colour and blends token sets, glows and notes-card colours
 * between two themes at a fraction t, where t = 0 gives a and t = 1 gives b. Every blend goes
 * through argb::lerp, so colours move channel by channel and numbers move linearly.
 */
#include "presentation/theme/app_theme_tokens.h"

#include "presentation/theme/argb_color.h"

namespace vellora {

AppGlowShadow::Shadow AppGlowShadow::resolve(quint32 color) const
{
    // An opacity of 0.5 gives 127.5, rounded to alpha 128 (0x80); the colour's own alpha is
    // dropped.
    return {argb::withAlphaFraction(color, opacity), blurRadius, spreadRadius, offset};
}

AppGlowShadow AppGlowShadow::lerp(const AppGlowShadow& a, const AppGlowShadow& b, double t)
{
    return {argb::lerp(a.opacity, b.opacity, t), argb::lerp(a.blurRadius, b.blurRadius, t),
            argb::lerp(a.spreadRadius, b.spreadRadius, t),
            QPointF(argb::lerp(a.offset.x(), b.offset.x(), t),
                    argb::lerp(a.offset.y(), b.offset.y(), t))};
}

AppPrimaryGlowTokens AppPrimaryGlowTokens::lerp(const AppPrimaryGlowTokens& a,
                                                const AppPrimaryGlowTokens& b, double t)
{
    return {AppGlowShadow::lerp(a.hover, b.hover, t),
            AppGlowShadow::lerp(a.selected, b.selected, t), AppGlowShadow::lerp(a.drop, b.drop, t)};
}

AppThemeTokens AppThemeTokens::lerp(const AppThemeTokens& a, const AppThemeTokens& b, double t)
{
    AppThemeTokens result;
    // The loop covers every colour through the member-pointer list, so a colour added to the list
    // is blended with no change here; primaryGlow is outside the list and is blended on its own
    // below.
    for (auto color : appThemeTokenColors)
        result.*color = argb::lerp(a.*color, b.*color, t);
    result.primaryGlow = AppPrimaryGlowTokens::lerp(a.primaryGlow, b.primaryGlow, t);
    return result;
}

ConversationNotesCardTheme ConversationNotesCardTheme::lerp(const ConversationNotesCardTheme& a,
                                                            const ConversationNotesCardTheme& b,
                                                            double t)
{
    ConversationNotesCardTheme result;
    for (auto color : conversationNotesCardColors)
        result.*color = argb::lerp(a.*color, b.*color, t);
    return result;
}

} // namespace vellora
