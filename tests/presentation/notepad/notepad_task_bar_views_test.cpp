/*
 * Widget tests for the notepad task bar's views: the status dot, task tabs, horizontal project
 * groups, vertical task rows and the hover hints that show cut titles. The fixture builds the
 * views' look from a manual clock, so every fade or glide moves only when a test advances that
 * clock and midway states can be sampled. FakeDragHost plays the screen's drag host: it reports a
 * drag only while its dragging field is set and records every move as text. dragOver and drop send
 * synthetic drag events straight to a widget, and tests then read acceptance, drop-target state,
 * grabbed pixels or the recorded moves.
 */
#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include "presentation/screens/notepad_mode/notepad_left_bar_views.h"
#include "presentation/screens/notepad_mode/notepad_top_bar_views.h"

#include "core/dialog_status.h"
#include "presentation/theme/app_theme_catalog.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const AppThemeData& taskBarTheme()
{
    // Static, so the theme is built once and the reference stays valid for every look that holds
    // it.
    static const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    return theme;
}

// Tasks default to project "web" and status OPEN, with the title "Task " plus the id.
ConversationListOrderRecord barTask(const QString& id, const QString& projectId = u"web"_s)
{
    ConversationListOrderRecord record;
    record.id = id;
    record.projectId = projectId;
    record.status = u"OPEN"_s;
    record.derivedTitle = u"Task "_s + id;
    return record;
}

// Answers like the screen: a drag is known only while it runs, and never moves a task into
// its own project.
class FakeDragHost final : public NotepadTaskDragHost
{
public:
    // Returns a QObject that lives as long as the host.
    QObject* dragOwner() override { return &owner; }
    void taskDragStarted(const ConversationListOrderRecord& record) override { dragging = record; }
    void taskDragMoved(const QPoint&) override { ++moves; }
    void taskDragEnded(bool) override { dragging.reset(); }
    // Ignores the mime data and the source, and answers only from dragging, so the mime payload
    // never matters.
    std::optional<NotepadTaskDragData> currentDrag(const QMimeData*, QObject*) const override
    {
        if (!dragging)
            return std::nullopt;
        return NotepadTaskDragData{*dragging};
    }
    // Refuses when no drag runs or the task already sits in the target project.
    bool canMoveTaskToProject(const std::optional<NotepadTaskDragData>& data,
                              const QString& projectId) const override
    {
        return data && data->conversation.projectId != projectId;
    }
    // Records each move as "id->project:label", so a test can compare whole moves as strings.
    void moveTaskToProject(const NotepadTaskDragData& data, const QString& projectId,
                           const QString& label) override
    {
        moved.append(data.conversation.id + u"->"_s + projectId + u":"_s + label);
    }

    QObject owner;
    std::optional<ConversationListOrderRecord> dragging;
    // Counts taskDragMoved calls, which shows drag movement reached the host.
    int moves = 0;
    QStringList moved;
};

class NotepadTaskBarViewsTest : public ::testing::Test
{
protected:
    NotepadTaskBarViewsTest() { window.resize(600, 200); }

    // Sends a drag over `target` and returns whether it would take the drop there.
    bool dragOver(QWidget& target)
    {
        // The host's mime type is set so the views see a task drag. The payload itself goes
        // unread.
        QMimeData mime;
        mime.setData(NotepadTaskDragHost::mimeType, QByteArray("ignored"));
        // The enter event comes first, and only the move event's acceptance is returned as the
        // answer.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(QPoint(6, 6), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &move);
        return move.isAccepted();
    }
    void drop(QWidget& target)
    {
        QMimeData mime;
        mime.setData(NotepadTaskDragHost::mimeType, QByteArray("ignored"));
        QDropEvent event(QPointF(6, 6), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &event);
    }

    // Drives every animation in the views built from look, because the look takes its time from
    // this clock.
    test::ManualClock clock;
    NotepadTaskBarLook look{clock, taskBarTheme(),
                            StatusColorResolver(StatusColorPalette::defaults())};
    FakeDragHost host;
    QWidget window;
};

