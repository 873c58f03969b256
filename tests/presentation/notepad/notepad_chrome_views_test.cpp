/*
 * Widget tests for the notepad line-number gutter and text minimap, placed beside a
 * ComposerTextEditor in one row, the way the active prompt shows them. The gutter and minimap
 * share the editor's vertical scroll bar and a NotepadDocumentTracker built over the same
 * ComposerTextController. They read line data from the tracker and the scroll position from the
 * shared bar. The tests check which lines the gutter marks, that the gutter is hidden from
 * accessibility, that scrolling moves only the band, how mouse presses and drags on the minimap
 * scroll the editor, and a 100,000-line text.
 */
#include "presentation/screens/notepad_mode/notepad_line_number_gutter.h"
#include "presentation/screens/notepad_mode/notepad_text_minimap.h"

#include "application/services/composer_text_controller.h"
#include "presentation/notepad/notepad_document_tracker.h"
#include "presentation/widgets/composer_text_editor.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Each line is its number and a space, padded with 'x' to `width` characters, so numberedLines(2,
// 5) gives "1 xxx\n2 xxx". Longer prefixes are not cut.
QString numberedLines(int count, int width)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << u"%1 "_s.arg(i + 1).leftJustified(width, u'x');
    return lines.join(u'\n');
}

// Several rounds handle events that are posted while earlier ones are handled, such as layout
// followed by paint.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The text field with its gutter and minimap, as the active prompt shows them.
class NotepadChromeViewsTest : public ::testing::Test
{
protected:
    // The text is set before the tracker is built, so the tracker starts from it. NoWrap keeps one
    // text line per scroll step, which the line-number checks rely on. The fixed widths of 52 and
    // 60 are what the band expectations, such as a 60 px wide band, assume.
    void build(const QString& text)
    {
        composer.setValue({text, TextSelection::collapsed(0), {}});
        tracker = std::make_unique<NotepadDocumentTracker>(composer, clock);
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        editor = new ComposerTextEditor(composer, host.get());
        editor->setViewController(&view);
        editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        gutter = new NotepadLineNumberGutter(view, *editor->verticalScrollBar(), *tracker);
        gutter->setFixedWidth(52);
        gutter->setTextStyle(editor->font(), Qt::darkGray, QColor(0, 0, 255, 30));
        minimap = new NotepadTextMinimap(*editor->verticalScrollBar(), *tracker);
        minimap->setFixedWidth(60);
        minimap->setColors(Qt::white, Qt::gray, Qt::blue);
        row->addWidget(gutter);
        row->addWidget(editor, 1);
        row->addWidget(minimap);
        host->resize(600, 400);
        host->show();
        settle();
    }

    // Large texts publish their metrics only after a delay on the manual clock. The early return
    // matters, because spying when the metrics are already current would wait for a signal that
    // never comes.
    void waitForMetrics(size_t lines)
    {
        if (tracker->metrics()->lines().size() == lines)
            return;
        QSignalSpy published(tracker.get(), &NotepadDocumentTracker::metricsChanged);
        // Advances by exactly the tracker's large-text delay so that the pending publish fires.
        clock.advance(NotepadDocumentTracker::largeTextDelayMs);
        ASSERT_TRUE(published.wait());
        ASSERT_EQ(tracker->metrics()->lines().size(), lines);
        settle();
    }

    QScrollBar& scroll() const { return *editor->verticalScrollBar(); }

    ComposerTextController composer;
    test::ManualClock clock;
    ComposerTextEditorViewController view;
    std::unique_ptr<NotepadDocumentTracker> tracker;
    std::unique_ptr<QWidget> host;
    ComposerTextEditor* editor = nullptr;
    NotepadLineNumberGutter* gutter = nullptr;
    NotepadTextMinimap* minimap = nullptr;
};

TEST_F(NotepadChromeViewsTest, GutterNumbersOnlyTheVisibleLinesAndBandsTheCaretLine)
{
    build(numberedLines(2000, 15));
    const auto& marks = gutter->marks();
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front().lineNumber, 1);
    EXPECT_TRUE(marks.front().isCurrent);
    EXPECT_LT(marks.size(), 50u) << "visible lines and one beyond, not 2,000";
    EXPECT_NEAR(marks.front().top, editor->mapTo(host.get(), QPoint()).y(), 10);

    // The scroll value counts lines here, so at 1000 the first visible line is 1001 and the first
    // mark is the one just above it.
    scroll().setValue(1000);
    settle();
    ASSERT_FALSE(gutter->marks().empty());
    EXPECT_EQ(gutter->marks().front().lineNumber, 1000) << "one line above the first visible";
    for (const NotepadLineNumberMark& mark : gutter->marks())
        EXPECT_FALSE(mark.isCurrent) << "the caret's line is out of view";
}

