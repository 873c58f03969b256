/*
 * Runs the optional start-up steps in a fixed order inside one try block, then builds a geometry
 * coordinator, restores its placement and moves it into the root view. The nested try around the
 * restore keeps that one failure from reaching the outer catch.
 */
#include "app_startup.h"

#include "app_error_routing.h"
#include "core/logging/app_logger.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"

namespace vellora {

namespace {

void runIfPresent(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

bool runStartup(const StartupSteps& steps, AppLogger& logger)
{
    try {
        runIfPresent(steps.applyPendingNewInstallReset);
        runIfPresent(steps.openLog);
        runIfPresent(steps.routeToolkitErrors);
        runIfPresent(steps.routeUncaughtErrors);
        runIfPresent(steps.configurePhotoPicker);

        // Without a factory step the default coordinator is made here, so restoreStartup always
        // has an object to act on.
        auto coordinator = steps.createGeometryCoordinator
                               ? steps.createGeometryCoordinator()
                               : std::make_unique<WindowModeGeometryCoordinator>();
        try {
            coordinator->restoreStartup();
        } catch (...) {
            logger.error(QStringLiteral("desktop window geometry restore failed"),
                         LogCategory::window, {}, errorLogValue(std::current_exception()));
        }
        if (steps.runRootView)
            steps.runRootView(std::move(coordinator));
        return true;
    } catch (...) {
        logger.error(QStringLiteral("unhandled zone error"), LogCategory::app, {},
                     errorLogValue(std::current_exception()));
        return false;
    }
}

} // namespace vellora
