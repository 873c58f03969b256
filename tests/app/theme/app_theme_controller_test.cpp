/*
 * Checks how the theme controller picks, restores and stores a theme through the preference-backed
 * theme store over an in-memory preference store. Before restore, the controller follows the
 * platform brightness returned by the fixture's lambda. restore reads the stored name and stops
 * following, and selectTheme writes the chosen name. The signal spy counts every changed emission
 * after construction, and stored reads the raw preference text.
 */
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_preferences_store.h"
#include "infrastructure/preferences/in_memory_preference_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellora {
namespace {

class AppThemeControllerTest : public ::testing::Test
{
protected:
    std::optional<QString> stored() const
    {
        return preferences.string(SharedPreferencesAppThemePreferencesStore::key);
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesAppThemePreferencesStore store{preferences};
    // The lambda below reads this on each sync, so a test can change the platform brightness
    // between calls.
    AppBrightness platform = AppBrightness::light;
    AppThemeController controller{store, [this] {
                                      return platform;
                                  }};
    // Declared after the controller, so it counts only emissions made after construction.
    QSignalSpy changed{&controller, &AppThemeController::changed};
};

TEST_F(AppThemeControllerTest, FreshInstallRestoresNeonWithoutWriting)
{
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::neon);
    controller.restore();
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::neon);
    EXPECT_EQ(controller.selectedTheme().name, QStringLiteral("Neon"));
    EXPECT_FALSE(controller.followsSystemBrightness());
    // Restoring with nothing stored keeps Neon, but it still signals once, because the controller
    // stops following the platform.
    EXPECT_EQ(changed.count(), 1); // it stopped following the platform
    EXPECT_FALSE(stored());
}

TEST_F(AppThemeControllerTest, UnreadableStoredNamesFallBackToNeonAndStayUntouched)
{
    // A capitalised name, an empty string, an unknown name and a name with a leading space are all
    // rejected; the stored names the tests accept are lowercase and exact.
    for (const QString& text : {QStringLiteral("Neon"), QStringLiteral(""), QStringLiteral("sepia"),
                                QStringLiteral(" lumen")}) {
        preferences.setString(SharedPreferencesAppThemePreferencesStore::key, text);
        // Built without a brightness function, so only restore decides the theme.
        AppThemeController fresh(store);
        fresh.restore();
        EXPECT_EQ(fresh.selectedThemeId(), AppThemeId::neon) << text.toStdString();
        // The unreadable text is left in the store, not overwritten with the fallback.
        EXPECT_EQ(stored(), text);
    }
}

TEST_F(AppThemeControllerTest, SelectionIsStoredAndRestoredByTheNextRun)
{
    controller.restore();
    controller.selectTheme(AppThemeId::pineaple);
    EXPECT_EQ(stored(), QStringLiteral("pineaple"));
    // One emission from restore and one from the selection.
    EXPECT_EQ(changed.count(), 2);

    AppThemeController nextRun(store);
    nextRun.restore();
    EXPECT_EQ(nextRun.selectedThemeId(), AppThemeId::pineaple);
    // The restored theme brings its own material colour scheme, not just its id.
    EXPECT_EQ(nextRun.materialTheme().colorScheme.primary, 0xFF007AFFu);
}

TEST_F(AppThemeControllerTest, SelectingTheActiveThemeAfterRestoreDoesNothing)
{
    controller.restore();
    changed.clear();
    // Neon is already selected after restore, so selecting it again neither signals nor writes.
    controller.selectTheme(AppThemeId::neon);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(stored());
}

TEST_F(AppThemeControllerTest, SelectingTheActiveThemeWhileFollowingStoresItAndStopsFollowing)
{
    // Selecting the current theme still counts while following: the name is stored, and the later
    // sync below no longer switches to the light theme.
    controller.selectTheme(AppThemeId::neon);
    EXPECT_EQ(stored(), QStringLiteral("neon"));
    EXPECT_EQ(changed.count(), 1);
    platform = AppBrightness::light;
    controller.syncWithSystemBrightness();
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::neon);
}

TEST_F(AppThemeControllerTest, FollowsThePlatformOnlyUntilRestored)
{
    platform = AppBrightness::light;
    controller.syncWithSystemBrightness();
    // While following, light brightness gives Vibing and dark gives Poenari, one signal each, with
    // nothing stored.
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::vibing);
    platform = AppBrightness::dark;
    controller.syncWithSystemBrightness();
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::poenari);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(stored());

    preferences.setString(SharedPreferencesAppThemePreferencesStore::key, QStringLiteral("lumen"));
    // Restoring a stored name ends following, so the light sync after it leaves Lumen in place.
    controller.restore();
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::lumen);
    platform = AppBrightness::light;
    controller.syncWithSystemBrightness();
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::lumen);
}

TEST_F(AppThemeControllerTest, AFailedSaveKeepsTheChosenTheme)
{
    controller.restore();
    // A failing store does not stop the selection from taking effect or from being signalled.
    preferences.setFailing(true);
    controller.selectTheme(AppThemeId::aurora);
    EXPECT_EQ(controller.selectedThemeId(), AppThemeId::aurora);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace vellora
