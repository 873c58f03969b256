/*
 * Draws the head of one day inside the done group as a separator button: a chevron at the left and
 * the day label with its count centred. Text and chevron colours are blended from the theme's hint
 * and onSurface colours. A click emits toggleRequested with the day key of the entry it currently
 * shows.
 */
#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"

#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_typography.h"
#include "presentation/theme/argb_color.h"

#include <QPainter>

namespace vellora {

namespace {

// Shares of onSurface blended into the hint colour; the chevron takes 0.18, a larger share than
// the text.
constexpr double textTintShare = 0.10;
constexpr double chevronTintShare = 0.18;
constexpr int mediumWeight = 500;

QFont textFontOf(const QFont& base, const AppTextTheme& textTheme)
{
    AppTextStyle style = textTheme.labelSmall;
    style.weight = mediumWeight;
    return appTextFont(base, style);
}

} // namespace

ConversationDoneDaySeparator::ConversationDoneDaySeparator(QWidget* parent)
    : ConversationSeparatorButton(int(ConversationListSeparatorHeights::doneDay), parent)
    , m_textFont(textFontOf(font(), buildAppTextTheme(m_onSurface)))
{
    connect(this, &QAbstractButton::clicked, this,
            [this] { emit toggleRequested(m_entry.dayKey); });
}

void ConversationDoneDaySeparator::setTheme(const AppThemeData& theme)
{
    m_textFont = textFontOf(font(), theme.textTheme);
    m_onSurface = theme.colorScheme.onSurface;
    m_hint = theme.hintColor;
    update();
}

void ConversationDoneDaySeparator::setSeparator(const ConversationDoneDaySeparatorEntry& entry)
{
    // The object name changes only with the day key.
    if (entry.dayKey != m_entry.dayKey)
        setObjectName(doneDaySeparatorKey(entry.dayKey));
    m_entry = entry;
    setSeparatorState(doneDaySeparatorText(entry.label, entry.count), entry.isCollapsed);
}

QRectF ConversationDoneDaySeparator::chevronRect() const
{
    // Left edge, centred vertically: a 30-pixel-high row puts it at y 8.
    return {0, (height() - chevronSize) / 2, chevronSize, chevronSize};
}

QRectF ConversationDoneDaySeparator::textRect() const
{
    // The empty space at the right end balances the chevron, so the text sits in the middle.
    return {chevronSize, 0, std::max(0.0, width() - 2 * chevronSize), qreal(height())};
}

void ConversationDoneDaySeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = QColor::fromRgba(argb::lerp(m_hint, m_onSurface, textTintShare));
    paintSurface(painter, text);
    paintChevron(painter, chevronRect(),
                 QColor::fromRgba(argb::lerp(m_hint, m_onSurface, chevronTintShare)));
    painter.setFont(m_textFont);
    painter.setPen(text);
    painter.drawText(textRect(), Qt::AlignCenter, this->text());
}

} // namespace vellora

#include "moc_conversation_done_day_separator.cpp"
