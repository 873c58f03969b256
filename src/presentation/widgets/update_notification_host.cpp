#include "update_notification_host.h"

#include "app/app_toast_host.h"
#include "application/services/update_notification_controller.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "presentation/theme/app_theme_data.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

namespace vellora {

namespace {

const QString openFailedMessage =
    QStringLiteral("Could not open the download page. Please try again.");
constexpr int sideBySideWidth = 720;

QString bannerColor(quint32 argb)
{
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

} // namespace

UpdateNoticeBanner::UpdateNoticeBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("websiteUpdateNotice"));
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
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_remindLater);
    buttonLayout->addWidget(m_open);
    buttonLayout->addStretch();

    m_trailingSpace = new QWidget(this);
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->addWidget(m_messageRow, 1);
    m_layout->addWidget(m_buttons);
    m_layout->addWidget(m_trailingSpace, 1);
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
    if (!theme) {
        setStyleSheet({});
        QPalette colors = palette();
        colors.setColor(QPalette::Window, colors.color(QPalette::AlternateBase));
        setPalette(colors);
        return;
    }
    const auto& scheme = theme->colorScheme;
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
    m_buttons->setMaximumWidth(sideBySide ? qMax(0, (width - 24) / 2) : QWIDGETSIZE_MAX);
}

UpdateNotificationHost::UpdateNotificationHost(QWidget* content, ExternalUrlOpenService& urlOpener,
                                               QWidget* parent)
    : QWidget(parent)
    , m_urlOpener(urlOpener)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new UpdateNoticeBanner(this);
    m_banner->setTheme(nullptr);
    m_banner->hide();
    layout->addWidget(m_banner);
    if (content)
        layout->addWidget(content, 1);

    connect(m_banner, &UpdateNoticeBanner::remindLaterRequested, this, [this] {
        if (m_controller)
            m_controller->remindLater();
    });
    connect(m_banner, &UpdateNoticeBanner::openDownloadPageRequested, this,
            &UpdateNotificationHost::openDownloadPage);
}

UpdateNotificationHost::~UpdateNotificationHost()
{
    if (m_controller)
        m_controller->setActive(false);
}

void UpdateNotificationHost::setController(UpdateNotificationController* controller)
{
    if (controller == m_controller)
        return;
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->setActive(false);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &UpdateNotificationController::changed, this,
                &UpdateNotificationHost::refresh);
        // After the next frame, and only if this host is still the one showing it.
        const QPointer<UpdateNotificationController> taken = m_controller;
        QTimer::singleShot(0, this, [this, taken] {
            if (taken && taken == m_controller && isVisible())
                taken->setActive(m_resumed.value_or(true));
        });
    }
    refresh();
}

void UpdateNotificationHost::setLifecycleResumed(bool resumed)
{
    m_resumed = resumed;
    if (m_controller)
        m_controller->setActive(resumed);
}

void UpdateNotificationHost::setTheme(const AppThemeData* theme)
{
    m_banner->setTheme(theme);
}

void UpdateNotificationHost::refresh()
{
    const bool shown = m_controller && m_controller->offer();
    if (shown)
        m_banner->setVersion(m_controller->offer()->version);
    m_banner->setVisible(shown);
}

void UpdateNotificationHost::openDownloadPage()
{
    if (m_opening || !m_controller || !m_controller->offer())
        return;
    const QPointer<UpdateNotificationController> remembered = m_controller;
    const UpdateOffer offer = *m_controller->offer();
    m_opening = true;
    m_banner->setOpening(true);
    try {
        const ExternalUrlOpenResult result = m_urlOpener.open(offer.downloadUri);
        if (!result.opened) {
            showAppToast(this, result.message.value_or(openFailedMessage), AppToastTone::error);
        } else if (remembered && remembered == m_controller && m_controller->offer() &&
                   m_controller->offer()->version == offer.version) {
            m_controller->dismissOffer();
        }
    } catch (const std::exception&) {
        showAppToast(this, openFailedMessage, AppToastTone::error);
    }
    m_opening = false;
    m_banner->setOpening(false);
}

} // namespace vellora
