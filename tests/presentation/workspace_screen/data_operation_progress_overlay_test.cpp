/*
 * Tests a progress overlay that covers a screen while a label is set. It takes the mouse clicks
 * meant for widgets under it but lets keys reach the focused field, and it fades in and out over a
 * manual clock. It shows a card with an 18 px spinner at the top centre. The fixture places a
 * counted button and a field beneath it.
 */
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "support/manual_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::data_operation_progress_overlay_test {

// A screen with a button and a field under the overlay.
struct OverlayFixture
{
    test::ManualClock clock;
    QWidget screen;
    // Clicks on this button are counted. Tests click at the centre of its geometry, whichever
    // widget is there.
    QPushButton* button = new QPushButton(u"Under"_s, &screen);
    QLineEdit* field = new QLineEdit(&screen);
    DataOperationProgressOverlay* overlay = nullptr;
    int clicks = 0;

    OverlayFixture()
    {
        screen.resize(500, 300);
        button->setGeometry(20, 200, 120, 32);
        field->setGeometry(200, 200, 200, 32);
        // Created after the button and the field, so it stacks above them.
        overlay = new DataOperationProgressOverlay(
            clock, AppThemeCatalog::of(AppThemeId::neon).theme, &screen);
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++clicks; });
        screen.show();
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
};

TEST(DataOperationProgressOverlayTest, WhileALabelIsSetNoClickReachesTheScreen)
{
    OverlayFixture f;
    f.overlay->setLabel(u"Creating backup..."_s);
    // Clicks both at whatever childAt finds over the button and straight on the overlay at that
    // point. Neither click may reach the button.
    QTest::mouseClick(f.screen.childAt(f.button->geometry().center()), Qt::LeftButton);
    QTest::mouseClick(f.overlay, Qt::LeftButton, {}, f.button->geometry().center());
    EXPECT_EQ(f.clicks, 0);
    EXPECT_EQ(f.screen.childAt(f.button->geometry().center()), f.overlay);
    EXPECT_EQ(f.overlay->accessibleName(), u"Creating backup..."_s);
}

TEST(DataOperationProgressOverlayTest, KeysStillReachTheFocusedField)
{
    OverlayFixture f;
    f.field->setFocus();
    f.overlay->setLabel(u"Importing data..."_s);
    // Key clicks go to the focused widget, which is still the field under the overlay.
    QTest::keyClicks(f.screen.focusWidget(), u"ok"_s);
    EXPECT_EQ(f.field->text(), u"ok"_s);
}

TEST(DataOperationProgressOverlayTest, OnceClearedTheScreenRespondsAgain)
{
    OverlayFixture f;
    f.overlay->setLabel(u"Creating backup..."_s);
    // std::nullopt clears the label and the overlay lets clicks through again.
    f.overlay->setLabel(std::nullopt);
    QWidget* target = f.screen.childAt(f.button->geometry().center());
    ASSERT_EQ(target, f.button);
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(f.clicks, 1);
}

TEST(DataOperationProgressOverlayTest, FadesInWhenALabelIsSetAndOutWhenItIsCleared)
{
    OverlayFixture f;
    f.overlay->setLabel(u"Creating backup..."_s);
    EXPECT_EQ(f.overlay->opacity(), 0.0);
    // The full fade is 120 ms. More than half the opacity at 60 ms shows an easing that starts
    // fast and ends slow.
    f.clock.advance(60);
    const double halfway = f.overlay->opacity();
    EXPECT_GT(halfway, 0.5) << "eased out: more than half shown at half time";
    EXPECT_LT(halfway, 1.0);
    f.clock.advance(60);
    EXPECT_EQ(f.overlay->opacity(), 1.0);

    // A new label while shown does not fade again.
    f.overlay->setLabel(u"Importing data..."_s);
    EXPECT_EQ(f.overlay->opacity(), 1.0);

    // The fade out mirrors the fade in, below half at 60 ms. The overlay only hides, and its
    // spinner only stops, once opacity reaches 0.
    f.overlay->setLabel(std::nullopt);
    f.clock.advance(60);
    EXPECT_TRUE(f.overlay->isVisible()) << "the card is still fading out";
    EXPECT_GT(f.overlay->opacity(), 0.0);
    EXPECT_LT(f.overlay->opacity(), 0.5);
    f.clock.advance(60);
    EXPECT_EQ(f.overlay->opacity(), 0.0);
    EXPECT_FALSE(f.overlay->isVisible());
    EXPECT_FALSE(f.overlay->findChild<CircularProgressIndicator*>()->isSpinning())
        << "the spinner rests once the overlay is gone";
}

TEST(DataOperationProgressOverlayTest, ClicksAreHeldBackFromTheFirstFrameOfTheFadeIn)
{
    OverlayFixture f;
    f.overlay->setLabel(u"Creating backup..."_s);
    // Clicks are held back from the moment the label is set, at opacity 0, and still at 30 ms into
    // the fade.
    QTest::mouseClick(f.screen.childAt(f.button->geometry().center()), Qt::LeftButton);
    f.clock.advance(30);
    QTest::mouseClick(f.screen.childAt(f.button->geometry().center()), Qt::LeftButton);
    EXPECT_EQ(f.clicks, 0);

    // Cleared midway through the fade in: the screen answers at once.
    f.overlay->setLabel(std::nullopt);
    QTest::mouseClick(f.screen.childAt(f.button->geometry().center()), Qt::LeftButton);
    EXPECT_EQ(f.clicks, 1);
    const double leaving = f.overlay->opacity();
    EXPECT_GT(leaving, 0.0) << "the fade out starts from what was shown";
    f.clock.advance(120);
    EXPECT_FALSE(f.overlay->isVisible());
}

TEST(DataOperationProgressOverlayTest, TheCardStandsCentredAtTheTop)
{
    OverlayFixture f;
    f.overlay->setLabel(u"Creating backup..."_s);
    const QRect card = f.overlay->cardRect();
    EXPECT_EQ(card.top(), 10);
    // The card is 10 px from the top and centred to within 1 px, allowing for odd widths.
    EXPECT_LE(std::abs(card.center().x() - f.screen.width() / 2), 1);
    const QRect spinner = f.overlay->findChild<QWidget*>(u"backupProgressSpinner"_s)->geometry();
    EXPECT_EQ(spinner.size(), QSize(18, 18));
    EXPECT_TRUE(card.contains(spinner));
}

} // namespace vellora::data_operation_progress_overlay_test
