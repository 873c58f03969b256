/*
 * Drives the background picture dropdown through real clicks and key presses on a shown window.
 * Each test opens the menu anchored near the window's top right and gets back a future. That
 * future settles with a selection, which for None carries no picture, or with an empty answer when
 * the menu is dismissed. Section animations run on a manual clock, so a section moves only when a
 * test advances time, and pending events are drained after each step. A final test compares the
 * swatch thumbnail with a centred cover crop of the full asset.
 */
#include "presentation/screens/workspace_pane/app_background_image_preview_swatch.h"
#include "presentation/screens/workspace_pane/background_image_menu.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImageReader>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Id = AppBackgroundImageId;
using Category = AppBackgroundImageCategory;
using MenuAnswer = std::optional<AppBackgroundImageMenuSelection>;

// Object name of the menu surface. Tests look it up by this name to tell whether the menu is
// showing.
const QString menuKey = u"drawerBackgroundImageMenu"_s;

// Object name the menu gives each picture button, built from the picture's storage key.
QString itemKey(Id id)
{
    return u"drawerBackgroundImageMenuItem-"_s + storageKey(id);
}

class BackgroundImageMenuTest : public ::testing::Test
{
public:
    BackgroundImageMenuTest()
    {
        window.resize(1000, 760);
        window.show();
        // The menu's placement and focus handling need a window that is actually exposed on
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QFuture<MenuAnswer> open(std::optional<Id> current, bool focusFirst = false)
    {
        // A 60×40 anchor at (900, 40) in the window, near the right edge of the 1000 px window,
        // converted to global coordinates.
        const QRect anchor(window.mapToGlobal(QPoint(900, 40)), QSize(60, 40));
        QFuture<MenuAnswer> answer = showBackgroundImageDropdownMenu(
            window, {.anchor = anchor, .focusFirstOption = focusFirst, .currentImageId = current},
            theme, &clock);
        // Lets the menu finish appearing and settle its focus before the test inspects it.
        test::drainEvents();
        return answer;
    }

    QWidget* surface() const { return window.findChild<QWidget*>(menuKey); }
    BackgroundImageMenuContent* content() const
    {
        return window.findChild<BackgroundImageMenuContent*>();
    }
    QAbstractButton* button(const QString& key) const
    {
        return window.findChild<QAbstractButton*>(key);
    }
    QAbstractButton* header(const char* keyWord) const
    {
        return button(u"drawerBackgroundImageSectionHeader-"_s + QLatin1StringView(keyWord));
    }
    static QString focusedKey()
    {
        QWidget* focused = QApplication::focusWidget();
        // Empty when nothing has focus, so a lost focus compares unequal to every key.
        return focused ? focused->objectName() : QString();
    }
    static void dismiss()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::drainEvents();
    }
    // Clicks and lets the section's opening run to its end.
    void toggle(const char* keyWord)
    {
        QTest::mouseClick(header(keyWord), Qt::LeftButton);
        // Advancing the manual clock by the full expand duration finishes the section's animation
        // before the test goes on.
        clock.advance(BackgroundImageMenuContent::expandDurationMs);
        test::drainEvents();
    }

    const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    test::ManualClock clock;
    QWidget window;
};