// Grabs the dot and reads its centre pixel, where an inner dot would be drawn.
QRgb centerPixel(NotepadStatusDot& dot)
{
    const QImage image = dot.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// An executing task with no open prompts shows the executing accent at its centre. With 2 open
// prompts the centre shows the open accent, as an open task's dot does.
TEST_F(NotepadTaskBarViewsTest, ExecutingDotShowsTheInnerOpenDotOnlyWithOpenPrompts)
{
    const StatusColorResolver& colors = look.colors;
    NotepadStatusDot dot(8, &window);
    dot.setStatus(DialogStatus::executing, 0, colors);
    EXPECT_EQ(centerPixel(dot), colors.resolve(DialogStatus::executing).accent);
    dot.setStatus(DialogStatus::executing, 2, colors);
    EXPECT_EQ(centerPixel(dot), colors.resolve(DialogStatus::open).accent);
    dot.setStatus(DialogStatus::open, 2, colors);
    EXPECT_EQ(centerPixel(dot), colors.resolve(DialogStatus::open).accent);
}

TEST_F(NotepadTaskBarViewsTest, TabFitsItsTitleWithinItsBoundsAndShowsItAsPlainText)
{
    NotepadTaskTab tab(look, &window);
    ConversationListOrderRecord record = barTask(u"t1"_s);
    // An ampersand and tags must come through unchanged in the accessible name, so they are
    // neither mnemonic nor markup.
    record.derivedTitle = u"&Bold <b>x</b>"_s;
    tab.setTask(record, true, false, {}, &host);
    EXPECT_EQ(tab.accessibleName(), u"&Bold <b>x</b>"_s);
    EXPECT_EQ(tab.objectName(), u"notepadHorizontalTask-t1"_s);
    EXPECT_EQ(tab.closeButton()->objectName(), u"notepadCloseTask-t1"_s);
    EXPECT_EQ(tab.sizeHint().height(), 30);
    EXPECT_GE(tab.sizeHint().width(), NotepadTaskTab::minimumWidth);
    // 300 wide letters would overflow any tab, so the width is held at maximumWidth.
    record.derivedTitle = QString(300, u'W');
    tab.setTask(record, true, false, {}, &host);
    EXPECT_EQ(tab.sizeHint().width(), NotepadTaskTab::maximumWidth);
}

// With interactive off, the close button is disabled and a click does not select. After setInputs
// turns it on, the same tab object takes a click and a close.
TEST_F(NotepadTaskBarViewsTest, NonInteractiveTabsIgnoreClicksAndDisableClosing)
{
    int selected = 0;
    int closed = 0;
    NotepadHorizontalProjectGroup group(look, host, &window);
    NotepadHorizontalProjectGroup::Inputs inputs;
    inputs.group =
        NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {barTask(u"a"_s), barTask(u"b"_s)});
    inputs.onSelectTask = [&](const ConversationListOrderRecord&) {
        ++selected;
    };
    inputs.onCloseTask = [&](const ConversationListOrderRecord&) {
        ++closed;
    };
    inputs.interactive = false;
    group.setInputs(inputs);
    window.show();
    NotepadTaskTab* tab = group.tabFor(u"a"_s);
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->closeButton()->isEnabled());
    // (20, 15) lies inside a tab 30 px high, away from the close button.
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(selected, 0);

    inputs.interactive = true;
    group.setInputs(inputs);
    EXPECT_TRUE(tab->closeButton()->isEnabled());
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 15));
    tab->closeButton()->click();
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(closed, 1);
}

// A collapsed group builds no tabs, and its chip tooltip carries the task count and the expand
// hint. Expanding builds the tabs and switches the hint to collapse.
TEST_F(NotepadTaskBarViewsTest, CollapsedGroupShowsOnlyItsChip)
{
    NotepadHorizontalProjectGroup group(look, host, &window);
    NotepadHorizontalProjectGroup::Inputs inputs;
    inputs.group = NotepadProjectTabGroup::of(u"web"_s, u"Website"_s,
                                              {barTask(u"a"_s), barTask(u"b"_s), barTask(u"c"_s)});
    inputs.collapsed = true;
    group.setInputs(inputs);
    EXPECT_EQ(group.tabFor(u"a"_s), nullptr);
    EXPECT_EQ(group.chip()->toolTip().contains(u"Website · 3 tasks"_s), true);
    EXPECT_TRUE(group.chip()->toolTip().contains(u"Expand group"_s));
    inputs.collapsed = false;
    group.setInputs(inputs);
    EXPECT_NE(group.tabFor(u"c"_s), nullptr);
    EXPECT_TRUE(group.chip()->toolTip().contains(u"Collapse group"_s));
}

