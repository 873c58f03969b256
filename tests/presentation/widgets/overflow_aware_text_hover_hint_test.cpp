/*
 * Checks the delayed bubble that shows a view's full text when that text is cut off. Entering the
 * hinted view starts a delay on the ManualClock, and the bubble appears as a mouse-transparent
 * QLabel child of the window, found by its object name, only once the full delay has passed.
 * Leaving the view, or setting a new configuration, removes the bubble. Placement prefers the
 * configured side, moves to the other side when there is no room, and keeps the bubble inside the
 * window. Texts that fit, empty texts and a disabled configuration never show a bubble.
 */
#include "presentation/widgets/overflow_aware_text_hover_hint.h"

#include "support/manual_clock.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

class OverflowAwareTextHoverHintTest : public ::testing::Test
{
protected:
    OverflowAwareTextHoverHintTest()
    {
        m_window.resize(400, 200);
        // The hinted view is 120 x 24 at (20, 80) in a 400 x 200 window, so its bottom edge is at
        // y = 104.
        m_hint = new OverflowAwareTextHoverHint(new QLabel, m_clock, &m_window);
        m_hint->setGeometry(20, 80, 120, 24);
        m_window.show();
    }

    void configure(const QString& text, bool enabled = true)
    {
        // Always asks for the bubble below the view. The 0 is passed unchanged in every test.
        m_hint->setConfiguration(
            {text, m_window.font(), enabled, 0, OverflowAwareTextHoverHintPlacement::below});
    }
    void enter()
    {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(m_hint, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(m_hint, &event);
    }
    // The bubble is a child of the window, not of the hint, so it is searched for from the window.
    QLabel* bubble()
    {
        return m_window.findChild<QLabel*>(QStringLiteral("overflowAwareHighlightedTextHoverHint"));
    }

    const QString m_long =
        QStringLiteral("A task title far too long to fit into one hundred and twenty pixels");
    test::ManualClock m_clock;
    QWidget m_window;
    OverflowAwareTextHoverHint* m_hint = nullptr;
};

TEST_F(OverflowAwareTextHoverHintTest, ACutTextShowsAfterHalfASecondBelowTheView)
{
    configure(m_long);
    enter();
    // At 499 ms nothing shows. The single extra millisecond proves the delay is exactly 500 ms.
    m_clock.advance(499);
    EXPECT_FALSE(bubble());
    m_clock.advance(1);
    ASSERT_TRUE(bubble());
    EXPECT_EQ(bubble()->text(), m_long);
    // Eight px in from the view's left (20 + 8) and eight below its bottom edge (104 + 8).
    EXPECT_EQ(bubble()->pos(), QPoint(28, 80 + 24 + 8));
    // The bubble must not take the pointer, or covering the view would send it a leave and hide
    // the bubble again.
    EXPECT_TRUE(bubble()->testAttribute(Qt::WA_TransparentForMouseEvents));
    leave();
    EXPECT_FALSE(bubble());
}

TEST_F(OverflowAwareTextHoverHintTest, ABubbleWithoutRoomOnItsSideStandsOnTheOtherInTheWindow)
{
    struct Case
    {
        const char* name;
        QRect view;
        OverflowAwareTextHoverHintPlacement placement;
        bool expectBelow;
    };
    // At y = 4 there is no room above, so the bubble goes below. At y = 120 there is room above.
    // At y = 172 the view ends at 196 in a 200 px window, leaving no room below. That view also
    // reaches x = 420, past the window's 400, so the bubble must be pulled back in sideways.
    const Case cases[] = {
        {"a title at the window's top", QRect(20, 4, 120, 24),
         OverflowAwareTextHoverHintPlacement::above, true},
        {"room above", QRect(20, 120, 120, 24), OverflowAwareTextHoverHintPlacement::above, false},
        {"a row at the window's bottom", QRect(300, 172, 120, 24),
         OverflowAwareTextHoverHintPlacement::below, false},
    };
    for (const Case& c : cases) {
        m_hint->setGeometry(c.view);
        m_hint->setConfiguration({m_long, m_window.font(), true, 0, c.placement});
        enter();
        m_clock.advance(500);
        QLabel* shown = bubble();
        ASSERT_TRUE(shown) << c.name;
        EXPECT_TRUE(m_window.rect().contains(shown->geometry())) << c.name;
        if (c.expectBelow)
            EXPECT_GE(shown->y(), c.view.bottom()) << c.name;
        else
            EXPECT_LE(shown->geometry().bottom(), c.view.top()) << c.name;
        // Leaving after each case removes the bubble, so the next case's search cannot find a
        // stale one.
        leave();
    }
}

TEST_F(OverflowAwareTextHoverHintTest, NoBubbleForTextsThatFitEmptyOrDisabledOrAnEarlyLeave)
{
    // "Short" fits in 120 px, the empty text has nothing to show, and the long text comes with the
    // hint disabled. Even five seconds of hovering shows nothing for any of them.
    for (const auto& [text, enabled] : {std::pair{QStringLiteral("Short"), true},
                                        std::pair{QString(), true}, std::pair{m_long, false}}) {
        configure(text, enabled);
        enter();
        m_clock.advance(5'000);
        EXPECT_FALSE(bubble()) << text.toStdString();
        leave();
    }
    configure(m_long);
    enter();
    // A leave at 300 ms must cancel the pending show, not just hide a bubble that was never shown.
    m_clock.advance(300);
    leave();
    m_clock.advance(1'000);
    EXPECT_FALSE(bubble());
}

TEST_F(OverflowAwareTextHoverHintTest, ANewTextHidesTheBubbleAndShowsItAgainLater)
{
    configure(m_long);
    enter();
    m_clock.advance(500);
    ASSERT_TRUE(bubble());
    const QString other = m_long + QStringLiteral(" and then some");
    // The pointer stays inside, with no leave sent, so the new text restarts the full 500 ms delay
    // and then shows itself.
    configure(other);
    EXPECT_FALSE(bubble());
    m_clock.advance(500);
    ASSERT_TRUE(bubble());
    EXPECT_EQ(bubble()->text(), other);
}

} // namespace
} // namespace vellora
