/*
 * Stores the palette as one string preference. read parses the text under `key`, or an empty
 * string when nothing is stored, with StatusColorPalette::fromJson. write stores toJson's text and
 * returns setString's result.
 */
#include "presentation/status_colors/status_color_preferences_store.h"

#include "infrastructure/preferences/preference_store.h"

namespace vellora {

SharedPreferencesStatusColorPreferencesStore::SharedPreferencesStatusColorPreferencesStore(
    PreferenceStore& preferences)
    : m_preferences(preferences)
{}

StatusColorPalette SharedPreferencesStatusColorPreferencesStore::read() const
{
    return StatusColorPalette::fromJson(m_preferences.string(key).value_or(QString()));
}

bool SharedPreferencesStatusColorPreferencesStore::write(const StatusColorPalette& palette)
{
    return m_preferences.setString(key, palette.toJson());
}

} // namespace vellora
