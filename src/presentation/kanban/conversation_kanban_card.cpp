#include "presentation/kanban/conversation_kanban_card.h"

#include "core/conversation_priority.h"
#include "core/utils/clock.h"
#include "core/utils/time_utils.h"
#include "presentation/kanban/conversation_kanban_card_text.h"
#include "presentation/kanban/kanban_hover_hint.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/text_measurement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

constexpr qreal barGap = 10;
constexpr qreal pinGap = 8;
constexpr qreal pinSize = 14;
constexpr qreal savedGap = 10;

class KanbanCardAccessible final : public QAccessibleWidget
{
public:
    explicit KanbanCardAccessible(ConversationKanbanCard* card)
        : QAccessibleWidget(card, QAccessible::Button)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return card()->conversation().explicitTitleOrFallback();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = card()->isSelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            card()->click();
    }

private:
    ConversationKanbanCard* card() const { return static_cast<ConversationKanbanCard*>(widget()); }
};

QAccessibleInterface* kanbanCardAccessibleFactory(const QString&, QObject* object)
{
    if (auto* card = qobject_cast<ConversationKanbanCard*>(object))
        return new KanbanCardAccessible(card);
    return nullptr;
}

QFont titleFontOf(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.titleSmall;
    style.weight = 700;
    style.height = 1.2;
    return appTextFont(QApplication::font(), style);
}

qreal titleLineHeight(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.titleSmall;
    style.height = 1.2;
    return appLineHeight(style, titleFontOf(theme));
}

QFont savedFontOf(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.labelMedium;
    style.weight = 600;
    return appTextFont(QApplication::font(), style);
}

// The title's width: what the bar, the pin and the saved time leave of the row.
qreal titleWidth(const ConversationSummary& task, qreal width, const AppThemeData& theme,
                 const QString& saved)
{
    qreal rest = width - 2 * ConversationKanbanCard::horizontalPadding -
                 ConversationKanbanCard::barWidth - barGap - savedGap -
                 QFontMetricsF(savedFontOf(theme)).horizontalAdvance(saved);
    if (task.pinned)
        rest -= pinGap + pinSize;
    return std::max<qreal>(rest, 1);
}

LaidOutText titleLayout(const ConversationSummary& task, qreal width, const AppThemeData& theme,
                        const QString& saved, int maxLines)
{
    return LaidOutText(task.explicitTitleOrFallback(), titleFontOf(theme), titleLineHeight(theme),
                       TextLayoutLimits{.maxLines = maxLines,
                                        .ellipsis = true,
                                        .maxWidth = titleWidth(task, width, theme, saved)});
}

} // namespace

ConversationKanbanCard::ConversationKanbanCard(Clock& clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_clock(clock)
    , m_hint(new KanbanHoverHint(*this, clock))
{
    [[maybe_unused]] static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&kanbanCardAccessibleFactory);
        return true;
    }();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

ConversationKanbanCard::~ConversationKanbanCard() = default;

void ConversationKanbanCard::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_hint->setTheme(theme);
    update();
}

void ConversationKanbanCard::setConversation(const ConversationSummary& conversation,
                                             bool isSelected)
{
    // Another task in this row: whatever bubble showed belonged to the one before.
    if (conversation.id != m_conversation.id)
        m_hint->dismiss();
    m_conversation = conversation;
    m_selected = isSelected;
    setObjectName(QStringLiteral("conversationKanbanCard-") + conversation.id);
    setText(conversation.explicitTitleOrFallback());
    m_hint->setMessage(conversationKanbanCardHintText(conversation, m_clock.nowMs()));
    update();
}

void ConversationKanbanCard::refreshTime()
{
    m_hint->setMessage(conversationKanbanCardHintText(m_conversation, m_clock.nowMs()));
    update();
}

QString ConversationKanbanCard::savedText() const
{
    return formatConversationSavedAt(m_conversation.updatedAt, m_clock.nowMs());
}

qreal ConversationKanbanCard::extentFor(const ConversationSummary& conversation, qreal width,
                                        const AppThemeData& theme, qint64 nowMs)
{
    const QString saved = formatConversationSavedAt(conversation.updatedAt, nowMs);
    const qreal title = titleLayout(conversation, width, theme, saved, 2).height();
    return std::ceil(2 * verticalPadding + std::max(barHeight, title));
}

void ConversationKanbanCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    const quint32 accent =
        argb::withAlpha(ConversationPriority::accentColorHex(m_conversation.priority), 0xFF);
    const AppGradientGlowTokens glow = appNeutralGradientGlow(m_theme);
    const bool light = !m_theme.isDark();
    quint32 fill = 0;
    quint32 outline = 0;
    if (m_selected) {
        const double alpha = light ? (m_hovered ? 0.16 : 0.12) : (m_hovered ? 0.24 : 0.20);
        fill = argb::compositeOver(light ? glow.start : glow.end, alpha, scheme.surface);
        outline = argb::lerp(glow.start, glow.end, 0.28);
    } else {
        fill = argb::lerp(scheme.surface, accent, m_hovered ? 0.08 : 0.04);
        outline = appInteractiveSurfaceOutlineColor(m_theme, m_hovered ? 0.42 : 0.26, accent);
    }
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
        std::max(1, int((height() - 2 * verticalPadding + 0.5) / titleLineHeight(m_theme)));
    const LaidOutText title =
        titleLayout(m_conversation, width(), m_theme, saved, std::min(lines, 2));
    painter.setPen(QColor::fromRgba(scheme.onSurface));
    title.draw(painter, QPointF(x, top));
    x += titleWidth(m_conversation, width(), m_theme, saved);
    if (m_conversation.pinned) {
        x += pinGap;
        app_icon::paint(painter, QRectF(x, top + 2, pinSize, pinSize), u"push_pin",
                        QColor::fromRgba(accent));
        x += pinSize;
    }
    x += savedGap;
    painter.setFont(savedFontOf(m_theme));
    painter.setPen(QColor::fromRgba(m_theme.hintColor));
    painter.drawText(QRectF(x, top, width() - horizontalPadding - x, titleLineHeight(m_theme)),
                     Qt::AlignRight | Qt::AlignVCenter, saved);
}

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

void ConversationKanbanCard::enterEvent(QEnterEvent* event)
{
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void ConversationKanbanCard::leaveEvent(QEvent* event)
{
    if (m_hovered) {
        m_hovered = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

} // namespace vellora

#include "moc_conversation_kanban_card.cpp"
