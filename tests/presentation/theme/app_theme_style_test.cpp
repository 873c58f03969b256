/*
 * Checks that the theme's derived colours stay readable and that the Qt styling draws what the
 * theme says. The contrast tests run over every catalog theme: each foreground is composited over
 * the fills beneath it with `seen` and measured with `argb::contrastRatio` against WCAG-style
 * minimums. `StyledWidgetsTest` applies a theme to the whole application, renders real widgets
 * offscreen and samples their pixels. It resets the global sheet and palette afterwards, and
 * `render` must run before `fillOf`, which reads coordinates in the window it builds.
 */
#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/theme/app_chrome_colors.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// A picture path used to switch on the softened, translucent panels.
const QString coralFlowPicture =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");

// Used only to label assertion failures with the theme's display name.
std::string nameOf(const VelloraThemeDefinition& theme)
{
    return theme.name.toStdString();
}

// Equal up to the rounding of the paint engine's blending (one step per channel).
testing::AssertionResult nearlyEqual(quint32 actual, quint32 expected)
{
    // Compares blue, green, red and alpha in turn, allowing a difference of one. For example,
    // 0xFF102030 matches 0xFF112030 but not 0xFF122030.
    for (const int shift : {0, 8, 16, 24})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 1)
            return testing::AssertionFailure()
                   << QString::number(actual, 16).toStdString() << " is not "
                   << QString::number(expected, 16).toStdString();
    return testing::AssertionSuccess();
}

// The colour a person sees of `color` laid over the opaque `below`.
quint32 seen(quint32 color, quint32 below)
{
    // The lower colour is forced opaque first, so the result is what shows on screen even if
    // `below` is translucent itself.
    return argb::compositeOver(color, argb::withAlpha(below, 0xFF));
}

