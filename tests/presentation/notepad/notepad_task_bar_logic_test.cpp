/*
 * Table-driven checks of the pure notepad task bar helpers, each fed fixed inputs and compared
 * with exact outputs. They cover a project's palette colour taken from its id, the tab outline's
 * geometry, border painting on a transparent image, and which tab takes over when a tab or a group
 * closes. They also cover the left bar's width for a window width, how quick wheel turns add up to
 * one scroll target, the drag auto-scroll step near an edge, and the group tooltip and age-line
 * texts. Only the wheel scroll target keeps state between calls, so its turns, animation ends and
 * clears are checked in order.
 */
#include "presentation/notepad/notepad_task_bar_logic.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;
namespace bar = notepad_task_bar;

// Passed as the fallback colour. The table expects it only for "project_no_project".
constexpr quint32 defaultProjectColor = 0xFF123456;

// Each id must keep mapping to the same entry from run to run, so the expected colours are fixed
// literals.
TEST(NotepadTaskBarColorTest, EachIdMapsToItsFixedPaletteEntry)
{
    const struct
    {
        QString id;
        quint32 expected;
    } table[] = {
        {u""_s, 0xFF7E57C2},
        {u"a"_s, 0xFF42A5F5},
        {u"ab"_s, 0xFF26A69A},
        {u"project_website"_s, 0xFFEC407A},
        {u"project_app"_s, 0xFF26A69A},
        {u"p-1"_s, 0xFFEF6C00},
        // Long enough that the sum leaves 31 bits: the mask must hold at every step.
        {u"3f2b9c1e-0000-4000-8000-000000000001"_s, 0xFF00ACC1},
        {u"Ünïcødé"_s, 0xFF5C6BC0},
        {u"project_no_project"_s, defaultProjectColor},
    };
    // The id is printed with a failing row, so the row can be found.
    for (const auto& row : table) {
        EXPECT_EQ(bar::projectGroupColor(row.id, defaultProjectColor), row.expected)
            << row.id.toStdString();
    }
}

// Lists the path's element positions in order. Cubic control points are included, which is why the
// checks below look for corner points with contains.
QList<QPointF> pointsOf(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

TEST(NotepadTabBorderTest, OutlineOfAHundredByThirtyTab)
{
    // Slant min(100 / 4, 0.5) = 0.5, radius min(30 / 4, 2) = 2; quadratic curves are stored
    // as cubic elements, so the control points appear converted.
    const QPainterPath outline = bar::tabOutline(QRectF(0, 0, 100, 30));
    const QList<QPointF> points = pointsOf(outline);
    // Asserted first, so the indexed reads below stay within the list.
    ASSERT_GE(points.size(), 8);
    EXPECT_EQ(points.front(), QPointF(0, 30));
    // The first edge rises from the bottom-left corner to x = slant 0.5 and y = radius 2.
    EXPECT_EQ(points[1], QPointF(0.5, 2));
    // 2.5 is the slant plus the radius, where the top edge starts. 97.5 is the same distance in
    // from the right.
    EXPECT_TRUE(points.contains(QPointF(2.5, 0)));
    EXPECT_TRUE(points.contains(QPointF(97.5, 0)));
    EXPECT_TRUE(points.contains(QPointF(99.5, 2)));
    EXPECT_EQ(points.back(), QPointF(100, 30));
    // Open at the bottom: the outline ends at the bottom-right corner, never back at the start.
    EXPECT_NE(points.back(), points.front());
    // The outer path encloses the tab's inside, so a point one pixel above the bottom lies within
    // it.
    EXPECT_TRUE(bar::tabOuterPath(QRectF(0, 0, 100, 30)).contains(QPointF(50, 29)));
}

TEST(NotepadTabBorderTest, NarrowTabsShrinkSlantAndRadius)
{
    // 1 px wide: slant 0.25, radius 0.25.
    const QList<QPointF> points = pointsOf(bar::tabOutline(QRectF(10, 0, 1, 30)));
    // x is the left edge 10 plus the slant 0.25, and y is the radius 0.25.
    EXPECT_EQ(points[1], QPointF(10.25, 0.25));
}

// Paints the border into a transparent 40×20 image and counts the pixels with any alpha.
// painter.end() comes first, so the drawing is finished before the pixels are read.
int paintedPixels(const bar::TabBorder& border)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    border.paint(painter, QRectF(0, 0, 40, 20));
    painter.end();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    }
    return painted;
}

