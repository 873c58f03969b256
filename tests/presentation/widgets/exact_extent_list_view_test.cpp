/*
 * Checks ExactExtentListView, a virtualised list that measures every child's extent through an
 * ExactExtentListSource. The scroll range is exact while only rows meeting the viewport are built,
 * recycled per kind and bound to indices. FakeSource derives extents and kinds from functions and
 * counts measurements, widths asked and rows made. FakeRow records its kind, bound index and bind
 * count. The fixture lays the view out with 12 px padding above a line edit. A manual clock drives
 * deferred measuring and animations, so they move only when advanced. expectRowsMatchViewport
 * recomputes from offsetOfChild which rows should exist and where each should sit.
 */
#include "presentation/widgets/exact_extent_list_view.h"

#include "support/manual_clock.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace vellora {
namespace {

// Rows of this kind carry a line edit, so focus can rest inside a row.
constexpr int focusableKind = 1;

// A row that remembers what it was made for and bound to; rows of the focusable kind hold a
// text field.
class FakeRow final : public QWidget
{
public:
    explicit FakeRow(int rowKind)
        : kind(rowKind)
    {
        if (rowKind == focusableKind) {
            field = new QLineEdit(this);
            field->setGeometry(0, 0, 40, 10);
        }
    }

    const int kind;
    int boundIndex = -1;
    int bindCount = 0;
    QLineEdit* field = nullptr;
};

// Extents and kinds from functions of the index (and width); counts every measurement, every
// row made and every binding.
class FakeSource final : public ExactExtentListSource
{
public:
    // Kind defaults to 0 for every child, so rows are shared unless a test gives a kind function.
    FakeSource(
        int children, std::function<qreal(int, qreal)> extent,
        std::function<int(int)> kind = [](int) { return 0; })
        : count(children)
        , extentOf(std::move(extent))
        , kindOf(std::move(kind))
    {}

    int childCount() const override { return count; }
    qreal childExtent(int index, qreal width) const override
    {
        // Every call is counted, so a test can prove a child was not measured twice or measured at
        // a stale width.
        ++measured;
        widthsAsked[width] += 1;
        return extentOf(index, width);
    }
    int childKind(int index) const override { return kindOf(index); }
    std::unique_ptr<QWidget> createRow(int kind) override
    {
        ++created[kind];
        // created is tallied per kind, so recycling shows as a small number of rows made for many
        // children.
        return std::make_unique<FakeRow>(kind);
    }
    void bindRow(QWidget& row, int index) override
    {
        auto& fake = static_cast<FakeRow&>(row);
        // A row is only ever handed to a child of the kind it was made for.
        EXPECT_EQ(fake.kind, kindOf(index)) << "child " << index;
        // boundIndex is what builtRows keys on, so a row counts as the child it was last bound to.
        fake.boundIndex = index;
        ++fake.bindCount;
    }

    int count;
    std::function<qreal(int, qreal)> extentOf;
    std::function<int(int)> kindOf;
    mutable int measured = 0;
    mutable std::map<qreal, int> widthsAsked;
    std::map<int, int> created;
};

// Fractional heights that vary from row to row, so rounding shows.
qreal variedExtent(int index, qreal)
{
    // Extents run from 20.3 to 40.52 in steps of 3.37, e.g. index 3 gives 30.41; the minimum of
    // 20.3 caps a 400 px screen at 20 children.
    return 20.3 + (index % 7) * 3.37;
}

qreal sumOfVariedExtents(int count)
{
    qreal sum = 0;
    for (int index = 0; index < count; ++index)
        sum += variedExtent(index, 0);
    return sum;
}

// A window holding the list (300 by 400, padding 12) over a source.
class ExactExtentListViewTest : public ::testing::Test
{
protected:
    void show(FakeSource& source, QSize size = {300, 400}, bool inChunks = false)
    {
        // A new view per call, parented to the window; chunked measuring must be set before the
        // source is given.
        m_view = new ExactExtentListView(m_clock, &m_window);
        m_view->setMeasuredInChunks(inChunks);
        m_view->setObjectName(QStringLiteral("list"));
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setPadding(QMargins(12, 12, 12, 12));
        m_view->setSource(&source);
        m_view->setGeometry(QRect(QPoint(0, 0), size));
        // The window is 40 px taller than the list so the outside line edit fits below it as a
        // focus target.
        m_window.resize(size.width(), size.height() + 40);
        m_outside = new QLineEdit(&m_window);
        m_outside->setGeometry(0, size.height(), size.width(), 40);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The source is recorded only once the window is exposed; a failed ASSERT returns before
        // this point.
        m_source = &source;
    }

