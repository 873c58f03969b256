/*
 * Renders one task in the sidebar list and turns pointer, keyboard and accessibility input into
 * signals keyed by the task id. setInputs stores the record, theme and metrics and keeps a summary
 * watch on the current id. It then rebuilds through contentFor, which merges record and summary
 * into display content, and layOutPieces, which computes the layout, creates the painter and
 * places the pin button. The surface look (selected, hovered or focused, pressed) animates on the
 * ticker's clock; each animation step reapplies the shadow and repaints. While shown, the tile
 * subscribes to the ticker so the age label refreshes, and it emits extentChanged only when that
 * refresh changes its height.
 */
#include "presentation/screens/workspace_sidebar/conversation_tile.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/logging/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_ticker.h"
#include "presentation/widgets/conversation_pin_button.h"
#include "presentation/widgets/painted_item_accessible.h"
#include "presentation/widgets/plain_text_tool_tip.h"
#include "presentation/widgets/surface_shadow.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace vellora {

namespace {

using TileMetrics = ConversationTileLayoutMetrics;

} // namespace

// The look animation calls back on each step to push the current shadows to m_glow and repaint.
ConversationTile::ConversationTile(ConversationTileTicker& ticker, QWidget* parent)
    : QWidget(parent)
    , m_ticker(ticker)
    , m_pinButton(new ConversationPinButton(TileMetrics::pinSize, ticker.clock(), this))
    , m_glow(std::make_unique<SurfaceShadow>(this))
    , m_look(ticker.clock(), lookDurationMs, *this, [this] {
        applyGlow();
        update();
    })
{
    installPaintedItemAccessible<ConversationTile, QAccessible::ListItem>();

    setAttribute(Qt::WA_TranslucentBackground);
    // Keyboard users reach tiles with Tab; a click selects the task without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_pinButton->hide();
    // The id is read when the pin is pressed, so a tile rebound to another task unpins the new
    // one.
    m_pinButton->setOnPressed([this] { emit unpinRequested(conversationId()); });
    // Ticks reach refreshAge only while the tile is subscribed, that is, while it is shown.
    connect(&m_ticker, &ConversationTileTicker::ticked, this, &ConversationTile::refreshAge);
}

ConversationTile::~ConversationTile()
{
    // Balances a subscription still held if the tile is destroyed while shown.
    setSubscribed(false);
}

