/*
 * Tests text_measurement and LaidOutText against the body style in the test font, whose lines are
 * 21 pixels high at scale 1. The cases cover heights for line counts and limits, wrapping and
 * ellipsis at a width, and painting inside the measured height. They also cover mapping points and
 * ranges to offsets and rectangles, detecting a match hidden by the ellipsis, and a document-based
 * line count that must agree with laying out the whole text.
 */
#include "presentation/widgets/text_measurement.h"

#include "body_text_style.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::bodyTextStyle;

const QString sentence = u"alpha beta gamma delta epsilon zeta eta theta iota kappa"_s;

TEST(TextMeasurementTest, MeasuresInTheTestFontOnEveryMachine)
{
    const QFont font = scaledTextFont(QGuiApplication::font(), bodyTextStyle(), 1);
    EXPECT_EQ(QFontInfo(font).family(), u"DejaVu Sans"_s);
    // An exact match means the requested family is installed, so pixel sizes below do not vary by
    // machine.
    EXPECT_TRUE(QFontInfo(font).exactMatch());
}

TEST(TextMeasurementTest, HeightCountsTheLinesShownAtTheStylesLineHeight)
{
    const AppTextStyle style = bodyTextStyle();
    struct Case
    {
        const char* name;
        QString text;
        TextLayoutLimits limits;
        double height;
    };
    const Case cases[] = {
        {"one line", u"one"_s, {}, 21},
        {"an empty text keeps one line", QString(), {}, 21},
        {"line breaks", u"a\nb\nc"_s, {}, 63},
        {"cut to two lines", u"a\nb\nc"_s, {2, false}, 42},
        {"cut to two lines with an ellipsis", u"a\nb\nc"_s, {2, true}, 42},
        {"a trailing break starts a line", u"a\n"_s, {}, 42},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(text_measurement::height(style, c.text, 1, c.limits), c.height) << c.name;
    // Scale 2 doubles the line height to 42.
    EXPECT_DOUBLE_EQ(text_measurement::height(style, u"one"_s, 2), 42) << "scaled text";
}

TEST(TextMeasurementTest, NarrowWidthsWrapAndACutLineEndsWithThreeDots)
{
    const AppTextStyle style = bodyTextStyle();
    const qreal natural = text_measurement::width(style, sentence, 1);
    ASSERT_GT(natural, 100);
    // At a third of the natural width the sentence needs at least three lines.
    EXPECT_GE(text_measurement::height(style, sentence, 1, {std::nullopt, false, natural / 3}),
              3 * 21);
    EXPECT_DOUBLE_EQ(text_measurement::height(style, sentence, 1, {std::nullopt, false, natural}),
                     21);

    const QFont font = scaledTextFont(QGuiApplication::font(), style, 1);
    // The arguments are the text, the font, a line height of 21, and limits of at most one line,
    // an ellipsis, and half the natural width.
    const LaidOutText cut(sentence, font, 21, {1, true, natural / 2});
    EXPECT_TRUE(cut.didExceedMaxLines());
    EXPECT_EQ(cut.lineCount(), 1);
    EXPECT_TRUE(cut.shownText().endsWith(u"..."_s));
    // The shown text is a prefix of the sentence followed by three dots, and the prefix holds at
    // least one character.
    EXPECT_TRUE(sentence.startsWith(cut.shownText().chopped(3)));
    EXPECT_GT(cut.shownText().size(), 3);
    EXPECT_LE(cut.width(), natural / 2);

    const LaidOutText whole(sentence, font, 21, {1, true, natural + 1});
    EXPECT_FALSE(whole.didExceedMaxLines());
    EXPECT_EQ(whole.shownText(), sentence);
}

TEST(TextMeasurementTest, WhatIsPaintedStaysInsideTheMeasuredHeight)
{
    const AppTextStyle style = bodyTextStyle();
    const QFont font = scaledTextFont(QGuiApplication::font(), style, 1);
    const qreal natural = text_measurement::width(style, sentence, 1);
    const LaidOutText text(sentence, font, 21, {3, true, natural / 2.5});
    ASSERT_EQ(text.lineCount(), 3);

    // Thirty rows beyond the measured height give room to catch any ink that spills below it.
    QImage image(int(std::ceil(natural)), int(text.height()) + 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        text.draw(painter, QPointF(0, 0));
    }
    const auto inkInRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    // Rows 42..63 are the third line box: two lines of 21 above it.
    EXPECT_TRUE(inkInRows(42, 63)) << "the third line is painted in its line box";
    EXPECT_FALSE(inkInRows(int(text.height()), image.height())) << "nothing below the extent";
}

TEST(TextMeasurementTest, PointsAndRangesMapOntoTheLinesShown)
{
    const AppTextStyle style = bodyTextStyle();
    const QFont font = scaledTextFont(QGuiApplication::font(), style, 1);
    const qreal natural = text_measurement::width(style, sentence, 1);
    const LaidOutText wrapped(sentence, font, 21, {std::nullopt, false, natural / 2});
    ASSERT_GE(wrapped.lineCount(), 2);

    const QRectF word = wrapped.rectForRange({6, 10}); // "beta"
    EXPECT_DOUBLE_EQ(word.top(), 0);
    EXPECT_DOUBLE_EQ(word.height(), 21) << "a line box tall";
    // A point just inside the left edge of "beta" maps to the position before it, and a point just
    // inside its right edge maps to the position after it.
    EXPECT_EQ(wrapped.offsetAt(QPointF(word.left() + 0.5, 10)), 6);
    EXPECT_EQ(wrapped.offsetAt(QPointF(word.right() - 0.5, 10)), 10);
    // CursorOnCharacter returns the character under the point, not the nearest boundary.
    EXPECT_EQ(wrapped.offsetAt(wrapped.rectForRange({8, 9}).center(), QTextLine::CursorOnCharacter),
              8);
    EXPECT_EQ(wrapped.offsetAt(QPointF(-50, -50)), 0) << "the nearest position";
    // Points outside the text clamp to the first and last positions.
    EXPECT_EQ(wrapped.offsetAt(QPointF(1e4, 1e4)), sentence.size());

    const QRectF acrossLines = wrapped.rectForRange({0, sentence.size()});
    EXPECT_DOUBLE_EQ(acrossLines.height(), wrapped.height());
    // An empty range or one past the end has no rectangle.
    EXPECT_TRUE(wrapped.rectForRange({3, 3}).isNull());
    EXPECT_TRUE(wrapped.rectForRange({sentence.size(), sentence.size() + 5}).isNull());

    // Behind the ellipsis nothing is shown, and a point on it means where the text was cut.
    const LaidOutText cut(sentence, font, 21, {1, true, natural / 2});
    // The visible count is the shown text minus its three dots.
    const qsizetype visible = cut.shownText().size() - 3;
    EXPECT_TRUE(cut.rectForRange({visible, sentence.size()}).isNull());
    // A point past the end of a cut line maps to where the text was cut.
    EXPECT_EQ(cut.offsetAt(QPointF(1e4, 10)), visible);
    EXPECT_TRUE(LaidOutText(QString(), font, 21, {}).rectForRange({0, 1}).isNull());
}

TEST(TextMeasurementTest, AMatchOverflowsOnlyWhenTheEllipsisHidesIt)
{
    const AppTextStyle style = bodyTextStyle();
    const qreal natural = text_measurement::width(style, sentence, 1);
    const TextMatchHighlight first{{0, 5}};
    const TextMatchHighlight last{{sentence.size() - 5, sentence.size()}};
    struct Case
    {
        const char* name;
        QList<TextMatchHighlight> highlights;
        QString text;
        qreal maxWidth;
        bool overflows;
    };
    const Case cases[] = {
        {"a match in the visible part", {first}, sentence, natural / 2, false},
        {"a match behind the ellipsis", {last}, sentence, natural / 2, true},
        {"any match behind it counts", {first, last}, sentence, natural / 2, true},
        {"the text fits", {last}, sentence, natural + 1, false},
        {"an unbounded width", {last}, sentence, std::numeric_limits<qreal>::infinity(), false},
        {"an empty text", {last}, QString(), natural / 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_measurement::matchWouldOverflow(c.highlights, style, c.text, 1, c.maxWidth),
                  c.overflows)
            << c.name;
}

// The composer's natural height counts its first lines only; the count must be the one the whole
// text laid out gives, also when the text runs far past them.
TEST(TextMeasurementTest, WrappedLinesOfADocumentAreThoseOfItsWholeTextUpToTheLimit)
{
    const QFont font = scaledTextFont(QGuiApplication::font(), bodyTextStyle(), 1);
    const qreal lineHeight = 21;
    const QString words = sentence + u' ';
    struct Case
    {
        const char* name;
        QString text;
        qreal width;
        int maxLines;
    };
    const Case cases[] = {
        {"a short text", u"one\ntwo\nthree"_s, 300, 10},
        {"an empty text", QString(), 300, 10},
        {"many short lines", u"line\n"_s.repeated(5'000), 300, 20},
        {"one long paragraph", words.repeated(2'000), 300, 20},
        {"a word longer than a line", u"x"_s.repeated(40'000), 300, 20},
        {"a paragraph ending short of the limit", words.repeated(400), 30'000, 20},
        {"wide lines asking for more than the first guess", words.repeated(2'000), 3'000, 20},
        {"no-break spaces and frame marks", u"a\u00a0b "_s.repeated(3'000) + u"\u2028end"_s, 200,
         40},
        {"a limit of one", words.repeated(100), 200, 1},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        document.setPlainText(c.text);
        // The whole layout uses the document's own plain text, so both counts start from the same
        // characters.
        const LaidOutText whole(document.toPlainText(), font, lineHeight,
                                TextLayoutLimits{c.maxLines, false, c.width});
        EXPECT_EQ(
            text_measurement::wrappedLineCount(document, font, lineHeight, c.width, c.maxLines),
            whole.lineCount())
            << c.name;
    }
}

} // namespace
} // namespace vellora
