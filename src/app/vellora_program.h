#pragma once

#include "sync_endpoints_configuration.h"

#include "core/utils/clock.h"
#include "infrastructure/storage/app_storage_root.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellora {

class AppLifecycle;
class AppScope;
class MainWindow;
class PreferenceStore;
class SecureValueStore;
class TerminationSignals;
class VelloraAppShell;
class WindowModeGeometryCoordinator;

// Where this run of the program keeps its things.
struct VelloraProgramOptions
{
    // The per-user application-support folder (preferences live here).
    QString applicationSupportPath;
    AppStorageRootSource storageRoot;
    SyncBuildSettings sync;
    // Off for a run inside another program (a benchmark) that keeps Qt's own message handling.
    bool routeErrorsToLog = true;
    // A run inside a test keeps time and secrets of its own; by default the program uses the
    // wall clock and the user's keyring. Both must outlive the program.
    Clock* clock = nullptr;
    SecureValueStore* secureValues = nullptr;

    // This build on this platform.
    static VelloraProgramOptions current();
};

// The desktop program in a running QApplication: start-up in its fixed order, then the root
// view (the app scope around the application shell) in the main window.
class VelloraProgram
{
public:
    explicit VelloraProgram(VelloraProgramOptions options = VelloraProgramOptions::current());
    ~VelloraProgram();
    VelloraProgram(const VelloraProgram&) = delete;
    VelloraProgram& operator=(const VelloraProgram&) = delete;

    // Runs start-up and shows the window; false when start-up failed (logged).
    bool start();

    MainWindow& window() { return *m_window; }
    // Null until start-up has reached the root view.
    VelloraAppShell* shell() const { return m_shell; }

private:
    void runRootView(std::unique_ptr<WindowModeGeometryCoordinator> coordinator);
    void flushForLifecycle(bool final);
    Clock& clock() { return m_options.clock ? *m_options.clock : m_systemClock; }

    VelloraProgramOptions m_options;
    SystemClock m_systemClock;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<AppScope> m_appScope;
    VelloraAppShell* m_shell = nullptr;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    // A logout's SIGTERM quits as closing the window does.
    std::unique_ptr<TerminationSignals> m_terminationSignals;
};

// The whole process: the application object, start-up and the event loop.
int runVellora(int argc, char* argv[]);
// The same with options of the caller's, made once the application object exists (a test
// program that points the program at a local sync service).
int runVellora(int argc, char* argv[], const std::function<VelloraProgramOptions()>& options);

} // namespace vellora
