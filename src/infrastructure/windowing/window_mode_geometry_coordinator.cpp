/*
 * Keeps one placement per presentation mode by driving a DesktopWindowHost and a
 * WindowPlacementStore. Host events start a save timer whose callback writes the window's
 * placement under the current mode. A switch cancels that timer, captures and stores the placement
 * of the mode left, then applies and stores the clamped placement of the mode entered. While the
 * coordinator changes the window itself, m_applying keeps the resulting events from saving.
 */
#include "window_mode_geometry_coordinator.h"

#include "core/utils/clock.h"

namespace vellora {

namespace {

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class ApplyingScope
{
public:
    explicit ApplyingScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ApplyingScope() { m_flag = false; }
    ApplyingScope(const ApplyingScope&) = delete;
    ApplyingScope& operator=(const ApplyingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

WindowModeGeometryCoordinator::WindowModeGeometryCoordinator(
    std::unique_ptr<DesktopWindowHost> host, std::unique_ptr<WindowPlacementStore> store,
    Clock& clock, qint64 saveDelayMs)
    : m_host(std::move(host))
    , m_store(std::move(store))
    , m_saveDelayMs(saveDelayMs)
    , m_saveTimer(clock.createTimer(&m_timerContext, [this] { saveCurrentPlacement(); }))
{}

WindowModeGeometryCoordinator::~WindowModeGeometryCoordinator()
{
    dispose();
}

void WindowModeGeometryCoordinator::restoreStartup()
{
    m_currentMode = AppPresentationMode::defaultWorkspace;
    if (!m_host || !m_store)
        return;
    ensureHostInitialized();
    const WindowSnapshot snapshot = m_host->snapshot();
    const std::optional<WindowPlacement> saved =
        m_store->read(AppPresentationMode::defaultWorkspace);
    // Without a saved placement, the window's current normal bounds and maximised state become the
    // default mode's first placement.
    const WindowPlacement placement =
        clamped(saved.value_or(WindowPlacement{snapshot.bounds, snapshot.maximized}));
    // The snapshot already read is handed on, so applyPlacement does not read the window a second
    // time.
    applyPlacement(placement, snapshot);
    if (!saved) {
        m_store->write(AppPresentationMode::defaultWorkspace, placement);
    } else if (*saved != placement) {
        // Saved once the window has shown, where it has landed, not at once: a window manager
        // keeps a window's frame on the screen, so a window clamped to the edge lands a frame's
        // width further in, which is where it was saved the time before. Writing the clamped
        // bounds would write the preferences at every start, before the first frame.
        scheduleSave();
    }
}

void WindowModeGeometryCoordinator::switchMode(AppPresentationMode from, AppPresentationMode to)
{
    if (from == to || !m_host || !m_store) {
        m_currentMode = to;
        return;
    }
    try {
        ensureHostInitialized();
        // Any pending save is dropped; the capture below writes the mode being left instead.
        cancelPendingSave();
        // Capturing leaves the window unmaximised and out of full screen, so the placement applied
        // next starts from a normal window.
        const WindowPlacement captured = capturePlacement();
        m_store->write(from, captured);
        // A mode with no saved placement starts from the one just captured, clamped; the first
        // entry to notepad, for example, opens where the workspace window was.
        const WindowPlacement placement = clamped(m_store->read(to).value_or(captured));
        m_currentMode = to;
        applyPlacement(placement);
        // The entered mode's placement is stored too, so the key holds the clamped bounds actually
        // applied.
        m_store->write(to, placement);
    } catch (...) {
        m_currentMode = to;
        throw;
    }
}

void WindowModeGeometryCoordinator::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    cancelPendingSave();
    if (m_host) {
        if (m_hostInitialized)
            m_host->removeListener(this);
        m_host->dispose();
    }
}

bool WindowModeGeometryCoordinator::hasPendingSave() const
{
    return m_saveTimer && m_saveTimer->isActive();
}

void WindowModeGeometryCoordinator::onWindowGeometryChanged()
{
    scheduleSave();
}

void WindowModeGeometryCoordinator::onWindowGeometryChangeEnded()
{
    if (m_applying || m_disposed)
        return;
    cancelPendingSave();
    // The end of a drag saves at once, even when no save is pending.
    saveCurrentPlacement();
}

void WindowModeGeometryCoordinator::onWindowBlurred()
{
    // Losing focus only flushes a save that is already waiting; with none pending, nothing is
    // written.
    if (!hasPendingSave())
        return;
    cancelPendingSave();
    saveCurrentPlacement();
}

void WindowModeGeometryCoordinator::onWindowMaximized()
{
    m_lastMaximized = true;
    scheduleSave();
}

void WindowModeGeometryCoordinator::onWindowUnmaximized()
{
    m_lastMaximized = false;
    scheduleSave();
}

void WindowModeGeometryCoordinator::ensureHostInitialized()
{
    if (m_hostInitialized || m_disposed)
        return;
    m_host->ensureInitialized();
    m_host->addListener(this);
    m_hostInitialized = true;
}

void WindowModeGeometryCoordinator::applyPlacement(const WindowPlacement& placement,
                                                   const std::optional<WindowSnapshot>& current)
{
    const ApplyingScope applying(m_applying);
    const WindowSnapshot snapshot = current ? *current : m_host->snapshot();
    // Bounds are always set when the window leaves full screen or maximised state; a normal window
    // is touched only when its bounds differ by half a unit or more.
    const bool setBounds = snapshot.fullScreen || snapshot.maximized ||
                           !isSameWindowBounds(snapshot.bounds, placement.bounds);
    // Full screen is left before unmaximising, and the bounds are set before maximising, so they
    // become the normal bounds the window returns to.
    if (snapshot.fullScreen)
        m_host->setFullScreen(false);
    if (snapshot.maximized)
        m_host->unmaximize();
    if (setBounds)
        m_host->setBounds(placement.bounds);
    m_lastNormalBounds = placement.bounds;
    m_lastMaximized = placement.maximized;
    if (placement.maximized)
        m_host->maximize();
}

WindowPlacement WindowModeGeometryCoordinator::capturePlacement()
{
    const ApplyingScope applying(m_applying);
    // Full screen is dropped without being recorded: a placement only knows whether the window is
    // maximised.
    WindowSnapshot snapshot = m_host->snapshot();
    if (snapshot.fullScreen) {
        m_host->setFullScreen(false);
        // Each state change is followed by a fresh snapshot, so the bounds taken are those of the
        // window once it is normal again.
        snapshot = m_host->snapshot();
    }
    const bool maximized = snapshot.maximized;
    if (maximized) {
        m_host->unmaximize();
        snapshot = m_host->snapshot();
    }
    m_lastNormalBounds = snapshot.bounds;
    m_lastMaximized = maximized;
    return WindowPlacement{snapshot.bounds, maximized};
}

WindowPlacement WindowModeGeometryCoordinator::clamped(WindowPlacement placement) const
{
    placement.bounds = clampWindowBoundsToVisibleWorkArea(placement.bounds, m_host->workAreas());
    return placement;
}

void WindowModeGeometryCoordinator::scheduleSave()
{
    // Events caused by the coordinator's own changes, and any after dispose, start no save.
    if (m_applying || m_disposed || !m_saveTimer)
        return;
    m_saveTimer->start(m_saveDelayMs);
}

void WindowModeGeometryCoordinator::cancelPendingSave()
{
    if (m_saveTimer)
        m_saveTimer->stop();
}

void WindowModeGeometryCoordinator::saveCurrentPlacement() noexcept
{
    if (m_applying || m_disposed || !m_host || !m_store)
        return;
    // A failed save changes nothing on screen and the next change saves again.
    try {
        const WindowSnapshot snapshot = m_host->snapshot();
        if (snapshot.fullScreen)
            return;
        std::optional<WindowBounds> bounds;
        if (snapshot.maximized) {
            // A maximised window is saved with the last normal bounds the coordinator knows; with
            // none known yet, nothing is written.
            bounds = m_lastNormalBounds;
        } else {
            bounds = snapshot.bounds;
            m_lastNormalBounds = snapshot.bounds;
        }
        if (!bounds || !isValidWindowBounds(*bounds))
            return;
        m_lastMaximized = snapshot.maximized;
        m_store->write(m_currentMode, WindowPlacement{*bounds, snapshot.maximized});
    } catch (...) {
    }
}

} // namespace vellora
