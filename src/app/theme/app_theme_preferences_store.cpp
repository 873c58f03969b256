/*
 * Stores the theme choice as a string preference: read parses the stored name through the catalog,
 * and write stores toStorageName(id) and passes on the preference store's result.
 */
#include "app/theme/app_theme_preferences_store.h"

#include "infrastructure/preferences/preference_store.h"

namespace vellora {

SharedPreferencesAppThemePreferencesStore::SharedPreferencesAppThemePreferencesStore(
    PreferenceStore& preferences)
    : m_preferences(preferences)
{}

std::optional<AppThemeId> SharedPreferencesAppThemePreferencesStore::read() const
{
    const std::optional<QString> stored = m_preferences.string(key);
    // A missing and an empty value both mean no saved theme, and neither reaches the parser.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return AppThemeCatalog::parse(*stored);
}

bool SharedPreferencesAppThemePreferencesStore::write(AppThemeId id)
{
    return m_preferences.setString(key, toStorageName(id));
}

} // namespace vellora