// A 0.75 width border with the flag off paints something. Width 0 paints nothing, and setting the
// flag paints nothing even at width 2. scaled(2) doubles the width, 0.75 to 1.5.
TEST(NotepadTabBorderTest, PaintsNoOutlineForWidthZeroOrStyleNone)
{
    const bar::TabBorder visible(bar::TabBorderSide{QColor(Qt::black), 0.75, false});
    EXPECT_GT(paintedPixels(visible), 0);
    EXPECT_EQ(paintedPixels(visible.copyWith({QColor(Qt::black), 0, false})), 0);
    EXPECT_EQ(paintedPixels(visible.copyWith({QColor(Qt::black), 2, true})), 0);
    EXPECT_EQ(visible.scaled(2).side().width, 1.5);
}

TEST(NotepadTabBorderTest, LeavesTheBottomEdgeUnpainted)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bar::TabBorder(bar::TabBorderSide{QColor(Qt::black), 1, false})
        .paint(painter, QRectF(0, 0, 40, 20));
    painter.end();
    // The middle of the bottom row stays transparent while the top row is painted, which shows the
    // outline is open at the bottom.
    EXPECT_EQ(qAlpha(image.pixel(20, 19)), 0);
    EXPECT_GT(qAlpha(image.pixel(20, 0)), 0);
}