TEST_F(BackgroundImageMenuTest, TheCurrentChoiceIsCheckedFocusedAndItsSectionOpen)
{
    struct Case
    {
        const char* name;
        std::optional<Id> current;
        bool focusFirst;
        QString checkedKey;
        QString focusedKey;
        Category open;
    };
    const QString none = BackgroundImageMenuContent::noneKey;
    // With no current picture, None is checked and focused and the abstracts section is open.
    // Otherwise the current picture's own section opens and its button takes the focus. Asking for
    // the first option moves the focus to None, while the picture stays checked.
    const Case cases[] = {
        {"no picture", std::nullopt, false, none, none, Category::abstracts},
        {"coral flow", Id::coralFlow, false, itemKey(Id::coralFlow), itemKey(Id::coralFlow),
         Category::abstracts},
        {"a nature picture", Id::mistyRiver, false, itemKey(Id::mistyRiver),
         itemKey(Id::mistyRiver), Category::nature},
        {"a space picture, first option asked for", Id::twinSuns, true, itemKey(Id::twinSuns), none,
         Category::space},
    };
    for (const Case& c : cases) {
        QFuture<MenuAnswer> answer = open(c.current, c.focusFirst);
        ASSERT_NE(surface(), nullptr) << c.name;
        EXPECT_EQ(surface()->width(), BackgroundImageMenuContent::menuWidth) << c.name;
        // The surface always takes the fixed width and the full maximum height.
        EXPECT_EQ(surface()->height(), BackgroundImageMenuContent::maxMenuHeight) << c.name;

        QStringList checked;
        for (QAbstractButton* option : surface()->findChildren<QAbstractButton*>()) {
            if (option->isChecked())
                checked.append(option->objectName());
        }
        // Exactly one option is checked.
        EXPECT_EQ(checked, QStringList{c.checkedKey}) << c.name;
        EXPECT_EQ(focusedKey(), c.focusedKey) << c.name;
        for (const Category category : {Category::abstracts, Category::nature, Category::space})
            EXPECT_EQ(content()->isExpanded(category), category == c.open) << c.name;
        // Only the open section's pictures can be reached.
        EXPECT_EQ(button(itemKey(Id::coralFlow))->isVisible(), c.open == Category::abstracts)
            << c.name;
        EXPECT_EQ(button(itemKey(Id::pearlCluster))->isVisible(), c.open == Category::space)
            << c.name;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::drainEvents();
        // Escape settles the future with an empty answer, not with a selection.
        EXPECT_EQ(test::awaitResult(answer), MenuAnswer()) << c.name;
    }
}

TEST_F(BackgroundImageMenuTest, TheNoneEntryAndTheSectionsSayWhatTheyHold)
{
    QFuture<MenuAnswer> answer = open(std::nullopt);
    QAbstractButton* none = button(BackgroundImageMenuContent::noneKey);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->accessibleName(), u"None"_s);
    EXPECT_EQ(none->accessibleDescription(),
              u"Use the plain theme background without a wallpaper."_s);
    const std::pair<const char*, Category> sections[] = {{"abstract", Category::abstracts},
                                                         {"nature", Category::nature},
                                                         {"space", Category::space}};
    for (const auto& [keyWord, category] : sections) {
        // Finds the catalogue definition for this section. The dereference assumes the catalogue
        // holds each of the three categories.
        const auto& definition = *std::ranges::find(AppBackgroundImageCatalog::sections(), category,
                                                    &AppBackgroundImageSectionDefinition::category);
        ASSERT_NE(header(keyWord), nullptr) << keyWord;
        EXPECT_EQ(header(keyWord)->accessibleName(), definition.title);
        QWidget* column = window.findChild<QWidget*>(u"drawerBackgroundImageSection-"_s +
                                                     QLatin1StringView(keyWord));
        ASSERT_NE(column, nullptr) << keyWord;
        QStringList keys;
        // Every button in the column is collected, and the list is compared with the catalogue's
        // pictures in their order.
        for (QAbstractButton* item : column->findChildren<QAbstractButton*>())
            keys.append(item->objectName());
        QStringList expected;
        for (const Id id : definition.images)
            expected.append(itemKey(id));
        EXPECT_EQ(keys, expected) << keyWord << ": every picture, in catalogue order";
    }
    EXPECT_EQ(button(itemKey(Id::coralFlow))->accessibleName(), u"Coral Flow"_s);
    dismiss();
}

