#pragma once

#include <QtGlobal>

#include <optional>

namespace vellora {

// One style of the type scale; sizes and letter spacing in logical pixels.
struct AppTextStyle
{
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    // Line height as a multiple of the size; none keeps the font's own.
    std::optional<double> height;
    quint32 color = 0xFF000000;

    static AppTextStyle lerp(const AppTextStyle& a, const AppTextStyle& b, double t);
    AppTextStyle withWeight(int newWeight) const
    {
        AppTextStyle copy = *this;
        copy.weight = newWeight;
        return copy;
    }
    bool operator==(const AppTextStyle&) const = default;
};

struct AppTextTheme
{
    AppTextStyle displayLarge, displayMedium, displaySmall;
    AppTextStyle headlineLarge, headlineMedium, headlineSmall;
    AppTextStyle titleLarge, titleMedium, titleSmall;
    AppTextStyle bodyLarge, bodyMedium, bodySmall;
    AppTextStyle labelLarge, labelMedium, labelSmall;

    // The standard Material Design 3 type scale, in black.
    static AppTextTheme standard();
    static AppTextTheme lerp(const AppTextTheme& a, const AppTextTheme& b, double t);
    bool operator==(const AppTextTheme&) const = default;
};

// The program's type scale: the standard styles with its own sizes and weights of titles,
// bodies and labels, every style in `color`.
AppTextTheme buildAppTextTheme(quint32 color);

} // namespace vellora