// Task a is in "web", so the own group must refuse it and the empty "app" group must take it. With
// no drag running, both refuse.
TEST_F(NotepadTaskBarViewsTest, DropTargetsRefuseTheOwnProjectAndMoveIntoAnother)
{
    NotepadHorizontalProjectGroup own(look, host, &window);
    NotepadHorizontalProjectGroup other(look, host, &window);
    NotepadHorizontalProjectGroup::Inputs inputs;
    inputs.group = NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {barTask(u"a"_s)});
    own.setInputs(inputs);
    inputs.group = NotepadProjectTabGroup::of(u"app"_s, u"App"_s, {});
    other.setInputs(inputs);

    // No drag of this screen runs: refused everywhere.
    EXPECT_FALSE(dragOver(other));
    EXPECT_FALSE(other.chip()->inputs().isDropTarget);

    host.dragging = barTask(u"a"_s);
    EXPECT_FALSE(dragOver(own));
    EXPECT_FALSE(own.chip()->inputs().isDropTarget);
    drop(own);
    // A drop the drag-over refused must not reach moveTaskToProject.
    EXPECT_TRUE(host.moved.isEmpty());

    EXPECT_TRUE(dragOver(other));
    EXPECT_TRUE(other.chip()->inputs().isDropTarget);
    drop(other);
    // The drop clears the highlight. The move carries the group's project name as its label.
    EXPECT_FALSE(other.chip()->inputs().isDropTarget);
    EXPECT_EQ(host.moved, QStringList{u"a->app:App"_s});
    EXPECT_GT(host.moves, 0);
}

TEST_F(NotepadTaskBarViewsTest, RowsTakeDropsForTheirProjectAndReadOutTheirTitle)
{
    NotepadVerticalTaskRow row(look, host, &window);
    ConversationListOrderRecord record = barTask(u"r"_s, u"app"_s);
    record.pinned = true;
    // The aggregate's fields run record, colour, project name, then three flags and an empty last
    // field.
    row.setInputs({record, 0xFF42A5F5, u"App"_s, true, true, true, {}});
    row.resize(220, NotepadVerticalTaskRow::extent);
    EXPECT_EQ(row.objectName(), u"notepadVerticalTask-r"_s);
    EXPECT_NE(row.findChild<QWidget*>(u"notepadUnpinTask-r"_s), nullptr);
    host.dragging = barTask(u"a"_s);
    // Task a from "web" is offered to a row of "app", so the row accepts it and the move names
    // that row's project.
    EXPECT_TRUE(dragOver(row));
    drop(row);
    EXPECT_EQ(host.moved, QStringList{u"a->app:App"_s});
}

// Runs once animated and once not. An open group's width is two tab widths plus one, matching the
// one-pixel gap between tabs.
TEST_F(NotepadTaskBarViewsTest, TabsGlideOpenAndShutUnlessTheAnimationIsOff)
{
    for (const bool animate : {true, false}) {
        SCOPED_TRACE(animate ? "animated" : "at once");
        NotepadHorizontalProjectGroup group(look, host, &window);
        NotepadHorizontalProjectGroup::Inputs inputs;
        inputs.group =
            NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {barTask(u"a"_s), barTask(u"b"_s)});
        inputs.animateCollapse = animate;
        inputs.collapsed = true;
        group.setInputs(inputs);
        EXPECT_EQ(group.tabsWidth(), 0);

        inputs.collapsed = false;
        group.setInputs(inputs);
        const int open = group.tabFor(u"a"_s)->sizeHint().width() * 2 + 1;
        if (animate) {
            EXPECT_EQ(group.tabsWidth(), 0);
            // 70 ms is half of the 140 ms glide. An eased-out curve is already past half the width
            // by then.
            clock.advance(70);
            EXPECT_GT(group.tabsWidth(), open / 2); // eased out: past half at half time
            EXPECT_LT(group.tabsWidth(), open);
            clock.advance(70);
        }
        EXPECT_EQ(group.tabsWidth(), open);

        // Collapsing drops the tabs at once, but the animated width shrinks from the open width
        // over 140 ms.
        inputs.collapsed = true;
        group.setInputs(inputs);
        EXPECT_EQ(group.tabFor(u"a"_s), nullptr);
        EXPECT_EQ(group.tabsWidth(), animate ? open : 0);
        clock.advance(140);
        EXPECT_EQ(group.tabsWidth(), 0);
    }
}

