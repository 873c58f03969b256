#pragma once

#include "presentation/theme/app_theme_catalog.h"

#include <QObject>

#include <functional>

namespace vellora {

class AppThemePreferencesStore;

// Holds the active theme. Until the saved choice is restored (or the user picks one) it follows
// the platform's brightness between Vibing and Poenari; after that only `selectTheme` changes
// it.
class AppThemeController final : public QObject
{
    Q_OBJECT

public:
    using BrightnessReader = std::function<AppBrightness()>;

    explicit AppThemeController(AppThemePreferencesStore& store,
                                BrightnessReader brightnessReader = {}, QObject* parent = nullptr);

    AppThemeId selectedThemeId() const { return m_selectedThemeId; }
    bool followsSystemBrightness() const { return m_followsSystemBrightness; }
    const VelloraThemeDefinition& selectedTheme() const;
    const AppThemeData& materialTheme() const;

    // Takes the saved theme, or Neon when none is saved; writes nothing.
    void restore();
    // Makes `id` the active theme and saves it.
    void selectTheme(AppThemeId id);
    // While following the platform: Vibing for a light platform, Poenari for a dark one.
    void syncWithSystemBrightness();

signals:
    void changed();

private:
    AppThemePreferencesStore& m_store;
    BrightnessReader m_brightnessReader;
    AppThemeId m_selectedThemeId = defaultAppThemeId;
    bool m_followsSystemBrightness = true;
};

} // namespace vellora
