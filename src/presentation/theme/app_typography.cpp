/*
 * Builds the program's type scale from the standard fifteen styles by overriding some of them and
 * recolouring all of them, and blends two styles or two scales at a fraction t. The member-pointer
 * table lets the scale blend and the recolouring reach all fifteen styles in one loop each.
 */
#include "presentation/theme/app_typography.h"

#include "presentation/theme/argb_color.h"

namespace vellora {
namespace {

// All fifteen styles in declaration order; a style added to AppTextTheme but not here is skipped
// by both loops below.
constexpr AppTextStyle AppTextTheme::*kTextStyles[] = {
    &AppTextTheme::displayLarge,  &AppTextTheme::displayMedium,  &AppTextTheme::displaySmall,
    &AppTextTheme::headlineLarge, &AppTextTheme::headlineMedium, &AppTextTheme::headlineSmall,
    &AppTextTheme::titleLarge,    &AppTextTheme::titleMedium,    &AppTextTheme::titleSmall,
    &AppTextTheme::bodyLarge,     &AppTextTheme::bodyMedium,     &AppTextTheme::bodySmall,
    &AppTextTheme::labelLarge,    &AppTextTheme::labelMedium,    &AppTextTheme::labelSmall,
};

// Replaces a style's size and, where given, its weight, letter spacing and line height.
void overrideStyle(AppTextStyle& style, double size, std::optional<int> weight,
                   std::optional<double> letterSpacing, std::optional<double> height)
{
    // The size is always replaced, the other fields only when given, so std::nullopt keeps the
    // standard value.
    style.size = size;
    if (weight)
        style.weight = *weight;
    if (letterSpacing)
        style.letterSpacing = *letterSpacing;
    if (height)
        style.height = *height;
}

} // namespace

AppTextStyle AppTextStyle::lerp(const AppTextStyle& a, const AppTextStyle& b, double t)
{
    AppTextStyle result;
    result.size = argb::lerp(a.size, b.size, t);
    // Weight is blended as a number and rounded halves away from zero: 400 to 700 gives 550 at t =
    // 0.5 and 475 at t = 0.25.
    result.weight = argb::roundHalfAway(argb::lerp(double(a.weight), double(b.weight), t));
    result.letterSpacing = argb::lerp(a.letterSpacing, b.letterSpacing, t);
    // When only one side has a line height there is nothing to blend, so the result switches from
    // a's to b's at t = 0.5; when both have one, it is blended linearly.
    result.height = t < 0.5 ? a.height : b.height;
    if (a.height && b.height)
        result.height = argb::lerp(*a.height, *b.height, t);
    result.color = argb::lerp(a.color, b.color, t);
    return result;
}

AppTextTheme AppTextTheme::standard()
{
    const auto style = [](double size, int weight, double spacing, double height) {
        return AppTextStyle{size, weight, spacing, height, 0xFF000000};
    };
    AppTextTheme theme;
    theme.displayLarge = style(57, 400, -0.25, 1.12);
    theme.displayMedium = style(45, 400, 0, 1.16);
    theme.displaySmall = style(36, 400, 0, 1.22);
    theme.headlineLarge = style(32, 400, 0, 1.25);
    theme.headlineMedium = style(28, 400, 0, 1.29);
    theme.headlineSmall = style(24, 400, 0, 1.33);
    theme.titleLarge = style(22, 400, 0, 1.27);
    theme.titleMedium = style(16, 500, 0.15, 1.5);
    theme.titleSmall = style(14, 500, 0.1, 1.43);
    theme.bodyLarge = style(16, 400, 0.5, 1.5);
    theme.bodyMedium = style(14, 400, 0.25, 1.43);
    theme.bodySmall = style(12, 400, 0.4, 1.33);
    theme.labelLarge = style(14, 500, 0.1, 1.43);
    theme.labelMedium = style(12, 500, 0.5, 1.33);
    theme.labelSmall = style(11, 500, 0.5, 1.45);
    return theme;
}

AppTextTheme AppTextTheme::lerp(const AppTextTheme& a, const AppTextTheme& b, double t)
{
    AppTextTheme result;
    for (auto style : kTextStyles)
        result.*style = AppTextStyle::lerp(a.*style, b.*style, t);
    return result;
}

AppTextTheme buildAppTextTheme(quint32 color)
{
    AppTextTheme theme = AppTextTheme::standard();
    // Titles get smaller sizes, weight 700 and tighter spacing but keep the standard line heights;
    // titleLarge goes from 22 px, 400, 0 to 19 px, 700, -0.3.
    overrideStyle(theme.titleLarge, 19, 700, -0.3, std::nullopt);
    overrideStyle(theme.titleMedium, 15, 700, -0.15, std::nullopt);
    overrideStyle(theme.titleSmall, 13, 700, -0.05, std::nullopt);
    // Bodies keep their weight and spacing and get line height 1.35, so bodyMedium becomes 13 px,
    // 400, 0.25, 1.35.
    overrideStyle(theme.bodyLarge, 14, std::nullopt, std::nullopt, 1.35);
    overrideStyle(theme.bodyMedium, 13, std::nullopt, std::nullopt, 1.35);
    overrideStyle(theme.bodySmall, 11.5, std::nullopt, std::nullopt, 1.35);
    // Labels shrink and go to weight 600; only labelSmall changes its spacing, from 0.5 to 0.1.
    // Display and headline styles keep the standard values.
    overrideStyle(theme.labelLarge, 11.5, 600, std::nullopt, std::nullopt);
    overrideStyle(theme.labelMedium, 10.5, 600, std::nullopt, std::nullopt);
    overrideStyle(theme.labelSmall, 10, 600, 0.1, std::nullopt);
    // The colour, alpha included, goes unchanged to all fifteen styles.
    for (auto style : kTextStyles)
        (theme.*style).color = color;
    return theme;
}

} // namespace vellora
