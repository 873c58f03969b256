#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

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

namespace {

constexpr int tabPaddingLeft = 10;
constexpr int tabDotSize = 6;
constexpr int tabGap = 6;
constexpr int closeButtonSize = 22;
constexpr int pinSize = 12;
// How long lights, the collapse and a row's look take to change.
constexpr int lightChangeMs = 110;
constexpr int collapseChangeMs = 140;
constexpr int rowLookChangeMs = 100;

double blendShare(double from, double to, double share)
{
    return from + (to - from) * share;
}

QFont styled(AppTextStyle style, double size, int weight)
{
    if (size > 0)
        style.size = size;
    style.weight = weight;
    style.letterSpacing = 0;
    return appTextFont(QApplication::font(), style);
}

// Titles and names are the user's text: painted as they are, never as markup or mnemonics.
void drawElidedLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                    const QColor& color, Qt::Alignment alignment = Qt::AlignVCenter)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | alignment | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

// A task's tab or row: named by its title, selected while its task is shown; its press
// selects the task and its menu action opens the task menu.
PaintedItemAccessibility notepadTaskAccessibility(QWidget& item, const QString& title,
                                                  bool selected, const NotepadTaskActions& actions)
{
    return {.name = title,
            .selected = selected,
            .press = actions.onSelect,
            .hasMenu = true,
            .showMenu = actions.onContextMenu
                            ? std::function<void()>([&item, menu = actions.onContextMenu] {
                                  menu(item.mapToGlobal(item.rect().center()));
                              })
                            : std::function<void()>()};
}

} // namespace

NotepadAnimatedValue::NotepadAnimatedValue(Clock& clock, int durationMs, QWidget& view)
    : m_animation(new ClockAnimation(clock, durationMs, &view))
{
    QObject::connect(m_animation, &ClockAnimation::frame, &view, [this, &view] {
        view.update();
        if (m_onFrame)
            m_onFrame();
    });
}

double NotepadAnimatedValue::value() const
{
    return blendShare(m_from, m_to, m_animation->progress());
}

bool NotepadAnimatedValue::isRunning() const
{
    return m_animation->isRunning();
}

void NotepadAnimatedValue::moveTo(double target, bool animate)
{
    if (target == m_to && (animate || !isRunning()))
        return;
    m_from = animate ? value() : target;
    m_to = target;
    if (animate)
        m_animation->start();
    else
        m_animation->finish();
}

QColor notepadArgb(quint32 argb, double alpha)
{
    return QColor::fromRgba(alpha >= 1.0 ? argb : argb::withAlphaFraction(argb, alpha));
}

// --- status dot ------------------------------------------------------------------------------

void paintNotepadStatusDot(QPainter& painter, const QPointF& center, qreal size,
                           const QString& status, int openCount, const StatusColorResolver& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(notepadArgb(colors.resolve(status).accent));
    painter.drawEllipse(center, size / 2, size / 2);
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
    const QFont font = styled(look.theme.textTheme.labelMedium, 0, 400);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(record.derivedTitle);
    const qreal width = std::clamp(12 + 8 + 7 + textWidth + 12, 120.0, 230.0);
    constexpr qreal shadow = 6;
    const QSizeF size(width + 2 * shadow, 30 + 2 * shadow);
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(shadow, shadow, width, 30);
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 18 * (4 - i)));
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 8 + i, 8 + i);
    }
    painter.setBrush(notepadArgb(look.theme.colorScheme.surfaceContainerHigh));
    painter.drawRoundedRect(card, 8, 8);
    paintNotepadStatusDot(painter, QPointF(card.left() + 12 + 4, card.center().y()), 8,
                          record.status, record.openDialogCount, look.colors);
    drawElidedLine(painter, card.adjusted(12 + 8 + 7, 0, -12, 0), record.derivedTitle, font,
                   notepadArgb(look.theme.colorScheme.onSurface));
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
    if (!canDrag)
        m_pressedAt.reset();
}

