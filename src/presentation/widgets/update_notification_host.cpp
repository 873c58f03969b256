/*
 * Builds an update banner and the host that places it above the workspace content. The banner
 * holds an icon-and-message row and a centred button row. On each resize it switches its box
 * layout between stacked and side by side. The host builds the banner only on the first offer. It
 * keeps the theme and the opening state set before then, so a banner built later starts in the
 * current state. It re-emits the banner's two signals as its own.
 */
#include "update_notification_host.h"

#include "presentation/theme/app_theme_data.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace vellora {

namespace {

// At or above this width the message and buttons share one row.
constexpr int sideBySideWidth = 720;

// Turns an ARGB value into the "#AARRGGBB" form that a style sheet accepts.
QString bannerColor(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

UpdateNoticeBanner::UpdateNoticeBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("websiteUpdateNotice"));
    // Lets a plain QWidget paint a style sheet background. Without a theme, the auto-filled
    // palette Window colour shows instead.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    m_messageRow = new QWidget(this);
    auto* messageLayout = new QHBoxLayout(m_messageRow);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(12);
    auto* icon = new QLabel(m_messageRow);
    const QIcon updateIcon = QIcon::fromTheme(QStringLiteral("system-software-update"),
                                              style()->standardIcon(QStyle::SP_BrowserReload));
    icon->setPixmap(updateIcon.pixmap(22, 22));
    icon->setFixedSize(22, 22);
    m_message = new QLabel(m_messageRow);
    // Plain text, so a version string is never read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    messageLayout->addWidget(icon, 0, Qt::AlignTop);
    messageLayout->addWidget(m_message, 1);

    m_buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(m_buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(8);
    m_remindLater = new QPushButton(QStringLiteral("Remind me later"), m_buttons);
    m_remindLater->setFlat(true);
    m_open = new QPushButton(QStringLiteral("Open download page"), m_buttons);
    m_open->setDefault(true);
    // The stretches on both sides keep the two buttons centred in their row.
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_remindLater);
    buttonLayout->addWidget(m_open);
    buttonLayout->addStretch();

    // Shown only side by side. With the same stretch as the message row, it balances the message
    // so the buttons sit near the middle.
    m_trailingSpace = new QWidget(this);
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->addWidget(m_messageRow, 1);
    m_layout->addWidget(m_buttons);
    m_layout->addWidget(m_trailingSpace, 1);
    // Arranges the layout for the starting width, since no resize event has come yet.
    arrange(width());

    connect(m_remindLater, &QPushButton::clicked, this, &UpdateNoticeBanner::remindLaterRequested);
    connect(m_open, &QPushButton::clicked, this, &UpdateNoticeBanner::openDownloadPageRequested);
}

void UpdateNoticeBanner::setVersion(const QString& version)
{
    m_message->setText(QStringLiteral("Vellora ") + version + QStringLiteral(" is available."));
}

void UpdateNoticeBanner::setOpening(bool opening)
{
    m_open->setEnabled(!opening);
}

void UpdateNoticeBanner::setTheme(const AppThemeData* theme)
{
    // Without a theme, the style sheet is cleared and the palette's AlternateBase colour becomes
    // the background.
    if (!theme) {
        setStyleSheet({});
        QPalette colors = palette();
        colors.setColor(QPalette::Window, colors.color(QPalette::AlternateBase));
        setPalette(colors);
        return;
    }
    const auto& scheme = theme->colorScheme;
    // The object-name selector limits both rules to this banner and the labels inside it.
    setStyleSheet(
        QStringLiteral("#websiteUpdateNotice { background: %1; }"
                       "#websiteUpdateNotice QLabel { color: %2; }")
            .arg(bannerColor(scheme.secondaryContainer), bannerColor(scheme.onSecondaryContainer)));
}

void UpdateNoticeBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void UpdateNoticeBanner::arrange(int width)
{
    const bool sideBySide = width >= sideBySideWidth;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(sideBySide ? 12 : 8);
    m_trailingSpace->setVisible(sideBySide);
    // Side by side, the buttons get at most half of the width left after the two 12 px gaps. At
    // width 800 that is (800 - 24) / 2 = 388.
    m_buttons->setMaximumWidth(sideBySide ? qMax(0, (width - 24) / 2) : QWIDGETSIZE_MAX);
}

UpdateNotificationHost::UpdateNotificationHost(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // With no content, the layout stays empty until setContent is called.
    if (content)
        setContent(content);
}

void UpdateNotificationHost::setContent(QWidget* content)
{
    // Stretch 1 gives the content all spare height, so the banner keeps its natural height.
    m_layout->addWidget(content, 1);
}

UpdateNoticeBanner& UpdateNotificationHost::shownBanner()
{
    // The banner is built at the first call and then reused. The cached theme and opening state
    // are applied before it is shown.
    if (!m_banner) {
        m_banner = new UpdateNoticeBanner(this);
        m_banner->setTheme(m_theme);
        m_banner->setOpening(m_opening);
        // Index 0 places the banner above the content.
        m_layout->insertWidget(0, m_banner);
        connect(m_banner, &UpdateNoticeBanner::remindLaterRequested, this,
                &UpdateNotificationHost::remindLaterRequested);
        connect(m_banner, &UpdateNoticeBanner::openDownloadPageRequested, this,
                &UpdateNotificationHost::openDownloadPageRequested);
    }
    return *m_banner;
}

void UpdateNotificationHost::setOfferVersion(const std::optional<QString>& version)
{
    // Hiding keeps the banner, so a later offer reuses it.
    if (!version) {
        if (m_banner)
            m_banner->hide();
        return;
    }
    UpdateNoticeBanner& banner = shownBanner();
    banner.setVersion(*version);
    banner.show();
}

void UpdateNotificationHost::setOpening(bool opening)
{
    // Stored even before a banner exists, so shownBanner can apply it.
    m_opening = opening;
    if (m_banner)
        m_banner->setOpening(opening);
}

void UpdateNotificationHost::setTheme(const AppThemeData* theme)
{
    m_theme = theme;
    if (m_banner)
        m_banner->setTheme(theme);
}

} // namespace vellora
