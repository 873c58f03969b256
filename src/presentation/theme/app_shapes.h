#pragma once

#include <QtGlobal>

#include <optional>

namespace vellora {

inline constexpr double appOutlineWidth = 1.0;
inline constexpr double appFocusedOutlineWidth = 1.25;

// A solid outline of a surface.
struct AppBorderSide
{
    quint32 color = 0;
    double width = appOutlineWidth;
    bool operator==(const AppBorderSide&) const = default;
};

// An explicit width wins over `focused`.
inline AppBorderSide appBorderSide(quint32 color, bool focused = false,
                                   std::optional<double> width = std::nullopt)
{
    return {color, width ? *width : (focused ? appFocusedOutlineWidth : appOutlineWidth)};
}

} // namespace vellora