void NotepadTaskDragStarter::press(const QPoint& position)
{
    m_pressedAt = m_canDrag ? std::optional<QPoint>(position) : std::nullopt;
}

bool NotepadTaskDragStarter::move(const QPoint& position, Qt::MouseButtons buttons)
{
    if (!m_pressedAt || !(buttons & Qt::LeftButton) || !m_host || !m_look || m_dragging)
        return false;
    if ((position - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    const QPoint hotSpot = *m_pressedAt;
    m_pressedAt.reset();
    QPointer<QWidget> view(&m_view);
    NotepadTaskDragHost* host = m_host;
    const ConversationListOrderRecord record = m_record;
    m_dragging = true;
    m_view.update();
    host->taskDragStarted(record);

    // The drag belongs to the screen, not to this view: a rebuild during the drag may remove
    // the view, the drag must go on.
    auto* drag = new QDrag(host->dragOwner());
    auto* mime = new QMimeData;
    mime->setData(NotepadTaskDragHost::mimeType, record.id.toUtf8());
    drag->setMimeData(mime);
    const qreal ratio = view ? view->devicePixelRatioF() : 1.0;
    const QPixmap feedback = notepadTaskDragFeedback(record, *m_look, ratio);
    drag->setPixmap(feedback);
    // The card has a 6 px shadow margin around it.
    drag->setHotSpot(QPoint(std::min(hotSpot.x(), 224) + 6, std::min(hotSpot.y(), 29) + 6));
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    drag->deleteLater();
    if (view) {
        m_dragging = false;
        view->update();
    }
    host->taskDragEnded(result == Qt::MoveAction);
    return true;
}

NotepadTaskDropTarget::NotepadTaskDropTarget(QWidget& view)
    : m_view(view)
{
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
        m_host->taskDragMoved(m_view.mapToGlobal(drag->position().toPoint()));
        const auto data = m_host->currentDrag(drag->mimeData(), drag->source());
        if (!data) {
            // Another program's drag, or one this screen did not start: refused outright.
            drag->ignore();
            setHighlighted(false);
            return true;
        }
        const bool accepts = m_host->canMoveTaskToProject(data, m_projectId);
        setHighlighted(accepts);
        // Accepting the enter keeps the moves coming, so the auto-scroll follows the pointer.
        if (event->type() == QEvent::DragEnter)
            drag->acceptProposedAction();
        else if (accepts)
            drag->acceptProposedAction();
        else
            drag->ignore(m_view.rect());
        if (event->type() == QEvent::DragEnter && !accepts)
            drag->setDropAction(Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragLeave:
        setHighlighted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setHighlighted(false);
        const auto data =
            m_host ? m_host->currentDrag(drop->mimeData(), drop->source()) : std::nullopt;
        if (!data || !m_host->canMoveTaskToProject(data, m_projectId)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        m_host->moveTaskToProject(*data, m_projectId, m_projectLabel);
        return true;
    }
    default:
        return false;
    }
}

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
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
}

NotepadTaskTab::~NotepadTaskTab() = default;

QFont NotepadTaskTab::titleFont() const
{
    return styled(m_look.theme.textTheme.labelMedium, 11.5, 400);
}

void NotepadTaskTab::setTask(const ConversationListOrderRecord& record, bool isActive, bool canDrag,
                             NotepadTaskActions actions, NotepadTaskDragHost* host)
{
    const bool sizeChanges =
        record.derivedTitle != m_record.derivedTitle || record.pinned != m_record.pinned;
    const bool selectionChanges = isActive != m_active;
    m_record = record;
    m_active = isActive;
    m_actions = std::move(actions);
    m_drag.setTask(record, canDrag, host, &m_look);
    setObjectName(u"notepadHorizontalTask-"_s + record.id);
    setAccessibleName(record.derivedTitle);
    m_close->setObjectName(u"notepadCloseTask-"_s + record.id);
    m_close->setEnabled(bool(m_actions.onClose));
    m_close->setIcon(
        app_icon::icon(u"close", notepadArgb(m_look.theme.colorScheme.onSurfaceVariant), 13));
    if (record.pinned && !m_pin) {
        m_pin = new ConversationPinButton(pinSize, m_look.clock, this);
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
    const qreal content = tabPaddingLeft + tabDotSize + tabGap + title + 4 +
                          (m_record.pinned ? pinSize + 4 : 0) + closeButtonSize + 4;
    return {std::clamp(static_cast<int>(std::ceil(content)), minimumWidth, maximumWidth), height};
}

void NotepadTaskTab::placeButtons()
{
    const int closeX = width() - 4 - closeButtonSize;
    m_close->move(closeX, (height - closeButtonSize) / 2);
    if (m_pin)
        m_pin->move(closeX - 2 - pinSize, (height - pinSize) / 2);
}

void NotepadTaskTab::resizeEvent(QResizeEvent*)
{
    placeButtons();
}

void NotepadTaskTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_drag.opacity());
    const QRectF box(rect());
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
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
    const qreal textRight = (m_pin ? m_pin->x() : m_close->x()) - 4;
    drawElidedLine(painter, QRectF(textLeft, 0, std::max(0.0, textRight - textLeft), height),
                   m_record.derivedTitle, titleFont(),
                   m_active ? notepadArgb(scheme.onSurface) : notepadArgb(scheme.onSurfaceVariant));
}

