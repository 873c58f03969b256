#pragma once

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace vellora {

class Clock;
class ClockTimer;
class ExactExtentListView;
struct NotepadTaskBarServices;

// Moving tasks between projects by dragging their tabs or rows: what is being dragged, which
// tasks are on their way to another project, and the auto-scroll near the shown bar's ends.
class NotepadTaskBarDrag final : public QObject, public NotepadTaskDragHost
{
    Q_OBJECT

public:
    // What the drag asks of the bars it serves.
    struct Bars
    {
        std::function<bool()> isLeft{};
        std::function<bool()> isBlocked{};
        std::function<void()> rebuild{};
    };

    // `services` outlives the drag.
    NotepadTaskBarDrag(const NotepadTaskBarServices& services, Bars bars, Clock& clock);
    ~NotepadTaskBarDrag() override;

    // The lists that scroll during a drag; drags over their free space drive the scrolling too.
    void setScrollRegions(ExactExtentListView& leftView, QScrollArea& strip);

    std::optional<QString> draggingConversationId() const { return m_draggingConversationId; }
    bool isMoving(const QString& conversationId) const
    {
        return m_movingConversationIds.contains(conversationId);
    }
    const QSet<QString>& movingConversationIds() const { return m_movingConversationIds; }

    void advanceDragAutoScroll();
    void stopDragAutoScroll();
    int dragAutoScrollStep() const { return m_dragAutoScrollStep; }

    // NotepadTaskDragHost
    QObject* dragOwner() override { return this; }
    void taskDragStarted(const ConversationListOrderRecord& record) override;
    void taskDragMoved(const QPoint& globalPosition) override;
    void taskDragEnded(bool accepted) override;
    std::optional<NotepadTaskDragData> currentDrag(const QMimeData* mime,
                                                   QObject* source) const override;
    bool canMoveTaskToProject(const std::optional<NotepadTaskDragData>& data,
                              const QString& projectId) const override;
    void moveTaskToProject(const NotepadTaskDragData& data, const QString& projectId,
                           const QString& projectLabel) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const NotepadTaskBarServices& m_services;
    Bars m_bars;
    ExactExtentListView* m_leftView = nullptr;
    QScrollArea* m_strip = nullptr;

    std::optional<QString> m_draggingConversationId;
    std::optional<NotepadTaskDragData> m_dragData;
    QSet<QString> m_movingConversationIds;
    std::unique_ptr<ClockTimer> m_dragAutoScrollTimer;
    int m_dragAutoScrollStep = 0;
    bool m_autoScrollLeftList = false;
};

} // namespace vellora
