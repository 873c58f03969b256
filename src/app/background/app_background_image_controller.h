#pragma once

#include "presentation/theme/app_background_image_selection.h"

#include <optional>

namespace vellora {

class AppBackgroundImagePreferencesStore;

inline constexpr AppBackgroundImageId defaultAppBackgroundImageId = AppBackgroundImageId::coralFlow;

// Holds the wallpaper the user chose, independent of the theme; none means no picture.
class AppBackgroundImageController final : public AppBackgroundImageSelection
{
    Q_OBJECT

public:
    explicit AppBackgroundImageController(AppBackgroundImagePreferencesStore& store,
                                          QObject* parent = nullptr);

    std::optional<AppBackgroundImageId> selectedImageId() const override
    {
        return m_selectedImageId;
    }
    const AppBackgroundImageDefinition* selectedImage() const override;
    // The selected picture's asset path, or none.
    std::optional<QString> selectedAssetPath() const;

    // Takes the stored choice (possibly no picture), or Coral Flow when nothing is stored.
    void restore();
    // Shows `id` (none: no picture) and saves the choice.
    void selectImage(std::optional<AppBackgroundImageId> id) override;

private:
    AppBackgroundImagePreferencesStore& m_store;
    std::optional<AppBackgroundImageId> m_selectedImageId = defaultAppBackgroundImageId;
};

} // namespace vellora
