/*
 * Shows the empty task list's message: an empty child widget only reserves the icon's box in a
 * vertical layout, and paintEvent draws the chosen icon into that box, while two centred text
 * widgets hold the title and the line. setState swaps the content and setTheme the styles, and
 * both repaint.
 */
#include "sidebar_empty_message.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/centred_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vellora {

namespace {

constexpr int emptyMessageIconSize = 24;

QStringView iconName(SidebarEmptyState::Icon icon)
{
    // Any icon other than forum gets filter_alt_off.
    return icon == SidebarEmptyState::Icon::forum ? u"forum" : u"filter_alt_off";
}

} // namespace

SidebarEmptyMessage::SidebarEmptyMessage(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QWidget(this))
    , m_title(new CentredText(this))
    , m_line(new CentredText(this))
{
    m_icon->setFixedSize(emptyMessageIconSize, emptyMessageIconSize);
    // The placeholder only marks where the icon is painted; letting mouse events pass through
    // keeps it from catching presses meant for the message.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(0);
    // Equal stretches above and below keep the icon, title and line centred vertically in whatever
    // height the widget gets.
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_title);
    layout->addSpacing(4);
    layout->addWidget(m_line);
    layout->addStretch(1);
    setAccessibleName(QString());
}

void SidebarEmptyMessage::setState(const SidebarEmptyState& state)
{
    m_state = state;
    m_title->setText(state.title);
    m_title->setAccessibleName(state.title);
    m_line->setText(state.line);
    m_line->setAccessibleName(state.line);
    // New text can change the height the two lines need, so the layout is asked to measure again.
    updateGeometry();
    update();
}

void SidebarEmptyMessage::setTheme(const AppThemeData& theme)
{
    AppTextStyle title = theme.textTheme.titleSmall;
    m_title->setTextStyle(title);
    AppTextStyle line = theme.textTheme.bodySmall;
    line.color = theme.hintColor;
    m_line->setTextStyle(line);
    // The icon is painted rather than being a widget, so its colour is kept here for the next
    // paintEvent.
    m_iconColor = QColor::fromRgba(theme.colorScheme.outline);
    update();
}

void SidebarEmptyMessage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The placeholder is a direct child, so its geometry is already in this widget's coordinates
    // and can be painted into as it is.
    app_icon::paint(painter, QRectF(m_icon->geometry()), iconName(m_state.icon), m_iconColor);
}

} // namespace vellora
