/*
 * Measures and paints one task card on the board. ConversationKanbanCardMetrics turns a theme into
 * the title and saved-time fonts and caches saved-text widths and card heights, so the column's
 * list can ask for the height of many tasks cheaply. The card paints with the same titleWidth and
 * titleLayout, so the height it was measured at and the title it draws agree. The card keeps the
 * bound task and its selected and hovered flags, derives a target Look from them, and m_look moves
 * the shown look towards it, pushing the shadow on every frame. Nothing is painted until
 * setMetrics has been called.
 */
#include "presentation/kanban/conversation_kanban_card.h"

#include "core/conversation_priority.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "presentation/kanban/conversation_kanban_card_text.h"
#include "presentation/kanban/kanban_hover_hint.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/painted_item_accessible.h"
#include "presentation/widgets/text_measurement.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

// Room between the priority bar and the title.
constexpr qreal barGap = 10;
// Room between the end of the title's width and the pin icon.
constexpr qreal pinGap = 8;
constexpr qreal pinSize = 14;
// Room before the right-aligned saved time, after the title or the pin.
constexpr qreal savedGap = 10;
// How long a hover or selection change takes to blend, through m_look.
constexpr int lookDurationMs = 160;

} // namespace

// Both fonts are built on the application font: the title from titleSmall forced to weight 700 and
// line height 1.2, the saved time from labelMedium at weight 600.
ConversationKanbanCardMetrics::ConversationKanbanCardMetrics(const AppThemeData& theme)
    : m_theme(theme)
{
    AppTextStyle title = theme.textTheme.titleSmall;
    title.weight = 700;
    title.height = 1.2;
    m_titleFont = appTextFont(QApplication::font(), title);
    m_titleLineHeight = appLineHeight(title, m_titleFont);
    AppTextStyle saved = theme.textTheme.labelMedium;
    saved.weight = 600;
    m_savedFont = appTextFont(QApplication::font(), saved);
}

// The saved text's width is cached per string in a mutable hash, since the same few texts recur on
// every card. Example: width 300 and a saved text 50 wide leave 300 - 24 - 4 - 10 - 10 - 50 = 202;
// a pinned task loses 22 more, leaving 180.
qreal ConversationKanbanCardMetrics::titleWidth(const ConversationSummary& task, qreal width,
                                                const QString& saved) const
{
    // insert returns an iterator to the new entry, so both branches are read through savedWidth
    // below.
    auto savedWidth = m_savedWidths.constFind(saved);
    if (savedWidth == m_savedWidths.constEnd())
        savedWidth =
            m_savedWidths.insert(saved, QFontMetricsF(m_savedFont).horizontalAdvance(saved));
    qreal rest = width - 2 * ConversationKanbanCard::horizontalPadding -
                 ConversationKanbanCard::barWidth - barGap - savedGap - *savedWidth;
    if (task.pinned)
        rest -= pinGap + pinSize;
    // At least 1, so a very narrow card never hands the layout a zero or negative width.
    return std::max<qreal>(rest, 1);
}

// Wraps the title into the same room titleWidth gives, eliding past maxLines.
LaidOutText ConversationKanbanCardMetrics::titleLayout(const ConversationSummary& task, qreal width,
                                                       const QString& saved, int maxLines) const
{
    return LaidOutText(task.explicitTitleOrFallback(), m_titleFont, m_titleLineHeight,
                       TextLayoutLimits{.maxLines = maxLines,
                                        .ellipsis = true,
                                        .maxWidth = titleWidth(task, width, saved)});
}

// The cache key uses the title's room, not the card width, so the pin and the saved-time text are
// part of it. Tasks with the same room and title share one entry, and a saved text of a new width
// gets a new entry.
qreal ConversationKanbanCardMetrics::extentFor(const ConversationSummary& task, qreal width,
                                               qint64 nowMs) const
{
    const QString saved = formatConversationSavedAt(task.updatedAt, nowMs);
    // What the height depends on: the title, the room the pin and the saved time leave it.
    const QString key =
        QString::number(titleWidth(task, width, saved)) + u'\x1f' + task.explicitTitleOrFallback();
    if (const auto found = m_extents.constFind(key); found != m_extents.constEnd())
        return *found;
    // A title without line breaks takes one line when it fits, else two (a word too long for
    // a line is broken anywhere): its width tells which, without a layout. Only a width within
    // a pixel of the room is laid out, where shaping could tip it either way.
    const QString text = task.explicitTitleOrFallback();
    // A title with any line break sets natural to room below, so it always goes through the full
    // layout.
    const bool breaksLine = text.contains(u'\n') || text.contains(QChar::LineSeparator) ||
                            text.contains(QChar::ParagraphSeparator);
    const qreal room = titleWidth(task, width, saved);
    const qreal natural = breaksLine ? room : QFontMetricsF(m_titleFont).horizontalAdvance(text);
    // Example: room 180 and a natural width of 150 give one line, 240 give two, and 180.4 is laid
    // out with at most two lines.
    const qreal title = std::abs(natural - room) < 1 ? titleLayout(task, width, saved, 2).height()
                                                     : (natural < room ? 1 : 2) * m_titleLineHeight;
    // Example, with a line height of 17: one line gives ceil(20 + max(26, 17)) = 46, and two lines
    // give ceil(20 + 34) = 54. The bar's 26 is the floor for the content.
    const qreal extent = std::ceil(2 * ConversationKanbanCard::verticalPadding +
                                   std::max(ConversationKanbanCard::barHeight, title));
    m_extents.insert(key, extent);
    return extent;
}

