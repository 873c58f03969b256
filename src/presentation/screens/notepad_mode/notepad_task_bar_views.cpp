/*
 * Implements the shared pieces that the task bar views draw and drag with. These are a number that
 * glides between values on the clock, the status dot, the card that follows a dragged task, the
 * logic that starts a drag and takes drops, and the project group chip. A view's drag starter
 * turns a press and a long enough move into a QDrag owned by the host's drag owner, and reports
 * the start and the end to the host. Drop targets ask the same host which drag is running and
 * whether it may move the task to their project, and light up to match. The chip drives its drop
 * light and its collapse arrow from two animated values, repainting on each clock frame.
 */
#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include "presentation/screens/notepad_mode/notepad_task_bar_paint.h"

#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "presentation/notepad/notepad_task_bar_logic.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/conversation_pin_button.h"
#include "presentation/widgets/painted_item_accessible.h"
#include "presentation/widgets/plain_text_tool_tip.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vellora {

namespace bar = notepad_task_bar;
namespace bar_paint = notepad_bar_paint;

// The animation is parented to the view, so the view deletes it. Each frame repaints the view
// first and only then calls the optional frame callback.
NotepadAnimatedValue::NotepadAnimatedValue(Clock& clock, int durationMs, QWidget& view)
    : m_animation(new ClockAnimation(clock, durationMs, &view))
{
    // The view is the connection's context object, so frames stop reaching this lambda once the
    // view is destroyed.
    QObject::connect(m_animation, &ClockAnimation::frame, &view, [this, &view] {
        view.update();
        if (m_onFrame)
            m_onFrame();
    });
}

double NotepadAnimatedValue::value() const
{
    // The shown value is the blend from the start point to the target at the animation's current
    // progress.
    return bar_paint::blendShare(m_from, m_to, m_animation->progress());
}

bool NotepadAnimatedValue::isRunning() const
{
    return m_animation->isRunning();
}

void NotepadAnimatedValue::moveTo(double target, bool animate)
{
    // A repeated target is skipped, except for an immediate move during a glide. moveTo(1, false)
    // while gliding to 1 still finishes at 1 at once.
    if (target == m_to && (animate || !isRunning()))
        return;
    // An animated move starts from what is shown now, so reversing halfway does not jump. An
    // immediate move sets start and target equal, so the value is the target whatever the
    // progress.
    m_from = animate ? value() : target;
    m_to = target;
    if (animate)
        m_animation->start();
    else
        m_animation->finish();
}

QColor notepadArgb(quint32 argb, double alpha)
{
    // An alpha of 1 or more passes the colour through unchanged. Anything lower scales its
    // opacity, so 0.5 on an opaque colour gives half opacity.
    return QColor::fromRgba(alpha >= 1.0 ? argb : argb::withAlphaFraction(argb, alpha));
}

// --- status dot ------------------------------------------------------------------------------

void paintNotepadStatusDot(QPainter& painter, const QPointF& center, qreal size,
                           const QString& status, int openCount, const StatusColorResolver& colors)
{
    // Saving and restoring returns the caller's pen, brush and hints afterwards. The drag card
    // relies on this when it draws its title after the dot.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(notepadArgb(colors.resolve(status).accent));
    painter.drawEllipse(center, size / 2, size / 2);
    // The inner dot appears only for an executing task with at least one open dialog. Its diameter
    // is capped at 3.5, so a size-8 dot gets a 3.5 core and a size-2 dot a 2 core.
    if (status == DialogStatus::executing && openCount >= 1) {
        const qreal inner = std::min<qreal>(size, 3.5);
        painter.setBrush(notepadArgb(colors.resolve(DialogStatus::open).accent));
        painter.drawEllipse(center, inner / 2, inner / 2);
    }
    painter.restore();
}

NotepadStatusDot::NotepadStatusDot(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    // The widget is fixed to the dot's diameter rounded up, so 7.5 gives an 8×8 widget.
    setFixedSize(sizeHint());
}

void NotepadStatusDot::setStatus(const QString& status, int openCount,
                                 const StatusColorResolver& colors)
{
    m_status = status;
    m_openCount = openCount;
    m_colors = colors;
    update();
}

QSize NotepadStatusDot::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

void NotepadStatusDot::paintEvent(QPaintEvent*)
{
    // Nothing is painted until setStatus has supplied colours.
    if (!m_colors)
        return;
    QPainter painter(this);
    paintNotepadStatusDot(painter, QRectF(rect()).center(), m_size, m_status, m_openCount,
                          *m_colors);
}

// --- drag feedback ---------------------------------------------------------------------------