void NotepadTaskTab::mousePressEvent(QMouseEvent* event)
{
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_actions.onSelect) {
        m_actions.onSelect();
    }
}

void NotepadTaskTab::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_actions.onContextMenu)
        m_actions.onContextMenu(event->globalPos());
}

// --- group chip ------------------------------------------------------------------------------

NotepadProjectGroupChip::NotepadProjectGroupChip(const NotepadTaskBarLook& look, bool horizontal,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_horizontal(horizontal)
    , m_dropLight(look.clock, lightChangeMs, *this)
    , m_collapse(look.clock, collapseChangeMs, *this)
{
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QFont NotepadProjectGroupChip::labelFont() const
{
    return styled(m_look.theme.textTheme.labelMedium, 0, m_horizontal ? 600 : 800);
}

QFont NotepadProjectGroupChip::countFont() const
{
    // The interface font's digits are tabular already.
    return styled(m_look.theme.textTheme.labelSmall, 9.5, 400);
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
    const qreal width = 8 + (m_horizontal ? 5 + 6 : 0) + label + 4 + count + 14 + 8;
    return {static_cast<int>(std::ceil(width)), height};
}

void NotepadProjectGroupChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = notepadArgb(m_inputs.color);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The left bar's chip is always tinted and outlined, stronger while lit as a drop target;
    // the top bar's shows the same light only as a drop target.
    const double light = m_dropLight.value();
    if (!m_horizontal || light > 0) {
        const double base = m_horizontal ? 0 : 1;
        painter.setBrush(notepadArgb(m_inputs.color, blendShare(0.08 * base, 0.22, light)));
        painter.setPen(QPen(notepadArgb(m_inputs.color, blendShare(0.35 * base, 0.9, light)),
                            blendShare(m_horizontal ? 1.5 : 1.0, 1.5, light)));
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
    const qreal arrowLeft = width() - 8 - 14;
    const qreal countWidth =
        m_horizontal
            ? 0
            : QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_inputs.taskCount));
    const qreal labelRight = arrowLeft - 4 - (m_horizontal ? 0 : countWidth + 6);
    const qreal labelWidth = std::min<qreal>(labelRight - x, m_horizontal ? 130 : 165);
    drawElidedLine(painter, QRectF(x, 0, std::max(0.0, labelWidth), height), m_inputs.label,
                   labelFont(),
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
    painter.rotate(-90 * m_collapse.value());
    app_icon::paint(painter, QRectF(-7, -7, 14, 14), u"expand_more",
                    notepadArgb(m_look.theme.colorScheme.onSurfaceVariant));
    painter.restore();
}

void NotepadProjectGroupChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_inputs.onToggleCollapsed) {
        m_inputs.onToggleCollapsed();
    }
}

