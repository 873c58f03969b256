/*
 * Tests the pin button on a conversation row. Without an on-pressed callback the pin is a disabled
 * mark that lets presses fall through to the row beneath. With a callback, a click calls it once
 * and the press stays on the pin. The hover highlight fades over hoverAnimationMs, driven by a
 * ManualClock the fixture hands in, so tests move time explicitly with advance. Rendering the row
 * to an image lets tests read one pixel inside the pin box and one just outside it to see the fill
 * and the glow.
 */
#include "presentation/widgets/conversation_pin_button.h"

#include "presentation/theme/app_theme_catalog.h"

#include "support/manual_clock.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The row a pin sits on: it counts the presses that reach it.
class PressCountingRow final : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // The press is accepted here, so it goes no further once the row has counted it.
        event->accept();
    }
};

class ConversationPinButtonTest : public ::testing::Test
{
protected:
    static constexpr int pinSize = 14;
    // A 14 px pin at (13, 13) in a 40 px row leaves room on every side, so the glow painted beside
    // the box can be sampled.
    static constexpr QPoint pinAt{13, 13};

    ConversationPinButtonTest()
    {
        row.resize(40, 40);
        // The pin reads time from the fixture's clock, so its animation only moves when the test
        // calls advance.
        pin = new ConversationPinButton(pinSize, clock, &row);
        pin->move(pinAt);
        pin->setTheme(theme);
        row.show();
    }

    void hover(bool over)
    {
        if (over) {
            // The local, window and screen positions are all (2, 2), a point inside the 14 px pin.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(pin, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(pin, &leave);
        }
    }

    QImage rendered()
    {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only DrawChildren is passed, so no window background is painted and a pixel stays fully
        // transparent unless the pin paints it.
        row.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    // A pixel of the box that the pin glyph leaves empty, and one just outside the box.
    QColor insideBox() { return rendered().pixelColor(pinAt + QPoint(1, pinSize / 2)); }
    // Samples (11, 20), 2 px left of the box at mid-height, where only the glow can paint.
    QColor besideBox() { return rendered().pixelColor(pinAt + QPoint(-2, pinSize / 2)); }

    test::ManualClock clock;
    AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    PressCountingRow row;
    ConversationPinButton* pin = nullptr;
};

TEST_F(ConversationPinButtonTest, WithoutACallbackItIsAMarkThatLetsPressesThrough)
{
    EXPECT_EQ(pin->size(), QSize(pinSize, pinSize));
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(pin);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->text(QAccessible::Name), u"Unpin conversation"_s);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_TRUE(a11y->state().disabled);
    EXPECT_EQ(pin->cursor().shape(), Qt::ArrowCursor);

    hover(true);
    // Even after the whole animation time the unarmed pin shows no highlight.
    clock.advance(ConversationPinButton::hoverAnimationMs);
    EXPECT_FALSE(pin->isHighlighted());
    EXPECT_EQ(pin->highlightShare(), 0);
    EXPECT_EQ(qAlpha(besideBox().rgba()), 0) << "no glow";

    QSignalSpy clicks(pin, &QAbstractButton::clicked);
    // (7, 7) is the centre of the 14 px pin.
    QTest::mouseClick(pin, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicks.count(), 0);
    // The task row beneath takes the press (it selects the task).
    EXPECT_EQ(row.presses, 1);
}

