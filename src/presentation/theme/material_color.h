#pragma once

#include <QtGlobal>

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

// The colour roles of a Material Design 3 colour scheme, as 32-bit ARGB.
struct MaterialColorScheme
{
    quint32 primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
    quint32 secondary = 0, onSecondary = 0, secondaryContainer = 0, onSecondaryContainer = 0;
    quint32 tertiary = 0, onTertiary = 0, tertiaryContainer = 0, onTertiaryContainer = 0;
    quint32 error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
    quint32 surface = 0, onSurface = 0, onSurfaceVariant = 0;
    quint32 surfaceDim = 0, surfaceBright = 0;
    quint32 surfaceContainerLowest = 0, surfaceContainerLow = 0, surfaceContainer = 0;
    quint32 surfaceContainerHigh = 0, surfaceContainerHighest = 0;
    quint32 outline = 0, outlineVariant = 0;
    quint32 inverseSurface = 0, onInverseSurface = 0, inversePrimary = 0;
    quint32 shadow = 0, scrim = 0, surfaceTint = 0;

    // Every role `t` of the way to `other`'s.
    static MaterialColorScheme lerp(const MaterialColorScheme& a, const MaterialColorScheme& b,
                                    double t);
    bool operator==(const MaterialColorScheme&) const = default;
};

// The tonal-spot scheme generated from a seed colour: primary palette at chroma 36 of the
// seed's hue, secondary 16, tertiary 24 at the hue turned by 60°, neutrals 6 and 8, error at
// hue 25 chroma 84; roles take the standard tones of the light or the dark scheme.
MaterialColorScheme tonalSpotScheme(quint32 seed, bool dark);

} // namespace vellora