TEST(AppChromeColors, TextOfEveryControlIsReadableOnItsFillInEveryTheme)
{
    struct Case
    {
        const char* control;
        // Pointer to the member of `AppChromeColors` that holds this control's colour set, so one
        // table can cover every control.
        AppControlColors AppChromeColors::*colors;
        double minimum;
        // Text fields have no hover fill, so their hover checks are skipped.
        bool showsHover;
    };
    // Labels in the accent or the secondary text colour follow the themes' own choices, which
    // keep at least 3:1 (Pineaple's system blue under white is 4.0:1); text in the on-surface
    // colour keeps 4.5:1.
    const Case cases[] = {
        {"filled button", &AppChromeColors::filledButton, 3.0, true},
        {"outlined button", &AppChromeColors::outlinedButton, 4.5, true},
        {"text button", &AppChromeColors::textButton, 3.0, true},
        {"icon button", &AppChromeColors::iconButton, 4.5, true},
        {"chip", &AppChromeColors::chip, 4.5, true},
        {"selected chip", &AppChromeColors::selectedChip, 4.5, true},
        {"segment", &AppChromeColors::segment, 3.0, true},
        {"selected segment", &AppChromeColors::selectedSegment, 3.0, true},
        {"text field", &AppChromeColors::textField, 4.5, false},
    };
    for (const VelloraThemeDefinition* each : AppThemeCatalog::all()) {
        const VelloraThemeDefinition& definition = *each;
        // Chrome colours are derived once per theme and are laid over the theme's surface, as the
        // controls sit on one.
        const AppChromeColors chrome = AppChromeColors::fromTheme(definition.theme);
        const quint32 surface = definition.theme.colorScheme.surface;
        for (const Case& c : cases) {
            const AppControlColors& colors = chrome.*c.colors;
            // The fill is first shown over the surface and the label is then shown over that
            // result, so translucent fills and labels are both measured as seen.
            const auto contrastOn = [&](quint32 fill) {
                const quint32 shownFill = seen(fill, surface);
                return argb::contrastRatio(seen(colors.foreground, shownFill), shownFill);
            };
            // The label must stay readable at rest, under the pointer and when pressed.
            for (const quint32 fill :
                 {colors.background, colors.hoverBackground, colors.pressedBackground})
                EXPECT_GE(contrastOn(fill), c.minimum) << nameOf(definition) << ", " << c.control;
            if (c.showsHover) {
                // Hover is compared as seen over the surface, because two different translucent
                // values could still look the same.
                EXPECT_NE(seen(colors.hoverBackground, surface), seen(colors.background, surface))
                    << nameOf(definition) << ", " << c.control;
                EXPECT_NE(colors.pressedBackground, colors.hoverBackground)
                    << nameOf(definition) << ", " << c.control;
            }
            // Disabled text must differ from enabled text, so the two states can be told apart.
            EXPECT_NE(colors.disabledForeground, colors.foreground)
                << nameOf(definition) << ", " << c.control;
        }
        // These chrome pairs sit directly on the page background, so they are shown over
        // `scaffoldBackground` and must reach 4.5:1.
        const auto readable = [&](quint32 text, quint32 background, const char* what) {
            const quint32 shown = seen(background, definition.theme.scaffoldBackground);
            EXPECT_GE(argb::contrastRatio(seen(text, shown), shown), 4.5)
                << nameOf(definition) << ", " << what;
        };
        readable(chrome.menuText, chrome.menuBackground, "menu");
        readable(chrome.tooltipText, chrome.tooltipBackground, "tooltip");
        readable(chrome.snackBarText, chrome.snackBarBackground, "snack bar");
        readable(chrome.textSelectionForeground, chrome.textSelection, "selected text");
        readable(chrome.text, chrome.itemSelected, "selected row");
        readable(chrome.text, chrome.panel, "card");
        readable(ComposerPanel::savedColor(definition.theme), chrome.panel, "\"Saved\" label");
        // A search match as the views draw it, over a card: its text in the colour the
        // highlight's format gives it, else in the theme's own.
        for (const bool modified : {false, true}) {
            for (const bool active : {false, true}) {
                // The match covers the range {0, 1} of the one-character text "x", so exactly one
                // format range comes back.
                const TextMatchHighlight match{{0, 1}, active, modified};
                const QList<QTextLayout::FormatRange> formats =
                    matchHighlightFormats({match}, QStringLiteral("x"));
                ASSERT_EQ(formats.size(), 1);
                const QTextCharFormat& format = formats.front().format;
                // If the highlight format sets no text colour, the text keeps the card's normal
                // text colour.
                const quint32 text = format.hasProperty(QTextFormat::ForegroundBrush)
                                         ? format.foreground().color().rgba()
                                         : chrome.text;
                const quint32 highlight = format.background().color().rgba();
                EXPECT_EQ(highlight, textMatchHighlightColor(match));
                // Three layers deep: the card over the page, the highlight over the card, and then
                // the text over both.
                const quint32 shown =
                    seen(highlight, seen(chrome.panel, definition.theme.scaffoldBackground));
                EXPECT_GE(argb::contrastRatio(seen(text, shown), shown), 4.5)
                    << nameOf(definition) << ", match (active " << active << ", modified "
                    << modified << ")";
            }
        }
    }
}

// The colours of a theme by what they are used for, for tables of foreground and background.
struct UsedColors
{
    // One field per use, so the readability table can pair any foreground with any background
    // through member pointers.
    quint32 secondaryText, hint, error, surface, lowContainer, container, page;
    quint32 settingsPageTop, settingsPageBottom, card, cardSecondaryText;
    quint32 snackBarText, snackBar, inverseSurfaceText, inverseSurface;

    // Gathers the colours from three sources: the scheme, the theme's own fields and tokens, and
    // the derived chrome, which supplies the card and its secondary text.
    static UsedColors of(const AppThemeData& t)
    {
        const MaterialColorScheme& scheme = t.colorScheme;
        const AppChromeColors chrome = AppChromeColors::fromTheme(t);
        return {scheme.onSurfaceVariant,
                t.hintColor,
                scheme.error,
                scheme.surface,
                scheme.surfaceContainerLow,
                scheme.surfaceContainer,
                t.scaffoldBackground,
                appThemeTokens(t).pageGradientTop,
                appThemeTokens(t).pageGradientBottom,
                chrome.panel,
                chrome.secondaryText,
                t.notificationBarForeground,
                t.notificationBarBackground,
                scheme.onInverseSurface,
                scheme.inverseSurface};
    }
};