TEST_F(BackgroundImageMenuTest, EveryWayOfClosingAnswersOnce)
{
    struct Case
    {
        const char* name;
        std::optional<Id> current;
        std::function<void(BackgroundImageMenuTest&)> close;
        MenuAnswer expected;
    };
    // Picking the current picture again still answers with it. None answers with a selection
    // holding no picture, which differs from the empty answer that Escape or an outside press
    // gives.
    const Case cases[] = {
        {"another picture", Id::coralFlow,
         [](BackgroundImageMenuTest& t) {
             QTest::mouseClick(t.button(itemKey(Id::blueWaves)), Qt::LeftButton);
         },
         AppBackgroundImageMenuSelection{Id::blueWaves}},
        {"the current picture again", Id::coralFlow,
         [](BackgroundImageMenuTest& t) {
             QTest::mouseClick(t.button(itemKey(Id::coralFlow)), Qt::LeftButton);
         },
         AppBackgroundImageMenuSelection{Id::coralFlow}},
        {"none", Id::coralFlow,
         [](BackgroundImageMenuTest& t) {
             QTest::mouseClick(t.button(BackgroundImageMenuContent::noneKey), Qt::LeftButton);
         },
         AppBackgroundImageMenuSelection{std::nullopt}},
        {"a picture of a section opened first", std::nullopt,
         [](BackgroundImageMenuTest& t) {
             t.toggle("space");
             QTest::mouseClick(t.button(itemKey(Id::emberMoon)), Qt::LeftButton);
         },
         AppBackgroundImageMenuSelection{Id::emberMoon}},
        {"escape", Id::coralFlow,
         [](BackgroundImageMenuTest&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         std::nullopt},
        {"a press outside", Id::coralFlow,
         [](BackgroundImageMenuTest& t) {
             // A click at (40, 600) on the parent lands far from the anchor at the top right,
             // outside the menu.
             QTest::mouseClick(t.surface()->parentWidget(), Qt::LeftButton, {}, QPoint(40, 600));
         },
         std::nullopt},
        {"a header does not close it", Id::coralFlow,
         [](BackgroundImageMenuTest& t) {
             // Toggling a header leaves the menu open, and Escape then closes it with no answer.
             t.toggle("nature");
             EXPECT_NE(t.surface(), nullptr);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         std::nullopt},
    };
    // First in the focus chain: where the focus would fall if nobody put it back.
    auto* elsewhere = new QWidget(&window);
    auto* focusedBefore = new QWidget(&window);
    for (QWidget* field : {elsewhere, focusedBefore}) {
        field->setFocusPolicy(Qt::StrongFocus);
        field->show();
    }
    for (const Case& c : cases) {
        // Focus is reset before each opening, so every case checks that the menu hands it back to
        // this widget.
        focusedBefore->setFocus();
        QFuture<MenuAnswer> answer = open(c.current);
        c.close(*this);
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), c.expected) << c.name;
        EXPECT_EQ(surface(), nullptr) << c.name << ": gone once answered";
        EXPECT_TRUE(focusedBefore->hasFocus()) << c.name << ": the focus is back";
    }
}

TEST_F(BackgroundImageMenuTest, EveryOpeningStartsWithOnlyTheCurrentSectionOpen)
{
    QFuture<MenuAnswer> first = open(Id::mistyRiver);
    // Collapsing the current picture's section and opening another must not carry over to the next
    // opening.
    toggle("nature");
    toggle("abstract");
    EXPECT_FALSE(content()->isExpanded(Category::nature));
    EXPECT_TRUE(content()->isExpanded(Category::abstracts));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();
    ASSERT_TRUE(first.isFinished());

    // Reopened with the same picture, the menu again opens only the nature section and focuses
    // that picture.
    open(Id::mistyRiver);
    EXPECT_TRUE(content()->isExpanded(Category::nature));
    EXPECT_FALSE(content()->isExpanded(Category::abstracts));
    EXPECT_TRUE(button(itemKey(Id::mistyRiver))->isVisible());
    EXPECT_EQ(focusedKey(), itemKey(Id::mistyRiver));
    dismiss();
}

TEST_F(BackgroundImageMenuTest, ArrowKeysWalkTheEntriesAndHeadersAsShown)
{
    QFuture<MenuAnswer> answer = open(std::nullopt);
    // Each press is followed by draining events, so focus changes land before the next check.
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        test::drainEvents();
    };
    const QString abstractHeader = u"drawerBackgroundImageSectionHeader-abstract"_s;
    const QString natureHeader = u"drawerBackgroundImageSectionHeader-nature"_s;
    const QString firstAbstract =
        itemKey(AppBackgroundImageCatalog::sections().front().images.front());

    // Up on None stays put. Down then walks from None to the abstract header and into its open
    // section.
    press(Qt::Key_Up);
    EXPECT_EQ(focusedKey(), BackgroundImageMenuContent::noneKey) << "nothing above None";
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), abstractHeader);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), firstAbstract) << "into the open section";
    press(Qt::Key_Up);
    // Back on the abstract header, Space collapses the section, so the next Down skips its hidden
    // pictures.
    press(Qt::Key_Space);
    EXPECT_FALSE(content()->isExpanded(Category::abstracts)) << "Space on a header closes it";
    press(Qt::Key_Down);
    EXPECT_EQ(focusedKey(), natureHeader) << "past the closed section's pictures";
    // Return starts expanding the nature section. The clock must then run its full duration before
    // the section's pictures can take the focus.
    press(Qt::Key_Return);
    clock.advance(BackgroundImageMenuContent::expandDurationMs);
    test::drainEvents();
    press(Qt::Key_Down);
    // Down from the expanded nature header reaches that section's first picture.
    EXPECT_EQ(focusedKey(), itemKey(Id::mistyRiver));
    // Held down: every repeat moves on.
    for (int i = 0; i < 3; ++i)
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Down, {}, -1);
    // Three presses without release move from the first nature picture, index 0, to index 3.
    EXPECT_EQ(focusedKey(), itemKey(AppBackgroundImageCatalog::sections()[1].images[3]));
    // Enter on a picture answers with that picture and closes the menu.
    press(Qt::Key_Enter);
    EXPECT_EQ(test::awaitResult(answer), MenuAnswer(AppBackgroundImageMenuSelection{
                                             AppBackgroundImageCatalog::sections()[1].images[3]}));
}

