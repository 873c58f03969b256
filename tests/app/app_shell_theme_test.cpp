/*
 * Checks how the shell applies the selected theme and background picture. It covers start-up
 * without a transition, a timed cross-fade on a shown window, changes on a hidden window, and
 * toasts and the storage error page. The fixture wires an AppScope to in-memory preference and
 * secret stores and a manual clock, so transitions move only when a test advances the clock. The
 * fade fixture shows a shell holding a style-sheet-drawn button and reads page and button pixels
 * from grabbed frames.
 */
#include "app/app_pages.h"
#include "app/app_scope.h"
#include "app/app_toast_controller.h"
#include "app/app_toast_host.h"
#include "app/background/app_background_image_controller.h"
#include "app/background/app_themed_background.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_cross_fade.h"
#include "app/theme/app_theme_transition.h"
#include "app/vellora_app_shell.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vellora {
namespace {

// The frame puts the selected theme and picture on the application and behind its pages.
class AppShellThemeTest : public testing::Test
{
protected:
    AppShellThemeTest()
        : app(preferences, nullptr, &clock, &secureValues)
    {}

    // The palette and style sheet live on the application, so they are reset here to keep one
    // test's theme from reaching the next.
    ~AppShellThemeTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // The layout loader hands out pendingLayout's future, which no test fulfils.
    std::unique_ptr<VelloraAppShell> makeShell()
    {
        // The library never loads here: the look does not wait for it.
        return std::make_unique<VelloraAppShell>(
            app, [this](WorkerThread&) { return pendingLayout.future(); },
            SyncEndpointsConfiguration(SyncBuildSettings{}));
    }

    // Expected theme data: the catalogue theme with the picture's asset path selected, or with no
    // picture.
    static AppThemeData withPicture(AppThemeId id, std::optional<AppBackgroundImageId> picture)
    {
        return withAppBackgroundImageSelection(
            AppThemeCatalog::of(id).theme,
            picture ? std::optional(AppBackgroundImageCatalog::of(*picture).assetPath)
                    : std::nullopt);
    }

