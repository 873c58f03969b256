#pragma once

#include <QString>

#include <vector>

namespace vellora {

// A rectangle in the window manager's logical coordinates.
struct WindowBounds
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static WindowBounds fromSize(double left, double top, double width, double height)
    {
        return {left, top, left + width, top + height};
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }

    bool operator==(const WindowBounds&) const = default;
};

// Where the window goes in one presentation mode. The bounds are the normal (restored) bounds,
// also when the window is maximised.
struct WindowPlacement
{
    WindowBounds bounds;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The window as the host reads it. `bounds` are the normal bounds: a maximised or full-screen
// window reports where it returns to, never the area it fills.
struct WindowSnapshot
{
    WindowBounds bounds;
    bool maximized = false;
    bool fullScreen = false;
};

// The usable area of one display.
struct WindowWorkArea
{
    QString displayId;
    WindowBounds visibleBounds;
    bool primary = false;
};

// All four measures finite, width and height above 0.
bool isValidWindowBounds(const WindowBounds& bounds);

// Left, top, width and height each differ by less than half a unit.
bool isSameWindowBounds(const WindowBounds& a, const WindowBounds& b);

// The bounds moved (and, when larger, shrunk) into the work area they overlap most, or into
// the primary one when they overlap none. Invalid bounds, or no valid work area, leave them as
// they are.
WindowBounds clampWindowBoundsToVisibleWorkArea(const WindowBounds& bounds,
                                                const std::vector<WindowWorkArea>& workAreas);

} // namespace vellora