QPixmap notepadTaskDragFeedback(const ConversationListOrderRecord& record,
                                const NotepadTaskBarLook& look, qreal devicePixelRatio)
{
    const QFont font = bar_paint::styled(look.theme.textTheme.labelMedium, 0, 400);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(record.derivedTitle);
    // The width is 12 padding, 8 dot, 7 gap, the title and 12 padding, clamped to 120–230. A 50 px
    // title gives 89, which becomes 120; a 250 px title gives 289, which becomes 230.
    const qreal width = std::clamp(12 + 8 + 7 + textWidth + 12, 120.0, 230.0);
    constexpr qreal shadow = 6;
    // A 6 px margin on every side holds the shadow, so the 30 px card needs a 42 px tall pixmap.
    const QSizeF size(width + 2 * shadow, 30 + 2 * shadow);
    // The pixel buffer is scaled by the device ratio, and the ratio is set on it so all drawing
    // below stays in logical units.
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(shadow, shadow, width, 30);
    // Three widening rings, shifted 2 px down, form the shadow. The outermost (i = 3) has alpha 18
    // and the innermost (i = 1) has alpha 54.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18 * (4 - i)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 8 + i, 8 + i);
    }
    painter.setBrush(notepadArgb(look.theme.colorScheme.surfaceContainerHigh));
    painter.drawRoundedRect(card, 8, 8);
    // The dot's centre sits at the 12 px padding plus its 4 px radius.
    paintNotepadStatusDot(painter, QPointF(card.left() + 12 + 4, card.center().y()), 8,
                          record.status, record.openDialogCount, look.colors);
    bar_paint::drawElidedLine(painter, card.adjusted(12 + 8 + 7, 0, -12, 0), record.derivedTitle,
                              font, notepadArgb(look.theme.colorScheme.onSurface));
    return pixmap;
}

// --- dragging --------------------------------------------------------------------------------

void NotepadTaskDragStarter::setTask(const ConversationListOrderRecord& record, bool canDrag,
                                     NotepadTaskDragHost* host, const NotepadTaskBarLook* look)
{
    m_record = record;
    m_canDrag = canDrag;
    m_host = host;
    m_look = look;
    // Turning dragging off drops a pending press, so a later move cannot start a drag.
    if (!canDrag)
        m_pressedAt.reset();
}

void NotepadTaskDragStarter::press(const QPoint& position)
{
    // A press is remembered only while the task may be dragged.
    m_pressedAt = m_canDrag ? std::optional<QPoint>(position) : std::nullopt;
}

