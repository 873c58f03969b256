#include "application/services/conversation_editing/save_follow_ups.h"

#include "application/services/conversation_editing/editor_outbox.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/search_repository.h"

#include <QObject>

using namespace Qt::StringLiterals;

namespace vellora {

SaveFollowUps::PendingDialog::PendingDialog(std::unique_ptr<ClockTimer> timer)
    : m_timer(std::move(timer))
{}

SaveFollowUps::PendingDialog::~PendingDialog() = default;

void SaveFollowUps::PendingDialog::schedule(const QString& dialogId, qint64 delayMs)
{
    m_dialogId = dialogId;
    m_timer->start(delayMs);
}

std::optional<QString> SaveFollowUps::PendingDialog::take()
{
    m_timer->stop();
    return std::exchange(m_dialogId, std::nullopt);
}

void SaveFollowUps::PendingDialog::cancelFor(const QString& dialogId)
{
    if (m_dialogId != dialogId)
        return;
    m_dialogId.reset();
    m_timer->stop();
}

void SaveFollowUps::PendingDialog::pause()
{
    m_timer->stop();
}

SaveFollowUps::SaveFollowUps(QObject* context, Clock& clock, AppDatabase& database,
                             DialogRepository& dialogs, SearchRepository& search,
                             EditorOutbox& outbox, bool checkpointsEnabled, AppLogger& logger)
    : m_context(context)
    , m_database(database)
    , m_logger(logger)
    , m_dialogs(dialogs)
    , m_search(search)
    , m_outbox(outbox)
    , m_checkpointsEnabled(checkpointsEnabled)
{
    // Nobody waits for a timer's work: its failure is logged, and the next save tries again.
    const auto logged = [this, &logger](void (SaveFollowUps::*run)(), const QString& message,
                                        LogCategory category) {
        return [this, &logger, run, message, category] {
            try {
                (this->*run)();
            } catch (const std::exception& error) {
                logger.warning(message, category, {}, LogValue(error));
            }
        };
    };
    m_checkpoint = std::make_unique<PendingDialog>(clock.createTimer(
        context, logged(&SaveFollowUps::runPendingCheckpoint,
                        u"conversation editor sync checkpoint failed"_s, LogCategory::sync)));
    m_indexRefresh = std::make_unique<PendingDialog>(
        clock.createTimer(context, logged(&SaveFollowUps::runPendingIndexRefresh,
                                          u"conversation editor search index refresh failed"_s,
                                          LogCategory::storage)));
}

SaveFollowUps::~SaveFollowUps() = default;

void SaveFollowUps::scheduleIndexRefresh(const QString& dialogId)
{
    m_indexRefresh->schedule(dialogId, indexRefreshDelayMs);
}

void SaveFollowUps::runPendingIndexRefresh()
{
    if (const auto dialogId = m_indexRefresh->take())
        refreshIndexOnWorker(*dialogId);
}

void SaveFollowUps::refreshIndexOnWorker(const QString& dialogId)
{
    const quint64 ticket = ++m_lastRefreshTicket;
    m_lastRefreshOnWorker.insert(dialogId, ticket);
    // One transaction: the text read is the text indexed, even if a save commits meanwhile
    // (that save schedules a refresh of its own, which the worker runs after this one).
    const QFuture<void> written = m_database.runOnWorker([dialogId](sql::Connection& connection) {
        connection.transaction([&] { SearchRepository(connection).syncDialogIndex(dialogId); });
    });
    whenFinished(m_context, written, [this, dialogId, ticket](QFuture<void> finished) {
        // The worker runs its jobs in turn: the prompt's last refresh ended, so did the earlier.
        if (m_lastRefreshOnWorker.value(dialogId) == ticket)
            m_lastRefreshOnWorker.remove(dialogId);
        try {
            finished.waitForFinished(); // finished: only rethrows
        } catch (const std::exception& error) {
            m_logger.warning(u"conversation editor search index refresh failed"_s,
                             LogCategory::storage, {}, LogValue(error));
        }
    });
}

void SaveFollowUps::finishIndexRefreshes()
{
    QStringList dialogIds = m_lastRefreshOnWorker.keys();
    if (const auto waiting = m_indexRefresh->take(); waiting && !dialogIds.contains(*waiting))
        dialogIds.append(*waiting);
    // The same texts the worker reads: writing them here again changes nothing if it got there.
    // Written, they need not be written here again when the editor closes after the window.
    m_lastRefreshOnWorker.clear();
    for (const QString& dialogId : std::as_const(dialogIds))
        m_search.syncDialogIndex(dialogId);
}

void SaveFollowUps::refreshIndexNow(const QString& dialogId)
{
    m_indexRefresh->cancelFor(dialogId);
    m_search.syncDialogIndex(dialogId);
}

void SaveFollowUps::cancelIndexRefreshOf(const QString& dialogId)
{
    m_indexRefresh->cancelFor(dialogId);
}

void SaveFollowUps::scheduleCheckpoint(const QString& dialogId)
{
    if (m_checkpointsEnabled)
        m_checkpoint->schedule(dialogId, checkpointDelayMs);
}

void SaveFollowUps::runPendingCheckpoint()
{
    const auto dialogId = m_checkpoint->take();
    if (!dialogId)
        return;
    // Asked first: it may write the composer's edits over a change from elsewhere.
    const std::optional<qint64> base =
        m_checkpointBase ? m_checkpointBase(*dialogId) : std::nullopt;
    if (const auto dialog = m_dialogs.getById(*dialogId))
        m_outbox.recordDialogMutation(*dialog, {.includeDraftText = true, .baseRowVersion = base});
}

bool SaveFollowUps::hasPendingCheckpoint(const QString& dialogId) const
{
    return m_checkpoint->isWaiting(dialogId);
}

void SaveFollowUps::clearPendingCheckpoint(const QString& dialogId)
{
    m_checkpoint->cancelFor(dialogId);
}

void SaveFollowUps::pauseCheckpoint()
{
    m_checkpoint->pause();
}

void SaveFollowUps::stop()
{
    m_checkpoint->pause();
    m_indexRefresh->pause();
}

} // namespace vellora
