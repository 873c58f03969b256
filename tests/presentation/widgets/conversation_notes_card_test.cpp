/*
 * Tests the notes card in the workspace timeline and the hint widget beside it against
 * DialogTimelineLayoutMetrics. For the card it checks that the widget's height and text layout
 * match what the metrics predict for the same notes and width, that a link is clickable even under
 * a search highlight, and that two timed presses or a platform double-click ask to edit the notes.
 * It also checks what screen readers read. The fixture builds each card from the light theme's
 * metrics, sizes it through heightForWidth and shows it inside one window. click sends hand-timed
 * press/release pairs, so the card's double-click timing can be driven without waiting.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_hint.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/conversation_notes_card.h"
#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/text_measurement.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const AppThemeData& lightTheme()
{
    return AppThemeCatalog::of(AppThemeId::lumen).theme;
}

class ConversationNotesCardTest : public ::testing::Test
{
protected:
    ConversationNotesCard* showCard(const QString& notes, int width,
                                    const QList<TextMatchHighlight>& highlights = {})
    {
        // The card is a child of m_window, so a card the test does not delete is destroyed with
        // the window when the fixture ends.
        auto* card = new ConversationNotesCard(&m_window);
        card->setInputs(notes, highlights, lightTheme(), m_metrics);
        // The height comes from the card's own heightForWidth, so later checks compare that answer
        // with the metrics' prediction.
        card->setGeometry(10, 10, width, card->heightForWidth(width));
        m_window.resize(width + 20, card->height() + 40);
        m_window.show();
        card->show();
        return card;
    }

    // A press (and its release) of the primary button at `point` of `target`, `time` ms into
    // the session.
    static void click(QWidget* target, const QPoint& point, quint64 time)
    {
        const QPointF global = target->mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The timestamps are what the card's double-click rule compares. The release follows 1 ms
        // after the press so the pair stays well inside any timing window.
        press.setTimestamp(time);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(time + 1);
        QApplication::sendEvent(target, &release);
    }

    QWidget m_window;
    const DialogTimelineLayoutMetrics m_metrics =
        DialogTimelineLayoutMetrics::fromTheme(lightTheme());
};

TEST_F(ConversationNotesCardTest, TheCardIsAsTallAsTheTimelineMeasuresIt)
{
    // The cases are empty notes, a single line, words that wrap, a blank line between lines, and
    // long addresses with trailing punctuation.
    const QString notes[] = {
        u""_s,
        u"One line."_s,
        u"A longer note that wraps over several lines once the card gets narrow, with words of "
        "every length: a, an, the, extraordinarily, notwithstanding."_s,
        u"first\nsecond\n\nfourth\nfifth"_s,
        u"Docs at https://example.com/guides/getting-started/very/long/path/segment?query=1 and "
        "(https://a.b/c). Then http://example.org/another/path."_s,
    };
    for (const QString& text : notes) {
        for (const int width : {200, 320, 480, 760}) {
            ConversationNotesCard* card = showCard(text, width);
            const qreal measured = m_metrics.notesExtentFor(text, width);
            // A widget height is a whole number while the measured extent is a qreal, so up to 0.5
            // of rounding is allowed.
            EXPECT_LE(std::abs(card->height() - measured), 0.5)
                << text.toStdString() << " @" << width;
            // The text is laid out as measured and fits the panel above the card's padding.
            PaintedText* shown = card->notesText();
            const qreal body = m_metrics.notesBodyHeight(text, width);
            EXPECT_LT(std::abs(shown->heightForWidth(shown->width()) - body), 1)
                << text.toStdString() << " @" << width;
            // At every tested width the text panel is 72 px narrower than the card, e.g. 248 px
            // for a 320 px card.
            EXPECT_EQ(shown->width(), width - 72);
            const int textBottom = shown->mapTo(card, QPoint(0, shown->height())).y();
            // The text's bottom plus 30 px (14 + 12 + 4) of padding must land on the card's
            // bottom, within 1 px.
            EXPECT_NEAR(textBottom + 14 + 12 + 4, card->height(), 1) << text.toStdString();
            delete card;
        }
    }
}

TEST_F(ConversationNotesCardTest, HeavierLinksThatWrapSoonerAreMeasuredAsPainted)
{
    // Links are painted at weight 600, which is wider than the body text: at some width a
    // link wraps where the plain text would not, and the measurement follows the painting.
    const QString notes =
        u"see https://example.com/a/rather/long/address/that/takes/most/of/a/line ok"_s;
    int found = 0;
    // Scans widths one pixel at a time and keeps the first one where measuring the notes at body
    // weight gives a different height from notesBodyHeight, which accounts for the link weight.
    for (int width = 160; width <= 700; ++width) {
        const qreal plain = text_measurement::height(
            m_metrics.notesBodyTextStyle, notes, 1.0,
            TextLayoutLimits{std::nullopt, false,
                             width - DialogTimelineLayoutMetrics::notesTextInset});
        // An exact comparison is intended: equal heights mean the link's weight did not change the
        // wrapping at this width.
        if (plain == m_metrics.notesBodyHeight(notes, width))
            continue;
        found = width;
        break;
    }
    ASSERT_NE(found, 0) << "no width where the link's weight changes the wrapping";
    // The card is then shown at that width, where a layout that ignored the link weight would
    // differ from the measurement.
    ConversationNotesCard* card = showCard(notes, found);
    PaintedText* shown = card->notesText();
    EXPECT_LT(
        std::abs(shown->heightForWidth(shown->width()) - m_metrics.notesBodyHeight(notes, found)),
        1);
}

TEST_F(ConversationNotesCardTest, AClickOnALinkAsksToOpenItsAddressEvenUnderAMatch)
{
    // "(see " takes indices 0 to 4 and the address takes [5, 18), so ")." sits at [18, 20).
    const QString notes = u"(see https://a.b/c). More text"_s;
    struct Case
    {
        const char* name;
        QList<TextMatchHighlight> highlights;
    };
    const Case cases[] = {
        {"no match", {}},
        {"a match across the start of the link", {{{2, 12}, true}}},
    };
    for (const Case& c : cases) {
        ConversationNotesCard* card = showCard(notes, 480, c.highlights);
        QSignalSpy opened(card, &ConversationNotesCard::openLinkRequested);
        PaintedText* shown = card->notesText();
        const QRectF link = shown->rectForRange({5, 18});
        ASSERT_FALSE(link.isNull()) << c.name;
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, link.center().toPoint());
        ASSERT_EQ(opened.size(), 1) << c.name;
        // The closing parenthesis is not part of the address that is opened.
        EXPECT_EQ(opened.first().first().toUrl(), QUrl(u"https://a.b/c"_s)) << c.name;

        // The plain text beside it opens nothing.
        const QRectF after = shown->rectForRange({18, 20});
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, after.center().toPoint());
        EXPECT_EQ(opened.size(), 1) << c.name;
        delete card;
    }
}

TEST_F(ConversationNotesCardTest, ADoubleClickAnywhereOnTheCardAsksToEditTheNotes)
{
    // "Read" is [0, 4) and the address is [5, 18) in this text.
    ConversationNotesCard* card = showCard(u"Read https://a.b/c first"_s, 480);
    PaintedText* shown = card->notesText();
    const QPoint onLink = shown->rectForRange({5, 18}).center().toPoint();
    const QPoint onText = shown->rectForRange({0, 4}).center().toPoint();
    QSignalSpy edit(card, &ConversationNotesCard::editRequested);
    QSignalSpy opened(card, &ConversationNotesCard::openLinkRequested);

    struct Case
    {
        const char* name;
        QWidget* target;
        QPoint point;
    };
    const Case cases[] = {
        {"on the header", card, QPoint(60, 20)},
        {"on the notes", shown, onText},
        {"on a link", shown, onLink},
    };
    // Each case starts 2000 ms after the last one, far beyond the double-click limit, so presses
    // from different cases never pair up.
    quint64 time = 1000;
    for (const Case& c : cases) {
        const qsizetype before = edit.size();
        click(c.target, c.point, time);
        EXPECT_EQ(edit.size(), before) << c.name;
        // The second click comes 200 ms after the first, within the 300 ms limit, so only it asks
        // to edit.
        click(c.target, c.point, time + 200);
        EXPECT_EQ(edit.size(), before + 1) << c.name;
        time += 2000;
    }
    // The presses still reached the text: both clicks on the link opened it.
    EXPECT_EQ(opened.size(), 2);

    // Slower than 300 ms is two single clicks.
    click(card, QPoint(60, 20), time);
    // 301 ms is just past the limit, so neither of these clicks completes a pair and the count
    // stays at 3.
    click(card, QPoint(60, 20), time + 301);
    EXPECT_EQ(edit.size(), 3);
}

TEST_F(ConversationNotesCardTest, ADoubleClickAsThePlatformDeliversItAsksToEditTheNotes)
{
    ConversationNotesCard* card = showCard(u"Call the plumber"_s, 480);
    // QTest::mouseDClick on a window handle needs the window mapped, so the test waits for it to
    // be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    QSignalSpy edit(card, &ConversationNotesCard::editRequested);
    // Through the window: Qt hands the widget the second press as a double-click event.
    QTest::mouseDClick(m_window.windowHandle(), Qt::LeftButton, {},
                       card->mapTo(&m_window, QPoint(60, 20)));
    EXPECT_EQ(edit.count(), 1);
}

TEST_F(ConversationNotesCardTest, ScreenReadersHearTheNotesUnderTheirTitle)
{
    ConversationNotesCard* card = showCard(u"Buy milk"_s, 320);
    EXPECT_EQ(card->objectName(), u"conversationNotesCard"_s);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(accessible, nullptr);
    // The accessible name is a fixed title, while the description and the value both carry the
    // notes text.
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Task notes"_s);
    EXPECT_EQ(accessible->text(QAccessible::Description), u"Buy milk"_s);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"Buy milk"_s);
}

TEST(DialogTimelineHintTest, TheHintIsAsTallAsTheTimelineMeasuresIt)
{
    const DialogTimelineLayoutMetrics metrics =
        DialogTimelineLayoutMetrics::fromTheme(lightTheme());
    DialogTimelineHint hint;
    hint.setMetrics(metrics);
    // 60 px is narrow enough to wrap the hint, and 700 px keeps it on one line.
    for (const int width : {60, 120, 240, 700}) {
        hint.resize(width, hint.heightForWidth(width));
        // extentFor must equal the metrics exactly, while the widget's whole-number height may
        // differ from it by rounding.
        EXPECT_DOUBLE_EQ(hint.extentFor(width),
                         metrics.hintExtentFor(DialogTimelineHint::text, width))
            << width;
        EXPECT_LE(std::abs(hint.height() - metrics.hintExtentFor(DialogTimelineHint::text, width)),
                  0.5)
            << width;
    }
    // Narrow enough to wrap: more than one line.
    EXPECT_GT(hint.extentFor(60), hint.extentFor(700));
}

} // namespace
} // namespace vellora
