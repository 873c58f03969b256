/*
 * Tracks one task drag at a time and the tasks already on their way to another project.
 * taskDragStarted records the dragged record and rebuilds the bars. Pointer positions from the
 * drag views or from the viewport filters go to taskDragMoved, which starts a timer-driven
 * auto-scroll of whichever bar is shown: the left list vertically, the top strip horizontally.
 * taskDragEnded stops the scrolling and clears the drag unless that task is mid-move, and
 * moveTaskToProject marks the task, asks the editor service to move it, then clears the marks and
 * rebuilds. setScrollRegions must run first: until then both regions are null and no scrolling
 * happens.
 */
#include "presentation/screens/notepad_mode/notepad_task_bar_drag.h"

#include "application/services/conversation_editor_service.h"
#include "core/utils/clock.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/notepad/notepad_task_bar_logic.h"
#include "presentation/screens/notepad_mode/notepad_task_bars.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace bar = notepad_task_bar;

NotepadTaskBarDrag::NotepadTaskBarDrag(const NotepadTaskBarServices& services, Bars bars,
                                       Clock& clock)
    : m_services(services)
    , m_bars(std::move(bars))
{
    // One timer serves every drag: it is started and stopped, never recreated, and each tick calls
    // advanceDragAutoScroll.
    m_dragAutoScrollTimer = clock.createTimer(this, [this] { advanceDragAutoScroll(); });
}

NotepadTaskBarDrag::~NotepadTaskBarDrag() = default;

void NotepadTaskBarDrag::setScrollRegions(ExactExtentListView& leftView, QScrollArea& strip)
{
    m_leftView = &leftView;
    m_strip = &strip;
    // The filters sit on the viewports, where Qt delivers the drag events of a scroll area's
    // contents.
    m_leftView->viewport()->installEventFilter(this);
    m_strip->viewport()->installEventFilter(this);
}

