#include "app/app_pages.h"
#include "app/app_scope.h"
#include "app/app_toast_controller.h"
#include "app/app_toast_host.h"
#include "app/background/app_background_image_controller.h"
#include "app/background/app_themed_background.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_transition.h"
#include "app/vellora_app_shell.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// The frame puts the selected theme and picture on the application and behind its pages.
class AppShellThemeTest : public testing::Test
{
protected:
    AppShellThemeTest()
        : app(preferences, nullptr, &clock)
    {}

    ~AppShellThemeTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    std::unique_ptr<VelloraAppShell> makeShell()
    {
        // The library never loads here: the look does not wait for it.
        return std::make_unique<VelloraAppShell>(
            app, [this](WorkerThread&) { return pendingLayout.future(); },
            SyncEndpointsConfiguration(SyncBuildSettings{}));
    }

    static AppThemeData withPicture(AppThemeId id, std::optional<AppBackgroundImageId> picture)
    {
        return withAppBackgroundImageSelection(
            AppThemeCatalog::of(id).theme,
            picture ? std::optional(AppBackgroundImageCatalog::of(*picture).assetPath)
                    : std::nullopt);
    }

    static quint32 windowColor() { return QApplication::palette().color(QPalette::Window).rgba(); }

    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    AppScope app;
    QPromise<AppStorageLayout> pendingLayout;
};

TEST_F(AppShellThemeTest, StartsInTheRestoredThemeWithThePictureAtOnce)
{
    preferences.setString(QStringLiteral("app.selectedTheme"), QStringLiteral("lumen"));
    preferences.setString(QStringLiteral("app.selectedBackgroundImage"), QStringLiteral("none"));
    auto shell = makeShell();
    const AppThemeData expected = withPicture(AppThemeId::lumen, std::nullopt);
    EXPECT_EQ(shell->currentTheme(), expected);
    EXPECT_EQ(windowColor(), expected.scaffoldBackground);
    EXPECT_EQ(qApp->styleSheet(), appStyleSheet(expected));
    EXPECT_FALSE(shell->backdrop()->showsWallpaper());
    EXPECT_EQ(clock.activeTimerCount(), 0) << "no transition at start-up";
}

TEST_F(AppShellThemeTest, ThemeChangeAnimatesToTheNewThemeOnTheApplication)
{
    auto shell = makeShell();
    const AppThemeData neon = withPicture(AppThemeId::neon, AppBackgroundImageId::coralFlow);
    ASSERT_EQ(shell->currentTheme(), neon);
    EXPECT_TRUE(shell->backdrop()->showsWallpaper());
    int notified = 0;
    QObject::connect(shell.get(), &VelloraAppShell::themeChanged, shell.get(),
                     [&notified] { ++notified; });

    app.themeController().selectTheme(AppThemeId::vibing);
    const AppThemeData vibing = withPicture(AppThemeId::vibing, AppBackgroundImageId::coralFlow);
    EXPECT_EQ(windowColor(), neon.scaffoldBackground);
    clock.advance(AppThemeTransition::durationMs / 2);
    EXPECT_NE(windowColor(), neon.scaffoldBackground);
    EXPECT_NE(windowColor(), vibing.scaffoldBackground);
    clock.advance(AppThemeTransition::durationMs / 2);
    EXPECT_EQ(shell->currentTheme(), vibing);
    EXPECT_EQ(windowColor(), vibing.scaffoldBackground);
    EXPECT_EQ(qApp->styleSheet(), appStyleSheet(vibing));
    EXPECT_EQ(shell->backdrop()->backgroundTheme(), *vibing.background);
    EXPECT_GT(notified, 2);
}

TEST_F(AppShellThemeTest, PictureChangeAnimatesTheBackdropToo)
{
    auto shell = makeShell();
    app.backgroundImageController().selectImage(std::nullopt);
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_FALSE(shell->backdrop()->showsWallpaper());
    EXPECT_EQ(shell->currentTheme(), withPicture(AppThemeId::neon, std::nullopt));

    app.backgroundImageController().selectImage(AppBackgroundImageId::nebulaSilk);
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_TRUE(shell->backdrop()->showsWallpaper());
    EXPECT_EQ(shell->backdrop()->backgroundTheme().imageAssetPath,
              AppBackgroundImageCatalog::of(AppBackgroundImageId::nebulaSilk).assetPath);
}

TEST_F(AppShellThemeTest, ToastsTakeTheSnackBarColoursOfTheShownTheme)
{
    auto shell = makeShell();
    shell->resize(900, 600);
    app.toastController().show(QStringLiteral("Prompt copied"));
    AppToastCard* card = shell->toastHost()->currentCard();
    ASSERT_NE(card, nullptr);
    card->findChild<QVariantAnimation*>()->setCurrentTime(220);
    const auto background = [card] {
        const QImage image = card->grab().toImage();
        const QRect cardRect = card->cardRect();
        return image.pixel(cardRect.right() - 8, cardRect.center().y());
    };
    // Neon, dark: its highlight blue, not a light grey.
    EXPECT_EQ(background(), 0xFF1C2B44u);

    app.themeController().selectTheme(AppThemeId::aurelian);
    clock.advance(AppThemeTransition::durationMs);
    ASSERT_EQ(shell->toastHost()->currentCard(), card);
    EXPECT_EQ(background(), 0xFF352815u);
}

TEST_F(AppShellThemeTest, TheStorageErrorIconIsDrawnInTheThemesErrorColour)
{
    AppBootstrapErrorScreen page(QStringLiteral("Disk full."));
    page.resize(600, 400);
    page.show();
    // A light theme, a dark one, and back: the icon follows the theme on the application.
    for (const AppThemeId id : {AppThemeId::vibing, AppThemeId::aurora, AppThemeId::lumen}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        applyAppTheme(*qApp, theme);
        QApplication::processEvents();
        auto* icon = page.findChild<QWidget*>(QStringLiteral("appBootstrapErrorIcon"));
        ASSERT_TRUE(icon);
        const QImage image = icon->grab().toImage();
        // The stem of the exclamation mark, clear of its anti-aliased edges.
        const QPoint stem(icon->width() / 2, icon->height() / 2 - 4);
        EXPECT_EQ(image.pixel(stem), theme.colorScheme.error)
            << AppThemeCatalog::of(id).name.toStdString();
    }
}

} // namespace
} // namespace vellora