bool NotepadTaskDragStarter::move(const QPoint& position, Qt::MouseButtons buttons)
{
    // A drag needs a remembered press, a held left button, a host and a look, and no drag already
    // running. The last condition keeps the nested drag loop from starting a second drag.
    if (!m_pressedAt || !(buttons & Qt::LeftButton) || !m_host || !m_look || m_dragging)
        return false;
    // Moves shorter than the platform's start distance, measured as a Manhattan length, do not
    // start a drag.
    if ((position - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Everything exec's nested loop might invalidate is copied first. The view is tracked by a
    // QPointer, and the host and the record are kept locally, because setTask may replace the
    // members during the drag.
    const QPoint hotSpot = *m_pressedAt;
    m_pressedAt.reset();
    QPointer<QWidget> view(&m_view);
    NotepadTaskDragHost* host = m_host;
    const ConversationListOrderRecord record = m_record;
    // While this flag is set, opacity() reports 0.32 for the view left behind and move() refuses
    // to start again.
    m_dragging = true;
    m_view.update();
    host->taskDragStarted(record);

    // The drag belongs to the screen, not to this view: a rebuild during the drag may remove
    // the view, the drag must go on.
    auto* drag = new QDrag(host->dragOwner());
    auto* mime = new QMimeData;
    mime->setData(NotepadTaskDragHost::mimeType, record.id.toUtf8());
    drag->setMimeData(mime);
    // If the view is already gone, the card is drawn at ratio 1.
    const qreal ratio = view ? view->devicePixelRatioF() : 1.0;
    const QPixmap feedback = notepadTaskDragFeedback(record, *m_look, ratio);
    drag->setPixmap(feedback);
    // The card has a 6 px shadow margin around it.
    drag->setHotSpot(QPoint(std::min(hotSpot.x(), 224) + 6, std::min(hotSpot.y(), 29) + 6));
    // exec blocks until the drop or the cancel. It returns MoveAction only when a target accepted
    // the move.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    drag->deleteLater();
    // The flag and the repaint are touched only while the view still exists.
    if (view) {
        m_dragging = false;
        view->update();
    }
    // The host always hears the end, and it is told the drag was accepted only for a completed
    // move.
    host->taskDragEnded(result == Qt::MoveAction);
    return true;
}

NotepadTaskDropTarget::NotepadTaskDropTarget(QWidget& view)
    : m_view(view)
{
    // The view starts accepting drops as soon as it gets a target.
    view.setAcceptDrops(true);
}

void NotepadTaskDropTarget::setProject(const QString& projectId, const QString& projectLabel,
                                       NotepadTaskDragHost* host)
{
    m_projectId = projectId;
    m_projectLabel = projectLabel;
    m_host = host;
}

void NotepadTaskDropTarget::setHighlighted(bool highlighted)
{
    // The view is repainted only when the highlight actually changes.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    m_view.update();
}

bool NotepadTaskDropTarget::handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!m_host) {
            drag->ignore();
            return true;
        }
        // Every enter and move is reported to the host in global coordinates, whether or not this
        // project would take the task.
        m_host->taskDragMoved(m_view.mapToGlobal(drag->position().toPoint()));
        const auto data = m_host->currentDrag(drag->mimeData(), drag->source());
        if (!data) {
            // Another program's drag, or one this screen did not start: refused outright.
            drag->ignore();
            setHighlighted(false);
            return true;
        }
        // The host decides per project, and the highlight follows its answer.
        const bool accepts = m_host->canMoveTaskToProject(data, m_projectId);
        setHighlighted(accepts);
        // Accepting the enter keeps the moves coming, so the auto-scroll follows the pointer.
        if (event->type() == QEvent::DragEnter)
            drag->acceptProposedAction();
        else if (accepts)
            drag->acceptProposedAction();
        else
            drag->ignore(m_view.rect());
        // A refused enter is still accepted, to keep the moves coming, but with IgnoreAction, so
        // releasing there does not count as a move. A refused move is ignored for the whole view
        // rectangle.
        if (event->type() == QEvent::DragEnter && !accepts)
            drag->setDropAction(Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragLeave:
        setHighlighted(false);
        return true;
    // The drop asks the host again rather than trusting the last highlight.
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setHighlighted(false);
        const auto data =
            m_host ? m_host->currentDrag(drop->mimeData(), drop->source()) : std::nullopt;
        // A drag is only found when the host exists, so m_host is non-null past this check.
        if (!data || !m_host->canMoveTaskToProject(data, m_projectId)) {
            drop->ignore();
            return true;
        }
        // Setting MoveAction makes the source's exec return MoveAction, which the starter reports
        // to the host as accepted.
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        m_host->moveTaskToProject(*data, m_projectId, m_projectLabel);
        return true;
    }
    default:
        // All other events are left to the view.
        return false;
    }
}

// --- group chip ------------------------------------------------------------------------------

NotepadProjectGroupChip::NotepadProjectGroupChip(const NotepadTaskBarLook& look, bool horizontal,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_horizontal(horizontal)
    , m_dropLight(look.clock, bar_paint::lightChangeMs, *this)
    , m_collapse(look.clock, bar_paint::collapseChangeMs, *this)
{
    // The chip is fixed at 30 px tall. The hover attribute makes the pointer's enter and leave
    // repaint the hover tint.
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QFont NotepadProjectGroupChip::labelFont() const
{
    // Labels use weight 600 in the top bar and 800 in the left bar.
    return bar_paint::styled(m_look.theme.textTheme.labelMedium, 0, m_horizontal ? 600 : 800);
}

QFont NotepadProjectGroupChip::countFont() const
{
    // The interface font's digits are tabular already.
    return bar_paint::styled(m_look.theme.textTheme.labelSmall, 9.5, 400);
}

void NotepadProjectGroupChip::setInputs(Inputs inputs)
{
    // A chip handed another project (a recycled row) shows it at once.
    const bool animate = m_hasInputs && inputs.projectId == m_inputs.projectId;
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    m_dropLight.moveTo(m_inputs.isDropTarget ? 1 : 0, animate);
    m_collapse.moveTo(m_inputs.collapsed ? 1 : 0, animate);
    setObjectName(u"notepadProjectGroupHeader-"_s + m_inputs.projectId);
    setAccessibleName(m_inputs.label);
    setToolTip(plainTextToolTip(
        bar::projectGroupTooltip(m_inputs.label, m_inputs.taskCount, m_inputs.collapsed)));
    // The label and count change the size hint, so the layout is asked to re-measure.
    updateGeometry();
    update();
}

QSize NotepadProjectGroupChip::sizeHint() const
{
    const qreal label = std::min<qreal>(
        QFontMetricsF(labelFont()).horizontalAdvance(m_inputs.label), m_horizontal ? 130 : 165);
    const qreal count =
        m_horizontal
            ? 0
            : QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_inputs.taskCount)) + 6;
    // The width is 8 padding, a 5 px dot and 6 px gap in the top bar only, the capped label, a 4
    // px gap, the count and its 6 px gap in the left bar only, a 14 px arrow and 8 padding. A top
    // bar label of 100 gives 8 + 11 + 100 + 4 + 14 + 8 = 145.
    const qreal width = 8 + (m_horizontal ? 5 + 6 : 0) + label + 4 + count + 14 + 8;
    return {static_cast<int>(std::ceil(width)), height};
}

void NotepadProjectGroupChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = notepadArgb(m_inputs.color);
    // Insetting by half a pixel keeps 1 px strokes on the pixel grid and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The left bar's chip is always tinted and outlined, stronger while lit as a drop target;
    // the top bar's shows the same light only as a drop target.
    const double light = m_dropLight.value();
    if (!m_horizontal || light > 0) {
        // The left bar starts from a resting tint (alpha 0.08, outline 0.35, 1 px) and the top bar
        // starts from nothing. Both glide to 0.22, 0.9 and 1.5 px at full light.
        const double base = m_horizontal ? 0 : 1;
        painter.setBrush(
            notepadArgb(m_inputs.color, bar_paint::blendShare(0.08 * base, 0.22, light)));
        painter.setPen(
            QPen(notepadArgb(m_inputs.color, bar_paint::blendShare(0.35 * base, 0.9, light)),
                 bar_paint::blendShare(m_horizontal ? 1.5 : 1.0, 1.5, light)));
        painter.drawRoundedRect(box, 7, 7);
    }
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(notepadArgb(m_look.theme.colorScheme.onSurface, 0.05));
        painter.drawRoundedRect(box, 7, 7);
    }
    qreal x = 8;
    if (m_horizontal) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(x + 2.5, height / 2.0), 2.5, 2.5);
        x += 5 + 6;
    }
    // The 14 px arrow box ends 8 px before the right edge.
    const qreal arrowLeft = width() - 8 - 14;
    const qreal countWidth =
        m_horizontal
            ? 0
            : QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_inputs.taskCount));
    // This mirrors the size hint: a 4 px gap before the arrow, and in the left bar the count plus
    // its 6 px gap.
    const qreal labelRight = arrowLeft - 4 - (m_horizontal ? 0 : countWidth + 6);
    // The label width is capped like the size hint, and never drops below zero when the chip is
    // squeezed.
    const qreal labelWidth = std::min<qreal>(labelRight - x, m_horizontal ? 130 : 165);
    bar_paint::drawElidedLine(painter, QRectF(x, 0, std::max(0.0, labelWidth), height),
                              m_inputs.label, labelFont(),
                              m_horizontal ? notepadArgb(m_look.theme.colorScheme.onSurfaceVariant)
                                           : notepadArgb(m_look.theme.colorScheme.primary));
    if (!m_horizontal) {
        painter.setFont(countFont());
        painter.setPen(notepadArgb(m_look.theme.hintColor));
        painter.drawText(QRectF(arrowLeft - 4 - countWidth, 0, countWidth, height),
                         Qt::AlignVCenter | Qt::AlignRight, QString::number(m_inputs.taskCount));
    }
    // Pointing down while expanded, a quarter turn anticlockwise (to the right) when collapsed.
    const QPointF arrowCenter(arrowLeft + 7, height / 2.0);
    painter.save();
    painter.translate(arrowCenter);
    // A collapse value of 0 leaves the arrow pointing down, and 1 turns it a full -90°.
    painter.rotate(-90 * m_collapse.value());
    app_icon::paint(painter, QRectF(-7, -7, 14, 14), u"expand_more",
                    notepadArgb(m_look.theme.colorScheme.onSurfaceVariant));
    painter.restore();
}

void NotepadProjectGroupChip::mouseReleaseEvent(QMouseEvent* event)
{
    // The toggle fires only when the release lands inside the chip, so sliding off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_inputs.onToggleCollapsed) {
        m_inputs.onToggleCollapsed();
    }
}

void NotepadProjectGroupChip::contextMenuEvent(QContextMenuEvent* event)
{
    // The context menu is offered only when the inputs provide a handler.
    if (m_inputs.onContextMenu)
        m_inputs.onContextMenu(event->globalPos());
}

} // namespace vellora
