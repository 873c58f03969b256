#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "presentation/notepad/notepad_task_projection.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/overflow_aware_text_hover_hint.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;
class QDropEvent;

namespace vellora {

class Clock;
class ClockAnimation;
class ConversationPinButton;
struct PaintedItemAccessibility;

// What every view of the task bars draws with.
struct NotepadTaskBarLook
{
    Clock& clock;
    AppThemeData theme;
    StatusColorResolver colors;
};

// The task a drag carries. The drop reads it from the screen's own drag state, never from the
// dragged bytes.
struct NotepadTaskDragData
{
    ConversationListOrderRecord conversation;
};

// The screen's side of dragging tasks between projects: the views report, the screen decides.
class NotepadTaskDragHost
{
public:
    static inline const QString mimeType = QStringLiteral("application/x-vellora-notepad-task");

    virtual ~NotepadTaskDragHost() = default;
    // The object a drag belongs to; drops of other drags are refused.
    virtual QObject* dragOwner() = 0;
    virtual void taskDragStarted(const ConversationListOrderRecord& record) = 0;
    virtual void taskDragMoved(const QPoint& globalPosition) = 0;
    virtual void taskDragEnded(bool accepted) = 0;
    // The task being dragged, when the drag is this screen's own.
    virtual std::optional<NotepadTaskDragData> currentDrag(const QMimeData* mime,
                                                           QObject* source) const = 0;
    virtual bool canMoveTaskToProject(const std::optional<NotepadTaskDragData>& data,
                                      const QString& projectId) const = 0;
    virtual void moveTaskToProject(const NotepadTaskDragData& data, const QString& projectId,
                                   const QString& projectLabel) = 0;
};

// A number a view shows that glides to each new value over a fixed time on the clock (eased
// out), repainting the view on every frame: how strongly a drop target is lit, how far an arrow
// has turned, how wide a group's tabs are.
class NotepadAnimatedValue
{
public:
    NotepadAnimatedValue(Clock& clock, int durationMs, QWidget& view);

    double value() const;
    double target() const { return m_to; }
    bool isRunning() const;
    // Heads for `target` from what is shown now; without `animate` shows it at once.
    void moveTo(double target, bool animate);
    // Called after each frame, once the view repainted.
    void setOnFrame(std::function<void()> onFrame) { m_onFrame = std::move(onFrame); }

private:
    ClockAnimation* m_animation;
    double m_from = 0;
    double m_to = 0;
    std::function<void()> m_onFrame;
};

// An ARGB colour at `alpha` of its opacity.
QColor notepadArgb(quint32 argb, double alpha = 1.0);

// A circle in the status's accent; an executing task with open prompts gets an inner dot in
// OPEN's accent.
void paintNotepadStatusDot(QPainter& painter, const QPointF& center, qreal size,
                           const QString& status, int openCount, const StatusColorResolver& colors);

class NotepadStatusDot final : public QWidget
{
public:
    NotepadStatusDot(qreal size, QWidget* parent = nullptr);
    void setStatus(const QString& status, int openCount, const StatusColorResolver& colors);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    QString m_status;
    int m_openCount = 0;
    std::optional<StatusColorResolver> m_colors;
};

// The card that follows the pointer while a task is dragged.
QPixmap notepadTaskDragFeedback(const ConversationListOrderRecord& record,
                                const NotepadTaskBarLook& look, qreal devicePixelRatio);

// What a tab or row does on a click, a close, an unpin or a secondary click; a missing one is
// disabled.
struct NotepadTaskActions
{
    std::function<void()> onSelect{};
    std::function<void()> onClose{};
    std::function<void()> onUnpin{};
    std::function<void(const QPoint& globalPosition)> onContextMenu{};
};

// Starts a drag of a task once the pointer moved the platform's start distance with the button
// held; the view left behind shows faded while it runs.
class NotepadTaskDragStarter
{
public:
    explicit NotepadTaskDragStarter(QWidget& view)
        : m_view(view)
    {}
    void setTask(const ConversationListOrderRecord& record, bool canDrag, NotepadTaskDragHost* host,
                 const NotepadTaskBarLook* look);
    // Each returns true when it consumed the event.
    void press(const QPoint& position);
    bool move(const QPoint& position, Qt::MouseButtons buttons);
    bool isDragging() const { return m_dragging; }
    // Opacity of the view left behind.
    qreal opacity() const { return m_dragging ? 0.32 : 1.0; }

private:
    QWidget& m_view;
    ConversationListOrderRecord m_record;
    bool m_canDrag = false;
    NotepadTaskDragHost* m_host = nullptr;
    const NotepadTaskBarLook* m_look = nullptr;
    std::optional<QPoint> m_pressedAt;
    bool m_dragging = false;
};

// Takes drops of the screen's own task drags for one project and says whether one hovers
// that it would take.
class NotepadTaskDropTarget
{
public:
    explicit NotepadTaskDropTarget(QWidget& view);
    void setProject(const QString& projectId, const QString& projectLabel,
                    NotepadTaskDragHost* host);
    // Handles drag enter, move, leave and drop; true when the event was one of them.
    bool handle(QEvent* event);
    bool isHighlighted() const { return m_highlighted; }

private:
    void setHighlighted(bool highlighted);

    QWidget& m_view;
    QString m_projectId;
    QString m_projectLabel;
    NotepadTaskDragHost* m_host = nullptr;
    bool m_highlighted = false;
};

// The chip of a project group: toggles the group on a click; in the top bar it also opens the
// group menu on a secondary click.
class NotepadProjectGroupChip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 30;

    NotepadProjectGroupChip(const NotepadTaskBarLook& look, bool horizontal,
                            QWidget* parent = nullptr);

    struct Inputs
    {
        QString projectId;
        QString label;
        int taskCount = 0;
        quint32 color = 0;
        bool collapsed = false;
        bool isDropTarget = false;
        std::function<void()> onToggleCollapsed{};
        std::function<void(const QPoint& globalPosition)> onContextMenu{};
    };
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;

    const NotepadTaskBarLook& m_look;
    bool m_horizontal;
    Inputs m_inputs;
    bool m_hasInputs = false;
    // 1 while lit as a drop target; 1 while collapsed (the arrow turned to the right).
    NotepadAnimatedValue m_dropLight;
    NotepadAnimatedValue m_collapse;
};

} // namespace vellora
