/*
 * Keeps the selected wallpaper id, starting at the default, and signals changed only on a real
 * change. restore reads the store and applies the stored choice or the default. selectImage
 * updates and signals before saving, so a failed write leaves the new choice shown and only logs a
 * warning.
 */
#include "app/background/app_background_image_controller.h"

#include "app/background/app_background_image_preferences_store.h"
#include "core/logging/app_logger.h"

namespace vellora {

AppBackgroundImageController::AppBackgroundImageController(
    AppBackgroundImagePreferencesStore& store, QObject* parent)
    : AppBackgroundImageSelection(parent)
    , m_store(store)
{}

const AppBackgroundImageDefinition* AppBackgroundImageController::selectedImage() const
{
    // The catalog entry is returned by address; null means no picture is selected.
    return m_selectedImageId ? &AppBackgroundImageCatalog::of(*m_selectedImageId) : nullptr;
}

std::optional<QString> AppBackgroundImageController::selectedAssetPath() const
{
    if (const AppBackgroundImageDefinition* image = selectedImage())
        return image->assetPath;
    return std::nullopt;
}

void AppBackgroundImageController::restore()
{
    const AppBackgroundImagePreference stored = m_store.read();
    const std::optional<AppBackgroundImageId> restored =
        stored.hasStoredValue ? stored.imageId : defaultAppBackgroundImageId;
    if (restored == m_selectedImageId)
        return;
    m_selectedImageId = restored;
    emit changed();
}

void AppBackgroundImageController::selectImage(std::optional<AppBackgroundImageId> id)
{
    if (id == m_selectedImageId)
        return;
    m_selectedImageId = id;
    emit changed();
    if (!m_store.write(id)) {
        AppLogger::instance().warning(
            QStringLiteral("background image selection could not be saved"), LogCategory::app,
            {{QStringLiteral("image"), id ? storageKey(*id) : QStringLiteral("none")}});
    }
}

} // namespace vellora

#include "moc_app_background_image_controller.cpp"