TEST(AppThemeReadability, SecondaryTextErrorsAndToastsStayReadableInEveryTheme)
{
    // WCAG contrast of what a person sees, each colour laid over what lies below it. Text on
    // the snack bar and the inverse surface keeps 4.5:1; secondary text (hints, captions, the
    // "Default" tags) keeps 3:1, as the themes' platform palettes choose (Pineaple's is the
    // system's secondary label, 3.3:1 on its page); the error icon is a graphic: 3:1.
    struct Case
    {
        const char* what;
        quint32 UsedColors::*foreground;
        quint32 UsedColors::*background;
        double minimum;
    };
    const Case cases[] = {
        {"secondary text on a surface", &UsedColors::secondaryText, &UsedColors::surface, 3.0},
        {"secondary text on the page", &UsedColors::secondaryText, &UsedColors::page, 3.0},
        {"secondary text on a card", &UsedColors::cardSecondaryText, &UsedColors::card, 3.0},
        {"hint on a surface", &UsedColors::hint, &UsedColors::surface, 3.0},
        {"hint on a low container", &UsedColors::hint, &UsedColors::lowContainer, 3.0},
        {"hint on a container", &UsedColors::hint, &UsedColors::container, 3.0},
        {"hint at the top of a settings page", &UsedColors::hint, &UsedColors::settingsPageTop,
         3.0},
        {"hint at the bottom of a settings page", &UsedColors::hint,
         &UsedColors::settingsPageBottom, 3.0},
        {"error icon on a card", &UsedColors::error, &UsedColors::card, 3.0},
        {"toast text on the snack bar", &UsedColors::snackBarText, &UsedColors::snackBar, 4.5},
        {"text on the inverse surface", &UsedColors::inverseSurfaceText,
         &UsedColors::inverseSurface, 4.5},
    };
    for (const VelloraThemeDefinition* each : AppThemeCatalog::all()) {
        const UsedColors colors = UsedColors::of(each->theme);
        for (const Case& c : cases) {
            // A translucent background shows the page, or a surface, through it.
            for (const quint32 below : {colors.page, colors.surface}) {
                const quint32 shown = seen(colors.*c.background, below);
                EXPECT_GE(argb::contrastRatio(seen(colors.*c.foreground, shown), shown), c.minimum)
                    << nameOf(*each) << ", " << c.what;
            }
        }
    }
}

TEST(AppChromeColors, FilledButtonsGainContrastUnderThePointer)
{
    // A dark theme's accent carries a dark label, a light theme's a white one: either way the
    // hovered fill moves away from the label.
    for (const AppThemeId id : {AppThemeId::vibing, AppThemeId::amethyst}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        const AppControlColors button = AppChromeColors::fromTheme(theme).filledButton;
        // Contrast is measured on the raw values, with no compositing, since a filled button's
        // fills are used as given.
        const double atRest = argb::contrastRatio(button.foreground, button.background);
        EXPECT_GT(argb::contrastRatio(button.foreground, button.hoverBackground), atRest)
            << AppThemeCatalog::of(id).name.toStdString();
        EXPECT_GT(argb::contrastRatio(button.foreground, button.pressedBackground), atRest)
            << AppThemeCatalog::of(id).name.toStdString();
    }
}

TEST(AppChromeColors, PanelsSoftenOnlyOverAPicture)
{
    // Taken by value, because `withAppBackgroundImageSelection` is given this theme twice to build
    // two variants.
    const AppThemeData vibing = AppThemeCatalog::of(AppThemeId::vibing).theme;
    EXPECT_EQ(
        AppChromeColors::fromTheme(withAppBackgroundImageSelection(vibing, std::nullopt)).panel,
        0xFFFFFFFFu);
    // The same softening as Vibing's background: alpha 255 × 0.88 = 224.4, which rounds to 0xE0,
    // with the RGB unchanged.
    EXPECT_EQ(
        AppChromeColors::fromTheme(withAppBackgroundImageSelection(vibing, coralFlowPicture)).panel,
        0xE0FFFFFFu);
}

