#include "app_scope.h"

#include "app_error_routing.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"

namespace vellora {

AppScope::AppScope(PreferenceStore& preferences,
                   std::unique_ptr<WindowModeGeometryCoordinator> coordinator)
    : m_preferences(preferences)
    , m_coordinator(std::move(coordinator))
    , m_idGenerator([] { return std::make_unique<IdGenerator>(); })
    , m_presentationModeController([this] {
        auto owned = m_coordinator ? std::move(m_coordinator)
                                   : std::make_unique<WindowModeGeometryCoordinator>();
        return std::make_unique<AppPresentationModeController>(
            std::move(owned), [](std::exception_ptr error) {
                AppLogger::instance().error(
                    QStringLiteral("desktop window geometry transition failed"),
                    LogCategory::window, {}, errorLogValue(error));
            });
    })
{}

AppScope::~AppScope() = default;

IdGenerator& AppScope::idGenerator()
{
    return m_idGenerator.get();
}

AppPresentationModeController& AppScope::presentationModeController()
{
    return m_presentationModeController.get();
}

void AppScope::flush()
{
    m_preferences.sync();
}

} // namespace vellora
