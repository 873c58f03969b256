/*
 * Draws and drives the left bar's task rows and project group headers as self-painted widgets. A
 * row gets all its state through setInputs, which rebinds its drag starter and drop target, adds
 * or removes a pin button, places the pin after the title and repaints. paintEvent builds the card
 * from two animated values, the drop light and the active light, and then draws the status dot,
 * the elided title, the priority and an age line. Both widgets pass each event to their drop
 * target first, and they animate when its highlight flips. The header holds a chip and paints a
 * tinted rounded box whose edge bar widens while a drop hovers over it.
 */
#include "presentation/screens/notepad_mode/notepad_left_bar_views.h"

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

namespace {

// How long a row's look takes to change.
constexpr int rowLookChangeMs = 100;

} // namespace

// --- left bar row ----------------------------------------------------------------------------

NotepadVerticalTaskRow::NotepadVerticalTaskRow(const NotepadTaskBarLook& look,
                                               NotepadTaskDragHost& host, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_host(host)
    , m_dropLight(look.clock, rowLookChangeMs, *this)
    , m_activeLight(look.clock, rowLookChangeMs, *this)
{
    // Registers the ListItem accessible for this painted row; what it reads comes from
    // accessibility() below.
    installPaintedItemAccessible<NotepadVerticalTaskRow, QAccessible::ListItem>();
    // WA_Hover makes Qt repaint on mouse enter and leave, which the underMouse() wash in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

NotepadVerticalTaskRow::~NotepadVerticalTaskRow() = default;

QFont NotepadVerticalTaskRow::titleFont() const
{
    // The same font is used to measure the title in hoverHint and resizeEvent, so those
    // measurements match what is painted.
    return bar_paint::styled(m_look.theme.textTheme.bodySmall, 0, 400);
}

QFont NotepadVerticalTaskRow::smallFont() const
{
    // The interface font's digits are tabular already.
    return bar_paint::styled(m_look.theme.textTheme.labelSmall, 9.5, 400);
}

QString NotepadVerticalTaskRow::priorityText() const
{
    return QString::number(m_inputs.record.priority);
}

OverflowAwareTextHoverHint::Configuration NotepadVerticalTaskRow::hoverHint() const
{
    // The width kept free beside the title grows by the pin size when pinned, and by the
    // priority's width (rounded up) plus a 4 px gap; e.g. unpinned with priority "3" measuring 6.2
    // px gives 34 + 7 + 4 = 45.
    int reserved = 34 + (m_inputs.record.pinned ? bar_paint::pinSize : 0);
    if (m_inputs.showPriority) {
        reserved += static_cast<int>(
                        std::ceil(QFontMetricsF(smallFont()).horizontalAdvance(priorityText()))) +
                    4;
    }
    return {m_inputs.record.derivedTitle, titleFont(), true, reserved,
            OverflowAwareTextHoverHintPlacement::above};
}

void NotepadVerticalTaskRow::updateLook(bool animate)
{
    // A drop target shows the group's tint instead of the shown task's look.
    const bool lit = m_drop.isHighlighted();
    // The two lights are exclusive in their targets: the active light aims at 1 only when the row
    // is active and not lit, so a drop tint never sits on top of the raised card once animations
    // settle.
    m_dropLight.moveTo(lit ? 1 : 0, animate);
    m_activeLight.moveTo(!lit && m_inputs.isActive ? 1 : 0, animate);
}

void NotepadVerticalTaskRow::setInputs(Inputs inputs)
{
    // A recycled row handed another task shows it at once.
    const bool sameTask = !m_inputs.record.id.isEmpty() && inputs.record.id == m_inputs.record.id;
    // From here on only m_inputs is valid, since the argument was moved from.
    m_inputs = std::move(inputs);
    updateLook(sameTask);
    const ConversationListOrderRecord& record = m_inputs.record;
    setObjectName(u"notepadVerticalTask-"_s + record.id);
    setAccessibleName(record.derivedTitle);
    // Drag and drop are rebound on every call because the list recycles rows across tasks and
    // groups.
    m_drag.setTask(record, m_inputs.canDrag, &m_host, &m_look);
    m_drop.setProject(record.projectId, m_inputs.groupLabel, &m_host);
    // The pin button is created only for pinned tasks and deleted when the task is unpinned;
    // show() is needed because a child added to an already visible widget stays hidden otherwise.
    if (record.pinned && !m_pin) {
        m_pin = new ConversationPinButton(bar_paint::pinSize, m_look.clock, this);
        m_pin->show();
    } else if (!record.pinned && m_pin) {
        delete m_pin;
        m_pin = nullptr;
    }
    if (m_pin) {
        // Key, theme and unpin handler are reapplied on each bind, since a kept pin may now belong
        // to another task.
        m_pin->setPinKey(u"notepadUnpinTask-"_s + record.id);
        m_pin->setTheme(m_look.theme);
        m_pin->setOnPressed(m_inputs.actions.onUnpin);
    }
    // The title width may have changed, so the pin is repositioned; resizeEvent ignores its
    // argument, which makes the null call valid.
    resizeEvent(nullptr);
    update();
}

bool NotepadVerticalTaskRow::event(QEvent* event)
{
    const bool wasHighlighted = m_drop.isHighlighted();
    // An event the drop target consumes stops here, and the look animates only when the highlight
    // actually flipped.
    if (m_drop.handle(event)) {
        if (wasHighlighted != m_drop.isHighlighted())
            updateLook(true);
        return true;
    }
    return QWidget::event(event);
}

void NotepadVerticalTaskRow::resizeEvent(QResizeEvent*)
{
    if (!m_pin)
        return;
    // Matches the left edge of the title in paintEvent.
    const qreal titleLeft = 12 + 8 + 9;
    const qreal priority = m_inputs.showPriority
                               ? QFontMetricsF(smallFont()).horizontalAdvance(priorityText()) + 4
                               : 0;
    // This equals the title's room in paintEvent (titleRight - left), so the pin sits just after
    // the elided title; e.g. width 240 with no priority gives 197 - pinSize.
    const qreal maxTitle = width() - titleLeft - 10 - priority - bar_paint::pinSize - 4;
    const qreal title = std::min(
        maxTitle, QFontMetricsF(titleFont()).horizontalAdvance(m_inputs.record.derivedTitle));
    // A short title keeps the pin next to it, and a long one stops the pin at the right margin;
    // max(0) keeps it from moving left of the title on a very narrow row.
    m_pin->move(static_cast<int>(titleLeft + std::max(0.0, title) + 4), 9);
}

void NotepadVerticalTaskRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_drag.opacity());
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
    // The half-pixel inset puts the 1 px outline on pixel centres; the card leaves the last 3 px
    // of the row's extent as a gap.
    const QRectF card(0.5, 0.5, width() - 1, cardHeight - 1);
    const double active = m_activeLight.value();
    const double lit = m_dropLight.value();
    if (active > 0) {
        // Raised: a soft shadow under an opaque card tinted and outlined in the primary colour.
        painter.setPen(Qt::NoPen);
        // The shadow's alpha scales with the active light, e.g. active 0.5 gives lround(10) = 10,
        // and it is drawn 1.5 px lower than the card.
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(20 * active))));
        painter.drawRoundedRect(card.translated(0, 1.5), 9, 9);
        // An opaque surface fades in first so the primary tint and 70% outline on top are not
        // mixed with what lies behind the row.
        painter.setBrush(notepadArgb(scheme.surface, active));
        painter.drawRoundedRect(card, 9, 9);
        painter.setBrush(notepadArgb(scheme.primary, 0.12 * active));
        painter.setPen(QPen(notepadArgb(scheme.primary, 0.7 * active), 1));
        painter.drawRoundedRect(card, 9, 9);
    }
    if (lit > 0) {
        painter.setPen(Qt::NoPen);
        // The drop tint uses the group colour from the inputs, not the theme, so it matches the
        // group being dropped into.
        painter.setBrush(notepadArgb(m_inputs.color, 0.18 * lit));
        painter.drawRoundedRect(card, 9, 9);
    }
    // The hover wash is drawn only while neither light has any value left, so it never shows
    // through a fading card.
    if (active <= 0 && lit <= 0 && underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(notepadArgb(scheme.onSurface, 0.05));
        painter.drawRoundedRect(card, 9, 9);
    }
    const ConversationListOrderRecord& record = m_inputs.record;
    paintNotepadStatusDot(painter, QPointF(12 + 4, 17), 8, record.status, record.openDialogCount,
                          m_look.colors);
    const qreal left = 12 + 8 + 9;
    const QFont title = titleFont();
    const QFont small = smallFont();
    const qreal priorityWidth =
        m_inputs.showPriority ? QFontMetricsF(small).horizontalAdvance(priorityText()) : 0;
    const qreal right = width() - 10;
    // Room is kept for the priority and pin with 4 px gaps, the same amounts resizeEvent
    // subtracts.
    const qreal titleRight = right - (m_inputs.showPriority ? priorityWidth + 4 : 0) -
                             (m_pin ? bar_paint::pinSize + 4 : 0);
    const qreal titleHeight = QFontMetricsF(title).height();
    // max(0) turns a too-narrow row into an empty rect instead of a negative width.
    bar_paint::drawElidedLine(
        painter, QRectF(left, 8, std::max(0.0, titleRight - left), titleHeight),
        record.derivedTitle, title,
        m_inputs.isActive ? notepadArgb(scheme.onSurface) : notepadArgb(scheme.onSurface, 0.87));
    if (m_inputs.showPriority) {
        painter.setFont(small);
        // The priority is right-aligned against the same right margin and centred on the title's
        // line height.
        painter.setPen(notepadArgb(m_look.theme.hintColor));
        painter.drawText(QRectF(right - priorityWidth, 8, priorityWidth, titleHeight),
                         Qt::AlignRight | Qt::AlignVCenter, priorityText());
    }
    // The age is worked out at paint time: the bar repaints its rows as minutes pass.
    bar_paint::drawElidedLine(painter,
                              QRectF(left, 8 + titleHeight + 2, std::max(0.0, right - left),
                                     QFontMetricsF(small).height()),
                              bar::taskAgeLine(record, m_look.clock.nowMs()), small,
                              m_inputs.isActive ? notepadArgb(scheme.onSurfaceVariant)
                                                : notepadArgb(m_look.theme.hintColor));
}

