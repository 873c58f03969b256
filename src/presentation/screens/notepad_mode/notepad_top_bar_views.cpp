/*
 * Builds the top bar's tab widget and the project group widget, which holds a chip and a row of
 * tabs. The group's setInputs turns project data into chip inputs and a reused pool of tabs. Each
 * tab gets its record, its active state, whether it may be dragged, and callbacks bound to that
 * record. Tabs then send presses, moves, releases and context menus back through those callbacks
 * and their drag starter. The tab row sits inside a box whose width is an animated value, so
 * collapsing or expanding moves the box's clipping edge while the tabs keep their size. Drop
 * events reach the drop target first; when its highlight flips, the chip is told and a light value
 * fades a tinted backdrop that the group paints.
 */
#include "presentation/screens/notepad_mode/notepad_top_bar_views.h"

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

// Horizontal tab layout in pixels, shared by sizeHint, placeButtons and paintEvent so that the
// measured width and the painted title area agree.
constexpr int tabPaddingLeft = 10;
constexpr int tabDotSize = 6;
constexpr int tabGap = 6;
constexpr int closeButtonSize = 22;

} // namespace

// --- tab -------------------------------------------------------------------------------------

NotepadTaskTab::NotepadTaskTab(const NotepadTaskBarLook& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    installPaintedItemAccessible<NotepadTaskTab, QAccessible::PageTab>();
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFixedSize(closeButtonSize, closeButtonSize);
    m_close->setIconSize(QSize(13, 13));
    m_close->setToolTip(u"Close tab"_s);
    m_close->setAccessibleName(u"Close tab"_s);
    m_close->setFocusPolicy(Qt::NoFocus);
    // The lambda reads m_actions when the button is clicked rather than copying the callback here,
    // so it always uses the actions from the latest setTask.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
}

NotepadTaskTab::~NotepadTaskTab() = default;

QFont NotepadTaskTab::titleFont() const
{
    return bar_paint::styled(m_look.theme.textTheme.labelMedium, 11.5, 400);
}

