#pragma once

#include "presentation/theme/app_theme_catalog.h"

#include <optional>

namespace vellora {

class PreferenceStore;

// Remembers the chosen theme.
class AppThemePreferencesStore
{
public:
    virtual ~AppThemePreferencesStore() = default;
    // The saved theme; nothing when none, an empty or an unknown name is stored.
    virtual std::optional<AppThemeId> read() const = 0;
    // False when the choice could not be saved.
    virtual bool write(AppThemeId id) = 0;
};

// Keeps the theme's stored name under "app.selectedTheme".
class SharedPreferencesAppThemePreferencesStore final : public AppThemePreferencesStore
{
public:
    static inline const QString key = QStringLiteral("app.selectedTheme");

    explicit SharedPreferencesAppThemePreferencesStore(PreferenceStore& preferences);
    std::optional<AppThemeId> read() const override;
    bool write(AppThemeId id) override;

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
