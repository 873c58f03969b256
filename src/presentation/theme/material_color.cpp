/*
 * Converts between ARGB and HCT (CAM16 hue and chroma, with CIE L* as tone) and builds a light or
 * dark tonal-spot colour scheme from a seed colour. Going forward, a colour passes from sRGB
 * channels to linear RGB and XYZ, then to CAM16 hue and chroma, while its tone comes from the
 * luminance Y. Going back, the tone sets a target Y, solveAtChroma searches for the CAM16
 * lightness J that reaches it, the result is checked against the sRGB gamut, and a bisection on
 * chroma takes over when it falls outside. Every CAM16 step shares one set of fixed viewing
 * conditions, built on first use.
 */
#include "presentation/theme/material_color.h"

#include "presentation/theme/argb_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vellora {
namespace {

using Vec3 = std::array<double, 3>;

// The CIE Lab threshold and slope that join the cube-root curve to its linear segment near black.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;
// XYZ of the D65 white with Y scaled to 100, matching the 0..100 range of linearized.
constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

double degreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign, so -30 stays -30 and then becomes 330, and 720 becomes 0.
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double value)
{
    return value < 0 ? -1.0 : (value > 0 ? 1.0 : 0.0);
}

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    // Linear light is scaled to 0..100 so that it lines up with Y and the white point.
    return 100.0 * (normalized <= 0.040449936 ? normalized / 12.92
                                              : std::pow((normalized + 0.055) / 1.055, 2.4));
}

int delinearized(double component)
{
    const double normalized = component / 100.0;
    const double encoded = normalized <= 0.0031308
                               ? normalized * 12.92
                               : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // channelFromFraction clamps, so components outside 0..100 saturate at 0 or 255.
    return argb::channelFromFraction(encoded);
}

Vec3 xyzFromArgb(quint32 color)
{
    const double r = linearized(argb::red(color));
    const double g = linearized(argb::green(color));
    const double b = linearized(argb::blue(color));
    // Rows of the linear sRGB to XYZ matrix; the middle row gives Y and uses the same luminance
    // weights as argb::relativeLuminance.
    return {0.41233895 * r + 0.35762064 * g + 0.18051042 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
            0.01932141 * r + 0.11916382 * g + 0.95034478 * b};
}

Vec3 linearRgbFromXyz(const Vec3& xyz)
{
    const auto [x, y, z] = xyz;
    // The inverse of the matrix in xyzFromArgb, giving linear RGB on the 0..100 scale.
    return {3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z,
            -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z,
            0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z};
}

quint32 argbFromLinearRgb(const Vec3& rgb)
{
    return argb::fromChannels(0xFF, delinearized(rgb[0]), delinearized(rgb[1]),
                              delinearized(rgb[2]));
}

double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0) / 116.0;
}

double lstarFromY(double y)
{
    // L* from a luminance Y on 0..100: Y 18.42 gives t ≈ 0.184, a cube root of 0.569 and L* ≈ 50.
    return 116.0 * labF(y / 100.0) - 16.0;
}

double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    // The inverse of lstarFromY: L* 50 gives ft = 66 / 116 ≈ 0.569 and Y ≈ 18.42, while L* 0 falls
    // on the linear segment and gives exactly 0.
    return 100.0 * (ft3 > kLabEpsilon ? ft3 : (116.0 * ft - 16.0) / kLabKappa);
}

quint32 greyFromLstar(double lstar)
{
    // A neutral grey of the given tone; tone 0 yields Y 0 and so opaque black 0xFF000000.
    const int channel = delinearized(yFromLstar(lstar));
    return argb::fromChannels(0xFF, channel, channel, channel);
}

// The CAM16 viewing conditions that HCT fixes once.
struct ViewingConditions
{
    Vec3 rgbD{};
    double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0, fl = 0, z = 0;

