/*
 * Tests AppBackgroundImageController over SharedPreferencesAppBackgroundImagePreferencesStore
 * backed by InMemoryPreferenceStore. restore reads the stored key and falls back to coralFlow when
 * nothing readable is stored; choosing no picture stores "none". changed fires only when the
 * selection differs from the current one. The fixture helpers read and write the raw string under
 * the store's key so tests can plant or inspect what a previous run left.
 */
#include "app/background/app_background_image_controller.h"
#include "app/background/app_background_image_preferences_store.h"
#include "infrastructure/preferences/in_memory_preference_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using Id = AppBackgroundImageId;

class AppBackgroundImageControllerTest : public ::testing::Test
{
protected:
    std::optional<QString> stored() const
    {
        return preferences.string(SharedPreferencesAppBackgroundImagePreferencesStore::key);
    }
    void store(const QString& text)
    {
        preferences.setString(SharedPreferencesAppBackgroundImagePreferencesStore::key, text);
    }

    // Declared in dependency order: the store wraps the preferences, the controller uses the
    // store, and the spy watches the controller.
    InMemoryPreferenceStore preferences;
    SharedPreferencesAppBackgroundImagePreferencesStore preferencesStore{preferences};
    AppBackgroundImageController controller{preferencesStore};
    QSignalSpy changed{&controller, &AppBackgroundImageController::changed};
};

TEST_F(AppBackgroundImageControllerTest, FreshInstallShowsCoralFlow)
{
    // On a fresh install the default is neither signalled nor written.
    controller.restore();
    EXPECT_EQ(controller.selectedImageId(), Id::coralFlow);
    ASSERT_NE(controller.selectedImage(), nullptr);
    EXPECT_EQ(controller.selectedImage()->title, QStringLiteral("Coral Flow"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(stored());
}

TEST_F(AppBackgroundImageControllerTest, ChoosingNoPictureSurvivesARestart)
{
    controller.restore();
    controller.selectImage(std::nullopt);
    EXPECT_EQ(stored(), QStringLiteral("none"));
    EXPECT_EQ(controller.selectedImage(), nullptr);
    EXPECT_EQ(controller.selectedAssetPath(), std::nullopt);

    // A second controller over the same store stands in for the next run; it starts at coralFlow,
    // so restoring "none" is a change and emits once.
    AppBackgroundImageController nextRun(preferencesStore);
    QSignalSpy nextChanged(&nextRun, &AppBackgroundImageController::changed);
    nextRun.restore();
    EXPECT_EQ(nextRun.selectedImageId(), std::nullopt);
    EXPECT_EQ(nextChanged.count(), 1);
}

TEST_F(AppBackgroundImageControllerTest, RestoresAStoredPicture)
{
    store(QStringLiteral("blue-hour-peaks"));
    controller.restore();
    EXPECT_EQ(controller.selectedImageId(), Id::blueHourPeaks);
    EXPECT_EQ(controller.selectedAssetPath(),
              QStringLiteral("assets/images/theme_backgrounds/blue_hour_peaks_wallpaper.jpg"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppBackgroundImageControllerTest, UnreadableKeysReadAsNothingStoredAndAreLeftAlone)
{
    // For each unreadable string, read() gives the default preference; the fresh controller first
    // selects jadeHaze, which writes, then the text is planted again so restore sees it, falls
    // back to coralFlow and leaves the stored text untouched.
    for (const QString& text :
         {QStringLiteral(" coral-flow"), QStringLiteral("Coral-Flow"),
          QStringLiteral("aurora-borealis"), QStringLiteral(""), QStringLiteral("None")}) {
        store(text);
        EXPECT_EQ(preferencesStore.read(), AppBackgroundImagePreference{}) << text.toStdString();
        AppBackgroundImageController fresh(preferencesStore);
        fresh.selectImage(Id::jadeHaze);
        store(text);
        fresh.restore();
        EXPECT_EQ(fresh.selectedImageId(), Id::coralFlow) << text.toStdString();
        EXPECT_EQ(stored(), text);
    }
}

TEST_F(AppBackgroundImageControllerTest, SelectingTheCurrentPictureDoesNothing)
{
    controller.restore();
    // Selecting the picture already shown neither emits nor writes.
    controller.selectImage(Id::coralFlow);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(stored());
    controller.selectImage(Id::twinSuns);
    EXPECT_EQ(stored(), QStringLiteral("twin-suns"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppBackgroundImageControllerTest, AFailedSaveKeepsTheSelection)
{
    // With saving failing, the new selection still takes effect and is signalled.
    preferences.setFailing(true);
    controller.selectImage(Id::emberMoon);
    EXPECT_EQ(controller.selectedImageId(), Id::emberMoon);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace vellora
