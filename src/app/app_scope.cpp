/*
 * Wires the services that live as long as the process onto one preference store and one clock.
 * Each service is a ScopedService holding the factory lambda given here. The lambdas reach other
 * services through the accessors, so every dependency comes from this same scope. The three
 * settings controllers restore their saved choice inside their factories. The secure value store
 * is the injected one when given, else the platform one.
 */
#include "app_scope.h"

#include "app_command_toasts.h"
#include "app_error_routing.h"
#include "app_toast_controller.h"
#include "application/services/local_legal_acceptance_controller.h"
#include "background/app_background_image_controller.h"
#include "background/app_background_image_preferences_store.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/preferences/deadline_secure_value_store.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/status_colors/status_color_preferences_store.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "theme/app_theme_controller.h"
#include "theme/app_theme_preferences_store.h"

namespace vellora {

AppScope::AppScope(PreferenceStore& preferences,
                   std::unique_ptr<WindowModeGeometryCoordinator> coordinator, Clock* clock,
                   SecureValueStore* secureValues)
    : m_clock(clock ? *clock : m_systemClock)
    , m_preferences(preferences)
    , m_coordinator(std::move(coordinator))
    , m_idGenerator([] { return std::make_unique<IdGenerator>(); })
    , m_injectedSecureValues(secureValues)
    , m_platformSecureValues([this] { return createPlatformSecureValueStore(m_clock); })
    , m_legalAcceptanceController([this] {
        // The factories capture this and use m_preferences and m_clock, both of which are bound
        // earlier in declaration order.
        return std::make_unique<LocalLegalAcceptanceController>(m_preferences, m_clock);
    })
    , m_statusColorPreferencesStore([this] {
        return std::make_unique<SharedPreferencesStatusColorPreferencesStore>(m_preferences);
    })
    , m_themePreferencesStore([this] {
        return std::make_unique<SharedPreferencesAppThemePreferencesStore>(m_preferences);
    })
    , m_backgroundImagePreferencesStore([this] {
        return std::make_unique<SharedPreferencesAppBackgroundImagePreferencesStore>(m_preferences);
    })
    , m_statusColorSettingsController([this] {
        auto controller =
            std::make_unique<StatusColorSettingsController>(statusColorPreferencesStore());
        // Restore runs inside the factory, so any caller of the accessor receives a controller
        // with the saved choice already loaded.
        controller->restore();
        return controller;
    })
    , m_themeController([this] {
        auto controller = std::make_unique<AppThemeController>(themePreferencesStore());
        controller->restore();
        return controller;
    })
    , m_backgroundImageController([this] {
        auto controller =
            std::make_unique<AppBackgroundImageController>(backgroundImagePreferencesStore());
        controller->restore();
        return controller;
    })
    , m_presentationModeController([this] {
        // Takes over the coordinator passed to the constructor, leaving m_coordinator empty; when
        // none was passed, a default one is made.
        auto owned = m_coordinator ? std::move(m_coordinator)
                                   : std::make_unique<WindowModeGeometryCoordinator>();
        return std::make_unique<AppPresentationModeController>(
            std::move(owned), [](std::exception_ptr error) {
                AppLogger::instance().error(
                    QStringLiteral("desktop window geometry transition failed"),
                    LogCategory::window, {}, errorLogValue(error));
            });
    })
    , m_toastController([this] { return std::make_unique<AppToastController>(m_clock); })
    , m_commandToasts([this] { return std::make_unique<AppCommandToasts>(toastController()); })
{}

// Defined here, where the service types are complete, so the members can destroy them. Members go
// in reverse declaration order, so the command toasts go before the toast controller they refer
// to.
AppScope::~AppScope() = default;

IdGenerator& AppScope::idGenerator()
{
    return m_idGenerator.get();
}

SecureValueStore& AppScope::secureValueStore()
{
    // An injected store takes precedence over the platform keyring store.
    return m_injectedSecureValues ? *m_injectedSecureValues : m_platformSecureValues.get();
}

LocalLegalAcceptanceController& AppScope::legalAcceptanceController()
{
    return m_legalAcceptanceController.get();
}

StatusColorPreferencesStore& AppScope::statusColorPreferencesStore()
{
    return m_statusColorPreferencesStore.get();
}

AppThemePreferencesStore& AppScope::themePreferencesStore()
{
    return m_themePreferencesStore.get();
}

AppBackgroundImagePreferencesStore& AppScope::backgroundImagePreferencesStore()
{
    return m_backgroundImagePreferencesStore.get();
}

StatusColorSettingsController& AppScope::statusColorSettingsController()
{
    return m_statusColorSettingsController.get();
}

AppThemeController& AppScope::themeController()
{
    return m_themeController.get();
}

AppBackgroundImageController& AppScope::backgroundImageController()
{
    return m_backgroundImageController.get();
}

AppPresentationModeController& AppScope::presentationModeController()
{
    return m_presentationModeController.get();
}

AppToastController& AppScope::toastController()
{
    return m_toastController.get();
}

CommandToasts& AppScope::commandToasts()
{
    return m_commandToasts.get();
}

void AppScope::flush()
{
    // Only the shared preference store is synced; no other service is written out here.
    m_preferences.sync();
}

} // namespace vellora