    // The built rows by child index.
    std::map<int, FakeRow*> builtRows() const
    {
        std::map<int, FakeRow*> rows;
        // FakeRow has no meta-object of its own: a header beside the rows is told apart by type.
        for (auto* child : m_view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* row = dynamic_cast<FakeRow*>(child);
            // Recycled rows that are hidden are not counted as built.
            if (row && row->isVisible())
                rows.emplace(row->boundIndex, row);
        }
        return rows;
    }

    // Every built row sits where its extent says, and the built rows are exactly the children
    // of some extent whose pixels meet the viewport (plus `alsoKept`).
    void expectRowsMatchViewport(const std::set<int>& alsoKept = {}) const
    {
        const int scrolled = qRound(m_view->scrollOffset());
        const int viewportHeight = m_view->viewport()->height();
        // 24 is the left and right padding of 12 each.
        const int rowWidth = m_view->viewport()->width() - 24;
        EXPECT_EQ(m_view->crossAxisExtent(), rowWidth);
        std::set<int> expected = alsoKept;
        for (int index = 0; index < m_source->count; ++index) {
            // Rounding is done relative to the content start, so one child's bottom and the next
            // child's top use the same rounded boundary: offsets 12 and 32.3 give tops 12 and 32.
            const int top = 12 + qRound(m_view->offsetOfChild(index) - 12) - scrolled;
            const int bottom = 12 + qRound(m_view->offsetOfChild(index + 1) - 12) - scrolled;
            // A child is expected when it covers at least one whole pixel, meets the viewport and
            // is not blank; blank children never get a row.
            if (bottom > top && bottom > 0 && top < viewportHeight &&
                m_source->kindOf(index) != ExactExtentListSource::blankKind)
                expected.insert(index);
        }
        std::set<int> built;
        for (const auto& [index, row] : builtRows()) {
            built.insert(index);
            EXPECT_EQ(m_view->rowWidget(index), row);
            const int top = 12 + qRound(m_view->offsetOfChild(index) - 12) - scrolled;
            const int bottom = 12 + qRound(m_view->offsetOfChild(index + 1) - 12) - scrolled;
            // Each row spans the padded width and the pixel span its rounded edges give.
            EXPECT_EQ(row->geometry(), QRect(12, top, rowWidth, bottom - top)) << "child " << index;
        }
        EXPECT_EQ(built, expected) << "at offset " << m_view->scrollOffset();
    }