bool NotepadTaskBarDrag::eventFilter(QObject* watched, QEvent* event)
{
    // Drags over the bar's free space still drive the auto-scroll.
    const bool region = (m_strip && watched == m_strip->viewport()) ||
                        (m_leftView && watched == m_leftView->viewport());
    // Accepting only the enter keeps move events coming to this viewport, while each move is
    // ignored, so a drop onto free space is refused but the scroll still follows the pointer.
    if (region && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        taskDragMoved(static_cast<QWidget*>(watched)->mapToGlobal(drag->position().toPoint()));
        if (currentDrag(drag->mimeData(), drag->source()) && event->type() == QEvent::DragEnter)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true keeps the list and the strip from handling these drag events themselves.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void NotepadTaskBarDrag::taskDragStarted(const ConversationListOrderRecord& record)
{
    m_draggingConversationId = record.id;
    m_dragData = NotepadTaskDragData{record};
    m_bars.rebuild();
}

void NotepadTaskBarDrag::taskDragMoved(const QPoint& globalPosition)
{
    // With no drag of this screen, or before setScrollRegions, any running scroll stops.
    if (!m_dragData || !m_leftView || !m_strip) {
        stopDragAutoScroll();
        return;
    }
    const bool left = m_bars.isLeft();
    QWidget* region = left ? static_cast<QWidget*>(m_leftView) : m_strip;
    if (!region->isVisible()) {
        stopDragAutoScroll();
        return;
    }
    // The region's rectangle in global coordinates, matching the global pointer position it is
    // tested against.
    const QRectF rect(region->mapToGlobal(QPoint(0, 0)), region->size());
    const int step =
        bar::dragAutoScrollStepAt(rect, globalPosition, left ? Qt::Vertical : Qt::Horizontal);
    // A zero step from the helper stops the scrolling; any other step replaces the running one.
    if (step == 0) {
        stopDragAutoScroll();
        return;
    }
    m_dragAutoScrollStep = step;
    m_autoScrollLeftList = left;
    // The timer is only started when idle, so a stream of moves does not keep postponing the next
    // tick.
    if (!m_dragAutoScrollTimer->isActive())
        m_dragAutoScrollTimer->start(bar::dragAutoScrollIntervalMs);
}

void NotepadTaskBarDrag::advanceDragAutoScroll()
{
    if (m_dragAutoScrollStep == 0 || !m_leftView || !m_strip)
        return;
    if (m_autoScrollLeftList) {
        // The offset stays within 0 and the maximum: at offset 5 with a step of -20 the target is
        // 0, and the view only jumps when the target differs from where it is.
        const qreal target = std::clamp(m_leftView->scrollOffset() + m_dragAutoScrollStep, 0.0,
                                        m_leftView->maxScrollOffset());
        if (target != m_leftView->scrollOffset())
            m_leftView->jumpTo(target);
    } else {
        QScrollBar* scrollBar = m_strip->horizontalScrollBar();
        const int target =
            std::clamp(scrollBar->value() + m_dragAutoScrollStep, 0, scrollBar->maximum());
        if (target != scrollBar->value())
            scrollBar->setValue(target);
    }
    // Keeps running at the end of the list until the pointer leaves the edge or the drag ends.
    m_dragAutoScrollTimer->start(bar::dragAutoScrollIntervalMs);
}

void NotepadTaskBarDrag::stopDragAutoScroll()
{
    // Zeroing the step also makes a tick already under way do nothing.
    m_dragAutoScrollTimer->stop();
    m_dragAutoScrollStep = 0;
}

void NotepadTaskBarDrag::taskDragEnded(bool)
{
    stopDragAutoScroll();
    // A drop that moved the task has cleared the mark already; any other end (a refused drop
    // included) clears it here, or the empty groups of the drag would stay.
    if (m_draggingConversationId && !m_movingConversationIds.contains(*m_draggingConversationId)) {
        m_draggingConversationId.reset();
        m_dragData.reset();
        m_bars.rebuild();
    }
}

std::optional<NotepadTaskDragData> NotepadTaskBarDrag::currentDrag(const QMimeData* mime,
                                                                   QObject* source) const
{
    // Only a drag this screen started counts; what it carries is read from the screen's own
    // state, never from the dragged bytes.
    if (!m_dragData || !mime || !mime->hasFormat(mimeType) || source != this)
        return std::nullopt;
    // A copy of the record taken at the drag's start.
    return m_dragData;
}

bool NotepadTaskBarDrag::canMoveTaskToProject(const std::optional<NotepadTaskDragData>& data,
                                              const QString& projectId) const
{
    // Refused while the bars are blocked, onto the task's own project, or while that task is
    // already moving.
    if (!data || m_bars.isBlocked())
        return false;
    if (data->conversation.projectId == projectId)
        return false;
    return !m_movingConversationIds.contains(data->conversation.id);
}

void NotepadTaskBarDrag::moveTaskToProject(const NotepadTaskDragData& data,
                                           const QString& projectId, const QString& projectLabel)
{
    if (!canMoveTaskToProject(data, projectId))
        return;
    const QString id = data.conversation.id;
    ConversationEditorService& editor = m_services.editor;
    // Read before the service call, which gets it and may change the selection.
    const bool wasSelected = editor.selectedConversationId() == id;
    // The mark makes canMoveTaskToProject refuse a second drop of the same task and lets the
    // rebuild show it as moving.
    m_movingConversationIds.insert(id);
    // The target group opens so the moved task can be seen there.
    m_services.mode.expandProjectGroup(projectId);
    m_bars.rebuild();
    // The service call or the error report may destroy this object; every member access after them
    // checks `self` first.
    const QPointer<NotepadTaskBarDrag> self(this);
    try {
        editor.moveConversationToProject(id, projectId, wasSelected);
        if (wasSelected) {
            // A set project filter follows the moved task to its new project.
            if (editor.projectFilterId())
                editor.setProjectFilter(projectId);
            m_services.state.revealMovedConversation(id);
        }
    } catch (...) {
        // Any exception ends here: it is reported through showError when one is set, and not
        // rethrown.
        if (self && m_services.showError)
            m_services.showError(u"Could not move the task to "_s + projectLabel + u"."_s);
    }
    if (!self)
        return;
    // After success or failure alike the mark clears; the drag state clears here too, because
    // taskDragEnded left it while the task was moving.
    m_movingConversationIds.remove(id);
    if (m_draggingConversationId == id) {
        m_draggingConversationId.reset();
        m_dragData.reset();
    }
    m_bars.rebuild();
}

} // namespace vellora

#include "moc_notepad_task_bar_drag.cpp"
