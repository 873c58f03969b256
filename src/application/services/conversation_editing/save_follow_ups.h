#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vellora {

class AppDatabase;
class AppLogger;
class Clock;
class ClockTimer;
class DialogRepository;
class EditorOutbox;
class SearchRepository;

// The two follow-ups of a composer save, each 2 s after the last save so that typing costs
// neither: the prompt's full-text entry, and the sync checkpoint that hands its text to the
// outbox (never with the automatic sync switched off). Either runs at once when asked.
// A waiting full-text entry is written on the database's worker: indexing a long prompt takes
// longer than a frame, and the typist may go on meanwhile.
class SaveFollowUps
{
public:
    static constexpr qint64 checkpointDelayMs = 2000;
    static constexpr qint64 indexRefreshDelayMs = 2000;

    SaveFollowUps(QObject* context, Clock& clock, AppDatabase& database, DialogRepository& dialogs,
                  SearchRepository& search, EditorOutbox& outbox, bool checkpointsEnabled,
                  AppLogger& logger);
    ~SaveFollowUps();

    bool checkpointsEnabled() const { return m_checkpointsEnabled; }

    void scheduleIndexRefresh(const QString& dialogId);
    // Hands the waiting refresh to the worker at once.
    void runPendingIndexRefresh();
    // Writes the waiting refresh, and those the worker has not finished, before returning: for
    // the end of the editor, after which the worker's queue may be dropped.
    void finishIndexRefreshes();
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

    void refreshIndexOnWorker(const QString& dialogId);

    QObject* m_context;
    AppDatabase& m_database;
    AppLogger& m_logger;
    DialogRepository& m_dialogs;
    SearchRepository& m_search;
    EditorOutbox& m_outbox;
    const bool m_checkpointsEnabled;
    CheckpointBase m_checkpointBase;
    std::unique_ptr<PendingDialog> m_checkpoint;
    std::unique_ptr<PendingDialog> m_indexRefresh;
    // Prompts whose refresh the worker has not finished, with the ticket of the last one asked.
    QHash<QString, quint64> m_lastRefreshOnWorker;
    quint64 m_lastRefreshTicket = 0;
};

} // namespace vellora
