#pragma once

#include <functional>
#include <memory>

namespace vellora {

class AppLogger;
class WindowModeGeometryCoordinator;

// The start-up steps of the program, in the order they run. A step left empty is skipped (the
// reset of a new install and the photo picker belong to parts of the program that may not be
// there). Tests put their own steps in.
struct StartupSteps
{
    std::function<void()> applyPendingNewInstallReset;
    std::function<void()> openLog;
    std::function<void()> routeToolkitErrors;
    std::function<void()> routeUncaughtErrors;
    std::function<void()> configurePhotoPicker;
    std::function<std::unique_ptr<WindowModeGeometryCoordinator>()> createGeometryCoordinator;
    std::function<void(std::unique_ptr<WindowModeGeometryCoordinator>)> runRootView;
};

// Runs the steps one after the other. The coordinator restores the saved placement of the
// default mode before the root view runs; if that fails, "desktop window geometry restore
// failed" (window) is logged and start-up goes on with the same coordinator. Any other error
// ends the steps and is logged as "unhandled zone error" (app); the result is then false.
bool runStartup(const StartupSteps& steps, AppLogger& logger);

} // namespace vellora
