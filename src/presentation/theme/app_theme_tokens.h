#pragma once

#include <QPointF>
#include <QtGlobal>

namespace vellora {

// A glow shadow of an interactive surface, resolved against a colour when it is drawn.
struct AppGlowShadowSpec
{
    double opacity = 0; // the alpha given to the colour, 0 to 1
    double blurRadius = 0;
    double spreadRadius = 0;
    QPointF offset;

    struct Shadow
    {
        quint32 color = 0;
        double blurRadius = 0;
        double spreadRadius = 0;
        QPointF offset;
        bool operator==(const Shadow&) const = default;
    };
    // A shadow in `color` with its alpha replaced by `opacity`.
    Shadow resolve(quint32 color) const;

    static AppGlowShadowSpec lerp(const AppGlowShadowSpec& a, const AppGlowShadowSpec& b, double t);
    bool operator==(const AppGlowShadowSpec&) const = default;
};

struct AppPrimaryGlowTokens
{
    AppGlowShadowSpec hover;
    AppGlowShadowSpec selected;
    AppGlowShadowSpec drop;

    static AppPrimaryGlowTokens lerp(const AppPrimaryGlowTokens& a, const AppPrimaryGlowTokens& b,
                                     double t);
    bool operator==(const AppPrimaryGlowTokens&) const = default;
};

// A two-colour gradient with a glow shadow colour (badges, search attention).
struct AppGradientGlowTokens
{
    quint32 start = 0;
    quint32 end = 0;
    quint32 glow = 0;
    bool operator==(const AppGradientGlowTokens&) const = default;
};

// The program's own colours of a theme, beyond the colour scheme's roles.
struct AppThemeTokens
{
    quint32 drawerGradientTop = 0;
    quint32 drawerGradientBottom = 0;
    quint32 pageGradientTop = 0;
    quint32 pageGradientBottom = 0;
    quint32 overlayScrimColor = 0;
    quint32 mediaPreviewBackground = 0;
    quint32 strongSelectionSurface = 0;
    quint32 subtleSelectionSurface = 0;
    quint32 activeFilterForeground = 0;
    quint32 activeFilterBackground = 0;
    quint32 activeFilterBorder = 0;
    quint32 snippetButtonBackground = 0;
    quint32 snippetButtonHoverBackground = 0;
    quint32 snippetButtonPressedBackground = 0;
    quint32 snippetButtonForeground = 0;
    quint32 snippetButtonBorder = 0;
    quint32 snippetButtonActiveBorder = 0;
    quint32 attachmentOverflowTileBackground = 0;
    quint32 attachmentThumbnailBackground = 0;
    quint32 attachmentTileBorder = 0;
    quint32 surfaceCardOutlineColor = 0;
    quint32 heroCardOutlineColor = 0;
    quint32 editorPanelOutlineColor = 0;
    quint32 accentGradientStart = 0;
    quint32 accentGradientEnd = 0;
    quint32 accentGlowColor = 0;
    quint32 neutralGradientStart = 0;
    quint32 neutralGradientEnd = 0;
    quint32 neutralGlowColor = 0;
    quint32 filePreviewGradientStart = 0;
    quint32 filePreviewGradientEnd = 0;
    quint32 filePreviewLabelColor = 0;
    AppPrimaryGlowTokens primaryGlow;

    static AppThemeTokens lerp(const AppThemeTokens& a, const AppThemeTokens& b, double t);
    bool operator==(const AppThemeTokens&) const = default;
};

// The colours of the task-notes card.
struct ConversationNotesCardTheme
{
    quint32 cardBackground = 0;
    quint32 cardBorder = 0;
    quint32 cardShadow = 0;
    quint32 iconBadgeBackground = 0;
    quint32 iconColor = 0;
    quint32 titleColor = 0;
    quint32 bodyBackground = 0;
    quint32 bodyBorder = 0;
    quint32 accentBarColor = 0;
    quint32 bodyTextColor = 0;

    static ConversationNotesCardTheme lerp(const ConversationNotesCardTheme& a,
                                           const ConversationNotesCardTheme& b, double t);
    bool operator==(const ConversationNotesCardTheme&) const = default;
};

} // namespace vellora
