#pragma once

#include "scoped_service.h"

#include "core/utils/clock.h"

#include <QString>

#include <memory>

namespace vellora {

class AppPresentationModeController;
class IdGenerator;
class PreferenceStore;
class WindowModeGeometryCoordinator;

// The services that live as long as the process and do not depend on the library.
class AppScope
{
public:
    // `coordinator` is the one that restored the start-up placement; the presentation mode
    // controller takes it over and disposes it.
    AppScope(PreferenceStore& preferences,
             std::unique_ptr<WindowModeGeometryCoordinator> coordinator);
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    PreferenceStore& preferences() { return m_preferences; }
    // The time and timers of every service below this scope.
    Clock& clock() { return m_clock; }
    IdGenerator& idGenerator();
    AppPresentationModeController& presentationModeController();

    // Writes the preferences out (the process is about to end or go to the background).
    void flush();

private:
    SystemClock m_clock;
    PreferenceStore& m_preferences;
    std::unique_ptr<WindowModeGeometryCoordinator> m_coordinator;
    ScopedService<IdGenerator> m_idGenerator;
    ScopedService<AppPresentationModeController> m_presentationModeController;
};

} // namespace vellora