void NotepadTaskTab::setTask(const ConversationListOrderRecord& record, bool isActive, bool canDrag,
                             NotepadTaskActions actions, NotepadTaskDragHost* host)
{
    // Compared against the old record before it is overwritten; only the title and the pin affect
    // sizeHint, so geometry is invalidated only when one of them changes.
    const bool sizeChanges =
        record.derivedTitle != m_record.derivedTitle || record.pinned != m_record.pinned;
    // Taken before m_active is overwritten, so the accessibility event below fires only when the
    // selection actually flips.
    const bool selectionChanges = isActive != m_active;
    m_record = record;
    m_active = isActive;
    m_actions = std::move(actions);
    m_drag.setTask(record, canDrag, host, &m_look);
    setObjectName(u"notepadHorizontalTask-"_s + record.id);
    setAccessibleName(record.derivedTitle);
    m_close->setObjectName(u"notepadCloseTask-"_s + record.id);
    // With no close action the button stays visible but disabled.
    m_close->setEnabled(bool(m_actions.onClose));
    m_close->setIcon(
        app_icon::icon(u"close", notepadArgb(m_look.theme.colorScheme.onSurfaceVariant), 13));
    // The pin button is created when the record becomes pinned and deleted when it stops being
    // pinned, so m_pin is non-null exactly while the record is pinned.
    if (record.pinned && !m_pin) {
        m_pin = new ConversationPinButton(bar_paint::pinSize, m_look.clock, this);
        m_pin->show();
    } else if (!record.pinned && m_pin) {
        delete m_pin;
        m_pin = nullptr;
    }
    if (m_pin) {
        m_pin->setPinKey(u"notepadUnpinTask-"_s + record.id);
        m_pin->setTheme(m_look.theme);
        m_pin->setOnPressed(m_actions.onUnpin);
    }
    if (sizeChanges)
        updateGeometry();
    // Runs even without a resize, so a newly created pin gets its place at once.
    placeButtons();
    update();
    if (selectionChanges) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

OverflowAwareTextHoverHint::Configuration NotepadTaskTab::hoverHint() const
{
    return {m_record.derivedTitle, titleFont(), true, reservedWidth(),
            OverflowAwareTextHoverHintPlacement::below};
}

QSize NotepadTaskTab::sizeHint() const
{
    const qreal title = QFontMetricsF(titleFont()).horizontalAdvance(m_record.derivedTitle);
    // Example: an unpinned tab with an 80 px title gives 10+6+6+80+4+22+4 = 132. A 300 px title
    // gives 352, which is clamped to 230. An empty title gives 52, which is raised to 100.
    const qreal content = tabPaddingLeft + tabDotSize + tabGap + title + 4 +
                          (m_record.pinned ? bar_paint::pinSize + 4 : 0) + closeButtonSize + 4;
    return {std::clamp(static_cast<int>(std::ceil(content)), minimumWidth, maximumWidth), height};
}

void NotepadTaskTab::placeButtons()
{
    // The close button sits 4 px from the right edge, vertically centred: (30-22)/2 = 4. At width
    // 132 its x is 106. The pin goes 2 px to the left of it.
    const int closeX = width() - 4 - closeButtonSize;
    m_close->move(closeX, (height - closeButtonSize) / 2);
    if (m_pin)
        m_pin->move(closeX - 2 - bar_paint::pinSize, (height - bar_paint::pinSize) / 2);
}

void NotepadTaskTab::resizeEvent(QResizeEvent*)
{
    // Keeps both buttons anchored to the right edge whenever the width changes.
    placeButtons();
}

void NotepadTaskTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drag starter's opacity applies to everything painted below.
    painter.setOpacity(m_drag.opacity());
    const QRectF box(rect());
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
    // Fills are layered: surface first, then a 4% tint for inactive tabs and a 5% tint on hover.
    // The border is stronger on the active tab.
    const QPainterPath outer = bar::tabOuterPath(box);
    painter.fillPath(outer, notepadArgb(scheme.surface));
    if (!m_active)
        painter.fillPath(outer, notepadArgb(scheme.onSurface, 0.04));
    if (underMouse())
        painter.fillPath(outer, notepadArgb(scheme.onSurface, 0.05));
    bar::TabBorder({notepadArgb(scheme.onSurface, m_active ? 0.32 : 0.14), 0.75, false})
        .paint(painter, box);
    paintNotepadStatusDot(painter, QPointF(tabPaddingLeft + tabDotSize / 2.0, box.center().y()),
                          tabDotSize, m_record.status, m_record.openDialogCount, m_look.colors);
    const qreal textLeft = tabPaddingLeft + tabDotSize + tabGap;
    // The title stops 4 px before the pin, or before the close button when there is no pin.
    // Example: at width 132 unpinned, the text runs from 22 to 102, giving 80 px. The width is
    // clamped to zero when the tab is too narrow.
    const qreal textRight = (m_pin ? m_pin->x() : m_close->x()) - 4;
    bar_paint::drawElidedLine(
        painter, QRectF(textLeft, 0, std::max(0.0, textRight - textLeft), height),
        m_record.derivedTitle, titleFont(),
        m_active ? notepadArgb(scheme.onSurface) : notepadArgb(scheme.onSurfaceVariant));
}

void NotepadTaskTab::mousePressEvent(QMouseEvent* event)
{
    // Only the left button arms the drag. The event is accepted for every button, so presses do
    // not propagate to the parent.
    if (event->button() == Qt::LeftButton)
        m_drag.press(event->position().toPoint());
    event->accept();
}

void NotepadTaskTab::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(event->position().toPoint(), event->buttons());
}

void NotepadTaskTab::mouseReleaseEvent(QMouseEvent* event)
{
    // Selection fires only on a left release inside the tab, so a press that ends outside the tab
    // does not select.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_actions.onSelect) {
        m_actions.onSelect();
    }
}