// Samples the row's background at y 46 across the middle. The fifth field turns the row into the
// shown one, and the look glides there over 100 ms, so the 48 ms sample differs from both ends.
TEST_F(NotepadTaskBarViewsTest, TheShownRowsLookChangesOverAHundredMsButARecycledRowsAtOnce)
{
    NotepadVerticalTaskRow row(look, host, &window);
    row.resize(220, NotepadVerticalTaskRow::extent);
    window.show();
    const auto background = [&row] {
        return row.grab().toImage().pixel(row.width() / 2, 46);
    };
    row.setInputs({barTask(u"a"_s), 0xFF42A5F5, u"Website"_s, false, false, true, {}});
    const QRgb idle = background();
    row.setInputs({barTask(u"a"_s), 0xFF42A5F5, u"Website"_s, false, true, true, {}});
    EXPECT_EQ(background(), idle);
    clock.advance(48);
    const QRgb midway = background();
    clock.advance(52);
    const QRgb shown = background();
    EXPECT_NE(shown, idle);
    EXPECT_NE(midway, idle);
    EXPECT_NE(midway, shown);

    // The same row handed another task that is the shown one: no glide from the old look.
    row.setInputs({barTask(u"b"_s), 0xFF42A5F5, u"Website"_s, false, false, true, {}});
    EXPECT_EQ(background(), idle);
    row.setInputs({barTask(u"c"_s), 0xFF42A5F5, u"Website"_s, false, true, true, {}});
    EXPECT_EQ(background(), shown);
}

// animateCollapse is off, so tabsWidth settles without advancing the clock.
TEST_F(NotepadTaskBarViewsTest, ATabHandedALongerTitleWidensTheGroup)
{
    NotepadHorizontalProjectGroup group(look, host, &window);
    window.show();
    NotepadHorizontalProjectGroup::Inputs inputs;
    inputs.group = NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {barTask(u"a"_s)});
    inputs.animateCollapse = false;
    group.setInputs(inputs);
    // The same first tab now shows a task with a longer title, and a second tab joins it.
    ConversationListOrderRecord longer = barTask(u"moved"_s);
    longer.derivedTitle = u"A much longer title that takes a wider tab"_s;
    // The existing first tab is reused for a task with a longer title, so its size hint must grow.
    // The group width is wide + 1 + narrow.
    inputs.group = NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {longer, barTask(u"a"_s)});
    group.setInputs(inputs);
    const int wide = group.tabFor(u"moved"_s)->sizeHint().width();
    const int narrow = group.tabFor(u"a"_s)->sizeHint().width();
    ASSERT_GT(wide, narrow);
    EXPECT_EQ(group.tabsWidth(), wide + 1 + narrow);
    // The tab's real width comes from layout, which runs only once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(group.tabFor(u"moved"_s)->width(), wide);
}

TEST_F(NotepadTaskBarViewsTest, AGroupLightsUpAsADropTargetOverAHundredTenMs)
{
    NotepadHorizontalProjectGroup group(look, host, &window);
    NotepadHorizontalProjectGroup::Inputs inputs;
    inputs.group = NotepadProjectTabGroup::of(u"app"_s, u"App"_s, {barTask(u"b"_s, u"app"_s)});
    inputs.color = 0xFF42A5F5;
    group.setInputs(inputs);
    group.adjustSize();
    window.show();
    // Reads the pixel at the chip's horizontal middle, 2 px from the top, where the highlight
    // shows.
    const auto light = [&group] {
        return group.grab().toImage().pixel(group.chip()->width() / 2, 2);
    };
    const QRgb idle = light();
    host.dragging = barTask(u"a"_s);
    // b's group is "app" and the drag carries a from "web", so the group accepts. The highlight
    // starts unchanged, is midway at 55 ms and full at 110 ms.
    ASSERT_TRUE(dragOver(group));
    EXPECT_EQ(light(), idle);
    clock.advance(55);
    const QRgb midway = light();
    clock.advance(55);
    const QRgb lit = light();
    EXPECT_NE(midway, idle);
    EXPECT_NE(midway, lit);
    EXPECT_NE(lit, idle);

    // Leaving, it fades back the same way.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&group, &leave);
    EXPECT_EQ(light(), lit);
    clock.advance(110);
    EXPECT_EQ(light(), idle);
}

