/*
 * Does the channel arithmetic on packed 32-bit ARGB colours: rounding, alpha replacement,
 * blending, compositing, HSL conversion, and WCAG luminance and contrast. Each computed channel
 * goes through roundHalfAway and a clamp to 0..255, so fractions out of range or t outside 0..1
 * saturate at 0 or 255 instead of spilling into neighbouring bytes.
 */
#include "presentation/theme/argb_color.h"

#include <algorithm>
#include <cmath>

namespace vellora::argb {

int roundHalfAway(double value)
{
    // std::lround rounds halves away from zero: 127.5 gives 128 and -0.5 gives -1.
    return int(std::lround(value));
}

int channelFromFraction(double fraction)
{
    // 0.5 gives 127.5, rounded to 128; 1.2 gives 306, clamped to 255; any negative fraction gives
    // 0.
    return std::clamp(roundHalfAway(fraction * 255.0), 0, 255);
}

quint32 withAlphaFraction(quint32 color, double fraction)
{
    return withAlpha(color, channelFromFraction(fraction));
}

quint32 withAlpha(quint32 color, int alphaValue)
{
    // The mask keeps red, green and blue, and the alpha is clamped before shifting, so 300 becomes
    // 255.
    return (color & 0x00FFFFFFu) | (quint32(std::clamp(alphaValue, 0, 255)) << 24);
}

double lerp(double a, double b, double t)
{
    // Exact at both ends: a + (b - a) * t can miss b at t = 1 by a rounding step.
    return (1.0 - t) * a + t * b;
}

quint32 lerp(quint32 a, quint32 b, double t)
{
    const auto channel = [t](int from, int to) {
        // Channels, alpha included, are blended on their own without premultiplying, and the clamp
        // saturates when t lies outside 0..1.
        return std::clamp(roundHalfAway(lerp(double(from), double(to), t)), 0, 255);
    };
    return fromChannels(channel(alpha(a), alpha(b)), channel(red(a), red(b)),
                        channel(green(a), green(b)), channel(blue(a), blue(b)));
}

quint32 compositeOver(quint32 color, double fraction, quint32 opaqueBackground)
{
    const auto channel = [fraction](int top, int bottom) {
        return std::clamp(roundHalfAway(fraction * top + (1.0 - fraction) * bottom), 0, 255);
    };
    // The background's alpha is never read and the result is forced opaque; white at 0.1 over
    // black gives 25.5, rounded to 26, so 0xFF1A1A1A.
    return fromChannels(0xFF, channel(red(color), red(opaqueBackground)),
                        channel(green(color), green(opaqueBackground)),
                        channel(blue(color), blue(opaqueBackground)));
}

quint32 compositeOver(quint32 color, quint32 opaqueBackground)
{
    return compositeOver(color, alpha(color) / 255.0, opaqueBackground);
}

quint32 sourceOver(quint32 top, quint32 bottom)
{
    const double topAlpha = alpha(top) / 255.0;
    const double bottomAlpha = alpha(bottom) / 255.0;
    const double outAlpha = topAlpha + bottomAlpha * (1.0 - topAlpha);
    // Two fully transparent inputs would divide by zero below, so they give transparent black 0.
    if (outAlpha <= 0.0)
        return 0;
    const auto channel = [&](int topChannel, int bottomChannel) {
        const double premultiplied =
            topChannel * topAlpha + bottomChannel * bottomAlpha * (1.0 - topAlpha);
        // Channels are combined premultiplied and divided back by the combined alpha; 0x80FFFFFF
        // over 0x80000000 gives alpha ≈ 0.752 (192) and red 128 / 0.752 ≈ 170, so 0xC0AAAAAA.
        return std::clamp(roundHalfAway(premultiplied / outAlpha), 0, 255);
    };
    return fromChannels(channelFromFraction(outAlpha), channel(red(top), red(bottom)),
                        channel(green(top), green(bottom)), channel(blue(top), blue(bottom)));
}

HslColor toHsl(quint32 color)
{
    const double r = red(color) / 255.0;
    const double g = green(color) / 255.0;
    const double b = blue(color) / 255.0;
    const double maxChannel = std::max({r, g, b});
    const double minChannel = std::min({r, g, b});
    const double delta = maxChannel - minChannel;

    HslColor hsl;
    hsl.alpha = alpha(color) / 255.0;
    hsl.lightness = (maxChannel + minChannel) / 2.0;
    // Grey has no hue or saturation, so both stay 0.
    if (delta == 0.0)
        return hsl;
    if (maxChannel == r)
        hsl.hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (maxChannel == g)
        hsl.hue = 60.0 * ((b - r) / delta + 2.0);
    else
        hsl.hue = 60.0 * ((r - g) / delta + 4.0);
    if (hsl.hue < 0)
        hsl.hue += 360.0;
    hsl.saturation =
        hsl.lightness == 1.0 ? 0.0 : delta / (1.0 - std::abs(2.0 * hsl.lightness - 1.0));
    hsl.saturation = std::clamp(hsl.saturation, 0.0, 1.0);
    return hsl;
}

quint32 fromHsl(const HslColor& hsl)
{
    const double chroma = (1.0 - std::abs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
    const double huePrime = std::fmod(hsl.hue, 360.0) / 60.0;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(huePrime, 2.0) - 1.0));
    const double match = hsl.lightness - chroma / 2.0;

    double r = 0, g = 0, b = 0;
    // The 60-degree sector of the hue picks which channel gets the chroma and which the secondary
    // value; hue 120, saturation 1, lightness 0.5 gives huePrime 2, chroma 1 and secondary 0, so
    // opaque green 0xFF00FF00.
    if (huePrime < 1) {
        r = chroma, g = secondary;
    } else if (huePrime < 2) {
        r = secondary, g = chroma;
    } else if (huePrime < 3) {
        g = chroma, b = secondary;
    } else if (huePrime < 4) {
        g = secondary, b = chroma;
    } else if (huePrime < 5) {
        r = secondary, b = chroma;
    } else {
        r = chroma, b = secondary;
    }
    return fromChannels(channelFromFraction(hsl.alpha), channelFromFraction(r + match),
                        channelFromFraction(g + match), channelFromFraction(b + match));
}

namespace {

double linearChannel(int channel)
{
    const double c = channel / 255.0;
    // The sRGB transfer curve, from an 8-bit channel to linear light on 0..1.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(quint32 color)
{
    return 0.2126 * linearChannel(red(color)) + 0.7152 * linearChannel(green(color)) +
           0.0722 * linearChannel(blue(color));
}

double contrastRatio(quint32 a, quint32 b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The order of the arguments does not matter; black against white gives (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace vellora::argb
