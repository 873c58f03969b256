#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "domain/models/conversation_list_order_record.h"
#include "presentation/notepad/notepad_task_projection.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

namespace vellora {

// The decisions of the notepad task bars that need no widget: colours, the tab shape, which tab
// takes over when tabs close, sizes and scroll steps.
namespace notepad_task_bar {

inline const QString defaultProjectId = QStringLiteral("project_no_project");

// The ARGB colour of a project's group: the same id always gets the same of eight colours; the
// default project takes `defaultProjectColor`.
quint32 projectGroupColor(const QString& projectId, quint32 defaultProjectColor);

// The shape of a tab: straight sides leaning slightly inwards and small rounded top corners.
// Open: from the bottom-left corner over the top to the bottom-right corner, no bottom line.
QPainterPath tabOutline(const QRectF& rect);
// The outline closed along the bottom: what a tab fills and clips to.
QPainterPath tabOuterPath(const QRectF& rect);

// A tab's border: one side of a colour, width and style.
struct TabBorderSide
{
    QColor color;
    qreal width = 0;
    bool none = false;
    bool operator==(const TabBorderSide&) const = default;
};

class TabBorder
{
public:
    explicit TabBorder(TabBorderSide side = {})
        : m_side(side)
    {}
    const TabBorderSide& side() const { return m_side; }
    TabBorder copyWith(const TabBorderSide& side) const { return TabBorder(side); }
    TabBorder scaled(qreal factor) const;
    // Strokes the open outline inside `rect`; nothing for a side of width 0 or style none.
    void paint(QPainter& painter, const QRectF& rect) const;
    bool paintsOutline(const QRectF& rect) const;

private:
    TabBorderSide m_side;
};

// The tab that takes over when `closing` closes while selected: none when it is the only one,
// else the one after it, else the one before it. None when `closing` is not open.
std::optional<QString> successorOfClosedTab(const QStringList& openIds, const QString& closing);
// The tab that takes over when all of `group` close: the first after the group's last tab that
// is outside the group, else the nearest before its first tab.
std::optional<QString> successorOfClosedGroup(const QStringList& openIds, const QStringList& group);

// The left bar: 24 % of the window, within 172 ... 252 px.
int leftTaskBarWidth(int windowWidth);

// Where wheel turns take the tab strip: turns in quick succession add up to one target.
class WheelScrollTarget
{
public:
    // The offset to animate to for a turn of `delta`, or none when it changes nothing.
    std::optional<qreal> turn(qreal delta, qreal currentOffset, qreal maxOffset);
    // An animation to `target` ended: the sum starts anew unless a later turn moved it.
    void animationEnded(qreal target);
    void clear() { m_target.reset(); }
    std::optional<qreal> target() const { return m_target; }

private:
    std::optional<qreal> m_target;
};

inline constexpr qreal buttonScrollDistance = 220;
inline constexpr int dragAutoScrollEdge = 34;
inline constexpr int dragAutoScrollStep = 7;
inline constexpr int dragAutoScrollIntervalMs = 16;

// The auto-scroll step while a drag is at `pointer`: −7 or +7 within 34 px of either end of
// `region` along the bar, 0 elsewhere or off the bar across it.
int dragAutoScrollStepAt(const QRectF& region, const QPointF& pointer, Qt::Orientation along);

// "Website · 3 tasks" and, below, what a click and a drop do.
QString projectGroupTooltip(const QString& label, int taskCount, bool collapsed);
// The age, the conflict copy and the open prompts of a left-bar row, joined by "  ·  ".
QString taskAgeLine(const ConversationListOrderRecord& record, qint64 nowMs);

// The offset that puts the middle of an item (from `start`, `extent` long) in the middle of a
// viewport `viewportExtent` long, kept within [0, maxOffset].
qreal centredOffset(qreal start, qreal extent, qreal viewportExtent, qreal maxOffset);

// What find-in-view may search in a bar: each group's name, then the titles of its tasks when
// they show (the group is expanded, or a search lists every hit).
WorkspaceQuickSearchNotepadBarScope
quickSearchBarScope(const std::vector<NotepadProjectTabGroup>& groups,
                    const QSet<QString>& collapsedProjectIds, bool searchActive);

} // namespace notepad_task_bar

} // namespace vellora
