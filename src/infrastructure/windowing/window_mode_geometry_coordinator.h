#pragma once

#include "app_presentation_mode.h"
#include "desktop_window_host.h"
#include "window_placement_store.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vellora {

class Clock;
class ClockTimer;

// Keeps the main window's placement per presentation mode: restores the default mode's
// placement at start-up, saves moves and resizes after a delay (at once when a move ends or the
// window loses focus while a save waits), and on a mode switch saves the placement of the mode
// left and applies the one of the mode entered. Every placement is clamped into a display's
// work area before it is applied. Without host and store it only tracks the current mode.
class WindowModeGeometryCoordinator final : public DesktopWindowHostListener
{
public:
    // The mode-tracking variant with no window behind it.
    WindowModeGeometryCoordinator() = default;
    WindowModeGeometryCoordinator(std::unique_ptr<DesktopWindowHost> host,
                                  std::unique_ptr<WindowPlacementStore> store, Clock& clock,
                                  qint64 saveDelayMs);
    ~WindowModeGeometryCoordinator() override;
    WindowModeGeometryCoordinator(const WindowModeGeometryCoordinator&) = delete;
    WindowModeGeometryCoordinator& operator=(const WindowModeGeometryCoordinator&) = delete;

    AppPresentationMode currentMode() const { return m_currentMode; }

    // Applies the saved (else the current) placement of the default mode, clamped. The first
    // start stores it at once; a clamped saved placement is stored where the window lands, one
    // save delay later. Throws when the window refuses.
    void restoreStartup();
    // Throws when the window refuses; the entered mode is current either way.
    void switchMode(AppPresentationMode from, AppPresentationMode to);
    void dispose();

    bool hasPendingSave() const;

    void onWindowGeometryChanged() override;
    void onWindowGeometryChangeEnded() override;
    void onWindowBlurred() override;
    void onWindowMaximized() override;
    void onWindowUnmaximized() override;

private:
    void ensureHostInitialized();
    void applyPlacement(const WindowPlacement& placement,
                        const std::optional<WindowSnapshot>& current = std::nullopt);
    WindowPlacement capturePlacement();
    WindowPlacement clamped(WindowPlacement placement) const;
    void scheduleSave();
    void cancelPendingSave();
    void saveCurrentPlacement() noexcept;

    std::unique_ptr<DesktopWindowHost> m_host;
    std::unique_ptr<WindowPlacementStore> m_store;
    qint64 m_saveDelayMs = 0;
    AppPresentationMode m_currentMode = AppPresentationMode::defaultWorkspace;
    std::optional<WindowBounds> m_lastNormalBounds;
    bool m_lastMaximized = false;
    bool m_hostInitialized = false;
    bool m_applying = false;
    bool m_disposed = false;
    // Context of the save timer's callback; declared before the timer, which goes first.
    QObject m_timerContext;
    std::unique_ptr<ClockTimer> m_saveTimer;
};

} // namespace vellora