    // The application palette's window colour as ARGB, for comparison with a theme's
    // scaffoldBackground.
    static quint32 windowColor() { return QApplication::palette().color(QPalette::Window).rgba(); }

    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    QPromise<AppStorageLayout> pendingLayout;
};

TEST_F(AppShellThemeTest, StartsInTheRestoredThemeWithThePictureAtOnce)
{
    // Stored before the shell is built, so it restores them at construction.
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

// Counts how often the style sheet is put on the application: each time restyles every widget,
// which a frame of the fade must never do.
class StyleSheetApplications final : public QObject
{
public:
    StyleSheetApplications()
    {
        // Only polished widgets are restyled.
        probe.ensurePolished();
        probe.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts each StyleChange event and never consumes it.
        count += event->type() == QEvent::StyleChange;
        return false;
    }

private:
    QWidget probe; // a window of its own, so it is restyled once per application
};

// Sum of the absolute red, green and blue differences, alpha ignored, so it ranges from 0 to 765.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// A shown shell without a picture (so its page colour is flat) and a filled button that the
// style sheet draws on its page; the pixels are read from what the window shows.
class AppShellThemeFadeTest : public AppShellThemeTest
{
protected:
    AppShellThemeFadeTest()
    {
        preferences.setString(QStringLiteral("app.selectedBackgroundImage"),
                              QStringLiteral("none"));
        shell = makeShell();
        // A fixed size keeps the sampled pixel positions stable.
        shell->resize(600, 400);
        button = new QPushButton(shell->currentPageWidget());
        setAppStyleClass(button, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
        button->setGeometry(40, 40, 120, 40);
        shell->show();
        // Lets the show and first paint happen before any pixels are read.
        QApplication::processEvents();
    }

    struct Shown
    {
        QRgb page;
        QRgb button;
    };

    Shown shown() const
    {
        const QImage image = shell->grab().toImage();
        // Reads the page at (8, 8) of the shell and the button at (60, 20) in its own coordinates,
        // the middle of its 120x40 geometry.
        return {image.pixel(8, 8), image.pixel(button->mapTo(shell.get(), QPoint(60, 20)))};
    }

    std::unique_ptr<VelloraAppShell> shell;
    QPushButton* button = nullptr;
};

TEST_F(AppShellThemeFadeTest, ThemeChangePutsTheNewLookOnOnceAndFadesTheOldOneOut)
{
    const AppThemeData vibing = withPicture(AppThemeId::vibing, std::nullopt);
    const Shown before = shown();
    // No theme was stored, so the shell starts in neon.
    ASSERT_EQ(before.page, withPicture(AppThemeId::neon, std::nullopt).scaffoldBackground);
    StyleSheetApplications applications;

    app.themeController().selectTheme(AppThemeId::vibing);
    // Underneath, the application holds exactly what a direct change would give.
    EXPECT_EQ(shell->currentTheme(), vibing);
    EXPECT_EQ(QApplication::palette(), appPalette(vibing));
    EXPECT_EQ(qApp->styleSheet(), appStyleSheet(vibing));
    // On screen nothing has moved yet.
    EXPECT_EQ(shown().page, before.page);
    EXPECT_EQ(shown().button, before.button);

    std::vector<Shown> frames{before};
    // One grabbed frame per interval until the transition's duration is covered; each clock
    // advance moves the fade on.
    for (int ms = 0; ms < AppThemeTransition::durationMs;
         ms += AppThemeTransition::frameIntervalMs) {
        clock.advance(AppThemeTransition::frameIntervalMs);
        frames.push_back(shown());
    }
    const Shown after = frames.back();
    EXPECT_EQ(after.page, vibing.scaffoldBackground);
    EXPECT_NE(after.button, before.button) << "the button takes the new accent";

    // Page and style-sheet-drawn button alike: every frame a step towards the end, none of them
    // a jump (in particular not the last one).
    const Shown mid = frames[frames.size() / 2];
    EXPECT_NE(mid.page, before.page);
    EXPECT_NE(mid.page, after.page);
    for (const auto part : {&Shown::page, &Shown::button}) {
        // For each part, the distance to the final colour never grows from frame to frame, and no
        // single step covers half of the whole change.
        const int whole = colourDistance(before.*part, after.*part);
        for (size_t i = 1; i < frames.size(); ++i) {
            const int left = colourDistance(frames[i].*part, after.*part);
            EXPECT_LE(left, colourDistance(frames[i - 1].*part, after.*part)) << "frame " << i;
            EXPECT_LT(colourDistance(frames[i].*part, frames[i - 1].*part), whole / 2)
                << "frame " << i;
        }
    }

    EXPECT_FALSE(shell->findChild<AppThemeCrossFade*>()->isCovering());
    EXPECT_EQ(QApplication::palette(), appPalette(vibing));
    EXPECT_EQ(qApp->styleSheet(), appStyleSheet(vibing));
    EXPECT_GE(applications.count, 1);
    EXPECT_LE(applications.count, 2) << "the style sheet is applied per theme, not per frame";
}

TEST_F(AppShellThemeFadeTest, AChangeMidWayStartsFromWhatIsShown)
{
    app.themeController().selectTheme(AppThemeId::vibing);
    // Four intervals in, so the fade is partway.
    clock.advance(4 * AppThemeTransition::frameIntervalMs);
    const Shown midWay = shown();

    app.themeController().selectTheme(AppThemeId::aurelian);
    const Shown restarted = shown();
    // Right after the second selection, the screen still shows the half-faded pixels rather than
    // either theme's.
    EXPECT_EQ(restarted.page, midWay.page);
    EXPECT_EQ(restarted.button, midWay.button);

    clock.advance(AppThemeTransition::durationMs);
    EXPECT_EQ(shown().page, withPicture(AppThemeId::aurelian, std::nullopt).scaffoldBackground);
    EXPECT_FALSE(shell->findChild<AppThemeCrossFade*>()->isCovering());
}

TEST_F(AppShellThemeFadeTest, AResizeMidWayShowsTheNewLookAsItIs)
{
    app.themeController().selectTheme(AppThemeId::vibing);
    clock.advance(2 * AppThemeTransition::frameIntervalMs);
    // Two intervals in, the cross-fade is still covering the window.
    ASSERT_TRUE(shell->findChild<AppThemeCrossFade*>()->isCovering());

    // The pictures of the old size no longer fit the window.
    shell->resize(700, 500);
    QApplication::processEvents();
    EXPECT_FALSE(shell->findChild<AppThemeCrossFade*>()->isCovering());
    const QImage image = shell->grab().toImage();
    EXPECT_EQ(image.pixel(image.width() - 8, image.height() - 8),
              withPicture(AppThemeId::vibing, std::nullopt).scaffoldBackground);
    // Runs out the remaining duration so the transition ends within the test.
    clock.advance(AppThemeTransition::durationMs);
}

TEST_F(AppShellThemeTest, AHiddenWindowTakesTheNewThemeWithoutAPicture)
{
    auto shell = makeShell();
    // The shell is never shown, so nothing is covered and the palette is applied at once.
    app.themeController().selectTheme(AppThemeId::prism);
    const AppThemeData prism = withPicture(AppThemeId::prism, AppBackgroundImageId::coralFlow);
    EXPECT_EQ(QApplication::palette(), appPalette(prism));
    EXPECT_FALSE(shell->findChild<AppThemeCrossFade*>()->isCovering());
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_EQ(qApp->styleSheet(), appStyleSheet(prism));
}

TEST_F(AppShellThemeTest, PictureChangeAnimatesTheBackdropToo)
{
    auto shell = makeShell();
    // First clears the picture and lets the transition finish, so the later change starts from a
    // flat backdrop.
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
    // Moves the card's animation to 220 ms before its pixels are read.
    card->findChild<QVariantAnimation*>()->setCurrentTime(220);
    const auto background = [card] {
        const QImage image = card->grab().toImage();
        const QRect cardRect = card->cardRect();
        // Sampled 8 pixels inside the card's right edge, at its vertical centre.
        return image.pixel(cardRect.right() - 8, cardRect.center().y());
    };
    // Neon, dark: its highlight blue, not a light grey.
    EXPECT_EQ(background(), 0xFF1C2B44u);

    app.themeController().selectTheme(AppThemeId::aurelian);
    clock.advance(AppThemeTransition::durationMs);
    // The same card stays up through the theme change and is read again.
    ASSERT_EQ(shell->toastHost()->currentCard(), card);
    EXPECT_EQ(background(), 0xFF352815u);
}

TEST_F(AppShellThemeTest, TheStorageErrorIconIsDrawnInTheThemesErrorColour)
{
    // The page is built without a shell; its icon takes its colour from the theme that
    // applyAppTheme puts on the application.
    AppBootstrapErrorScreen page(QStringLiteral("Disk full."));
    page.resize(600, 400);
    page.show();
    // A light theme, a dark one, and back: the icon follows the theme on the application.
    for (const AppThemeId id : {AppThemeId::vibing, AppThemeId::aurora, AppThemeId::lumen}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        applyAppTheme(*qApp, theme);
        // Lets the new theme reach the page before the icon is grabbed.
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
