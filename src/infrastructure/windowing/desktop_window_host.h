#pragma once

#include "window_placement.h"

#include <vector>

namespace vellora {

// What the window placement coordinator hears from the native window.
class DesktopWindowHostListener
{
public:
    virtual ~DesktopWindowHostListener() = default;

    // The window is being moved or resized.
    virtual void onWindowGeometryChanged() = 0;
    // A move or resize has ended.
    virtual void onWindowGeometryChangeEnded() = 0;
    virtual void onWindowBlurred() = 0;
    virtual void onWindowMaximized() = 0;
    virtual void onWindowUnmaximized() = 0;
};

// The native main window and the work areas of the displays. Operations throw when the
// platform refuses them.
class DesktopWindowHost
{
public:
    virtual ~DesktopWindowHost() = default;

    // Subscribes to the window's events; only the first call does anything.
    virtual void ensureInitialized() = 0;
    virtual void addListener(DesktopWindowHostListener* listener) = 0;
    virtual void removeListener(DesktopWindowHostListener* listener) = 0;

    virtual WindowSnapshot snapshot() const = 0;
    // One entry per display, in the platform's order.
    virtual std::vector<WindowWorkArea> workAreas() const = 0;
    virtual void setBounds(const WindowBounds& bounds) = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;

    // Drops every listener and unsubscribes from the window.
    virtual void dispose() = 0;
};

} // namespace vellora
