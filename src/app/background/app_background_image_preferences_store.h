#pragma once

#include "presentation/theme/app_background_image.h"

#include <optional>

namespace vellora {

class PreferenceStore;

// What was stored: nothing, "no picture" (stored, without an id) or a picture.
struct AppBackgroundImagePreference
{
    bool hasStoredValue = false;
    std::optional<AppBackgroundImageId> imageId;
    bool operator==(const AppBackgroundImagePreference&) const = default;
};

class AppBackgroundImagePreferencesStore
{
public:
    virtual ~AppBackgroundImagePreferencesStore() = default;
    virtual AppBackgroundImagePreference read() const = 0;
    // Stores the picture, or no picture; false when it could not be saved.
    virtual bool write(std::optional<AppBackgroundImageId> id) = 0;
};

// Keeps the picture's storage key, or "none", under "app.selectedBackgroundImage".
class SharedPreferencesAppBackgroundImagePreferencesStore final
    : public AppBackgroundImagePreferencesStore
{
public:
    static inline const QString key = QStringLiteral("app.selectedBackgroundImage");
    static inline const QString noneValue = QStringLiteral("none");

    explicit SharedPreferencesAppBackgroundImagePreferencesStore(PreferenceStore& preferences);
    AppBackgroundImagePreference read() const override;
    bool write(std::optional<AppBackgroundImageId> id) override;

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
