#pragma once

#include "application/services/update_notification_store.h"
#include "infrastructure/update/update_service.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace vellora {

class Clock;
class ClockTimer;

// Checks for a new release when the program comes to the foreground and then once per check
// interval, one check at a time, and keeps the offer the update banner shows. "Remind me later"
// hides a version for a day, also across restarts. As an UpdateService it is what the drawer's
// "check for updates" command calls.
class UpdateNotificationController final : public QObject, public UpdateService
{
    Q_OBJECT

public:
    static constexpr std::chrono::hours remindLaterDelay{24};

    // `selfUpdater` (may be null) takes user-initiated checks and starts instead of the website.
    UpdateNotificationController(std::chrono::seconds checkInterval, UpdateService& website,
                                 UpdateNotificationStore& store, Clock& clock,
                                 UpdateService* selfUpdater = nullptr, QObject* parent = nullptr);
    ~UpdateNotificationController() override;

    // Loads the reminder state once; every call returns the same operation.
    QFuture<void> initialize();

    UpdateServiceStatus status() const override;
    QFuture<UpdateCheckResult> checkForUpdates(bool userInitiated) override;
    QFuture<UpdateCheckResult> startUpdate(bool userInitiated) override;
    QFuture<void> prepare() override { return initialize(); }

    // Whether the program is in the foreground; becoming active starts a check when one is due.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Hides the current offer until a later check finds it again.
    void dismissOffer();
    // Hides the current offer and keeps its version hidden for 24 hours.
    QFuture<void> remindLater();
    void dispose();
    bool isDisposed() const { return m_disposed; }

    const std::optional<UpdateOffer>& offer() const { return m_offer; }

signals:
    // The offer changed.
    void changed();

private:
    QFuture<UpdateCheckResult> runCheck(int dismissCounterAtStart);
    QFuture<UpdateCheckResult> runSelfUpdaterCheck();
    void applyCheckResult(const UpdateCheckResult& result, int dismissCounterAtStart);
    void scheduleNextCheck();
    void showOffer(const std::optional<UpdateOffer>& offer);
    void writeState(const UpdateNotificationState& state);
    bool checksAutomatically() const;

    std::chrono::seconds m_checkInterval;
    UpdateService& m_website;
    UpdateNotificationStore& m_store;
    Clock& m_clock;
    UpdateService* m_selfUpdater;

    UpdateNotificationState m_state;
    std::optional<QFuture<void>> m_initialization;
    std::optional<UpdateOffer> m_offer;
    std::optional<qint64> m_lastCheckMs;
    std::unique_ptr<ClockTimer> m_nextCheckTimer;
    bool m_active = false;
    bool m_disposed = false;
    bool m_userInitiated = false;
    int m_dismissCounter = 0;
    std::optional<QString> m_lastDismissedVersion;
    std::optional<QFuture<UpdateCheckResult>> m_runningCheck;
    std::optional<QFuture<UpdateCheckResult>> m_runningSelfUpdaterCheck;
};

} // namespace vellora
