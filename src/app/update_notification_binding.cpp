/*
 * Connects the controller's offer to the banner host, and the host's buttons back to the
 * controller and the URL opener. The controller is held through a QPointer and checked before each
 * use, so a deleted controller makes the binding inert. The controller's active flag follows the
 * lifecycle state: it is first set one event-loop turn after construction and cleared in the
 * destructor.
 */
#include "update_notification_binding.h"

#include "app_toast_controller.h"

#include "application/services/update_notification_controller.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "presentation/widgets/update_notification_host.h"

#include <QTimer>

namespace vellora {

const QString UpdateNotificationBinding::openFailedMessage =
    QStringLiteral("Could not open the download page. Please try again.");

UpdateNotificationBinding::UpdateNotificationBinding(UpdateNotificationHost& host,
                                                     UpdateNotificationController& controller,
                                                     ExternalUrlOpenService& urlOpener,
                                                     AppToastController& toasts)
    : QObject(&host)
    , m_host(host)
    , m_controller(&controller)
    , m_urlOpener(urlOpener)
    , m_toasts(toasts)
{
    connect(&controller, &UpdateNotificationController::changed, this,
            &UpdateNotificationBinding::showOffer);
    connect(&host, &UpdateNotificationHost::remindLaterRequested, this, [this] {
        if (m_controller)
            m_controller->remindLater();
    });
    connect(&host, &UpdateNotificationHost::openDownloadPageRequested, this,
            &UpdateNotificationBinding::openDownloadPage);
    // Shows the offer the controller already holds, without waiting for its first change.
    showOffer();
    // After the host's first frame, and only while it is shown.
    QTimer::singleShot(0, this, [this] {
        // An unknown lifecycle counts as resumed. A host that is still hidden at this point leaves
        // the flag untouched until setLifecycleState is called.
        if (m_controller && m_host.isVisible())
            m_controller->setActive(m_lifecycle.value_or(AppLifecycleState::resumed) ==
                                    AppLifecycleState::resumed);
    });
}

UpdateNotificationBinding::~UpdateNotificationBinding()
{
    if (m_controller)
        m_controller->setActive(false);
}

void UpdateNotificationBinding::setLifecycleState(AppLifecycleState state)
{
    m_lifecycle = state;
    // Unlike the first activation, this does not check whether the host is visible.
    if (m_controller)
        m_controller->setActive(state == AppLifecycleState::resumed);
}

void UpdateNotificationBinding::showOffer()
{
    std::optional<QString> version;
    if (m_controller && m_controller->offer())
        version = m_controller->offer()->version;
    m_host.setOfferVersion(version);
}

void UpdateNotificationBinding::openDownloadPage()
{
    // The flag ignores a second request that arrives while one is still being handled.
    if (m_opening || !m_controller || !m_controller->offer())
        return;
    // A copy, so that after open() the version can be compared even if the controller's offer has
    // changed.
    const UpdateOffer offer = *m_controller->offer();
    m_opening = true;
    m_host.setOpening(true);
    try {
        const ExternalUrlOpenResult result = m_urlOpener.open(offer.downloadUri);
        if (!result.opened) {
            // The opener's own message is used when it gives one, otherwise the fixed text.
            m_toasts.show(result.message.value_or(openFailedMessage),
                          AppToastController::defaultDurationMs, AppToastTone::error);
        } else if (m_controller && m_controller->offer() &&
                   m_controller->offer()->version == offer.version) {
            m_controller->dismissOffer();
        }
    } catch (const std::exception&) {
        // A std::exception from the opener gets the same error toast, and the opening state is
        // reset below either way.
        m_toasts.show(openFailedMessage, AppToastController::defaultDurationMs,
                      AppToastTone::error);
    }
    m_opening = false;
    m_host.setOpening(false);
}

} // namespace vellora

#include "moc_update_notification_binding.cpp"