// The hover hint is built with this card and the clock; each animation frame repaints and hands
// the shown look's shadows to m_shadow, so the shadow moves with the fill.
ConversationKanbanCard::ConversationKanbanCard(Clock& clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_clock(clock)
    , m_hint(new KanbanHoverHint(*this, clock))
    , m_look(clock, lookDurationMs, *this, [this] {
        update();
        m_shadow.setShadows(m_look.shown().shadows, cornerRadius);
    })
{
    // WA_Hover makes enter and leave arrive for the hover look; TabFocus lets the keyboard reach
    // the card by tab but not by click.
    installPaintedItemAccessible<ConversationKanbanCard, QAccessible::Button>();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The message is a callback, read when the bubble shows, so it uses the task bound at that
    // moment and the current time.
    m_hint->setMessage(
        [this] { return conversationKanbanCardHintText(m_conversation, m_clock.nowMs()); });
}

ConversationKanbanCard::~ConversationKanbanCard() = default;

// bindRow passes the metrics on every bind, so the early return keeps a rebind with the same
// metrics from resetting the look. New metrics snap the look to the new theme without animating.
void ConversationKanbanCard::setMetrics(
    std::shared_ptr<const ConversationKanbanCardMetrics> metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = std::move(metrics);
    m_hint->setTheme(m_metrics->theme());
    updateLook(false);
    update();
}

// Blends each part of the look by t: 0 gives a, 1 gives b.
ConversationKanbanCard::Look ConversationKanbanCard::Look::lerp(const Look& a, const Look& b,
                                                                double t)
{
    return {argb::lerp(a.fill, b.fill, t), argb::lerp(a.outline, b.outline, t),
            lerpSoftShadows(a.shadows, b.shadows, t)};
}

ConversationKanbanCard::Look ConversationKanbanCard::shownLook() const
{
    return m_look.shown();
}

// Without metrics the look is a default Look. A selected card uses the neutral glow whatever its
// priority. Example: light theme, selected and hovered gives the glow start at 0.16 over the
// surface and a 0.20 alpha shadow. An unselected card is the surface tinted 4% towards the
// priority accent (8% hovered), with a stronger outline and an accent shadow on hover.
ConversationKanbanCard::Look ConversationKanbanCard::targetLook() const
{
    if (!m_metrics)
        return {};
    const AppThemeData& theme = m_metrics->theme();
    const quint32 surface = theme.colorScheme.surface;
    const quint32 accent =
        argb::withAlpha(ConversationPriority::accentColorHex(m_conversation.priority), 0xFF);
    if (m_selected) {
        // A neutral tint that hover only deepens.
        const AppGradientGlowTokens glow = appNeutralGradientGlow(theme);
        const bool light = !theme.isDark();
        const double alpha = light ? (m_hovered ? 0.16 : 0.12) : (m_hovered ? 0.24 : 0.20);
        const double shadowAlpha = light ? (m_hovered ? 0.20 : 0.16) : (m_hovered ? 0.34 : 0.28);
        return {argb::compositeOver(light ? glow.start : glow.end, alpha, surface),
                argb::lerp(glow.start, glow.end, 0.28),
                {AppShadow{argb::withAlphaFraction(glow.glow, shadowAlpha), m_hovered ? 24.0 : 20.0,
                           0, QPointF(0, 11)}}};
    }
    const AppShadow resting{argb::withAlpha(theme.colorScheme.shadow, 20), 14, 0, QPointF(0, 8)};
    const AppShadow hovered{argb::withAlphaFraction(accent, 0.10), 18, 0, QPointF(0, 10)};
    return {argb::lerp(surface, accent, m_hovered ? 0.08 : 0.04),
            appInteractiveSurfaceOutlineColor(theme, m_hovered ? 0.42 : 0.26, accent),
            {m_hovered ? hovered : resting}};
}

void ConversationKanbanCard::updateLook(bool animate)
{
    m_look.moveTo(targetLook(), animate);
}

// A bind to another task snaps the look instead of animating, so a recycled row never fades from
// the previous task's look; a selection change on the same task animates.
void ConversationKanbanCard::setConversation(const ConversationSummary& conversation,
                                             bool isSelected)
{
    // Another task in this row: whatever bubble showed belonged to the one before.
    if (conversation.id != m_conversation.id)
        m_hint->dismiss();
    const bool sameTask = conversation.id == m_conversation.id;
    m_conversation = conversation;
    m_selected = isSelected;
    updateLook(sameTask);
    setObjectName(QStringLiteral("conversationKanbanCard-") + conversation.id);
    setText(conversation.explicitTitleOrFallback());
    update();
}

// Painting reads the saved time anew, so a repaint is all a refresh needs.
void ConversationKanbanCard::refreshTime()
{
    update();
}

QString ConversationKanbanCard::savedText() const
{
    return formatConversationSavedAt(m_conversation.updatedAt, m_clock.nowMs());
}

// The bar sits at (12, 10), 4 by 26, and the title starts at x = 12 + 4 + 10 = 26.
void ConversationKanbanCard::paintEvent(QPaintEvent*)
{
    if (!m_metrics)
        return;
    const AppThemeData& theme = m_metrics->theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialColorScheme& scheme = theme.colorScheme;
    const quint32 accent =
        argb::withAlpha(ConversationPriority::accentColorHex(m_conversation.priority), 0xFF);
    const Look look = m_look.shown();
    const quint32 fill = look.fill;
    const quint32 outline = look.outline;
    // The half-pixel inset keeps the 1-pixel outline on pixel boundaries inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(outline), 1));
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    qreal x = horizontalPadding;
    const qreal top = verticalPadding;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(accent));
    painter.drawRoundedRect(QRectF(x, top, barWidth, barHeight), barWidth / 2, barWidth / 2);
    x += barWidth + barGap;

    const QString saved = savedText();
    // The rows were measured when they were built; the title keeps to the height it has.
    const int lines =
        std::max(1, int((height() - 2 * verticalPadding + 0.5) / m_metrics->titleLineHeight()));
    const LaidOutText title =
        m_metrics->titleLayout(m_conversation, width(), saved, std::min(lines, 2));
    painter.setPen(QColor::fromRgba(scheme.onSurface));
    title.draw(painter, QPointF(x, top));
    // x advances by the title's room, not by the drawn text, so the pin and the saved time keep
    // fixed places whatever the title's length.
    x += m_metrics->titleWidth(m_conversation, width(), saved);
    if (m_conversation.pinned) {
        x += pinGap;
        app_icon::paint(painter, QRectF(x, top + 2, pinSize, pinSize), u"push_pin",
                        QColor::fromRgba(accent));
        x += pinSize;
    }
    x += savedGap;
    painter.setFont(m_metrics->savedFont());
    painter.setPen(QColor::fromRgba(theme.hintColor));
    // The saved time is right-aligned up to the right padding, centred on the first title line.
    painter.drawText(QRectF(x, top, width() - horizontalPadding - x, m_metrics->titleLineHeight()),
                     Qt::AlignRight | Qt::AlignVCenter, saved);
}

