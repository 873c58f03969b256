#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vellora {

class AppLogger;
class Clock;
class ClockTimer;
class DialogRepository;
class EditorOutbox;
class SearchRepository;

// The two follow-ups of a composer save, each 2 s after the last save so that typing costs
// neither: the prompt's full-text entry, and the sync checkpoint that hands its text to the
// outbox (never with the automatic sync switched off). Either runs at once when asked.
class SaveFollowUps
{
public:
    static constexpr qint64 checkpointDelayMs = 2000;
    static constexpr qint64 indexRefreshDelayMs = 2000;

    SaveFollowUps(QObject* context, Clock& clock, DialogRepository& dialogs,
                  SearchRepository& search, EditorOutbox& outbox, bool checkpointsEnabled,
                  AppLogger& logger);
    ~SaveFollowUps();

    bool checkpointsEnabled() const { return m_checkpointsEnabled; }

    void scheduleIndexRefresh(const QString& dialogId);
    void runPendingIndexRefresh();
    void refreshIndexNow(const QString& dialogId);
    // The composer's text moved on: the next save schedules the refresh again.
    void cancelIndexRefreshOf(const QString& dialogId);

    // Asked just before the checkpoint hands a prompt to the outbox: the server row version its
    // edits were typed on, when that is not the last known one.
    using CheckpointBase = std::function<std::optional<qint64>(const QString& dialogId)>;
    void setCheckpointBase(CheckpointBase base) { m_checkpointBase = std::move(base); }

    void scheduleCheckpoint(const QString& dialogId);
    bool hasPendingCheckpoint(const QString& dialogId) const;
    void runPendingCheckpoint();
    void clearPendingCheckpoint(const QString& dialogId);
    // Holds the pending checkpoint back until it is run at once (a navigation, a lifecycle
    // boundary).
    void pauseCheckpoint();

    void stop();

private:
    // One prompt waiting for a follow-up, and the timer that runs it.
    class PendingDialog
    {
    public:
        explicit PendingDialog(std::unique_ptr<ClockTimer> timer);
        ~PendingDialog();

        void schedule(const QString& dialogId, qint64 delayMs);
        // The waiting prompt, no longer waiting; none when there is none.
        std::optional<QString> take();
        void cancelFor(const QString& dialogId);
        void pause();
        bool isWaiting(const QString& dialogId) const { return m_dialogId == dialogId; }

    private:
        std::unique_ptr<ClockTimer> m_timer;
        std::optional<QString> m_dialogId;
    };

    DialogRepository& m_dialogs;
    SearchRepository& m_search;
    EditorOutbox& m_outbox;
    const bool m_checkpointsEnabled;
    CheckpointBase m_checkpointBase;
    std::unique_ptr<PendingDialog> m_checkpoint;
    std::unique_ptr<PendingDialog> m_indexRefresh;
};

} // namespace vellora