TEST(AppPalette, RolesComeFromTheColourScheme)
{
    for (const VelloraThemeDefinition* each : AppThemeCatalog::all()) {
        const VelloraThemeDefinition& definition = *each;
        const AppThemeData& theme = definition.theme;
        // Builds the `QPalette` from the theme; each role in the table must carry the listed theme
        // colour exactly in the Active group.
        const QPalette palette = appPalette(theme);
        const struct
        {
            QPalette::ColorRole role;
            quint32 expected;
        } cases[] = {
            {QPalette::Window, theme.scaffoldBackground},
            {QPalette::WindowText, theme.colorScheme.onSurface},
            {QPalette::Base, theme.colorScheme.surface},
            {QPalette::AlternateBase, theme.colorScheme.surfaceContainerLow},
            {QPalette::Text, theme.colorScheme.onSurface},
            {QPalette::ButtonText, theme.colorScheme.onSurface},
            {QPalette::PlaceholderText, theme.hintColor},
            {QPalette::Link, theme.colorScheme.primary},
            {QPalette::Highlight, theme.colorScheme.primary},
            {QPalette::HighlightedText, theme.colorScheme.onPrimary},
            {QPalette::ToolTipBase, theme.colorScheme.inverseSurface},
            {QPalette::ToolTipText, theme.colorScheme.onInverseSurface},
            {QPalette::Mid, theme.colorScheme.outline},
        };
        for (const auto& c : cases)
            EXPECT_EQ(palette.color(QPalette::Active, c.role).rgba(), c.expected)
                << nameOf(definition) << ", role " << int(c.role);
        // Disabled text is visibly fainter than enabled text, on the same surface.
        const quint32 surface = theme.colorScheme.surface;
        // Both text colours are measured against the same surface, so only the text colour differs
        // between the two ratios.
        const double enabled =
            argb::contrastRatio(palette.color(QPalette::Active, QPalette::Text).rgba(), surface);
        const double disabled =
            argb::contrastRatio(palette.color(QPalette::Disabled, QPalette::Text).rgba(), surface);
        // Requires the disabled contrast to be less than half the enabled one. For example, if
        // enabled text reaches 12:1, disabled text must fall below 6:1.
        EXPECT_LT(disabled, enabled / 2) << nameOf(definition);
    }
}