void ConversationTile::setInputs(const ConversationTileInputs& inputs,
                                 const ConversationSummaryWatchFactory& watchSummary)
{
    // The first call counts as both a rebind and a theme change. previousTitle is captured before
    // m_inputs is overwritten so a title change can be announced.
    const bool rebound = !m_hasInputs || inputs.record.id != conversationId();
    const bool themeChanged = !m_hasInputs || inputs.theme != m_inputs.theme;
    const QString previousTitle = m_inputs.record.derivedTitle;
    m_inputs = inputs;
    m_hasInputs = true;
    if (rebound) {
        setObjectName(keyPrefix + conversationId());
        m_pinButton->setPinKey(pinKeyPrefix + conversationId());
        // Clears a press begun on the previous task, so releasing it cannot select the new one.
        m_pressed = false;
    }
    if (themeChanged)
        m_pinButton->setTheme(m_inputs.theme);
    followSummary(watchSummary);
    rebuild();
    // Another task or a new theme shows its look at once; a change of state animates.
    updateLook(!rebound && !themeChanged);
    // NameChanged is sent only when the derived title differs; the accessible name is that title.
    if (QAccessible::isActive() && m_inputs.record.derivedTitle != previousTitle) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ConversationTile::followSummary(const ConversationSummaryWatchFactory& factory)
{
    // Without a factory the tile drops its watch and summary, so content shows zero open dialogs
    // and no preview text.
    if (!factory) {
        m_summaryWatch.reset();
        m_watchedId.clear();
        m_summary.reset();
        return;
    }
    // The same id keeps the existing watch, which also avoids connecting its signals a second
    // time.
    if (m_summaryWatch && m_watchedId == conversationId())
        return;
    m_watchedId = conversationId();
    // The new watch replaces the pointer to any previous one before the connections are made.
    m_summaryWatch = factory(m_watchedId);
    connect(m_summaryWatch.get(), &ConversationSummaryWatch::resultChanged, this,
            &ConversationTile::onSummaryChanged);
    connect(m_summaryWatch.get(), &ConversationSummaryWatch::failed, this,
            [](const QString& message) {
                AppLogger::instance().error(QStringLiteral("task tile summary query failed"),
                                            LogCategory::storage, {}, message);
            });
    // Takes the watch's current summary immediately so the first rebuild does not wait for
    // resultChanged.
    m_summary = m_summaryWatch->value() ? *m_summaryWatch->value() : std::nullopt;
}

void ConversationTile::onSummaryChanged()
{
    m_summary = m_summaryWatch->value() ? *m_summaryWatch->value() : std::nullopt;
    rebuild();
}

ConversationTileContent
ConversationTile::contentFor(const ConversationTileInputs& inputs,
                             const std::optional<ConversationSummary>& summary)
{
    const ConversationListOrderRecord& record = inputs.record;
    ConversationTileContent content;
    content.id = record.id;
    content.status = record.status;
    content.openDialogCount = summary ? summary->openDialogCount : 0;
    // The open indicator shows only for an executing task with at least one open dialog.
    content.showsOpenIndicator =
        record.status == DialogStatus::executing && content.openDialogCount > 0;
    content.title = record.derivedTitle;
    content.titleHighlights = inputs.titleHighlights;
    content.showDescriptions = inputs.showDescriptions;
    content.ageLabel = inputs.metrics.ageLabel(record);
    content.pinned = record.pinned;
    content.priority = ConversationPriority::normalize(record.priority);
    // The list's record may only say whether there is a preview; its text comes with the
    // summary.
    content.showsPreview =
        conversationHasVisiblePreview(record.previewText, inputs.showDescriptions);
    // Preview text is filled only when a summary is present; otherwise the preview slot is
    // reserved but left empty.
    if (content.showsPreview && summary)
        content.preview = TextNormalizer::previewText(summary->previewText);
    content.previewHighlights = inputs.previewHighlights;
    content.conflictLabel = record.conflictCopyLabel();
    if (inputs.showProjectBadge) {
        // A non-empty project name from the summary wins over the one in the inputs.
        content.projectName =
            summary && !summary->projectName.isEmpty() ? summary->projectName : inputs.projectName;
    }
    return content;
}

qreal ConversationTile::extentFor(const ConversationTileInputs& inputs, qreal width)
{
    return inputs.metrics.tileExtentFor(inputs.record, inputs.titleHighlights,
                                        inputs.showDescriptions, inputs.showProjectBadge, width);
}

int ConversationTile::heightForWidth(int width) const
{
    // Height comes from the metrics, not from the laid-out content. For example, an extent of 71.6
    // rounds to 72.
    return qRound(extentFor(m_inputs, width));
}

QSize ConversationTile::sizeHint() const
{
    // Falls back to 280 px wide before the tile has a width.
    const int width = this->width() > 0 ? this->width() : 280;
    return {width, heightForWidth(width)};
}

void ConversationTile::rebuild()
{
    if (!m_hasInputs)
        return;
    m_content = contentFor(m_inputs, m_summary);
    layOutPieces();
}

void ConversationTile::layOutPieces()
{
    if (!m_hasInputs)
        return;
    const ConversationTileLayout layout =
        ConversationTileLayout::of(m_inputs.metrics, m_content, width());
    m_layout = layout;
    m_painter.emplace(m_inputs.metrics, m_content, m_layout,
                      ConversationTileColors::of(m_inputs.theme, m_inputs.statusColors, m_content,
                                                 m_inputs.metrics.textScale));
    m_pinButton->move(qRound(m_layout.pin.left()), qRound(m_layout.pin.top()));
    // The pin button is repositioned from the layout and is visible only for pinned tasks.
    m_pinButton->setVisible(m_content.pinned);
    update();
}

void ConversationTile::refreshAge()
{
    // Returns early while the age text is unchanged, so most ticks cost only one label
    // computation.
    if (!m_hasInputs || m_inputs.metrics.ageLabel(m_inputs.record) == m_content.ageLabel)
        return;
    const qreal before = m_layout.height;
    rebuild();
    // Only a title match makes the height depend on the age's width.
    if (!m_inputs.titleHighlights.isEmpty() && m_layout.height != before)
        emit extentChanged(conversationId());
}

ConversationTileSurfaceLook ConversationTile::shownLook() const
{
    return m_look.shown();
}

void ConversationTile::updateLook(bool animate)
{
    // Focus counts as hover, so keyboard focus gets the hover look.
    m_look.moveTo(ConversationTileSurfaceLook::of(m_inputs.theme, m_inputs.isSelected,
                                                  m_hovered || hasFocus(), m_pressed),
                  animate);
}

void ConversationTile::applyGlow()
{
    m_glow->setShadows(shownLook().shadows, TileMetrics::cornerRadius);
}

void ConversationTile::setHovered(bool hovered)
{
    // Repeated states return early, so the animation is not restarted on every enter or move.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The look needs a theme from the inputs, so state changes before the first setInputs are only
    // recorded.
    if (m_hasInputs)
        updateLook(true);
}

void ConversationTile::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (m_hasInputs)
        updateLook(true);
}

