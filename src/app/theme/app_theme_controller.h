#pragma once

#include "presentation/theme/app_theme_selection.h"

#include <functional>

namespace vellora {

class AppThemePreferencesStore;

// Holds the active theme. Until the saved choice is restored (or the user picks one) it follows
// the platform's brightness between Vibing and Poenari; after that only `selectTheme` changes
// it.
class AppThemeController final : public AppThemeSelection
{
    Q_OBJECT

public:
    using BrightnessReader = std::function<AppBrightness()>;

    explicit AppThemeController(AppThemePreferencesStore& store,
                                BrightnessReader brightnessReader = {}, QObject* parent = nullptr);

    AppThemeId selectedThemeId() const override { return m_selectedThemeId; }
    bool followsSystemBrightness() const { return m_followsSystemBrightness; }
    const VelloraThemeDefinition& selectedTheme() const override;
    const AppThemeData& materialTheme() const;

    // Takes the saved theme, or Neon when none is saved; writes nothing.
    void restore();
    // Makes `id` the active theme and saves it.
    void selectTheme(AppThemeId id) override;
    // While following the platform: Vibing for a light platform, Poenari for a dark one.
    void syncWithSystemBrightness();

private:
    AppThemePreferencesStore& m_store;
    BrightnessReader m_brightnessReader;
    AppThemeId m_selectedThemeId = defaultAppThemeId;
    bool m_followsSystemBrightness = true;
};

} // namespace vellora
