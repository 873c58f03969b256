/*
 * Reads and writes the wallpaper choice as one string preference: an id's storage key, or "none"
 * for no picture.
 */
#include "app/background/app_background_image_preferences_store.h"

#include "infrastructure/preferences/preference_store.h"

namespace vellora {

SharedPreferencesAppBackgroundImagePreferencesStore::
    SharedPreferencesAppBackgroundImagePreferencesStore(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

AppBackgroundImagePreference SharedPreferencesAppBackgroundImagePreferencesStore::read() const
{
    const std::optional<QString> stored = m_preferences.string(key);
    // A missing or empty string reads as nothing stored, so restore falls back to the default
    // picture.
    if (!stored || stored->isEmpty())
        return {};
    if (*stored == noneValue)
        return {true, std::nullopt};
    // A key from a newer version, or one in other letter case, reads as nothing stored.
    const std::optional<AppBackgroundImageId> id = AppBackgroundImageCatalog::parse(*stored);
    if (!id)
        return {};
    return {true, id};
}

bool SharedPreferencesAppBackgroundImagePreferencesStore::write(
    std::optional<AppBackgroundImageId> id)
{
    // The result of setString is passed through, so a failed save reaches the caller as false.
    return m_preferences.setString(key, id ? storageKey(*id) : noneValue);
}

} // namespace vellora
