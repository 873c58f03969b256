/*
 * An in-memory DesktopWindowHost for coordinator tests, plus a rect helper that builds
 * WindowBounds from left, top, width and height. Tests set its public fields directly to stage a
 * window and inspect what was recorded or notified.
 */
#pragma once

#include "infrastructure/windowing/desktop_window_host.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vellora::test {

// Shorthand used by both windowing test files; the arguments are a size, not a right and bottom.
inline WindowBounds rect(double left, double top, double width, double height)
{
    return WindowBounds::fromSize(left, top, width, height);
}

// A window in memory that behaves like a window manager's: maximising keeps the normal bounds,
// and every change is told to the listeners as the real window tells it. `calls` records what
// the coordinator asked for; `failOn` makes that operation throw.
class FakeDesktopWindowHost final : public DesktopWindowHost
{
public:
    WindowBounds normalBounds = WindowBounds::fromSize(100, 100, 800, 600);
    bool maximized = false;
    bool fullScreen = false;
    std::vector<WindowWorkArea> areas{
        {QStringLiteral("main"), WindowBounds::fromSize(0, 0, 1920, 1040), true}};
    QStringList calls;
    QString failOn;
    std::vector<DesktopWindowHostListener*> listeners;
    bool disposed = false;

    void ensureInitialized() override { record(QStringLiteral("ensureInitialized")); }
    void addListener(DesktopWindowHostListener* listener) override
    {
        listeners.push_back(listener);
    }
    void removeListener(DesktopWindowHostListener* listener) override
    {
        std::erase(listeners, listener);
    }
    // A refused snapshot throws without being recorded, so it never shows up in calls.
    WindowSnapshot snapshot() const override
    {
        if (failOn == u"snapshot")
            throw std::runtime_error("snapshot refused");
        // Always returns the normal bounds, even while maximised or full screen.
        return {normalBounds, maximized, fullScreen};
    }
    std::vector<WindowWorkArea> workAreas() const override { return areas; }
    void setBounds(const WindowBounds& bounds) override
    {
        record(QStringLiteral("setBounds"));
        normalBounds = bounds;
        // Iterates over a copy so that a listener which adds or removes itself during notification
        // does not break the loop.
        for (auto* listener : std::vector(listeners))
            listener->onWindowGeometryChanged();
    }
    void maximize() override
    {
        record(QStringLiteral("maximize"));
        maximized = true;
        for (auto* listener : std::vector(listeners))
            listener->onWindowMaximized();
    }
    void unmaximize() override
    {
        record(QStringLiteral("unmaximize"));
        maximized = false;
        for (auto* listener : std::vector(listeners))
            listener->onWindowUnmaximized();
    }
    // Notifies no listener, unlike the other changes.
    void setFullScreen(bool value) override
    {
        record(value ? QStringLiteral("enterFullScreen") : QStringLiteral("leaveFullScreen"));
        fullScreen = value;
    }
    void dispose() override
    {
        // Clearing the listeners makes later changes reach nobody.
        disposed = true;
        listeners.clear();
    }

    // The user drags the window to new bounds.
    void userMovesTo(const WindowBounds& bounds)
    {
        // Not recorded in calls, because the coordinator did not ask for it.
        normalBounds = bounds;
        for (auto* listener : std::vector(listeners))
            listener->onWindowGeometryChanged();
    }

private:
    void record(const QString& call)
    {
        // Throws before appending, so a refused call leaves neither a record nor a state change.
        if (failOn == call)
            throw std::runtime_error(call.toStdString() + " refused");
        calls.append(call);
    }
};

} // namespace vellora::test
