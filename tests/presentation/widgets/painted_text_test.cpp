/*
 * Tests the PaintedText widget and its MatchHighlightedText variant by showing them in a real
 * window and checking what they report and paint. A typed fixture sets the body style, makes the
 * background white and sizes the view to its height for the width. It then sends synthetic mouse
 * events at points taken from the view's own rectForRange, so the presses follow the measured
 * glyph positions. Colour checks grab the widget and compare pixels against translucent colours
 * blended over white. Selection, clipboard, links, cursor shape, context menu, accessibility and
 * layout height are each checked against this painted output.
 */
#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/painted_text.h"

#include "body_text_style.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::bodyTextStyle;

// A text on a white window, wide enough for one line unless a test narrows it.
template<typename Text>
class PaintedTextFixture : public ::testing::Test
{
protected:
    void show(const QString& text, int width = 400)
    {
        // The style is set before the text, so the height asked for below is measured in the body
        // style.
        view.setTextStyle(bodyTextStyle());
        view.setText(text);
        QPalette palette = view.palette();
        // A white window with auto-filled background is what the onWhite blending below assumes
        // when it predicts pixel colours.
        palette.setColor(QPalette::Window, Qt::white);
        view.setPalette(palette);
        view.setAutoFillBackground(true);
        // The view gets exactly the height it asks for at this width, so every line laid out is
        // visible in the grab.
        view.resize(width, view.heightForWidth(width));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QPointF centreOf(qsizetype character) const
    {
        // The centre of a one-character range lies inside that character, so a press there hits it
        // rather than a neighbour.
        return view.rectForRange({character, character + 1}).center();
    }
    // The left edge of a character: pressing there puts the caret in front of it.
    QPointF frontOf(qsizetype character) const
    {
        const QRectF box = view.rectForRange({character, character + 1});
        // One pixel in from the box's left edge, still inside the character, so the caret lands
        // before it.
        return {box.left() + 1, box.center().y()};
    }

    void send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons,
              Qt::MouseButton button = Qt::LeftButton)
    {
        // The global position is mapped from the local one so both coordinates of the event agree.
        QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void press(const QPointF& at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    // Move events carry the held left button in buttons but no triggering button, as a real drag
    // does.
    void moveTo(const QPointF& at) { send(QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton); }
    void release(const QPointF& at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void click(const QPointF& at)
    {
        press(at);
        release(at);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        // The drag goes through the midpoint before reaching the target, so the view sees two
        // moves while the button is held.
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }

    // Each test gets a fresh view, shown and sized by show().
    Text view;
};

using PaintedTextTest = PaintedTextFixture<PaintedText>;
using MatchHighlightedTextTest = PaintedTextFixture<MatchHighlightedText>;

const QString paintedSentence = u"alpha beta gamma delta epsilon zeta eta theta iota kappa"_s;

TEST_F(PaintedTextTest, ItsHeightForAWidthIsTheMeasuredHeight)
{
    show(paintedSentence);
    struct Case
    {
        const char* name;
        QString text;
        std::optional<int> maxLines;
        bool ellipsis;
        int width;
    };
    const Case cases[] = {
        {"one line", paintedSentence, std::nullopt, false, 1000},
        {"wrapped", paintedSentence, std::nullopt, false, 120},
        {"cut to two lines", paintedSentence, 2, true, 120},
        {"line breaks", u"a\nb\n\nc"_s, std::nullopt, false, 400},
        {"empty", QString(), std::nullopt, false, 400},
    };
    for (const Case& c : cases) {
        view.setText(c.text);
        view.setLimits(c.maxLines, c.ellipsis);
        // The expected height comes straight from text_measurement::height at scale 1 with the
        // same limits, rounded up to whole pixels.
        const qreal measured = text_measurement::height(bodyTextStyle(), c.text, 1,
                                                        {c.maxLines, c.ellipsis, qreal(c.width)});
        // This is checked before the resize.
        EXPECT_EQ(view.heightForWidth(c.width), int(std::ceil(measured))) << c.name;
        view.resize(c.width, view.heightForWidth(c.width));
        // It is checked again after the resize, so the answer must not depend on the widget's
        // current size.
        EXPECT_EQ(view.heightForWidth(c.width), int(std::ceil(measured))) << c.name << " shown";
    }
    EXPECT_TRUE(view.hasHeightForWidth());

    view.setText(paintedSentence);
    view.setLimits(1, true);
    view.resize(120, view.heightForWidth(120));
    // With one line and an ellipsis, the sentence cannot fit in 120 pixels, so the laid-out text
    // is cut.
    EXPECT_TRUE(view.didExceedMaxLines());
    view.resize(1000, view.heightForWidth(1000));
    // The overflow flag follows the current width: at 1000 pixels the same sentence fits on its
    // one line.
    EXPECT_FALSE(view.didExceedMaxLines());
    // 21 is the one-line height the measurement tests expect for the body style.
    EXPECT_EQ(view.sizeHint().height(), 21);
}

TEST_F(PaintedTextTest, DraggingSelectsAndCopyPutsTheSelectionOnTheClipboard)
{
    show(paintedSentence);
    QSignalSpy changes(&view, &PaintedText::selectionChanged);
    // frontOf(6) to frontOf(16) covers characters 6 through 15; the selection is half-open, so it
    // ends at 16 and stops before the space.
    drag(frontOf(6), frontOf(16)); // "beta gamma"
    EXPECT_EQ(view.selectedText(), u"beta gamma"_s);
    EXPECT_EQ(view.selection(), (TextRange{6, 16}));
    EXPECT_GE(changes.count(), 1);

    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"beta gamma"_s);

    // Backwards works the same.
    drag(frontOf(11), frontOf(0));
    // Dragging from the front of 11 back to the front of 0 selects 0..11, which includes the space
    // at index 10.
    EXPECT_EQ(view.selectedText(), u"alpha beta "_s);

    // A click puts the caret down and drops the selection.
    click(centreOf(20));
    EXPECT_FALSE(view.hasSelection());
    EXPECT_TRUE(view.selectedText().isEmpty());
}

TEST_F(PaintedTextTest, ADoubleClickSelectsTheWord)
{
    show(paintedSentence);
    // The press, release, double-click, release sequence matches what Qt delivers for a real
    // double click. Character 8 is inside "beta", which spans 6..10.
    send(QEvent::MouseButtonPress, centreOf(8), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centreOf(8), Qt::NoButton);
    send(QEvent::MouseButtonDblClick, centreOf(8), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centreOf(8), Qt::NoButton);
    EXPECT_EQ(view.selectedText(), u"beta"_s);
}

TEST_F(PaintedTextTest, TheContextMenuOffersCopyOnly)
{
    show(paintedSentence);
    drag(frontOf(0), frontOf(5));
    ASSERT_EQ(view.selectedText(), u"alpha"_s);

    const QPoint at = centreOf(2).toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    // The menu is found by its object name among the view's children, so it must be parented to
    // the view and keep that name.
    auto* menu = view.findChild<QMenu*>(u"paintedTextContextMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, QStringList{u"Copy"_s});

    QApplication::clipboard()->clear();
    // Triggering the single action copies the current selection, which the drag above set to
    // characters 0..5.
    menu->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"alpha"_s);
    menu->close();
    EXPECT_TRUE(view.hasSelection()) << "copying keeps the selection";
}

TEST_F(PaintedTextTest, AClickOnALinkOpensItButADragSelects)
{
    const QString text = u"see https://example.org/a for more"_s;
    show(text);
    const QUrl url(u"https://example.org/a"_s);
    // 4..25 covers the 21-character URL after "see ", so index 10 is on the link while indices 1
    // and 30 are not.
    view.setLinks({{{4, 25}, url}});
    QSignalSpy opened(&view, &PaintedText::linkActivated);

    click(centreOf(10));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toUrl(), url);

    // Both ends of this drag are inside the link, yet moving while pressed makes it a selection
    // rather than an activation.
    drag(centreOf(6), centreOf(20));
    EXPECT_EQ(opened.count(), 1) << "a drag is a selection, not a click";
    EXPECT_TRUE(view.hasSelection());

    click(centreOf(1));
    click(centreOf(30));
    EXPECT_EQ(opened.count(), 1) << "the text around the link is no link";

    // Pressed on the link, released off it: no click.
    press(centreOf(10));
    // A click counts only when the press and the release are both on the link.
    release(centreOf(30));
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(PaintedTextTest, ThePointerShowsAHandOverLinksAndATextCursorElsewhere)
{
    show(u"see https://example.org/a for more"_s);
    view.setLinks({{{4, 25}, QUrl(u"https://example.org/a"_s)}});
    // Hover moves carry no buttons, so they only update the cursor shape.
    send(QEvent::MouseMove, centreOf(10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseMove, centreOf(1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);

    view.setSelectable(false);
    // Turning selection off changes the cursor at once, with no further mouse move.
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    drag(centreOf(0), centreOf(3));
    EXPECT_FALSE(view.hasSelection()) << "not selectable";
}

TEST_F(PaintedTextTest, ScreenReadersSeeStaticText)
{
    show(paintedSentence);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), paintedSentence);
    view.setText(u"<b>not bold</b>"_s);
    // The accessible name is the raw text, so markup is reported literally rather than
    // interpreted.
    EXPECT_EQ(accessible->text(QAccessible::Name), u"<b>not bold</b>"_s);

    // The derived widget is made without being shown; its accessible role and name still come from
    // the base class.
    MatchHighlightedText highlighted;
    highlighted.setText(u"match"_s);
    QAccessibleInterface* derived = QAccessible::queryAccessibleInterface(&highlighted);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->role(), QAccessible::StaticText);
    EXPECT_EQ(derived->text(QAccessible::Name), u"match"_s);
}

// The colour a translucent highlight shows on white.
QRgb onWhite(QRgb color)
{
    // Each channel is mixed with white by alpha and rounded. For alpha 0x38 (56), the red channel
    // 0x38 gives (56·56 + 255·199 + 127) / 255 = 211, and blue 0xff gives 255.
    const auto blend = [alpha = qAlpha(color)](int channel) {
        return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
    };
    return qRgb(blend(qRed(color)), blend(qGreen(color)), blend(qBlue(color)));
}

bool near(QRgb a, QRgb b)
{
    // Two pixels per channel of slack allows for rounding differences between this blend and the
    // painter's.
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

TEST_F(MatchHighlightedTextTest, EachCharacterShowsTheColourOfTheMatchItBelongsTo)
{
    // A row of x characters gives each character box a centre column where the highlight, if any,
    // can be read.
    const QString text = u"xxxxxxxxxxxxxxxxxxxx"_s; // 20 characters, no ascenders
    show(text);
    const TextMatchHighlight plainMatch{{0, 0}};
    // Each flag combination produces its own colour, and a pixel is matched against all four.
    const QRgb plain = textMatchHighlightColor({});
    const QRgb active = textMatchHighlightColor({{}, true, false});
    const QRgb modified = textMatchHighlightColor({{}, false, true});
    const QRgb modifiedActive = textMatchHighlightColor({{}, true, true});
    const QList<QRgb> colours = {plain, active, modified, modifiedActive};
    struct Case
    {
        const char* name;
        QList<TextMatchHighlight> highlights;
        // The colour of each character; 0: none.
        std::vector<std::pair<TextRange, QRgb>> painted;
    };
    const Case cases[] = {
        {"no highlights", {}, {}},
        {"only empty ranges", {{{3, 3}}, plainMatch}, {}},
        {"one match", {{{2, 5}}}, {{{2, 5}, plain}}},
        {"the current match", {{{2, 5}, true}}, {{{2, 5}, active}}},
        {"a carried match", {{{2, 5}, false, true}}, {{{2, 5}, modified}}},
        {"the current carried match", {{{2, 5}, true, true}}, {{{2, 5}, modifiedActive}}},
        {"cut at the end", {{{15, 40}}}, {{{15, 20}, plain}}},
        {"past the end", {{{25, 30}}}, {}},
        {"overlapping: the later one starts where the first ends",
         {{{5, 12}, true}, {{2, 8}}},
         {{{2, 8}, plain}, {{8, 12}, active}}},
        {"inside an earlier one: not shown", {{{2, 12}}, {{4, 6}, true}}, {{{2, 12}, plain}}},
    };
    for (const Case& c : cases) {
        view.setHighlights(c.highlights);
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (qsizetype i = 0; i < text.size(); ++i) {
            QRgb expected = 0;
            for (const auto& [range, colour] : c.painted)
                if (i >= range.start && i < range.end)
                    expected = onWhite(colour);
            const QRectF box = view.rectForRange({i, i + 1});
            const int x = int(box.center().x());
            std::set<QRgb> found;
            // The whole centre column of the character box is scanned, and every highlight colour
            // found is collected.
            for (int y = int(box.top()); y < int(box.bottom()); ++y)
                for (QRgb colour : colours)
                    if (near(image.pixel(x, y), onWhite(colour)))
                        found.insert(onWhite(colour));
            if (expected == 0)
                EXPECT_TRUE(found.empty()) << c.name << ", character " << i;
            else
                EXPECT_EQ(found, std::set<QRgb>{expected}) << c.name << ", character " << i;
        }
    }
}

TEST_F(MatchHighlightedTextTest, AMatchOnALinkKeepsTheLinkStyleAndTheLinkClickable)
{
    const QString text = u"open https://example.org now"_s;
    show(text);
    const TextRange link{5, 24};
    QTextCharFormat linkStyle;
    linkStyle.setForeground(QColor(0xFF0000FF));
    linkStyle.setFontUnderline(true);
    // Characters 5..24 are the link, formatted opaque blue and underlined through a format range
    // of start and length.
    view.setFormats({{int(link.start), int(link.length()), linkStyle}});
    view.setLinks({{link, QUrl(u"https://example.org"_s)}});
    // The active highlight 0..12 covers "open " and the first seven characters of the link.
    view.setHighlights({{{0, 12}, true}}); // "open https:/"

    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto inkIn = [&](const TextRange& range, const auto& predicate) {
        const QRect box = view.rectForRange(range).toAlignedRect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (predicate(image.pixel(x, y)))
                    return true;
        return false;
    };
    const auto blueInk = [](QRgb pixel) {
        // A pixel counts as link ink when its blue channel is strong and its red and green are
        // low.
        return qBlue(pixel) > 150 && qRed(pixel) < 90 && qGreen(pixel) < 90;
    };
    const auto highlight = [active = onWhite(textMatchHighlightColor({{}, true}))](QRgb pixel) {
        return near(pixel, active);
    };
    // Characters 12 and 13 are left out of both checks, which compare the highlighted part 5..12
    // with the plain part 14..24 of the link.
    EXPECT_TRUE(inkIn({5, 12}, blueInk)) << "the highlighted part of the link stays blue";
    EXPECT_TRUE(inkIn({5, 12}, highlight));
    EXPECT_TRUE(inkIn({14, 24}, blueInk));
    EXPECT_FALSE(inkIn({14, 24}, highlight));
    EXPECT_FALSE(inkIn({0, 4}, blueInk));

    QSignalSpy opened(&view, &PaintedText::linkActivated);
    // Character 7 is both highlighted and on the link, so the highlight must not stop the click
    // from reaching the link.
    click(centreOf(7));
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(PaintedTextTest, TheSelectionIsTintedOverTheText)
{
    show(paintedSentence);
    // The selection colour is translucent; over white it blends to (211, 227, 255) by onWhite.
    view.setSelectionColor(QColor(0x38, 0x80, 0xff, 0x38));
    drag(frontOf(6), frontOf(10));
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect selected = view.rectForRange({6, 10}).toAlignedRect();
    const QRect unselected = view.rectForRange({0, 5}).toAlignedRect();
    const auto tinted = [&](const QRect& box) {
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixel(x, y) == onWhite(qRgba(0x38, 0x80, 0xff, 0x38)))
                    ++count;
        return count;
    };
    // Characters 6..10 are "beta", selected by the drag, and must show tinted pixels; "alpha" at
    // 0..5 must show none.
    EXPECT_GT(tinted(selected), 20);
    EXPECT_EQ(tinted(unselected), 0);
}

} // namespace
} // namespace vellora