void NotepadProjectGroupChip::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_inputs.onContextMenu)
        m_inputs.onContextMenu(event->globalPos());
}

// --- top bar group ---------------------------------------------------------------------------

NotepadHorizontalProjectGroup::NotepadHorizontalProjectGroup(const NotepadTaskBarLook& look,
                                                             NotepadTaskDragHost& host,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_host(host)
    , m_dropLight(look.clock, lightChangeMs, *this)
    , m_tabsWidth(look.clock, collapseChangeMs, *this)
{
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
    m_tabsWidth.setOnFrame([this] { m_tabsBox->setFixedWidth(tabsWidth()); });
}

int NotepadHorizontalProjectGroup::tabsWidth() const
{
    return static_cast<int>(std::lround(m_tabsWidth.value()));
}

void NotepadHorizontalProjectGroup::updateTabsWidth(bool animate)
{
    m_tabs->adjustSize();
    m_tabsWidth.moveTo(m_tabWidgets.empty() ? 0 : m_tabs->width(), animate);
    m_tabsBox->setFixedWidth(tabsWidth());
}

void NotepadHorizontalProjectGroup::setInputs(Inputs inputs)
{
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
    chip.isDropTarget = m_drop.isHighlighted();
    chip.onToggleCollapsed = m_inputs.onToggleCollapsed;
    if (m_inputs.interactive)
        chip.onContextMenu = m_inputs.onContextMenu;
    m_chip->setInputs(std::move(chip));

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
    for (std::size_t i = 0; i < shown; ++i) {
        const ConversationListOrderRecord& record = group.conversations[i];
        NotepadTaskActions actions;
        if (m_inputs.interactive) {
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
        const bool canDrag = m_inputs.canDragTask && m_inputs.canDragTask(record.id);
        const Tab& tab = m_tabWidgets[i];
        tab.tab->setTask(record, m_inputs.activeConversationId == record.id, canDrag,
                         std::move(actions), &m_host);
        tab.hint->setConfiguration(tab.tab->hoverHint());
        // A reused tab may have changed its width: the row of tabs must measure it anew now,
        // not once the hint's layout gets round to it.
        tab.hint->updateGeometry();
    }
    updateTabsWidth(sameGroup && m_inputs.animateCollapse);
    update();
}

NotepadTaskTab* NotepadHorizontalProjectGroup::tabFor(const QString& conversationId) const
{
    for (const Tab& tab : m_tabWidgets) {
        if (tab.tab->record().id == conversationId)
            return tab.tab;
    }
    return nullptr;
}

bool NotepadHorizontalProjectGroup::event(QEvent* event)
{
    const bool wasHighlighted = m_drop.isHighlighted();
    if (m_drop.handle(event)) {
        if (wasHighlighted != m_drop.isHighlighted()) {
            NotepadProjectGroupChip::Inputs chip = m_chip->inputs();
            chip.isDropTarget = m_drop.isHighlighted();
            m_chip->setInputs(std::move(chip));
            m_dropLight.moveTo(m_drop.isHighlighted() ? 1 : 0, true);
        }
        return true;
    }
    return QWidget::event(event);
}

void NotepadHorizontalProjectGroup::paintEvent(QPaintEvent*)
{
    const double light = m_dropLight.value();
    if (light <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QRectF box(rect());
    path.addRoundedRect(box, 7, 7);
    // Square bottom corners.
    path.addRect(box.adjusted(0, box.height() / 2, 0, 0));
    painter.fillPath(path.simplified(), notepadArgb(m_inputs.color, 0.14 * light));
}

// --- left bar row ----------------------------------------------------------------------------

NotepadVerticalTaskRow::NotepadVerticalTaskRow(const NotepadTaskBarLook& look,
                                               NotepadTaskDragHost& host, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_host(host)
    , m_dropLight(look.clock, rowLookChangeMs, *this)
    , m_activeLight(look.clock, rowLookChangeMs, *this)
{
    installPaintedItemAccessible<NotepadVerticalTaskRow, QAccessible::ListItem>();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

NotepadVerticalTaskRow::~NotepadVerticalTaskRow() = default;

QFont NotepadVerticalTaskRow::titleFont() const
{
    return styled(m_look.theme.textTheme.bodySmall, 0, 400);
}

QFont NotepadVerticalTaskRow::smallFont() const
{
    // The interface font's digits are tabular already.
    return styled(m_look.theme.textTheme.labelSmall, 9.5, 400);
}

QString NotepadVerticalTaskRow::priorityText() const
{
    return QString::number(m_inputs.record.priority);
}

OverflowAwareTextHoverHint::Configuration NotepadVerticalTaskRow::hoverHint() const
{
    int reserved = 34 + (m_inputs.record.pinned ? pinSize : 0);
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
    m_dropLight.moveTo(lit ? 1 : 0, animate);
    m_activeLight.moveTo(!lit && m_inputs.isActive ? 1 : 0, animate);
}

void NotepadVerticalTaskRow::setInputs(Inputs inputs)
{
    // A recycled row handed another task shows it at once.
    const bool sameTask = !m_inputs.record.id.isEmpty() && inputs.record.id == m_inputs.record.id;
    m_inputs = std::move(inputs);
    updateLook(sameTask);
    const ConversationListOrderRecord& record = m_inputs.record;
    setObjectName(u"notepadVerticalTask-"_s + record.id);
    setAccessibleName(record.derivedTitle);
    m_drag.setTask(record, m_inputs.canDrag, &m_host, &m_look);
    m_drop.setProject(record.projectId, m_inputs.groupLabel, &m_host);
    if (record.pinned && !m_pin) {
        m_pin = new ConversationPinButton(pinSize, m_look.clock, this);
        m_pin->show();
    } else if (!record.pinned && m_pin) {
        delete m_pin;
        m_pin = nullptr;
    }
    if (m_pin) {
        m_pin->setPinKey(u"notepadUnpinTask-"_s + record.id);
        m_pin->setTheme(m_look.theme);
        m_pin->setOnPressed(m_inputs.actions.onUnpin);
    }
    resizeEvent(nullptr);
    update();
}

bool NotepadVerticalTaskRow::event(QEvent* event)
{
    const bool wasHighlighted = m_drop.isHighlighted();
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
    const qreal titleLeft = 12 + 8 + 9;
    const qreal priority = m_inputs.showPriority
                               ? QFontMetricsF(smallFont()).horizontalAdvance(priorityText()) + 4
                               : 0;
    const qreal maxTitle = width() - titleLeft - 10 - priority - pinSize - 4;
    const qreal title = std::min(
        maxTitle, QFontMetricsF(titleFont()).horizontalAdvance(m_inputs.record.derivedTitle));
    m_pin->move(static_cast<int>(titleLeft + std::max(0.0, title) + 4), 9);
}

void NotepadVerticalTaskRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_drag.opacity());
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
    const QRectF card(0.5, 0.5, width() - 1, cardHeight - 1);
    const double active = m_activeLight.value();
    const double lit = m_dropLight.value();
    if (active > 0) {
        // Raised: a soft shadow under an opaque card tinted and outlined in the primary colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(20 * active))));
        painter.drawRoundedRect(card.translated(0, 1.5), 9, 9);
        painter.setBrush(notepadArgb(scheme.surface, active));
        painter.drawRoundedRect(card, 9, 9);
        painter.setBrush(notepadArgb(scheme.primary, 0.12 * active));
        painter.setPen(QPen(notepadArgb(scheme.primary, 0.7 * active), 1));
        painter.drawRoundedRect(card, 9, 9);
    }
    if (lit > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(notepadArgb(m_inputs.color, 0.18 * lit));
        painter.drawRoundedRect(card, 9, 9);
    }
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
    const qreal titleRight =
        right - (m_inputs.showPriority ? priorityWidth + 4 : 0) - (m_pin ? pinSize + 4 : 0);
    const qreal titleHeight = QFontMetricsF(title).height();
    drawElidedLine(painter, QRectF(left, 8, std::max(0.0, titleRight - left), titleHeight),
                   record.derivedTitle, title,
                   m_inputs.isActive ? notepadArgb(scheme.onSurface)
                                     : notepadArgb(scheme.onSurface, 0.87));
    if (m_inputs.showPriority) {
        painter.setFont(small);
        painter.setPen(notepadArgb(m_look.theme.hintColor));
        painter.drawText(QRectF(right - priorityWidth, 8, priorityWidth, titleHeight),
                         Qt::AlignRight | Qt::AlignVCenter, priorityText());
    }
    // The age is worked out at paint time: the bar repaints its rows as minutes pass.
    drawElidedLine(painter,
                   QRectF(left, 8 + titleHeight + 2, std::max(0.0, right - left),
                          QFontMetricsF(small).height()),
                   bar::taskAgeLine(record, m_look.clock.nowMs()), small,
                   m_inputs.isActive ? notepadArgb(scheme.onSurfaceVariant)
                                     : notepadArgb(m_look.theme.hintColor));
}

void NotepadVerticalTaskRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drag.press(event->position().toPoint());
    event->accept();
}

void NotepadVerticalTaskRow::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(event->position().toPoint(), event->buttons());
}

void NotepadVerticalTaskRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < cardHeight &&
        rect().contains(event->position().toPoint()) && m_inputs.actions.onSelect) {
        m_inputs.actions.onSelect();
    }
}