void ConversationTile::select()
{
    emit selectRequested(conversationId());
}

void ConversationTile::requestMenuAt(const QPoint& globalPosition)
{
    emit contextMenuRequested(conversationId(), globalPosition);
}

bool ConversationTile::isOnSurface(const QPointF& position) const
{
    // Hit testing follows the rounded corners, so presses in a corner's transparent area fall
    // through.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), TileMetrics::cornerRadius, TileMetrics::cornerRadius);
    return shape.contains(position);
}

void ConversationTile::setSubscribed(bool subscribed)
{
    // Guards against double subscribe or unsubscribe, keeping the ticker's count balanced across
    // show, hide and destruction.
    if (subscribed == m_subscribed)
        return;
    m_subscribed = subscribed;
    if (subscribed)
        m_ticker.subscribe();
    else
        m_ticker.unsubscribe();
}

QString ConversationTile::toolTipAt(const QPoint& position) const
{
    // A tooltip with the full title appears only when the title was truncated, is not unfolded,
    // and the pointer is over it.
    if (!m_painter || m_layout.titleUnfolded || !m_painter->title().didExceedMaxLines() ||
        !m_layout.title.contains(position)) {
        return {};
    }
    return plainTextToolTip(m_content.title);
}

bool ConversationTile::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, m_layout.title.toAlignedRect());
        // The event is consumed even when no tip is shown, so no default tooltip appears.
        return true;
    }
    return QWidget::event(event);
}

void ConversationTile::paintEvent(QPaintEvent*)
{
    // Nothing is painted until the first setInputs has built a painter.
    if (!m_painter)
        return;
    QPainter painter(this);
    m_painter->paint(painter, QRectF(rect()), shownLook());
}

void ConversationTile::resizeEvent(QResizeEvent*)
{
    layOutPieces();
}

void ConversationTile::showEvent(QShowEvent*)
{
    setSubscribed(true);
    // The age may have moved on while the tile was hidden.
    refreshAge();
}

void ConversationTile::hideEvent(QHideEvent*)
{
    setSubscribed(false);
    // Clears the press so a tile hidden mid-press does not reappear pressed or select on a later
    // release.
    setPressed(false);
}

void ConversationTile::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void ConversationTile::leaveEvent(QEvent*)
{
    setHovered(false);
}

void ConversationTile::focusInEvent(QFocusEvent* event)
{
    // The base handler runs first so hasFocus() already reflects the change when updateLook reads
    // it.
    QWidget::focusInEvent(event);
    if (m_hasInputs)
        updateLook(true);
}

void ConversationTile::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_hasInputs)
        updateLook(true);
}

void ConversationTile::mousePressEvent(QMouseEvent* event)
{
    // Ignoring a press outside the rounded shape lets it propagate to the parent.
    if (!isOnSurface(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setPressed(true);
    } else if (event->button() == Qt::RightButton) {
        // The menu opens on the press, without selecting the task.
        requestMenuAt(event->globalPosition().toPoint());
    } else {
        event->ignore();
    }
}

void ConversationTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release that ends a left press started on this tile counts.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    setPressed(false);
    // Selection happens only if the release is still on the surface, so dragging off cancels it.
    if (isOnSurface(event->position()))
        select();
}

void ConversationTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        select();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ConversationTile::contextMenuEvent(QContextMenuEvent* event)
{
    // The pointer's secondary press has opened the menu already; the menu key opens it here.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect box = rect();
        // A menu opened from the keyboard anchors at the tile's bottom-left, offset by the left
        // inset.
        requestMenuAt(mapToGlobal(QPoint(box.left() + int(TileMetrics::leftInset), box.bottom())));
    }
}

PaintedItemAccessibility ConversationTile::accessibility()
{
    // A list item named by the task's title, selected while the task is; pressing it selects
    // the task, and its menu action opens the task menu.
    return {.name = m_inputs.record.derivedTitle,
            .selected = m_inputs.isSelected,
            .press = [this] { select(); },
            .hasMenu = true,
            .showMenu =
                [this] {
                    // A menu opened through accessibility appears at the tile's centre.
                    requestMenuAt(mapToGlobal(rect().center()));
                }};
}

} // namespace vellora

#include "moc_conversation_tile.cpp"
