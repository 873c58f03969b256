#pragma once

#include "core/app_lifecycle_state.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace vellora {

class AppToastController;
class ExternalUrlOpenService;
class UpdateNotificationController;
class UpdateNotificationHost;

// Wires an update banner host to the storage scope's release check. The check runs while the
// program is in the foreground and the host is shown; the banner shows the controller's offer;
// "Remind me later" postpones it, "Open download page" opens the offer's page and, once open,
// hides the offer until a later check finds it again. A page that does not open is reported
// by an error toast and the offer stays.
//
// Lives as a child of the host: when the host goes, the check stops.
class UpdateNotificationBinding final : public QObject
{
    Q_OBJECT

public:
    static const QString openFailedMessage;

    UpdateNotificationBinding(UpdateNotificationHost& host,
                              UpdateNotificationController& controller,
                              ExternalUrlOpenService& urlOpener, AppToastController& toasts);
    ~UpdateNotificationBinding() override;

    // The application's lifecycle: resumed is the only state in which checks run. Until the
    // first call the state counts as unknown, which lets them run.
    void setLifecycleState(AppLifecycleState state);

private:
    void showOffer();
    void openDownloadPage();

    UpdateNotificationHost& m_host;
    QPointer<UpdateNotificationController> m_controller;
    ExternalUrlOpenService& m_urlOpener;
    AppToastController& m_toasts;
    std::optional<AppLifecycleState> m_lifecycle;
    bool m_opening = false;
};

} // namespace vellora