void NotepadVerticalTaskRow::contextMenuEvent(QContextMenuEvent* event)
{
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
    , m_dropLight(look.clock, lightChangeMs, *this)
{
    m_chip = new NotepadProjectGroupChip(look, false, this);
}

void NotepadVerticalProjectGroupHeader::setInputs(const NotepadProjectTabGroup& group,
                                                  quint32 color, bool collapsed,
                                                  std::function<void()> onToggleCollapsed)
{
    m_color = color;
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
    chip.isDropTarget = m_drop.isHighlighted();
    chip.onToggleCollapsed = std::move(onToggleCollapsed);
    m_chip->setInputs(std::move(chip));
    m_chip->setGeometry(4, 4, std::max(0, width() - 4), NotepadProjectGroupChip::height);
    update();
}

bool NotepadVerticalProjectGroupHeader::event(QEvent* event)
{
    const bool wasHighlighted = m_drop.isHighlighted();
    if (m_drop.handle(event)) {
        if (wasHighlighted != m_drop.isHighlighted()) {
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
    const QRectF box(0, 4, width(), NotepadProjectGroupChip::height);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.fillPath(clip, notepadArgb(m_color, 0.06));
    painter.setClipPath(clip);
    // The edge bar widens and turns opaque while the group is lit as a drop target.
    const double light = m_dropLight.value();
    painter.fillRect(QRectF(box.left(), box.top(), blendShare(2, 3, light), box.height()),
                     notepadArgb(m_color, blendShare(0.7, 1.0, light)));
}

PaintedItemAccessibility NotepadTaskTab::accessibility()
{
    return notepadTaskAccessibility(*this, m_record.derivedTitle, m_active, m_actions);
}

PaintedItemAccessibility NotepadVerticalTaskRow::accessibility()
{
    return notepadTaskAccessibility(*this, m_inputs.record.derivedTitle, m_inputs.isActive,
                                    m_inputs.actions);
}

} // namespace vellora