// Rests the pointer on `hint` past the delay and returns the bubble, if one shows.
QLabel* hoverBubble(OverflowAwareTextHoverHint& hint, test::ManualClock& clock)
{
    // The enter point is inside the hint. Advancing by showDelayMs is enough for the bubble to
    // appear if the text is cut.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&hint, &enter);
    clock.advance(OverflowAwareTextHoverHint::showDelayMs);
    return hint.bubble();
}

// A short title shows no bubble. A long one shows the whole title as plain text, below a tab and
// above a row, whether pinned or not.
TEST_F(NotepadTaskBarViewsTest, ACutTitleShowsWholeInABubbleBelowTheTabAndAboveTheRow)
{
    window.resize(900, 300);
    window.show();
    struct Case
    {
        const char* name;
        QString title;
        bool pinned;
        bool bubble;
    };
    const Case cases[] = {
        {"short title", u"Fits"_s, false, false},
        {"long title", u"A title far too long to fit into a single tab & <b>not</b> markup"_s,
         false, true},
        {"long title, pinned", u"A title far too long to fit into a single tab of the bar"_s, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationListOrderRecord record = barTask(u"a"_s);
        record.derivedTitle = c.title;
        record.pinned = c.pinned;

        NotepadHorizontalProjectGroup group(look, host, &window);
        NotepadHorizontalProjectGroup::Inputs inputs;
        inputs.group = NotepadProjectTabGroup::of(u"web"_s, u"Website"_s, {record});
        group.setInputs(inputs);
        group.move(10, 100);
        group.adjustSize();
        group.show();
        NotepadTaskTab* tab = group.tabFor(u"a"_s);
        // The tab's parent widget is its hover hint, which measures the title's overflow.
        auto* tabHint = qobject_cast<OverflowAwareTextHoverHint*>(tab->parentWidget());
        ASSERT_NE(tabHint, nullptr);
        // The width reserved beside the title is 60, or 76 when the task is pinned.
        EXPECT_EQ(tabHint->configuration().reservedWidth, c.pinned ? 76 : 60);
        QLabel* below = hoverBubble(*tabHint, clock);
        EXPECT_EQ(below != nullptr, c.bubble);
        if (below) {
            EXPECT_EQ(below->text(), c.title);
            EXPECT_EQ(below->textFormat(), Qt::PlainText);
            // The bubble must start below the tab's bottom edge in window coordinates, so it never
            // covers the tab.
            EXPECT_GT(below->y(), tab->mapTo(&window, QPoint(0, NotepadTaskTab::height)).y());
        }

        auto* row = new NotepadVerticalTaskRow(look, host);
        OverflowAwareTextHoverHint rowHint(row, clock, &window);
        rowHint.setGeometry(10, 200, 200, NotepadVerticalTaskRow::extent);
        row->setInputs({record, 0xFF42A5F5, u"Website"_s, true, false, true, {}});
        rowHint.setConfiguration(row->hoverHint());
        rowHint.show();
        // The width of "0" is the unit for the priority text, which may take up to three digits in
        // the bound below.
        const int priority = QFontMetrics(row->font()).horizontalAdvance(u"0"_s);
        // The reserved width is 34 plus 12 when pinned plus 4, with the priority text adding
        // between zero and three digit widths.
        EXPECT_GE(rowHint.configuration().reservedWidth, 34 + (c.pinned ? 12 : 0) + 4);
        EXPECT_LE(rowHint.configuration().reservedWidth,
                  34 + (c.pinned ? 12 : 0) + 4 + 3 * priority);
        QLabel* above = hoverBubble(rowHint, clock);
        EXPECT_EQ(above != nullptr, c.bubble);
        if (above) {
            // The row starts at y 200, so a bubble ending above it sits wholly above the row.
            EXPECT_LT(above->y() + above->height(), 200);
        }
    }
}

} // namespace
} // namespace vellora
