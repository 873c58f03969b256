#pragma once

#include "scoped_service.h"

#include "core/utils/clock.h"

#include <QString>

#include <memory>

namespace vellora {

class AppBackgroundImageController;
class AppBackgroundImagePreferencesStore;
class AppPresentationModeController;
class AppToastController;
class AppThemeController;
class AppThemePreferencesStore;
class CommandToasts;
class IdGenerator;
class LocalLegalAcceptanceController;
class StatusColorPreferencesStore;
class StatusColorSettingsController;
class PreferenceStore;
class SecureValueStore;
class WindowModeGeometryCoordinator;

// The services that live as long as the process and do not depend on the library.
class AppScope
{
public:
    // `coordinator` is the one that restored the start-up placement; the presentation mode
    // controller takes it over and disposes it. Without a clock the scope runs on the wall clock;
    // without a secure value store it keeps secrets in the user's keyring.
    AppScope(PreferenceStore& preferences,
             std::unique_ptr<WindowModeGeometryCoordinator> coordinator, Clock* clock = nullptr,
             SecureValueStore* secureValues = nullptr);
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;

    PreferenceStore& preferences() { return m_preferences; }
    // The time and timers of every service below this scope.
    Clock& clock() { return m_clock; }
    IdGenerator& idGenerator();
    // Where secrets (the account's refresh token) are kept.
    SecureValueStore& secureValueStore();
    // Whether this device's user accepted the current legal documents, and for which account.
    LocalLegalAcceptanceController& legalAcceptanceController();
    StatusColorPreferencesStore& statusColorPreferencesStore();
    AppThemePreferencesStore& themePreferencesStore();
    AppBackgroundImagePreferencesStore& backgroundImagePreferencesStore();
    // The three controllers restore the saved choice when they are created.
    StatusColorSettingsController& statusColorSettingsController();
    AppThemeController& themeController();
    AppBackgroundImageController& backgroundImageController();
    AppPresentationModeController& presentationModeController();
    // The one toast of the process, on this scope's clock.
    AppToastController& toastController();
    // That toast as the screens' commands report through it.
    CommandToasts& commandToasts();

    // Writes the preferences out (the process is about to end or go to the background).
    void flush();

private:
    SystemClock m_systemClock;
    Clock& m_clock;
    PreferenceStore& m_preferences;
    std::unique_ptr<WindowModeGeometryCoordinator> m_coordinator;
    ScopedService<IdGenerator> m_idGenerator;
    SecureValueStore* m_injectedSecureValues;
    ScopedService<SecureValueStore> m_platformSecureValues;
    ScopedService<LocalLegalAcceptanceController> m_legalAcceptanceController;
    ScopedService<StatusColorPreferencesStore> m_statusColorPreferencesStore;
    ScopedService<AppThemePreferencesStore> m_themePreferencesStore;
    ScopedService<AppBackgroundImagePreferencesStore> m_backgroundImagePreferencesStore;
    ScopedService<StatusColorSettingsController> m_statusColorSettingsController;
    ScopedService<AppThemeController> m_themeController;
    ScopedService<AppBackgroundImageController> m_backgroundImageController;
    ScopedService<AppPresentationModeController> m_presentationModeController;
    ScopedService<AppToastController> m_toastController;
    ScopedService<CommandToasts> m_commandToasts;
};

} // namespace vellora