// Closing the only tab leaves nothing. Closing the first or a middle tab picks the next one,
// closing the last picks the one before it, and an id that is not open gives no successor.
TEST(NotepadTabSuccessorTest, ClosingOneTab)
{
    const QStringList tabs = {u"a"_s, u"b"_s, u"c"_s};
    const struct
    {
        QStringList open;
        QString closing;
        std::optional<QString> expected;
    } table[] = {
        {{u"a"_s}, u"a"_s, std::nullopt}, {tabs, u"a"_s, u"b"_s},       {tabs, u"b"_s, u"c"_s},
        {tabs, u"c"_s, u"b"_s},           {tabs, u"x"_s, std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(bar::successorOfClosedTab(row.open, row.closing), row.expected)
            << row.closing.toStdString();
    }
}

// A closed group hands over to the tab after it, or to the one before it when it ends the strip.
// No successor comes when the group held every tab or none of its tabs are open.
TEST(NotepadTabSuccessorTest, ClosingAGroup)
{
    const struct
    {
        QStringList open;
        QStringList group;
        std::optional<QString> expected;
    } table[] = {
        {{u"a"_s, u"g1"_s, u"g2"_s, u"b"_s}, {u"g1"_s, u"g2"_s}, u"b"_s},
        {{u"a"_s, u"b"_s, u"g1"_s, u"g2"_s}, {u"g1"_s, u"g2"_s}, u"b"_s},
        {{u"g1"_s, u"g2"_s}, {u"g1"_s, u"g2"_s}, std::nullopt},
        {{u"a"_s, u"b"_s}, {u"g1"_s}, std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(bar::successorOfClosedGroup(row.open, row.group), row.expected);
}

TEST(NotepadLeftTaskBarTest, WidthFollowsTheWindowWithinItsBounds)
{
    const struct
    {
        int window;
        int expected;
    } table[] = {{400, 172}, {716, 172}, {800, 192}, {1000, 240}, {1050, 252}, {1920, 252}};
    for (const auto& row : table)
        EXPECT_EQ(bar::leftTaskBarWidth(row.window), row.expected) << row.window;
}

// turn takes the wheel delta, the strip's current offset and the largest offset, and returns the
// new target. From 100, +40 gives 140.
TEST(NotepadWheelScrollTest, QuickTurnsAddUpAndEndWithTheirAnimation)
{
    bar::WheelScrollTarget wheel;
    EXPECT_EQ(wheel.turn(40, 100, 500), 140);
    // The strip has not moved yet: the next turn builds on the target.
    EXPECT_EQ(wheel.turn(40, 105, 500), 180);
    // The first animation's end leaves the newer target alone.
    wheel.animationEnded(140);
    EXPECT_EQ(wheel.target(), 180);
    wheel.animationEnded(180);
    EXPECT_EQ(wheel.target(), std::nullopt);
}

// A zero turn changes nothing and gives nullopt. −300 from 100 clamps to 0, and a further −10 at 0
// still gives 0, so nullopt again.
TEST(NotepadWheelScrollTest, ClampsAndIgnoresTurnsThatChangeNothing)
{
    bar::WheelScrollTarget wheel;
    EXPECT_EQ(wheel.turn(0, 100, 500), std::nullopt);
    EXPECT_EQ(wheel.turn(-300, 100, 500), 0);
    EXPECT_EQ(wheel.turn(-10, 0, 500), std::nullopt);
    // clear drops the stored target, so the next turn starts from the current offset: 100 + 900
    // clamps to 500.
    wheel.clear();
    EXPECT_EQ(wheel.turn(900, 100, 500), 500);
}

// The strip spans x 100–500, and the column spans y 50–650. Within 34 px of an end the step is ∓7,
// and 35 px in it is 0. A pointer outside the region across the scroll direction also gives 0.
TEST(NotepadDragAutoScrollTest, StepsOnlyWithinThirtyFourPixelsOfAnEnd)
{
    const QRectF strip(100, 10, 400, 30);
    const QRectF column(0, 50, 200, 600);
    const struct
    {
        QRectF region;
        QPointF pointer;
        Qt::Orientation along;
        int expected;
    } table[] = {
        {strip, {134, 20}, Qt::Horizontal, -7}, {strip, {135, 20}, Qt::Horizontal, 0},
        {strip, {466, 20}, Qt::Horizontal, 7},  {strip, {465, 20}, Qt::Horizontal, 0},
        {strip, {110, 60}, Qt::Horizontal, 0},  {column, {50, 84}, Qt::Vertical, -7},
        {column, {50, 616}, Qt::Vertical, 7},   {column, {250, 60}, Qt::Vertical, 0},
    };
    for (const auto& row : table) {
        EXPECT_EQ(bar::dragAutoScrollStepAt(row.region, row.pointer, row.along), row.expected)
            << row.pointer.x() << "," << row.pointer.y();
    }
}

// One task reads singular and more read plural. The flag true, for a collapsed group, offers to
// expand it, and false offers to collapse it.
TEST(NotepadTaskBarTextTest, GroupTooltipCountsTasksAndSaysWhatAClickDoes)
{
    EXPECT_EQ(bar::projectGroupTooltip(u"Website"_s, 1, false),
              u"Website · 1 task\nCollapse group · Drop a task here to move it"_s);
    EXPECT_EQ(bar::projectGroupTooltip(u"Website"_s, 3, true),
              u"Website · 3 tasks\nExpand group · Drop a task here to move it"_s);
}

// lastActivityAt equals now, so the age part reads "just now". The conflict copy part goes before
// the open count, and the parts are joined by two spaces, a middle dot and two spaces.
TEST(NotepadTaskBarTextTest, AgeLineJoinsOnlyThePartsATaskHas)
{
    const qint64 now = 1'800'000'000'000;
    ConversationListOrderRecord plain;
    plain.lastActivityAt = now;
    ConversationListOrderRecord open = plain;
    open.openDialogCount = 2;
    ConversationListOrderRecord conflict = open;
    conflict.conflictGroupId = u"g"_s;
    conflict.conflictOriginConversationId = u"origin"_s;
    conflict.conflictSourceDeviceName = u"Laptop"_s;
    EXPECT_EQ(bar::taskAgeLine(plain, now), u"just now"_s);
    EXPECT_EQ(bar::taskAgeLine(open, now), u"just now  ·  2 open"_s);
    EXPECT_EQ(bar::taskAgeLine(conflict, now),
              u"just now  ·  Conflict copy from Laptop  ·  2 open"_s);
}

} // namespace
} // namespace vellora