    static const ViewingConditions& standard()
    {
        // A function-local static, computed on the first call and shared by every later CAM16
        // conversion.
        static const ViewingConditions conditions = make();
        return conditions;
    }

private:
    static ViewingConditions make()
    {
        // The conditions assume a mid-grey background of L* 50 (Y ≈ 18.42), so the adapting
        // luminance is 200 / π × 0.1842 ≈ 11.73.
        const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        const double surround = 2.0;
        const auto [xw, yw, zw] = kWhitePointD65;
        // The white point in CAM16 cone space, through the same matrix that cam16FromXyz uses.
        const double rW = xw * 0.401288 + yw * 0.650173 + zw * -0.051461;
        const double gW = xw * -0.250268 + yw * 1.204414 + zw * 0.045854;
        const double bW = xw * -0.002079 + yw * 0.048952 + zw * 0.953127;

        ViewingConditions v;
        const double f = 0.8 + surround / 10.0;
        // With surround 2 the factor f is 1.0, so c = lerp(0.59, 0.69, 1.0) = 0.69 and nc = 1.0.
        v.c = f >= 0.9 ? argb::lerp(0.59, 0.69, (f - 0.9) * 10.0)
                       : argb::lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        // The degree of adaptation d is clamped to 0..1 and sets how far rgbD discounts each cone
        // towards the white point.
        d = std::clamp(d, 0.0, 1.0);
        v.nc = f;
        v.rgbD = {d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d,
                  d * (100.0 / bW) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        v.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        // n is the background's relative luminance, 18.42 / 100 ≈ 0.184, which gives z = 1.48 +
        // √0.184 ≈ 1.91.
        v.n = backgroundY / kWhitePointD65[1];
        v.z = 1.48 + std::sqrt(v.n);
        v.nbb = 0.725 / std::pow(v.n, 0.2);
        v.ncb = v.nbb;
        const Vec3 white{rW, gW, bW};
        Vec3 adapted{};
        for (size_t i = 0; i < 3; ++i) {
            const double factor = std::pow(v.fl * v.rgbD[i] * white[i] / 100.0, 0.42);
            adapted[i] = 400.0 * factor / (factor + 27.13);
        }
        // aw is the achromatic response of the white, the reference that cam16FromXyz divides by
        // to get J.
        v.aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * v.nbb;
        return v;
    }
};

struct Cam16
{
    double hue = 0, chroma = 0, j = 0;
};

Cam16 cam16FromXyz(const Vec3& xyz)
{
    const ViewingConditions& v = ViewingConditions::standard();
    const auto [x, y, z] = xyz;
    const Vec3 cone{0.401288 * x + 0.650173 * y - 0.051461 * z,
                    -0.250268 * x + 1.204414 * y + 0.045854 * z,
                    -0.002079 * x + 0.048952 * y + 0.953127 * z};
    Vec3 adapted{};
    for (size_t i = 0; i < 3; ++i) {
        const double discounted = v.rgbD[i] * cone[i];
        const double factor = std::pow(v.fl * std::abs(discounted) / 100.0, 0.42);
        // signum and abs carry the sign of a negative cone response around the power, since
        // std::pow of a negative base with exponent 0.42 gives NaN.
        adapted[i] = signum(discounted) * 400.0 * factor / (factor + 27.13);
    }
    const auto [rA, gA, bA] = adapted;
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    Cam16 cam;
    // atan2 returns -180..180 degrees, and sanitizeDegrees moves the result into 0..360.
    cam.hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * v.nbb;
    cam.j = 100.0 * std::pow(ac / v.aw, v.c * v.z);
    // Hues below 20.14 are shifted by 360 before the eccentricity term is taken.
    const double huePrime = cam.hue < 20.14 ? cam.hue + 360.0 : cam.hue;
    const double eHue = 0.25 * (std::cos(degreesToRadians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, v.n), 0.73) * std::pow(t, 0.9);
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    return cam;
}

Vec3 xyzFromCam16(double j, double chroma, double hue)
{
    const ViewingConditions& v = ViewingConditions::standard();
    // A chroma or J of zero gives alpha 0, so t and gamma are 0 and the colour has no a or b part;
    // the check also keeps the code from dividing by √0.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, v.n), 0.73), 1.0 / 0.9);
    const double hueRadians = degreesToRadians(hue);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double ac = v.aw * std::pow(j / 100.0, 1.0 / v.c / v.z);
    const double p1 = eHue * (50000.0 / 13.0) * v.nc * v.ncb;
    const double p2 = ac / v.nbb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    // gamma scales the hue's unit vector into the opponent components a and b.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (size_t i = 0; i < 3; ++i) {
        // Inverts the compression in cam16FromXyz; max(0, …) keeps the base from going negative
        // before the power is taken.
        const double base =
            std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / v.fl) * std::pow(base, 1.0 / 0.42) / v.rgbD[i];
    }
    const auto [rF, gF, bF] = cone;
    // The inverse of the cone matrix, back to XYZ.
    return {1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF,
            0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF,
            -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF};
}

// Finds the CAM16 lightness J at which (J, chroma, hue) has the luminance `targetY`; the
// result is in gamut when its linear RGB lies within 0 to 100.
bool solveAtChroma(double hue, double chroma, double targetY, Vec3& linearRgb)
{
    // Starting guess for J from the target luminance: Y 18.42 gives √18.42 × 11 ≈ 47.2.
    double j = std::sqrt(targetY) * 11.0;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const Vec3 xyz = xyzFromCam16(j, chroma, hue);
        const double fnj = xyz[1];
        // A Y that is not finite or not positive means no usable J at this chroma, which the
        // caller treats as out of gamut.
        if (!std::isfinite(fnj) || fnj <= 0)
            return false;
        linearRgb = linearRgbFromXyz(xyz);
        // A Y within 0.002 of the target ends the search; otherwise the search stops after eight
        // steps, and either way the linear RGB of the last step is what the gamut check sees.
        if (std::abs(fnj - targetY) < 0.002)
            break;
        // A Newton step that takes Y to grow about as J squared: the derivative is then 2Y / J, so
        // the correction is (Y − target) × J / (2Y).
        j -= (fnj - targetY) * j / (2.0 * fnj);
        // Written as !(j > 0) so that a J of zero, a negative J or NaN all end the search.
        if (!(j > 0))
            return false;
    }
    constexpr double tolerance = 0.01;
    // Components may lie up to 0.01 outside 0..100 and still count as in gamut; delinearized
    // clamps them afterwards.
    return std::all_of(linearRgb.begin(), linearRgb.end(), [](double component) {
        return std::isfinite(component) && component >= -tolerance &&
               component <= 100.0 + tolerance;
    });
}

} // namespace