TEST_F(BackgroundImageMenuTest, ASectionOpensAndClosesOverItsDurationFromTheTop)
{
    open(std::nullopt);
    QWidget* column = window.findChild<QWidget*>(u"drawerBackgroundImageSection-space"_s);
    QWidget* clip = column->parentWidget();
    // The fully open height is one item height for each picture in the space section.
    const int full = int(AppBackgroundImageCatalog::sections()[2].images.size()) *
                     BackgroundImageMenuContent::itemHeight;
    // A closed section's clip has no height.
    EXPECT_EQ(clip->height(), 0);

    QTest::mouseClick(header("space"), Qt::LeftButton);
    // The click starts the animation, but the height changes only as the manual clock advances.
    EXPECT_EQ(clip->maximumHeight(), 0) << "nothing moves before time passes";
    // Time advances in two 90 ms steps, and the second step must bring the clip to its full
    // height.
    clock.advance(90);
    const int halfway = clip->maximumHeight();
    // Eased out: past half of the height at half of the time.
    EXPECT_GT(halfway, full / 2);
    EXPECT_LT(halfway, full);
    // The column keeps y 0 inside its clip, so the growing clip reveals it downward from its top.
    EXPECT_EQ(column->y(), 0) << "held at its top";
    clock.advance(90);
    EXPECT_EQ(clip->maximumHeight(), full);

    QTest::mouseClick(header("space"), Qt::LeftButton);
    clock.advance(90);
    // Closing runs in the same two steps. Less than half the height remains after the first, and
    // the column stays visible until the height reaches 0.
    EXPECT_LT(clip->maximumHeight(), full / 2);
    EXPECT_TRUE(column->isVisible()) << "still shown while it closes";
    clock.advance(90);
    EXPECT_EQ(clip->maximumHeight(), 0);
    EXPECT_FALSE(column->isVisible());
    dismiss();
}

TEST(AppBackgroundImagePreviewSwatchTest, ThePictureCoversTheBoxAroundItsCentre)
{
    const AppBackgroundImageDefinition& picture = AppBackgroundImageCatalog::of(Id::coralFlow);
    // The full-size asset is loaded so the expected thumbnail is built independently of the code
    // under test.
    const QImage full = QImageReader(resourcePathOfAsset(picture.assetPath)).read();
    ASSERT_FALSE(full.isNull());
    // A wide box, a tall box and a larger wide box test cropping along each axis and at a second
    // scale.
    for (const QSize size : {QSize(38, 24), QSize(24, 38), QSize(76, 48)}) {
        const QImage thumbnail = backgroundImageCoverThumbnail(picture.assetPath, size).toImage();
        ASSERT_EQ(thumbnail.size(), size);
        // The same picture scaled to cover and cut around its centre, pixel by pixel close.
        const QImage covered =
            full.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A centre crop: for a covered image 10 px wider than the box, 5 px are cut from each
        // side.
        const QImage expected = covered.copy(QRect(
            QPoint((covered.width() - size.width()) / 2, (covered.height() - size.height()) / 2),
            size));
        double difference = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QColor a = thumbnail.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                              std::abs(a.blue() - b.blue());
            }
        }
        // The average absolute difference per colour channel, out of 255, must stay under 12,
        // which allows for small resampling differences.
        EXPECT_LT(difference / (3.0 * size.width() * size.height()), 12.0)
            << size.width() << 'x' << size.height();
    }
    // A missing asset gives a null result rather than a blank thumbnail.
    EXPECT_TRUE(
        backgroundImageCoverThumbnail(u"assets/images/missing.jpg"_s, QSize(38, 24)).isNull());
}

} // namespace
} // namespace vellora