TEST_F(ConversationPinButtonTest, WithACallbackAClickCallsItOnceAndStaysOnThePin)
{
    int unpins = 0;
    pin->setOnPressed([&unpins] { ++unpins; });
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(pin)->state().disabled);
    EXPECT_EQ(pin->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(pin, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(unpins, 1);
    EXPECT_EQ(row.presses, 0);
    // A press that is dragged off the pin before release is no click.
    QTest::mousePress(pin, Qt::LeftButton, {}, QPoint(7, 7));
    // The release lands at (30, 30) in pin coordinates, well outside the 14 px box.
    QTest::mouseRelease(pin, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(unpins, 1);
}

TEST_F(ConversationPinButtonTest, ACallbackMayRemoveThePinWhileItRuns)
{
    // Unpinning rebuilds the task row, and the pin with it.
    QStringList unpinned;
    // The callback deletes the pin through the fixture's pointer and nulls it, like a row rebuild
    // would. The test passes only if the click finishes and the callback's work is recorded once.
    pin->setOnPressed([this, &unpinned, id = u"task-7"_s] {
        delete pin;
        pin = nullptr;
        unpinned.append(id);
    });
    QTest::mouseClick(pin, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(unpinned, QStringList{u"task-7"_s});
}

TEST_F(ConversationPinButtonTest, HoverFadesTheFillAndGlowInAndOutEasedOut)
{
    pin->setOnPressed([] {});
    const QColor primary = QColor::fromRgba(theme.colorScheme.primary);
    EXPECT_EQ(qAlpha(insideBox().rgba()), 0);

    hover(true);
    EXPECT_TRUE(pin->isHighlighted());
    EXPECT_EQ(pin->highlightShare(), 0);
    // Half the animation time moves the share past 0.75 but short of 1.
    clock.advance(ConversationPinButton::hoverAnimationMs / 2);
    // Eased out: by half the time, far more than half of the way.
    EXPECT_GT(pin->highlightShare(), 0.75);
    EXPECT_LT(pin->highlightShare(), 1);
    clock.advance(ConversationPinButton::hoverAnimationMs / 2);
    EXPECT_EQ(pin->highlightShare(), 1);

    // The box is tinted (its fill over the glow beneath it) in the primary colour.
    const QColor fill = insideBox();
    // The glow under the fill adds opacity, so the box is at least as opaque as fillAlpha.
    EXPECT_GE(fill.alphaF(), ConversationPinButton::fillAlpha);
    // Hues are compared within 3 degrees so that blending and rounding do not fail the check.
    EXPECT_NEAR(fill.toRgb().hue(), primary.hue(), 3);
    const QColor glow = besideBox();
    EXPECT_GT(qAlpha(glow.rgba()), 0);
    EXPECT_NEAR(glow.toRgb().hue(), primary.hue(), 3);

    hover(false);
    clock.advance(ConversationPinButton::hoverAnimationMs);
    EXPECT_EQ(pin->highlightShare(), 0);
    EXPECT_EQ(qAlpha(insideBox().rgba()), 0);
    EXPECT_EQ(qAlpha(besideBox().rgba()), 0);
}

TEST_F(ConversationPinButtonTest, AChangeMidwayTurnsBackFromWhatIsShown)
{
    pin->setOnPressed([] {});
    hover(true);
    clock.advance(ConversationPinButton::hoverAnimationMs / 2);
    const qreal shown = pin->highlightShare();
    hover(false);
    // Leaving midway reverses from the share being shown, with no jump.
    EXPECT_NEAR(pin->highlightShare(), shown, 1e-9) << "no jump when the pointer leaves";
    clock.advance(ConversationPinButton::hoverAnimationMs / 2);
    EXPECT_GT(pin->highlightShare(), 0);
    // Half the time after leaving, the share is below where it turned back but not yet zero.
    // Another half brings it to zero.
    EXPECT_LT(pin->highlightShare(), shown);
    clock.advance(ConversationPinButton::hoverAnimationMs / 2);
    EXPECT_EQ(pin->highlightShare(), 0);
}

TEST_F(ConversationPinButtonTest, TakingTheCallbackAwayUnderThePointerEndsTheHighlight)
{
    pin->setOnPressed([] {});
    hover(true);
    clock.advance(ConversationPinButton::hoverAnimationMs);
    // An empty callback disarms the pin while the pointer is over it.
    pin->setOnPressed({});
    EXPECT_FALSE(pin->isHighlighted());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(pin)->state().disabled);
    clock.advance(ConversationPinButton::hoverAnimationMs);
    EXPECT_EQ(pin->highlightShare(), 0);

    // Given back while the pointer is still over it, the pin lights up again.
    pin->setOnPressed([] {});
    EXPECT_TRUE(pin->isHighlighted());
}

TEST_F(ConversationPinButtonTest, IsFoundByItsKey)
{
    pin->setPinKey(u"conversation-pin-button-42"_s);
    // findChild by name finds the pin under the key, so the key serves as its object name.
    EXPECT_EQ(row.findChild<ConversationPinButton*>(u"conversation-pin-button-42"_s), pin);
}

} // namespace
} // namespace vellora