HctColor HctColor::fromArgb(quint32 color)
{
    const Vec3 xyz = xyzFromArgb(color);
    const Cam16 cam = cam16FromXyz(xyz);
    // Hue and chroma come from CAM16, but tone is L* of the luminance, not CAM16 J.
    return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

quint32 HctColor::toArgb(double hue, double chroma, double tone)
{
    // Near-zero chroma, and tones at either end, give a plain grey of that tone; the hue is not
    // used.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return greyFromLstar(tone);
    hue = sanitizeDegrees(hue);
    const double targetY = yFromLstar(tone);
    Vec3 best{};
    // The requested chroma fits, so the first solve is used as it is.
    if (solveAtChroma(hue, chroma, targetY, best))
        return argbFromLinearRgb(best);
    // Too colourful for sRGB at this tone: bisect for the strongest chroma that fits.
    double low = 0.0;
    double high = chroma;
    bool found = false;
    // Twenty halvings narrow 0..chroma to a width of chroma / 2^20, about 0.00003 for chroma 36;
    // low only ever rises to a chroma that fitted, and best holds its colour.
    for (int step = 0; step < 20; ++step) {
        const double middle = (low + high) / 2.0;
        Vec3 candidate{};
        if (solveAtChroma(hue, middle, targetY, candidate)) {
            low = middle;
            best = candidate;
            found = true;
        } else {
            high = middle;
        }
    }
    // If no tested chroma fits, the result falls back to grey of the same tone.
    return found ? argbFromLinearRgb(best) : greyFromLstar(tone);
}

MaterialColorScheme MaterialColorScheme::lerp(const MaterialColorScheme& a,
                                              const MaterialColorScheme& b, double t)
{
    MaterialColorScheme result;
    // Each role listed in materialColorRoles is blended channel by channel.
    for (auto role : materialColorRoles)
        result.*role = argb::lerp(a.*role, b.*role, t);
    return result;
}

MaterialColorScheme tonalSpotScheme(quint32 seed, bool dark)
{
    // Only the seed's hue is kept; each palette below replaces its chroma and tone with a fixed
    // chroma and a chosen tone.
    const HctColor source = HctColor::fromArgb(seed);
    // Each palette maps a tone to a colour at a fixed hue and chroma, so primary(40) is
    // HctColor::toArgb(hue, 36, 40).
    const auto tone = [](double hue, double chroma) {
        return [hue, chroma](double t) {
            return HctColor::toArgb(hue, chroma, t);
        };
    };
    const auto primary = tone(source.hue, 36.0);
    const auto secondary = tone(source.hue, 16.0);
    // The tertiary palette turns the hue by 60 degrees, while the error palette keeps hue 25 and
    // chroma 84 whatever the seed.
    const auto tertiary = tone(sanitizeDegrees(source.hue + 60.0), 24.0);
    const auto neutral = tone(source.hue, 6.0);
    const auto neutralVariant = tone(source.hue, 8.0);
    const auto error = tone(25.0, 84.0);
    // Light tone, dark tone.
    const auto pick = [dark](const auto& palette, double light, double darkTone) {
        return palette(dark ? darkTone : light);
    };

    MaterialColorScheme s;
    // Light schemes take darker tones for accents and lighter tones for containers, and dark
    // schemes the reverse: primary is tone 40 in light and 80 in dark, onPrimary tone 100 and 20.
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    s.secondary = pick(secondary, 40, 80);
    s.onSecondary = pick(secondary, 100, 20);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.onTertiary = pick(tertiary, 100, 20);
    s.tertiaryContainer = pick(tertiary, 90, 30);
    s.onTertiaryContainer = pick(tertiary, 10, 90);
    s.error = pick(error, 40, 80);
    s.onError = pick(error, 100, 20);
    s.errorContainer = pick(error, 90, 30);
    s.onErrorContainer = pick(error, 10, 90);
    // Surfaces come from the neutral palette at chroma 6, while onSurfaceVariant and the outlines
    // come from the neutral variant at chroma 8.
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.surfaceDim = pick(neutral, 87, 6);
    s.surfaceBright = pick(neutral, 98, 24);
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    s.inversePrimary = pick(primary, 80, 40);
    // Tone 0 takes the grey path of toArgb, so shadow and scrim are opaque black in both modes.
    s.shadow = neutral(0);
    s.scrim = neutral(0);
    // surfaceTint copies the primary just chosen for the current mode.
    s.surfaceTint = s.primary;
    return s;
}

} // namespace vellora