    test::ManualClock m_clock;
    QWidget m_window;
    ExactExtentListView* m_view = nullptr;
    QLineEdit* m_outside = nullptr;
    FakeSource* m_source = nullptr;
};

TEST_F(ExactExtentListViewTest, ScrollRangeIsExactBeforeFarRowsAreBuiltAndRowsMeetWithoutSeams)
{
    FakeSource source(10'000, variedExtent);
    show(source);
    // The extents are summed independently of the view, so the view's total can be checked against
    // them.
    const qreal total = sumOfVariedExtents(10'000);

    EXPECT_NEAR(m_view->totalExtent(), total, 1e-6);
    // The maximum offset is the padding, the content and the padding again, less the 400 px
    // viewport.
    EXPECT_NEAR(m_view->maxScrollOffset(), 12 + total + 12 - 400, 1e-6);
    EXPECT_NEAR(m_view->offsetOfChild(9'999) + m_view->extentOfChild(9'999), 12 + total, 1e-6);
    // The last child is known in position without a row being built for it.
    EXPECT_EQ(m_view->rowWidget(9'999), nullptr);
    // The scroll bar holds integers, so its maximum is the offset range rounded up.
    EXPECT_EQ(m_view->verticalScrollBar()->maximum(), int(std::ceil(m_view->maxScrollOffset())));
    EXPECT_LT(builtRows().size(), 20u);

    for (const qreal offset : {0.0, 1'234.5, total / 2, m_view->maxScrollOffset()}) {
        m_view->jumpTo(offset);
        expectRowsMatchViewport();
        const auto rows = builtRows();
        // QRect's bottom() is inclusive, so bottom() + 1 of one row must be the next row's top for
        // the rows to meet without a gap or overlap.
        for (auto it = rows.begin(); std::next(it) != rows.end(); ++it)
            EXPECT_EQ(it->second->geometry().bottom() + 1, std::next(it)->second->geometry().top());
    }
    // At the end the last row's bottom is the rounded total, the bottom padding below it.
    const QRect last = m_view->rowWidget(9'999)->geometry();
    // At the end the view is scrolled by the rounded maximum, which puts the last row's edge at
    // the rounded total inside the padding.
    EXPECT_EQ(last.bottom() + 1, 12 + qRound(total) - qRound(m_view->maxScrollOffset()));
    EXPECT_NEAR(last.bottom() + 1 + 12, 400, 1);
}

TEST_F(ExactExtentListViewTest, InChunksOnlyTheFirstScreensAreMeasuredUntilTheEventLoopTurns)
{
    FakeSource source(10'000, variedExtent);
    show(source, {300, 400}, true);
    // At least 20.3 high: a screen holds at most 20 children; two screens and a pass before
    // the scroll bar took its width.
    EXPECT_LE(m_view->measuredChildCount(), 42);
    EXPECT_LT(source.measured, 80);
    const auto first = builtRows();
    ASSERT_FALSE(first.empty());
    // The built rows run without a gap from child 0, so only the top of the list is measured and
    // shown.
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_EQ(int(first.size()), first.rbegin()->first + 1);
    const qreal shownRange = m_view->maxScrollOffset();
    // 45 exceeds the largest extent, so the range covers no more than the children measured so
    // far.
    EXPECT_LT(shownRange, 12 + m_view->measuredChildCount() * 45.0);
    EXPECT_EQ(m_view->verticalScrollBar()->maximum(), int(std::ceil(shownRange)));

    // A far child asked for is measured through, and a screen below it, no further.
    const qreal middle = m_view->offsetOfChild(5'000);
    // Asking for a far child's offset measures up to it, so its offset is exact at once.
    EXPECT_NEAR(middle, 12 + sumOfVariedExtents(5'000), 1e-6);
    EXPECT_LE(m_view->measuredChildCount(), 5'000 + 21);

    // The rest follows on the event loop, each child measured once, to the exact range.
    const int measuredBefore = source.measured;
    const int knownBefore = m_view->measuredChildCount();
    // Advancing by 0 runs the work the view queued on the event loop.
    m_clock.advance(0);
    EXPECT_EQ(m_view->measuredChildCount(), 10'000);
    // Only the children not yet measured are measured now, each exactly once.
    EXPECT_EQ(source.measured - measuredBefore, 10'000 - knownBefore);
    const qreal total = sumOfVariedExtents(10'000);
    EXPECT_NEAR(m_view->maxScrollOffset(), 12 + total + 12 - 400, 1e-6);
    EXPECT_EQ(m_view->verticalScrollBar()->maximum(), int(std::ceil(m_view->maxScrollOffset())));
    // Finishing the measurement builds no extra rows.
    EXPECT_EQ(builtRows().size(), first.size());
    m_view->jumpTo(m_view->maxScrollOffset());
    expectRowsMatchViewport();
}

TEST_F(ExactExtentListViewTest, InChunksAJumpBeyondTheMeasuredPartLandsOnItsTarget)
{
    FakeSource source(10'000, variedExtent);
    show(source, {300, 400}, true);
    const int measuredFirst = m_view->measuredChildCount();

    // A stored offset far below the first screens, restored before the event loop turned.
    const qreal target = 12 + sumOfVariedExtents(6'000);
    m_view->jumpTo(target);
    // The jump lands exactly on a target that was never measured before the call.
    EXPECT_NEAR(m_view->scrollOffset(), target, 1e-6);
    // The screen shown below the target and the layout's screen ahead of it, no further.
    EXPECT_LE(m_view->measuredChildCount(), 6'000 + 42);
    EXPECT_GT(m_view->measuredChildCount(), measuredFirst);
    expectRowsMatchViewport();

    // Past the end it becomes the end, measured through.
    m_view->jumpTo(1e9);
    // An offset past any content measures the whole list to find the end.
    EXPECT_EQ(m_view->measuredChildCount(), 10'000);
    EXPECT_NEAR(m_view->scrollOffset(), 12 + sumOfVariedExtents(10'000) + 12 - 400, 1e-6);
}

TEST_F(ExactExtentListViewTest, RowsAreRecycledPerKindAndBlankChildrenHaveNone)
{
    // Entries of two kinds with a blank gap after each.
    FakeSource source(
        2'000, [](int index, qreal) { return index % 2 ? 8.0 : 30.0 + index % 5; },
        [](int index) { return index % 2 ? ExactExtentListSource::blankKind : index / 2 % 2; });
    show(source);
    // Stepping by 97 px through the whole list makes the view recycle rows many times.
    for (qreal offset = 0; offset < m_view->maxScrollOffset(); offset += 97)
        m_view->jumpTo(offset);
    m_view->jumpTo(m_view->maxScrollOffset());
    expectRowsMatchViewport();

    // About ten entries fit; a few more of each kind at most were ever made.
    EXPECT_LE(source.created[0], 10);
    EXPECT_LE(source.created[1], 10);
    EXPECT_EQ(source.created.count(ExactExtentListSource::blankKind), 0u);
    // Child 1999 is blank and gets no row; child 1998 is the last entry.
    EXPECT_EQ(m_view->rowWidget(1'999), nullptr);
    EXPECT_NE(m_view->rowWidget(1'998), nullptr);
}

TEST_F(ExactExtentListViewTest, RowHoldingTheFocusIsKeptUntilTheFocusLeaves)
{
    FakeSource source(500, variedExtent, [](int) { return focusableKind; });
    show(source);
    FakeRow* focused = builtRows().at(2);
    focused->field->setFocus();
    focused->field->setText(QStringLiteral("typing"));
    ASSERT_TRUE(focused->field->hasFocus());

    // Jumping to 5000 takes child 2 far above the viewport.
    m_view->jumpTo(5'000);
    EXPECT_EQ(m_view->rowWidget(2), focused);
    EXPECT_TRUE(focused->field->hasFocus());
    EXPECT_EQ(focused->field->text(), QStringLiteral("typing"));
    // The focused row stays bound to child 2, in place, beside the rows now in view.
    expectRowsMatchViewport({2});

    m_outside->setFocus();
    // Once focus leaves for the outside field, the far row is released like any other.
    EXPECT_EQ(m_view->rowWidget(2), nullptr);
    expectRowsMatchViewport();
}

TEST_F(ExactExtentListViewTest, WidthChangeMeasuresEveryChildAgainForTheNewWidth)
{
    // Narrower rows are taller, as wrapped text is.
    FakeSource source(300, [](int index, qreal width) { return (20.0 + index % 3) * 276 / width; });
    show(source);
    const qreal wide = m_view->crossAxisExtent();
    // Once the width settles, every one of the 300 children has been measured at it.
    EXPECT_EQ(source.widthsAsked[wide], 300);
    // Before that, at most a screenful at the width without the scroll bar.
    EXPECT_LE(source.measured, 300 + 400 / 20);
    const qreal wideTotal = m_view->totalExtent();

    // Scrolling and asking again measure nothing more.
    const int measured = source.measured;
    m_view->jumpTo(700);
    m_view->offsetOfChild(299);
    // Scrolling and repeating an offset query use the stored extents.
    EXPECT_EQ(source.measured, measured);

    m_view->resize(200, 400);
    const qreal narrow = m_view->crossAxisExtent();
    EXPECT_EQ(narrow, m_view->viewport()->width() - 24);
    // Each child is measured once again at the new width.
    EXPECT_EQ(source.widthsAsked[narrow], 300);
    EXPECT_GT(m_view->totalExtent(), wideTotal);
    // Built rows take the new width too.
    for (const auto& [index, row] : builtRows())
        EXPECT_EQ(row->width(), narrow);

    // Padding wider than the viewport leaves rows no width, never a negative one.
    m_view->setPadding(QMargins(150, 12, 150, 12));
    // 150 + 150 covers the whole 300 px view, and the extent clamps at 0.
    EXPECT_EQ(m_view->crossAxisExtent(), 0.0);
}

TEST_F(ExactExtentListViewTest, JumpsAndAnimationsClampAndReportTheProgramAsTheMover)
{
    FakeSource source(1'000, variedExtent);
    show(source);
    const qreal max = m_view->maxScrollOffset();
    QSignalSpy moves(m_view, &ExactExtentListView::scrollOffsetChanged);

    struct Case
    {
        qreal requested;
        qreal reached;
    };
    // A fractional target is kept, negatives clamp to 0, and anything past the range clamps to the
    // maximum.
    for (const Case& c : {Case{500.25, 500.25}, Case{-50, 0}, Case{1e9, max}, Case{max, max}}) {
        m_view->jumpTo(c.requested);
        EXPECT_DOUBLE_EQ(m_view->scrollOffset(), c.reached) << c.requested;
        // The scroll bar shows the offset rounded.
        EXPECT_EQ(m_view->verticalScrollBar()->value(), qRound(c.reached));
    }
    // The repeated jump to the end moved nothing and said nothing.
    ASSERT_EQ(moves.count(), 3);

    m_view->jumpTo(0);
    moves.clear();
    // A 220 ms animation from 0 to 2000 steps with the clock, and it is finished exactly when 220
    // ms have passed.
    m_view->animateTo(2'000, 220);
    EXPECT_TRUE(m_view->isAnimating());
    m_clock.advance(100);
    EXPECT_GT(m_view->scrollOffset(), 0);
    EXPECT_LT(m_view->scrollOffset(), 2'000);
    m_clock.advance(120);
    EXPECT_DOUBLE_EQ(m_view->scrollOffset(), 2'000);
    EXPECT_FALSE(m_view->isAnimating());
    EXPECT_GE(moves.count(), 5);
    for (const QList<QVariant>& move : moves)
        EXPECT_FALSE(move.at(1).toBool());

    // A target past the end stops at the end.
    m_view->animateTo(1e9, 180);
    m_clock.advance(400);
    // The end is the clamp for an animation just as for a jump.
    EXPECT_DOUBLE_EQ(m_view->scrollOffset(), max);
}

TEST_F(ExactExtentListViewTest, WheelKeysAndScrollBarReportTheUserAndStopAnAnimation)
{
    FakeSource source(1'000, variedExtent);
    show(source);
    QSignalSpy moves(m_view, &ExactExtentListView::scrollOffsetChanged);
    QSignalSpy started(m_view, &ExactExtentListView::userScrollStarted);

    m_view->animateTo(3'000, 220);
    m_clock.advance(32);
    const qreal before = m_view->scrollOffset();
    moves.clear();
    const QPoint centre = m_view->viewport()->rect().center();
    QWheelEvent wheel(centre, m_view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view->viewport(), &wheel);
    EXPECT_EQ(started.count(), 1);
    // The wheel stops the running animation and counts as one user scroll start.
    EXPECT_FALSE(m_view->isAnimating());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_GT(m_view->scrollOffset(), before);
    EXPECT_TRUE(moves.at(0).at(1).toBool());
    m_clock.advance(500);
    // With the animation stopped, 500 more ms of clock produce no further moves.
    EXPECT_EQ(moves.count(), 1);

    struct Case
    {
        Qt::Key key;
        std::function<qreal()> expected;
    };
    const Case cases[] = {
        {Qt::Key_End,
         [&] {
             return m_view->maxScrollOffset();
         }},
        {Qt::Key_PageUp,
         [&] {
             return m_view->maxScrollOffset() - 400;
         }},
        {Qt::Key_Up,
         [&] {
             return m_view->maxScrollOffset() - 400 - 20;
         }},
        {Qt::Key_Home,
         [] {
             return 0.0;
         }},
        {Qt::Key_Down,
         [] {
             return 20.0;
         }},
        {Qt::Key_PageDown,
         [] {
             // From 20, one page down adds 400.
             return 420.0;
         }},
    };
    m_view->setFocus();
    for (const Case& c : cases) {
        moves.clear();
        QTest::keyClick(m_view, c.key);
        EXPECT_NEAR(m_view->scrollOffset(), c.expected(), 0.5) << QTest::toString(c.key);
        ASSERT_EQ(moves.count(), 1) << QTest::toString(c.key);
        // Keyboard moves report the user as the mover.
        EXPECT_TRUE(moves.at(0).at(1).toBool());
    }

    moves.clear();
    m_view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_TRUE(moves.at(0).at(1).toBool());
    // One start each for the wheel, the six keys and the scroll bar action.
    EXPECT_EQ(started.count(), 1 + std::size(cases) + 1);
}

TEST_F(ExactExtentListViewTest, EagerBuildsEveryChildWhereTheExtentsPlaceIt)
{
    FakeSource source(60, variedExtent,
                      [](int index) { return index % 2 ? ExactExtentListSource::blankKind : 0; });
    show(source);
    m_view->jumpTo(300);
    // Eager mode builds the 30 non-blank rows, each placed where its extent puts it, including
    // rows off screen.
    m_view->setEager(true);
    EXPECT_EQ(builtRows().size(), 30u);
    std::set<int> all;
    for (int index = 0; index < 60; index += 2)
        all.insert(index);
    expectRowsMatchViewport(all);

    m_view->setEager(false);
    // Turning eager off leaves only the rows that meet the viewport.
    expectRowsMatchViewport();
}

TEST_F(ExactExtentListViewTest, OffsetOfChildAndChildAtAgree)
{
    // Children of no height never answer a hit.
    FakeSource source(200,
                      [](int index, qreal) { return index % 10 == 3 ? 0.0 : 17.4 + index % 4; });
    show(source);
    for (int index = 0; index < 200; ++index) {
        const qreal start = m_view->offsetOfChild(index);
        const qreal extent = m_view->extentOfChild(index);
        if (extent == 0) {
            EXPECT_NE(m_view->childIndexAt(start), index);
            continue;
        }
        EXPECT_EQ(m_view->childIndexAt(start), index);
        // The last hundredth of a pixel of a child's span still hits it, so spans are half-open at
        // the end.
        EXPECT_EQ(m_view->childIndexAt(start + extent - 0.01), index);
    }
    // Offsets in the top padding, below 12, and at the content's end hit no child.
    EXPECT_EQ(m_view->childIndexAt(11.9), -1);
    EXPECT_EQ(m_view->childIndexAt(12 + m_view->totalExtent()), -1);

    // A point of the viewport hits the row painted under it.
    m_view->jumpTo(1'000.6);
    for (const auto& [index, row] : builtRows()) {
        EXPECT_EQ(m_view->childIndexAtViewportPoint(QPoint(50, row->geometry().top())), index);
        EXPECT_EQ(m_view->childIndexAtViewportPoint(QPoint(50, row->geometry().bottom())), index);
    }
}

TEST_F(ExactExtentListViewTest, ChangedDataIsMeasuredFromTheChangeOnAndShrinkingContentClamps)
{
    FakeSource source(1'000, variedExtent);
    show(source);
    // Sitting at the maximum shows whether growing content moves the offset.
    m_view->jumpTo(m_view->maxScrollOffset());
    std::map<FakeRow*, int> bindCounts;
    for (const auto& [index, row] : builtRows())
        bindCounts[row] = row->bindCount;
    QSignalSpy moves(m_view, &ExactExtentListView::scrollOffsetChanged);

    // One more child at the end: only it is measured; the offset stays, rows are bound again.
    source.measured = 0;
    source.count = 1'001;
    // The argument is the first index that changed, so only child 1000 needs measuring.
    m_view->childrenChanged(1'000);
    EXPECT_EQ(source.measured, 1);
    EXPECT_EQ(moves.count(), 0);
    for (const auto& [row, count] : bindCounts)
        EXPECT_EQ(row->bindCount, count + 1) << row->boundIndex;

    source.count = 10;
    m_view->childrenChanged(10);
    // Ten children come to less than 376 px, so nothing can scroll and the offset clamps.
    EXPECT_EQ(m_view->maxScrollOffset(), 0);
    EXPECT_EQ(m_view->scrollOffset(), 0);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toReal(), 0);
    // The clamp reports itself as a program move with value 0.
    EXPECT_FALSE(moves.at(0).at(1).toBool());
    expectRowsMatchViewport();
}

TEST_F(ExactExtentListViewTest, OneChangedChildIsBoundAloneAndMeasuredFromItOn)
{
    std::map<int, qreal> grown;
    FakeSource source(40, [&](int index, qreal width) {
        return grown.contains(index) ? grown.at(index) : variedExtent(index, width);
    });
    show(source);
    std::map<int, int> bindCounts;
    for (const auto& [index, row] : builtRows())
        bindCounts[index] = row->bindCount;
    ASSERT_TRUE(bindCounts.contains(2));

    source.measured = 0;
    grown[2] = 90;
    // Child 2 grew, so it and every later child are measured again: 38 of the 40.
    m_view->childChanged(2);
    EXPECT_EQ(source.measured, 38) << "children 2 to 39";
    EXPECT_EQ(m_view->extentOfChild(2), 90);
    for (const auto& [index, row] : builtRows()) {
        if (!bindCounts.contains(index))
            continue;
        // Only child 2's row is bound again; the others keep their bind counts.
        EXPECT_EQ(row->bindCount, bindCounts.at(index) + (index == 2 ? 1 : 0)) << "child " << index;
    }
    expectRowsMatchViewport();
}

// A header of `height` px whose contents can change height later.
class FakeHeader final : public QWidget
{
public:
    // The layout has no margins, so the header's height follows its content's fixed height.
    explicit FakeHeader(int height)
        : content(new QWidget(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        content->setFixedHeight(height);
    }

    QWidget* content;
};

TEST_F(ExactExtentListViewTest, ALeadingWidgetScrollsWithTheRowsAndEveryChildStartsBelowIt)
{
    FakeSource source(200, variedExtent);
    show(source);
    auto* header = new FakeHeader(50);
    m_view->setLeadingWidget(header);
    const qreal total = sumOfVariedExtents(200);

    EXPECT_EQ(m_view->leadingExtent(), 50);
    // Children start below the header and the top padding, at 50 + 12 = 62.
    EXPECT_NEAR(m_view->offsetOfChild(0), 50 + 12, 1e-6);
    EXPECT_NEAR(m_view->maxScrollOffset(), 50 + 12 + total + 12 - 400, 1e-6);
    EXPECT_EQ(m_view->childIndexAt(61.9), -1) << "the header and the padding hold no child";
    EXPECT_EQ(m_view->childIndexAt(62), 0);

    for (const qreal offset : {0.0, 30.4, 200.0}) {
        m_view->jumpTo(offset);
        SCOPED_TRACE(offset);
        // The header scrolls with the content at the rounded offset and spans the whole viewport
        // width.
        EXPECT_EQ(header->geometry(), QRect(0, -qRound(offset), m_view->viewport()->width(), 50));
        EXPECT_TRUE(header->isVisible());
        for (const auto& [index, row] : builtRows()) {
            // Rows round relative to 62, just as expectRowsMatchViewport rounds relative to 12
            // without a header.
            EXPECT_EQ(row->geometry().top(),
                      62 + qRound(m_view->offsetOfChild(index) - 62) - qRound(offset))
                << "child " << index;
            EXPECT_EQ(m_view->childIndexAtViewportPoint(QPoint(50, row->geometry().top())), index);
        }
    }

    // The header grows: every child moves down with it.
    m_view->jumpTo(0);
    header->content->setFixedHeight(80);
    // Processing events lets the view see the header's new size before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->leadingExtent(), 80);
    // The first child now starts at 80 + 12 = 92.
    EXPECT_EQ(builtRows().begin()->second->geometry().top(), 92);
    EXPECT_NEAR(m_view->maxScrollOffset(), 80 + 12 + total + 12 - 400, 1e-6);
}

TEST_F(ExactExtentListViewTest, AnEmptyListFillsTheRestUnderItsLeadingWidgetWithItsFill)
{
    FakeSource source(0, variedExtent);
    show(source);
    m_view->setLeadingWidget(new FakeHeader(50));
    auto* fill = new QWidget;
    fill->setMinimumHeight(100);
    m_view->setEmptyFill(fill);
    const int width = m_view->viewport()->width();

    // With no children the fill takes the rest of the 400 px viewport under the 50 px header, with
    // no padding.
    EXPECT_EQ(fill->geometry(), QRect(0, 50, width, 350));
    EXPECT_TRUE(fill->isVisible());
    EXPECT_EQ(m_view->maxScrollOffset(), 0) << "no padding, nothing to scroll";

    // Too short for header and fill: they scroll, the fill keeps its own height.
    m_view->resize(300, 120);
    QCoreApplication::processEvents();
    // The header and the fill's minimum height take 150 px, 30 more than the 120 px viewport.
    EXPECT_EQ(m_view->maxScrollOffset(), 50 + 100 - 120);
    m_view->jumpTo(30);
    // Scrolled by 30, the fill's top moves from 50 to 20.
    EXPECT_EQ(fill->geometry(), QRect(0, 20, m_view->viewport()->width(), 100));

    // Children take its place.
    source.count = 5;
    // With no index given, the whole list is treated as changed.
    m_view->childrenChanged();
    EXPECT_FALSE(fill->isVisible());
    EXPECT_FALSE(builtRows().empty());
}

} // namespace
} // namespace vellora