void NotepadVerticalTaskRow::mousePressEvent(QMouseEvent* event)
{
    // Only a left press starts a possible drag; the press is accepted so it does not pass on to
    // the parent list.
    if (event->button() == Qt::LeftButton)
        m_drag.press(event->position().toPoint());
    event->accept();
}

void NotepadVerticalTaskRow::mouseMoveEvent(QMouseEvent* event)
{
    // The held buttons travel with the position, so the drag starter sees the state of the current
    // move.
    m_drag.move(event->position().toPoint(), event->buttons());
}

void NotepadVerticalTaskRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Selection needs a left release inside the card itself (above the 3 px gap) and inside the
    // row, so releasing after dragging away selects nothing; an empty onSelect, as in a blocked
    // list, does nothing.
    if (event->button() == Qt::LeftButton && event->position().y() < cardHeight &&
        rect().contains(event->position().toPoint()) && m_inputs.actions.onSelect) {
        m_inputs.actions.onSelect();
    }
}

void NotepadVerticalTaskRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu handler gets the global position so it can open the menu at the pointer.
    if (m_inputs.actions.onContextMenu)
        m_inputs.actions.onContextMenu(event->globalPos());
}

// --- left bar group header -------------------------------------------------------------------

NotepadVerticalProjectGroupHeader::NotepadVerticalProjectGroupHeader(const NotepadTaskBarLook& look,
                                                                     NotepadTaskDragHost& host,
                                                                     QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_host(host)
    , m_dropLight(look.clock, bar_paint::lightChangeMs, *this)
{
    // The chip is a Qt child of the header; its geometry is set in setInputs and again on each
    // resize.
    m_chip = new NotepadProjectGroupChip(look, false, this);
}

void NotepadVerticalProjectGroupHeader::setInputs(const NotepadProjectTabGroup& group,
                                                  quint32 color, bool collapsed,
                                                  std::function<void()> onToggleCollapsed)
{
    m_color = color;
    // When the header is rebound to another project, the light jumps to the current highlight
    // without animating.
    if (m_chip->inputs().projectId != group.projectId)
        m_dropLight.moveTo(m_drop.isHighlighted() ? 1 : 0, false);
    setObjectName(u"notepadVerticalProjectGroup-"_s + group.projectId);
    m_drop.setProject(group.projectId, group.projectName, &m_host);
    NotepadProjectGroupChip::Inputs chip;
    chip.projectId = group.projectId;
    chip.label = group.projectName;
    chip.taskCount = static_cast<int>(group.conversations.size());
    chip.color = color;
    chip.collapsed = collapsed;
    // The chip is also told whether the group is lit, so its own look follows the drop state.
    chip.isDropTarget = m_drop.isHighlighted();
    chip.onToggleCollapsed = std::move(onToggleCollapsed);
    m_chip->setInputs(std::move(chip));
    // Inset 4 px from the top and left to sit inside the box painted at y 4; the width is clamped
    // at 0.
    m_chip->setGeometry(4, 4, std::max(0, width() - 4), NotepadProjectGroupChip::height);
    update();
}

bool NotepadVerticalProjectGroupHeader::event(QEvent* event)
{
    const bool wasHighlighted = m_drop.isHighlighted();
    if (m_drop.handle(event)) {
        if (wasHighlighted != m_drop.isHighlighted()) {
            // The chip's current inputs are copied and reapplied with only the drop flag changed,
            // so label, count and toggle handler stay as they were.
            NotepadProjectGroupChip::Inputs chip = m_chip->inputs();
            chip.isDropTarget = m_drop.isHighlighted();
            m_chip->setInputs(std::move(chip));
            m_dropLight.moveTo(m_drop.isHighlighted() ? 1 : 0, true);
        }
        return true;
    }
    if (event->type() == QEvent::Resize)
        m_chip->setGeometry(4, 4, std::max(0, width() - 4), NotepadProjectGroupChip::height);
    return QWidget::event(event);
}

void NotepadVerticalProjectGroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box starts 4 px down, and the header's extent is the chip height plus 7, which leaves 3
    // px below.
    const QRectF box(0, 4, width(), NotepadProjectGroupChip::height);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.fillPath(clip, notepadArgb(m_color, 0.06));
    // Clipping to the rounded path keeps the square edge bar inside the box's rounded corners.
    painter.setClipPath(clip);
    // The edge bar widens and turns opaque while the group is lit as a drop target.
    const double light = m_dropLight.value();
    // Width and opacity move with the light, from 2 px at 0.7 alpha to 3 px fully opaque.
    painter.fillRect(
        QRectF(box.left(), box.top(), bar_paint::blendShare(2, 3, light), box.height()),
        notepadArgb(m_color, bar_paint::blendShare(0.7, 1.0, light)));
}

PaintedItemAccessibility NotepadVerticalTaskRow::accessibility()
{
    // Passes the title, the active flag and the same actions the mouse uses, so a screen reader
    // can select and open the menu too.
    return bar_paint::taskAccessibility(*this, m_inputs.record.derivedTitle, m_inputs.isActive,
                                        m_inputs.actions);
}

} // namespace vellora
