/*
 * Checks when a one-line, highlighted title gives up its ellipsis and wraps onto every line it
 * needs. It unfolds only while a match highlight falls in the part the ellipsis hides, and folds
 * back when the match becomes visible, the width grows, or the text becomes short enough to fit.
 * The tests also check that the overflow hover hint is turned on only while the title is folded,
 * and that unfolding removes any bubble already shown. A ManualClock drives the hover delay, so no
 * test waits in real time.
 */
#include "presentation/widgets/overflow_aware_highlighted_text.h"

#include "body_text_style.h"
#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/overflow_aware_text_hover_hint.h"
#include "presentation/widgets/text_measurement.h"
#include "support/manual_clock.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const QString title = u"Refactor the login flow and keep every integration test green"_s;
const TextMatchHighlight firstWord{{0, 8}};        // "Refactor"
const TextMatchHighlight lastWord{{56, 61}, true}; // "green"

class OverflowAwareHighlightedTextTest : public ::testing::Test
{
protected:
    // Measures the title's natural one-line width in the same style, so tests can pick widths as
    // fractions of it. Showing the view and waiting for it to be exposed lets resizes and hover
    // events take effect.
    OverflowAwareHighlightedTextTest()
    {
        view.setTextStyle(test::bodyTextStyle());
        view.setText(title);
        natural = text_measurement::width(test::bodyTextStyle(), title, 1);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Gives the view the height it asks for at that width, as a parent layout would.
    void resizeTo(int width) { view.resize(width, view.heightForWidth(width)); }

    // 21 px is the single line the tests expect from the body style. A folded title must also keep
    // its hover hint enabled so the cut-off text can still be read.
    void expectFolded(const char* when)
    {
        EXPECT_FALSE(view.isUnfolded()) << when;
        EXPECT_EQ(view.heightForWidth(view.width()), 21) << when;
        EXPECT_EQ(view.textView()->height(), 21) << when;
        EXPECT_TRUE(view.hoverHint()->configuration().enabled) << when;
    }

    QLabel* hoverBubble() const
    {
        return view.findChild<QLabel*>(u"overflowAwareHighlightedTextHoverHint"_s);
    }
    // Sends the enter event to the hint itself and then moves the clock past its show delay, so a
    // bubble appears now if the hint is enabled at all.
    void hover()
    {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(view.hoverHint(), &event);
        clock.advance(OverflowAwareTextHoverHint::showDelayMs);
    }

    // Declared before the view, so the clock is built before the view that takes it in its
    // constructor.
    test::ManualClock clock;
    OverflowAwareHighlightedText view{clock};
    qreal natural = 0;
};

TEST_F(OverflowAwareHighlightedTextTest, AMatchBehindTheEllipsisUnfoldsTheTitle)
{
    // Half the natural width forces at least one wrap and puts the last word behind the ellipsis.
    const int narrow = int(natural / 2);
    view.setHighlights({lastWord});
    resizeTo(narrow);

    EXPECT_TRUE(view.isUnfolded());
    // The expected height is the title measured at that width with no line limit, which is at
    // least two 21 px lines.
    const qreal wrapped = text_measurement::height(test::bodyTextStyle(), title, 1,
                                                   {std::nullopt, false, qreal(narrow)});
    EXPECT_GE(wrapped, 42);
    EXPECT_EQ(view.heightForWidth(narrow), int(wrapped));
    EXPECT_EQ(view.textView()->height(), int(wrapped)) << "the text view gets every line";
    EXPECT_FALSE(view.textView()->didExceedMaxLines());
    // Unfolded, nothing is hidden, so the hint stays off and hovering brings no bubble.
    EXPECT_FALSE(view.hoverHint()->configuration().enabled);
    hover();
    EXPECT_EQ(hoverBubble(), nullptr);
}

TEST_F(OverflowAwareHighlightedTextTest, FoldsBackWhenTheMatchComesIntoViewOrTheTitleWidens)
{
    const int narrow = int(natural / 2);
    view.setHighlights({lastWord});
    resizeTo(narrow);
    ASSERT_TRUE(view.isUnfolded());

    // The first word is visible even when cut off, so the same width now folds back to one line.
    view.setHighlights({firstWord});
    resizeTo(narrow);
    expectFolded("the match moved into the visible part");
    EXPECT_TRUE(view.textView()->didExceedMaxLines()) << "cut off with the ellipsis";
    EXPECT_EQ(view.hoverHint()->configuration().text, title);
    hover();
    ASSERT_NE(hoverBubble(), nullptr) << "the cut-off title shows its full text on hover";
    EXPECT_EQ(hoverBubble()->text(), title);

    // Moving the match back out of view while the bubble is showing must remove the bubble as the
    // title unfolds.
    view.setHighlights({lastWord});
    resizeTo(narrow);
    ASSERT_TRUE(view.isUnfolded());
    EXPECT_EQ(hoverBubble(), nullptr) << "unfolding takes the bubble away";
    // Ten pixels past the natural width fits the title on one line, so it folds even with the
    // match hidden before.
    resizeTo(int(natural) + 10);
    expectFolded("wide enough");
    EXPECT_FALSE(view.textView()->didExceedMaxLines());
}

TEST_F(OverflowAwareHighlightedTextTest, WithoutMatchesATitleStaysOnOneLine)
{
    // With no highlights, a third of the width only cuts the title off and never wraps it.
    resizeTo(int(natural / 3));
    expectFolded("no matches");
    // Shortening the text ends the overflow too.
    view.setHighlights({lastWord});
    resizeTo(int(natural / 3));
    ASSERT_TRUE(view.isUnfolded());
    // "Refactor" fits in a third of the full title's width, so nothing overflows and the view
    // folds although the highlight is still set.
    view.setText(u"Refactor"_s);
    resizeTo(int(natural / 3));
    expectFolded("the text fits");
}

} // namespace
} // namespace vellora
