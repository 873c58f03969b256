/*
 * Widget-free helpers of the notepad task bars: a stable project colour, the tab path and its
 * border painter, and the tab that takes over on close. They also cover bar width, wheel and drag
 * scroll steps, tooltip and row text, and the bar's find-in-view scope. Every function is pure
 * except WheelScrollTarget, which holds the pending scroll target; its owner clears that target
 * through animationEnded or clear.
 */
#include "presentation/notepad/notepad_task_bar_logic.h"

#include "core/utils/time_utils.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora::notepad_task_bar {

namespace {

constexpr std::array<quint32, 8> projectPalette = {0xFF42A5F5, 0xFF7E57C2, 0xFF26A69A, 0xFFEF6C00,
                                                   0xFFEC407A, 0xFF43A047, 0xFF5C6BC0, 0xFF00ACC1};

// The open outline of `rect` with its last point at the bottom-right corner.
void addOutline(QPainterPath& path, const QRectF& rect)
{
    const qreal l = rect.left();
    const qreal t = rect.top();
    const qreal r = rect.right();
    const qreal b = rect.bottom();
    const qreal w = rect.width();
    // The slant is at most half a pixel and a quarter of the width. The corner radius is at most 2
    // px and a quarter of the shorter side, so narrow tabs keep a valid shape. Example: a 40×20
    // rect gives slant 0.5 and radius 2, and a 1×20 rect gives 0.25 and 0.25.
    const qreal slant = std::min(w / 4, 0.5);
    const qreal radius = std::min(std::min(w, b - t) / 4, 2.0);
    path.moveTo(l, b);
    path.lineTo(l + slant, t + radius);
    path.quadTo(l + slant, t, l + slant + radius, t);
    path.lineTo(r - slant - radius, t);
    path.quadTo(r - slant, t, r - slant, t + radius);
    path.lineTo(r, b);
}

} // namespace

quint32 projectGroupColor(const QString& projectId, quint32 defaultProjectColor)
{
    if (projectId == defaultProjectId)
        return defaultProjectColor;
    // Each UTF-16 unit folds in as hash*31+unit, with the top bit masked off, so the colour
    // depends only on the id. Example: id "a" (unit 97) gives 17*31+97 = 624, and 624 % 8 = 0,
    // which picks the first palette entry.
    quint32 hash = 17;
    for (const QChar unit : projectId)
        hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFF;
    return projectPalette[hash % projectPalette.size()];
}

QPainterPath tabOutline(const QRectF& rect)
{
    QPainterPath path;
    addOutline(path, rect);
    return path;
}

QPainterPath tabOuterPath(const QRectF& rect)
{
    QPainterPath path;
    addOutline(path, rect);
    path.closeSubpath();
    return path;
}

TabBorder TabBorder::scaled(qreal factor) const
{
    // Only the width scales; colour and the none flag carry over.
    TabBorderSide side = m_side;
    side.width *= factor;
    return TabBorder(side);
}

bool TabBorder::paintsOutline(const QRectF& rect) const
{
    // Nothing is painted for a none side, a zero or negative width, or an empty rect.
    return !m_side.none && m_side.width > 0 && !rect.isEmpty();
}

void TabBorder::paint(QPainter& painter, const QRectF& rect) const
{
    if (!paintsOutline(rect))
        return;
    // A stroke is centred on its path, so insetting by half the pen width keeps it inside `rect`.
    // Example: a width of 2 insets each side by 1.
    const qreal half = m_side.width / 2;
    QPen pen(m_side.color, m_side.width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // save and restore leave the caller's pen and brush as they were.
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tabOutline(rect.adjusted(half, half, -half, -half)));
    painter.restore();
}

std::optional<QString> successorOfClosedTab(const QStringList& openIds, const QString& closing)
{
    const qsizetype index = openIds.indexOf(closing);
    // Example: for open tabs [a, b, c], closing c gives b and closing a gives b; closing the only
    // tab, or an id that is not open, gives none.
    if (index < 0 || openIds.size() == 1)
        return std::nullopt;
    return index + 1 < openIds.size() ? openIds[index + 1] : openIds[index - 1];
}