void NotepadTaskTab::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a callback the context menu request is ignored.
    if (m_actions.onContextMenu)
        m_actions.onContextMenu(event->globalPos());
}

// --- top bar group ---------------------------------------------------------------------------

NotepadHorizontalProjectGroup::NotepadHorizontalProjectGroup(const NotepadTaskBarLook& look,
                                                             NotepadTaskDragHost& host,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_host(host)
    , m_dropLight(look.clock, bar_paint::lightChangeMs, *this)
    , m_tabsWidth(look.clock, bar_paint::collapseChangeMs, *this)
{
    // Lays out the chip and then the tab box. The box starts at width 0, and m_tabs is its child
    // but not in its layout, so the box clips the row instead of sizing it.
    setFixedHeight(NotepadTaskTab::height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_chip = new NotepadProjectGroupChip(look, true, this);
    row->addWidget(m_chip);
    m_tabsBox = new QWidget(this);
    m_tabsBox->setFixedSize(0, NotepadTaskTab::height);
    row->addWidget(m_tabsBox);
    // Anchored at the left: the box's right edge moves, the tabs stay where they are.
    m_tabs = new QWidget(m_tabsBox);
    auto* tabs = new QHBoxLayout(m_tabs);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(1);
    // Each animation frame applies the gliding width to the box.
    m_tabsWidth.setOnFrame([this] { m_tabsBox->setFixedWidth(tabsWidth()); });
}

int NotepadHorizontalProjectGroup::tabsWidth() const
{
    // Rounds the animated value to the nearest pixel.
    return static_cast<int>(std::lround(m_tabsWidth.value()));
}

void NotepadHorizontalProjectGroup::updateTabsWidth(bool animate)
{
    // adjustSize gives the row its natural width. The target width is 0 when no tabs are shown,
    // for example when the group is collapsed.
    m_tabs->adjustSize();
    m_tabsWidth.moveTo(m_tabWidgets.empty() ? 0 : m_tabs->width(), animate);
    // Sets the box to the current value right away: the final width when not animating, or the
    // animation's current position otherwise.
    m_tabsBox->setFixedWidth(tabsWidth());
}

void NotepadHorizontalProjectGroup::setInputs(Inputs inputs)
{
    // Taken before m_inputs is overwritten. The first call, or a switch to another project, makes
    // the width jump instead of glide.
    const bool sameGroup = m_hasInputs && inputs.group.projectId == m_inputs.group.projectId;
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    const NotepadProjectTabGroup& group = m_inputs.group;
    setObjectName(u"notepadHorizontalProjectGroup-"_s + group.projectId);
    m_drop.setProject(group.projectId, group.projectName, &m_host);
    NotepadProjectGroupChip::Inputs chip;
    chip.projectId = group.projectId;
    chip.label = group.projectName;
    chip.taskCount = static_cast<int>(group.conversations.size());
    chip.color = m_inputs.color;
    chip.collapsed = m_inputs.collapsed;
    // The chip's drop highlight follows the drop target's current state; event() updates it later
    // when the state changes.
    chip.isDropTarget = m_drop.isHighlighted();
    chip.onToggleCollapsed = m_inputs.onToggleCollapsed;
    // A non-interactive group gives the chip no context menu, and its tabs get no actions.
    if (m_inputs.interactive)
        chip.onContextMenu = m_inputs.onContextMenu;
    m_chip->setInputs(std::move(chip));

    // The pool grows or shrinks to the number of shown tabs, dropping entries from the back by
    // deleting their hint widgets.
    const std::size_t shown = m_inputs.collapsed ? 0 : group.conversations.size();
    while (m_tabWidgets.size() > shown) {
        delete m_tabWidgets.back().hint;
        m_tabWidgets.pop_back();
    }
    while (m_tabWidgets.size() < shown) {
        auto* tab = new NotepadTaskTab(m_look);
        auto* hint = new OverflowAwareTextHoverHint(tab, m_look.clock, m_tabs);
        m_tabs->layout()->addWidget(hint);
        hint->show();
        m_tabWidgets.push_back({hint, tab});
    }
    // Tabs are reused by position: tab i shows conversation i, whatever it showed before.
    for (std::size_t i = 0; i < shown; ++i) {
        const ConversationListOrderRecord& record = *group.conversations[i];
        NotepadTaskActions actions;
        if (m_inputs.interactive) {
            // Each bound action holds its own copy of the record. An empty callback yields an
            // empty action, which for close leaves the button disabled.
            const auto bind = [&record](const auto& callback) {
                return callback ? std::function<void()>([callback, record] { callback(record); })
                                : std::function<void()>();
            };
            actions.onSelect = bind(m_inputs.onSelectTask);
            actions.onClose = bind(m_inputs.onCloseTask);
            actions.onUnpin = bind(m_inputs.onUnpinTask);
            if (m_inputs.onTaskContextMenu) {
                actions.onContextMenu = [callback = m_inputs.onTaskContextMenu,
                                         record](const QPoint& at) {
                    callback(record, at);
                };
            }
        }
        // Dragging is refused when no predicate is given.
        const bool canDrag = m_inputs.canDragTask && m_inputs.canDragTask(record.id);
        const Tab& tab = m_tabWidgets[i];
        // An empty activeConversationId matches no tab, so no tab is then active.
        tab.tab->setTask(record, m_inputs.activeConversationId == record.id, canDrag,
                         std::move(actions), &m_host);
        tab.hint->setConfiguration(tab.tab->hoverHint());
        // A reused tab may have changed its width: the row of tabs must measure it anew now,
        // not once the hint's layout gets round to it.
        tab.hint->updateGeometry();
    }
    // Animates only when the same project is shown again and animateCollapse is set.
    updateTabsWidth(sameGroup && m_inputs.animateCollapse);
    update();
}

NotepadTaskTab* NotepadHorizontalProjectGroup::tabFor(const QString& conversationId) const
{
    // Linear search over the shown tabs, so it returns null for any task of a collapsed group.
    for (const Tab& tab : m_tabWidgets) {
        if (tab.tab->record().id == conversationId)
            return tab.tab;
    }
    return nullptr;
}

bool NotepadHorizontalProjectGroup::event(QEvent* event)
{
    // The drop target sees events before QWidget. Any event it handles is consumed, and the chip
    // and light are touched only when the highlight flips.
    const bool wasHighlighted = m_drop.isHighlighted();
    if (m_drop.handle(event)) {
        if (wasHighlighted != m_drop.isHighlighted()) {
            NotepadProjectGroupChip::Inputs chip = m_chip->inputs();
            chip.isDropTarget = m_drop.isHighlighted();
            m_chip->setInputs(std::move(chip));
            // The light fades toward 1 while highlighted and back toward 0 otherwise.
            m_dropLight.moveTo(m_drop.isHighlighted() ? 1 : 0, true);
        }
        return true;
    }
    return QWidget::event(event);
}

void NotepadHorizontalProjectGroup::paintEvent(QPaintEvent*)
{
    const double light = m_dropLight.value();
    // Nothing is painted once the light has faded out.
    if (light <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Winding fill merges the rounded rectangle with the square lower half into one outline, and
    // simplified() removes the overlap before filling. The tint reaches 14% of the group colour at
    // full light.
    path.setFillRule(Qt::WindingFill);
    const QRectF box(rect());
    path.addRoundedRect(box, 7, 7);
    // Square bottom corners.
    path.addRect(box.adjusted(0, box.height() / 2, 0, 0));
    painter.fillPath(path.simplified(), notepadArgb(m_inputs.color, 0.14 * light));
}

PaintedItemAccessibility NotepadTaskTab::accessibility()
{
    // Built from the current title, active state and actions, so it reflects the last setTask.
    return bar_paint::taskAccessibility(*this, m_record.derivedTitle, m_active, m_actions);
}

} // namespace vellora