// buttons() is the set held after this press, so it equals RightButton only for the secondary
// button alone. The press is accepted and not passed to the button base, so it starts no click.
void ConversationKanbanCard::mousePressEvent(QMouseEvent* event)
{
    // Only a press of the secondary button alone; a press of both opens nothing.
    if (event->buttons() == Qt::RightButton) {
        event->accept();
        emit contextMenuRequested(m_conversation, event->globalPosition().toPoint());
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// The hovered guard keeps a repeated enter or leave from restarting the animation.
void ConversationKanbanCard::enterEvent(QEnterEvent* event)
{
    if (!m_hovered) {
        m_hovered = true;
        updateLook(true);
    }
    QAbstractButton::enterEvent(event);
}

void ConversationKanbanCard::leaveEvent(QEvent* event)
{
    if (m_hovered) {
        m_hovered = false;
        updateLook(true);
    }
    QAbstractButton::leaveEvent(event);
}

// The press callback calls click(), which emits clicked as a mouse click does, so the column opens
// the task either way.
PaintedItemAccessibility ConversationKanbanCard::accessibility()
{
    return {
        .name = m_conversation.explicitTitleOrFallback(), .selected = m_selected, .press = [this] {
            click();
        }};
}

} // namespace vellora

#include "moc_conversation_kanban_card.cpp"
