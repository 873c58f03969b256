#pragma once

#include <QtGlobal>

namespace vellora::argb {

// Colours here are 32-bit ARGB values, as in the stored data and the colour tables.

constexpr int alpha(quint32 color)
{
    return int((color >> 24) & 0xFF);
}
constexpr int red(quint32 color)
{
    return int((color >> 16) & 0xFF);
}
constexpr int green(quint32 color)
{
    return int((color >> 8) & 0xFF);
}
constexpr int blue(quint32 color)
{
    return int(color & 0xFF);
}
constexpr quint32 fromChannels(int a, int r, int g, int b)
{
    return (quint32(a & 0xFF) << 24) | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) |
           quint32(b & 0xFF);
}

// Rounds halves away from zero, as the colour arithmetic of the themes expects (QColor and
// std::round-to-even would move some channels by one).
int roundHalfAway(double value);
// A channel value from a fraction 0..1, rounded halves away from zero and clamped.
int channelFromFraction(double fraction);

// The colour with its alpha replaced by `fraction` (0 to 1).
quint32 withAlphaFraction(quint32 color, double fraction);
// The colour with its 8-bit alpha replaced.
quint32 withAlpha(quint32 color, int alpha);

double lerp(double a, double b, double t);
// Each channel, alpha included, `t` of the way from `a` to `b`.
quint32 lerp(quint32 a, quint32 b, double t);

// Source-over composition of `color` at `fraction` alpha onto an opaque background: each
// channel fraction × colour + (1 − fraction) × background; the result is opaque.
quint32 compositeOver(quint32 color, double fraction, quint32 opaqueBackground);
// Source-over composition of a translucent colour onto an opaque background.
quint32 compositeOver(quint32 color, quint32 opaqueBackground);
// Source-over composition where the background may be translucent too (a state layer on a
// tinted fill); the result keeps the combined coverage as its alpha.
quint32 sourceOver(quint32 top, quint32 bottom);

struct HslColor
{
    double hue = 0;        // degrees, 0 to 360
    double saturation = 0; // 0 to 1
    double lightness = 0;  // 0 to 1
    double alpha = 1;      // 0 to 1
};

HslColor toHsl(quint32 color);
quint32 fromHsl(const HslColor& hsl);

// WCAG relative luminance and contrast ratio (1 to 21) of opaque colours.
double relativeLuminance(quint32 color);
double contrastRatio(quint32 a, quint32 b);

} // namespace vellora::argb