// A small window with one widget of each kind the sheet styles, rendered offscreen.
class StyledWidgetsTest : public testing::Test
{
protected:
    // `render` applies a theme to the whole application; this restores an empty sheet and Qt's
    // default palette so later tests don't inherit it.
    ~StyledWidgetsTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // Each call replaces the window. Resetting the `unique_ptr` destroys the old window and its
    // child widgets, and the raw pointers below are then pointed at the new ones.
    QImage render(const AppThemeData& theme)
    {
        // The theme is applied before the widgets are made, so they are polished with the new
        // sheet and palette.
        applyAppTheme(*qApp, theme);
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(window.get());
        filled = new QPushButton(QStringLiteral("Save"), window.get());
        setAppStyleClass(filled, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
        // The outlined button gets no style class and is drawn with the sheet's default button
        // rule.
        outlined = new QPushButton(QStringLiteral("Cancel"), window.get());
        chip = new QPushButton(QStringLiteral("Open"), window.get());
        setAppStyleClass(chip, AppStyleClass::buttonProperty, AppStyleClass::chip);
        chip->setCheckable(true);
        // Checked, so the chip is drawn in its selected fill.
        chip->setChecked(true);
        field = new QLineEdit(window.get());
        card = new QFrame(window.get());
        setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
        // A plain frame has no content to size it, so a fixed size gives the card an area to
        // sample.
        card->setFixedSize(80, 60);
        for (QWidget* widget : {static_cast<QWidget*>(filled), static_cast<QWidget*>(outlined),
                                static_cast<QWidget*>(chip), static_cast<QWidget*>(field),
                                static_cast<QWidget*>(card)})
            layout->addWidget(widget);
        window->resize(700, 120);
        window->show();
        // Lets show, layout and polish run before the grab; without it the image can miss the
        // styled fills.
        QApplication::processEvents();
        return window->grab().toImage();
    }

    // The colour inside a widget, clear of its rounded corners, outline and label.
    quint32 fillOf(const QImage& image, const QWidget* widget) const
    {
        // Half the widget's width and 4 px below its top edge lies inside the fill but clear of
        // the centred label. Mapping to window coordinates matches the grabbed image, which is of
        // the whole window.
        const QPoint inside = widget->mapTo(window.get(), QPoint(widget->width() / 2, 4));
        return image.pixel(inside);
    }

    // Owns the widget tree; the five pointers below are children of it and are not owned here.
    std::unique_ptr<QWidget> window;
    QPushButton* filled = nullptr;
    QPushButton* outlined = nullptr;
    QPushButton* chip = nullptr;
    QLineEdit* field = nullptr;
    QFrame* card = nullptr;
};

TEST_F(StyledWidgetsTest, EveryThemeDrawsItsComponentStyles)
{
    for (const VelloraThemeDefinition* each : AppThemeCatalog::all()) {
        const VelloraThemeDefinition& definition = *each;
        // Every theme is rendered with a picture chosen, so the card must show the translucent
        // panel.
        const AppThemeData theme =
            withAppBackgroundImageSelection(definition.theme, coralFlowPicture);
        const QImage image = render(theme);
        const quint32 page = theme.scaffoldBackground;
        const AppChromeColors chrome = AppChromeColors::fromTheme(theme);
        EXPECT_TRUE(nearlyEqual(fillOf(image, filled), seen(theme.colorScheme.primary, page)))
            << nameOf(definition);
        // An outlined button has no fill of its own, so the page shows through it.
        EXPECT_TRUE(nearlyEqual(fillOf(image, outlined), page)) << nameOf(definition);
        EXPECT_TRUE(nearlyEqual(fillOf(image, chip), seen(appStrongSelectionSurface(theme), page)))
            << nameOf(definition);
        EXPECT_TRUE(nearlyEqual(fillOf(image, field), seen(theme.colorScheme.surface, page)))
            << nameOf(definition);
        // Over a picture the card is the softened surface.
        EXPECT_TRUE(nearlyEqual(fillOf(image, card), seen(chrome.panel, page)))
            << nameOf(definition);
        // Guards the card check above: with an opaque panel, the card would pass even without the
        // picture's softening.
        EXPECT_LT(argb::alpha(chrome.panel), 0xFF) << nameOf(definition);
    }
}

TEST_F(StyledWidgetsTest, DialogsAreRoundedSurfacesWithTheOutline)
{
    for (const AppThemeId id : {AppThemeId::vibing, AppThemeId::poenari}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        applyAppTheme(*qApp, theme);
        QDialog dialog;
        dialog.resize(320, 180);
        dialog.show();
        QApplication::processEvents();
        const QImage image = dialog.grab().toImage();
        const std::string name = AppThemeCatalog::of(id).name.toStdString();
        const quint32 outline = theme.colorScheme.outline;
        // The centre of a 320 × 180 dialog must be the surface colour.
        EXPECT_TRUE(nearlyEqual(image.pixel(160, 90), theme.colorScheme.surface)) << name;
        // Straight edges carry the outline; at a corner it follows an arc of radius 18.
        EXPECT_TRUE(nearlyEqual(image.pixel(0, 90), outline)) << name;
        EXPECT_TRUE(nearlyEqual(image.pixel(160, 179), outline)) << name;
        // Along the corner's diagonal, the only pixel that is not the surface is where the
        // arc crosses it (about 5.3 px in), part outline after anti-aliasing.
        std::vector<int> marked;
        // With radius 18, the arc crosses the diagonal 18 − 18/√2 ≈ 5.27 px in, so among steps 0
        // to 11 only step 5 should differ from the surface.
        for (int step = 0; step < 12; ++step)
            if (!nearlyEqual(image.pixel(step, step), theme.colorScheme.surface))
                marked.push_back(step);
        EXPECT_EQ(marked, std::vector<int>{5}) << name;
    }
}

TEST_F(StyledWidgetsTest, TheSheetParsesWithoutComplaint)
{
    // Static, because the handler must be a captureless lambda to convert to a `QtMessageHandler`,
    // so it can only reach the list this way.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Keeps only messages that mention "style", where Qt reports problems with a style
            // sheet.
            if (text.contains(u"style", Qt::CaseInsensitive))
                messages.append(text);
        });
    render(AppThemeCatalog::of(AppThemeId::aurora).theme);
    // The previous handler is restored before the assertion, so a failure here cannot leave the
    // capture installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

} // namespace
} // namespace vellora
