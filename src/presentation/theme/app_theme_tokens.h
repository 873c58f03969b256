#pragma once

#include <QPointF>
#include <QtGlobal>

#include <array>

namespace vellora {

// A glow shadow of an interactive surface, resolved against a colour when it is drawn.
struct AppGlowShadow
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

    static AppGlowShadow lerp(const AppGlowShadow& a, const AppGlowShadow& b, double t);
    bool operator==(const AppGlowShadow&) const = default;
};

struct AppPrimaryGlowTokens
{
    AppGlowShadow hover;
    AppGlowShadow selected;
    AppGlowShadow drop;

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

// The 32 colours of the tokens, in table order. The members, the list of them and the blend
// between two themes all come from this one list, so a colour added here is blended too. The
// members have no defaults: the themes' tables name every field (designated initialisers), and
// a table that leaves one out does not compile.
#define VELLORA_APP_THEME_TOKEN_COLORS(COLOR)                                                      \
    COLOR(drawerGradientTop)                                                                       \
    COLOR(drawerGradientBottom)                                                                    \
    COLOR(pageGradientTop)                                                                         \
    COLOR(pageGradientBottom)                                                                      \
    COLOR(overlayScrimColor)                                                                       \
    COLOR(mediaPreviewBackground)                                                                  \
    COLOR(strongSelectionSurface)                                                                  \
    COLOR(subtleSelectionSurface)                                                                  \
    COLOR(activeFilterForeground)                                                                  \
    COLOR(activeFilterBackground)                                                                  \
    COLOR(activeFilterBorder)                                                                      \
    COLOR(snippetButtonBackground)                                                                 \
    COLOR(snippetButtonHoverBackground)                                                            \
    COLOR(snippetButtonPressedBackground)                                                          \
    COLOR(snippetButtonForeground)                                                                 \
    COLOR(snippetButtonBorder)                                                                     \
    COLOR(snippetButtonActiveBorder)                                                               \
    COLOR(attachmentOverflowTileBackground)                                                        \
    COLOR(attachmentThumbnailBackground)                                                           \
    COLOR(attachmentTileBorder)                                                                    \
    COLOR(surfaceCardOutlineColor)                                                                 \
    COLOR(heroCardOutlineColor)                                                                    \
    COLOR(editorPanelOutlineColor)                                                                 \
    COLOR(accentGradientStart)                                                                     \
    COLOR(accentGradientEnd)                                                                       \
    COLOR(accentGlowColor)                                                                         \
    COLOR(neutralGradientStart)                                                                    \
    COLOR(neutralGradientEnd)                                                                      \
    COLOR(neutralGlowColor)                                                                        \
    COLOR(filePreviewGradientStart)                                                                \
    COLOR(filePreviewGradientEnd)                                                                  \
    COLOR(filePreviewLabelColor)

// The colours of the task-notes card, as above.
#define VELLORA_NOTES_CARD_COLORS(COLOR)                                                           \
    COLOR(cardBackground)                                                                          \
    COLOR(cardBorder)                                                                              \
    COLOR(cardShadow)                                                                              \
    COLOR(iconBadgeBackground)                                                                     \
    COLOR(iconColor)                                                                               \
    COLOR(titleColor)                                                                              \
    COLOR(bodyBackground)                                                                          \
    COLOR(bodyBorder)                                                                              \
    COLOR(accentBarColor)                                                                          \
    COLOR(bodyTextColor)

#define VELLORA_DECLARE_THEME_COLOR(name) quint32 name;

// The program's own colours of a theme, beyond the colour scheme's roles.
struct AppThemeTokens
{
    VELLORA_APP_THEME_TOKEN_COLORS(VELLORA_DECLARE_THEME_COLOR)
    AppPrimaryGlowTokens primaryGlow;

    static AppThemeTokens lerp(const AppThemeTokens& a, const AppThemeTokens& b, double t);
    bool operator==(const AppThemeTokens&) const = default;
};

// The colours of the task-notes card.
struct ConversationNotesCardTheme
{
    VELLORA_NOTES_CARD_COLORS(VELLORA_DECLARE_THEME_COLOR)

    static ConversationNotesCardTheme lerp(const ConversationNotesCardTheme& a,
                                           const ConversationNotesCardTheme& b, double t);
    bool operator==(const ConversationNotesCardTheme&) const = default;
};

#undef VELLORA_DECLARE_THEME_COLOR

// Every colour member, in declaration order.
#define VELLORA_TOKEN_MEMBER(name) &AppThemeTokens::name,
inline constexpr std::array appThemeTokenColors{
    VELLORA_APP_THEME_TOKEN_COLORS(VELLORA_TOKEN_MEMBER)};
#undef VELLORA_TOKEN_MEMBER
#define VELLORA_NOTES_CARD_MEMBER(name) &ConversationNotesCardTheme::name,
inline constexpr std::array conversationNotesCardColors{
    VELLORA_NOTES_CARD_COLORS(VELLORA_NOTES_CARD_MEMBER)};
#undef VELLORA_NOTES_CARD_MEMBER

} // namespace vellora
