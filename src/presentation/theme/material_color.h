#pragma once

#include <QtGlobal>

#include <array>

namespace vellora {

// Hue, chroma and tone: CAM16 hue and chroma under the standard viewing conditions (D65
// white, adapting luminance of L* 50 grey, average surround) with CIE L* as tone. The colour
// space in which Material Design 3 derives its tonal palettes.
struct HctColor
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static HctColor fromArgb(quint32 color);
    // The sRGB colour with this hue and tone and the chroma nearest below the one asked for that
    // sRGB can show (opaque).
    static quint32 toArgb(double hue, double chroma, double tone);
};

// The colour roles of a Material Design 3 colour scheme. The members, the list of them and the
// blend between two schemes all come from this one list.
#define VELLORA_MATERIAL_COLOR_ROLES(ROLE)                                                         \
    ROLE(primary)                                                                                  \
    ROLE(onPrimary)                                                                                \
    ROLE(primaryContainer)                                                                         \
    ROLE(onPrimaryContainer)                                                                       \
    ROLE(secondary)                                                                                \
    ROLE(onSecondary)                                                                              \
    ROLE(secondaryContainer)                                                                       \
    ROLE(onSecondaryContainer)                                                                     \
    ROLE(tertiary)                                                                                 \
    ROLE(onTertiary)                                                                               \
    ROLE(tertiaryContainer)                                                                        \
    ROLE(onTertiaryContainer)                                                                      \
    ROLE(error)                                                                                    \
    ROLE(onError)                                                                                  \
    ROLE(errorContainer)                                                                           \
    ROLE(onErrorContainer)                                                                         \
    ROLE(surface)                                                                                  \
    ROLE(onSurface)                                                                                \
    ROLE(onSurfaceVariant)                                                                         \
    ROLE(surfaceDim)                                                                               \
    ROLE(surfaceBright)                                                                            \
    ROLE(surfaceContainerLowest)                                                                   \
    ROLE(surfaceContainerLow)                                                                      \
    ROLE(surfaceContainer)                                                                         \
    ROLE(surfaceContainerHigh)                                                                     \
    ROLE(surfaceContainerHighest)                                                                  \
    ROLE(outline)                                                                                  \
    ROLE(outlineVariant)                                                                           \
    ROLE(inverseSurface)                                                                           \
    ROLE(onInverseSurface)                                                                         \
    ROLE(inversePrimary)                                                                           \
    ROLE(shadow)                                                                                   \
    ROLE(scrim)                                                                                    \
    ROLE(surfaceTint)

// The colour roles of a Material Design 3 colour scheme, as 32-bit ARGB.
struct MaterialColorScheme
{
#define VELLORA_DECLARE_COLOR_ROLE(name) quint32 name = 0;
    VELLORA_MATERIAL_COLOR_ROLES(VELLORA_DECLARE_COLOR_ROLE)
#undef VELLORA_DECLARE_COLOR_ROLE

    // Every role `t` of the way to `other`'s.
    static MaterialColorScheme lerp(const MaterialColorScheme& a, const MaterialColorScheme& b,
                                    double t);
    bool operator==(const MaterialColorScheme&) const = default;
};

// Every role, in declaration order.
#define VELLORA_COLOR_ROLE_MEMBER(name) &MaterialColorScheme::name,
inline constexpr std::array materialColorRoles{
    VELLORA_MATERIAL_COLOR_ROLES(VELLORA_COLOR_ROLE_MEMBER)};
#undef VELLORA_COLOR_ROLE_MEMBER

// The tonal-spot scheme generated from a seed colour: primary palette at chroma 36 of the
// seed's hue, secondary 16, tertiary 24 at the hue turned by 60°, neutrals 6 and 8, error at
// hue 25 chroma 84; roles take the standard tones of the light or the dark scheme.
MaterialColorScheme tonalSpotScheme(quint32 seed, bool dark);

} // namespace vellora
