/*
 * Keeps the active theme id and whether it still follows the platform brightness. restore() and
 * selectTheme() both stop the following, and only selectTheme() saves. Each real change emits
 * changed().
 */
#include "app/theme/app_theme_controller.h"

#include "app/theme/app_theme_preferences_store.h"
#include "core/logging/app_logger.h"

namespace vellora {

AppThemeController::AppThemeController(AppThemePreferencesStore& store,
                                       BrightnessReader brightnessReader, QObject* parent)
    : AppThemeSelection(parent)
    , m_store(store)
    , m_brightnessReader(std::move(brightnessReader))
{}

const VelloraThemeDefinition& AppThemeController::selectedTheme() const
{
    return AppThemeCatalog::of(m_selectedThemeId);
}

const AppThemeData& AppThemeController::materialTheme() const
{
    return selectedTheme().theme;
}

void AppThemeController::restore()
{
    const AppThemeId restored = m_store.read().value_or(defaultAppThemeId);
    // This also emits when the id stays the same but following was on, because
    // followsSystemBrightness() changes.
    const bool notify = restored != m_selectedThemeId || m_followsSystemBrightness;
    m_selectedThemeId = restored;
    m_followsSystemBrightness = false;
    if (notify)
        emit changed();
}

void AppThemeController::selectTheme(AppThemeId id)
{
    // The same rule as in restore(): the early return happens only when nothing observable would
    // change.
    if (id == m_selectedThemeId && !m_followsSystemBrightness)
        return;
    m_selectedThemeId = id;
    m_followsSystemBrightness = false;
    // The signal is emitted before saving; a failed write is only logged, and the in-memory choice
    // stays.
    emit changed();
    if (!m_store.write(id)) {
        AppLogger::instance().warning(QStringLiteral("theme selection could not be saved"),
                                      LogCategory::app,
                                      {{QStringLiteral("theme"), toStorageName(id)}});
    }
}

void AppThemeController::syncWithSystemBrightness()
{
    if (!m_followsSystemBrightness)
        return;
    const AppBrightness brightness =
        m_brightnessReader ? m_brightnessReader() : AppBrightness::dark;
    const AppThemeId followed =
        brightness == AppBrightness::light ? AppThemeId::vibing : AppThemeId::poenari;
    if (followed == m_selectedThemeId)
        return;
    m_selectedThemeId = followed;
    emit changed();
}

} // namespace vellora

#include "moc_app_theme_controller.cpp"