// The gutter reports itself as invisible, unfocusable, without a role and without a name, while
// the editor stays visible to assistive tools.
TEST_F(NotepadChromeViewsTest, ScreenReadersAreKeptFromTheGutterButNotFromTheText)
{
    build(numberedLines(20, 15));
    QAccessibleInterface* numbers = QAccessible::queryAccessibleInterface(gutter);
    ASSERT_NE(numbers, nullptr);
    EXPECT_TRUE(numbers->state().invisible);
    EXPECT_FALSE(numbers->state().focusable);
    EXPECT_EQ(numbers->role(), QAccessible::NoRole);
    EXPECT_TRUE(numbers->text(QAccessible::Name).isEmpty());
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->state().invisible);
}

// Scrolling halfway moves the band, but the document layer keeps its render count. Replacing the
// text renders it exactly once more.
TEST_F(NotepadChromeViewsTest, ScrollingRepaintsTheBandOnlyAndNewMetricsRedrawTheStrokes)
{
    build(numberedLines(2000, 15));
    QApplication::processEvents();
    minimap->repaint();
    const quint64 renders = minimap->documentLayerRenderCount();
    const QRectF before = minimap->viewportBand();
    scroll().setValue(scroll().maximum() / 2);
    minimap->repaint();
    EXPECT_EQ(minimap->documentLayerRenderCount(), renders);
    EXPECT_GT(minimap->viewportBand().top(), before.top());

    composer.setValue({u"short"_s, TextSelection::collapsed(0), {}});
    settle();
    minimap->repaint();
    EXPECT_EQ(minimap->documentLayerRenderCount(), renders + 1);
}

TEST_F(NotepadChromeViewsTest, PressingOutsideTheBandCentresItAndOnlyTheLeftButtonDrags)
{
    build(numberedLines(2000, 15));
    ASSERT_EQ(scroll().value(), 0);
    // A right-button press never scrolls.
    QTest::mousePress(minimap, Qt::RightButton, {}, QPoint(30, 200));
    EXPECT_EQ(scroll().value(), 0);

    // A left press below the band centres the band on the press point, within 2 px.
    QTest::mousePress(minimap, Qt::LeftButton, {}, QPoint(30, 200));
    EXPECT_NEAR(minimap->viewportBand().center().y(), 200, 2);
    QTest::mouseRelease(minimap, Qt::LeftButton, {}, QPoint(30, 200));

    const QRectF band = minimap->viewportBand();
    // Pressing inside the band grabs it where it is instead of recentring it.
    const QPoint grab(30, int(band.top() + 2));
    QTest::mousePress(minimap, Qt::LeftButton, {}, grab);
    EXPECT_NEAR(minimap->viewportBand().top(), band.top(), 1) << "the band keeps its place";
    QTest::mouseRelease(minimap, Qt::LeftButton, {}, grab);
}

TEST_F(NotepadChromeViewsTest, ShortTextIgnoresPresses)
{
    // Ten lines: the band covers the 20 painted pixels, and a press below them leaves the scroll
    // value at 0.
    build(numberedLines(10, 20));
    EXPECT_EQ(minimap->viewportBand(), QRectF(0, 0, 60, 20));
    QTest::mousePress(minimap, Qt::LeftButton, {}, QPoint(30, 100));
    EXPECT_EQ(scroll().value(), 0);
}

TEST_F(NotepadChromeViewsTest, DraggingTheBandToTheBottomOfAHugeTextShowsItsLastLine)
{
    // About 5 MB in 100,000 lines: the band is at its minimum height.
    build(numberedLines(100'000, 49));
    waitForMetrics(100'000);
    const QRectF band = minimap->viewportBand();
    EXPECT_DOUBLE_EQ(band.height(), NotepadChromeGeometry::minimumBandHeight);
    const QPoint grab(30, int(band.center().y()));
    QTest::mousePress(minimap, Qt::LeftButton, {}, grab);
    QTest::mouseMove(minimap, QPoint(30, minimap->height() + 50));
    // The hand-built move carries the left button as held, so the minimap handles it as a drag
    // past its bottom edge.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, minimap->height() + 50),
                     minimap->mapToGlobal(QPointF(30, minimap->height() + 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(minimap, &move);
    QTest::mouseRelease(minimap, Qt::LeftButton, {}, QPoint(30, minimap->height() + 50));
    settle();
    // A drag beyond the bottom clamps to the maximum, and the gutter's last mark is the final
    // line, 100,000.
    EXPECT_EQ(scroll().value(), scroll().maximum());
    ASSERT_FALSE(gutter->marks().empty());
    EXPECT_EQ(gutter->marks().back().lineNumber, 100'000);
}

} // namespace
} // namespace vellora