std::optional<QString> successorOfClosedGroup(const QStringList& openIds, const QStringList& group)
{
    qsizetype first = -1;
    qsizetype last = -1;
    // `first` and `last` bracket the group's tabs in open order. Example: open [a, x, b, c] with
    // group [x, c] gives first 1 and last 3; nothing follows c, so the search goes back from x and
    // returns a, not b.
    for (qsizetype i = 0; i < openIds.size(); ++i) {
        if (!group.contains(openIds[i]))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return std::nullopt;
    for (qsizetype i = last + 1; i < openIds.size(); ++i) {
        if (!group.contains(openIds[i]))
            return openIds[i];
    }
    for (qsizetype i = first - 1; i >= 0; --i) {
        if (!group.contains(openIds[i]))
            return openIds[i];
    }
    return std::nullopt;
}

int leftTaskBarWidth(int windowWidth)
{
    // Example: a width of 1000 gives 240, a width of 600 gives 144 raised to 172, and a width of
    // 1200 gives 288 cut to 252.
    return std::clamp(static_cast<int>(std::lround(windowWidth * 0.24)), 172, 252);
}

std::optional<qreal> WheelScrollTarget::turn(qreal delta, qreal currentOffset, qreal maxOffset)
{
    if (delta == 0)
        return std::nullopt;
    // Turns add to the pending target, not to the partly animated offset. Example: at offset 0,
    // two turns of 120 before the animation ends give 120, then 240.
    const qreal base = m_target.value_or(currentOffset);
    // max(0, maxOffset) keeps clamp's range valid when the content fits and maxOffset is negative.
    const qreal target = std::clamp(base + delta, 0.0, std::max(0.0, maxOffset));
    // A turn against an edge already reached gives none and leaves the pending target unchanged.
    if (target == base)
        return std::nullopt;
    m_target = target;
    return target;
}

void WheelScrollTarget::animationEnded(qreal target)
{
    // Only the end of an animation to the pending target clears it; an older animation ending
    // after a newer turn keeps the newer sum.
    if (m_target == target)
        m_target.reset();
}

int dragAutoScrollStepAt(const QRectF& region, const QPointF& pointer, Qt::Orientation along)
{
    const bool horizontal = along == Qt::Horizontal;
    const qreal across = horizontal ? pointer.y() : pointer.x();
    const qreal acrossStart = horizontal ? region.top() : region.left();
    const qreal acrossEnd = horizontal ? region.bottom() : region.right();
    // A pointer outside the region across the bar never scrolls, wherever it is along the bar.
    if (across < acrossStart || across > acrossEnd)
        return 0;
    const qreal position = horizontal ? pointer.x() : pointer.y();
    const qreal start = horizontal ? region.left() : region.top();
    const qreal end = horizontal ? region.right() : region.bottom();
    // The start edge is checked first, so where both edge zones overlap in a short region, the
    // step goes backwards.
    if (position <= start + dragAutoScrollEdge)
        return -dragAutoScrollStep;
    if (position >= end - dragAutoScrollEdge)
        return dragAutoScrollStep;
    return 0;
}

QString projectGroupTooltip(const QString& label, int taskCount, bool collapsed)
{
    // Only exactly one task reads "task"; zero reads "0 tasks".
    return label + u" · "_s + QString::number(taskCount) +
           (taskCount == 1 ? u" task"_s : u" tasks"_s) + u"\n"_s +
           (collapsed ? u"Expand"_s : u"Collapse"_s) + u" group · Drop a task here to move it"_s;
}

QString taskAgeLine(const ConversationListOrderRecord& record, qint64 nowMs)
{
    // The age always comes first; the conflict copy label and the open count are added only when
    // present.
    QStringList parts = {formatRelativeTime(record.lastActivityAt, nowMs)};
    if (const std::optional<QString> conflict = record.conflictCopyLabel())
        parts.append(*conflict);
    if (record.openDialogCount > 0)
        parts.append(QString::number(record.openDialogCount) + u" open"_s);
    return parts.join(u"  ·  "_s);
}

qreal centredOffset(qreal start, qreal extent, qreal viewportExtent, qreal maxOffset)
{
    // Example: an item at 500 that is 100 long, in a 300 viewport, gives 550 − 150 = 400, which is
    // then kept within [0, maxOffset].
    return std::clamp(start + extent / 2 - viewportExtent / 2, 0.0, std::max(0.0, maxOffset));
}

WorkspaceQuickSearchNotepadBarScope
quickSearchBarScope(const std::vector<NotepadProjectTabGroup>& groups,
                    const QSet<QString>& collapsedProjectIds, bool searchActive)
{
    WorkspaceQuickSearchNotepadBarScope scope;
    for (const NotepadProjectTabGroup& group : groups) {
        // Each group name is always listed, even when the group is collapsed; the true flag marks
        // a group entry and false marks a task.
        scope.entries.append({group.projectId, true, group.projectName});
        // While a search is active, the tasks of collapsed groups are listed as well.
        if (!searchActive && collapsedProjectIds.contains(group.projectId))
            continue;
        for (const ConversationListOrderRecord* record : group.conversations)
            scope.entries.append({record->id, false, record->derivedTitle});
    }
    return scope;
}

} // namespace vellora::notepad_task_bar
