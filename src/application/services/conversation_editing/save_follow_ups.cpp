#include "application/services/conversation_editing/save_follow_ups.h"

#include "application/services/conversation_editing/editor_outbox.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/search_repository.h"

#include <QObject>

using namespace Qt::StringLiterals;

namespace vellora {

SaveFollowUps::SaveFollowUps(QObject* context, Clock& clock, DialogRepository& dialogs,
                             SearchRepository& search, EditorOutbox& outbox,
                             bool checkpointsEnabled, AppLogger& logger)
    : m_clock(clock)
    , m_dialogs(dialogs)
    , m_search(search)
    , m_outbox(outbox)
    , m_checkpointsEnabled(checkpointsEnabled)
{
    // Nobody waits for a timer's work: its failure is logged, and the next save tries again.
    m_checkpointTimer = m_clock.createTimer(context, [this, &logger] {
        try {
            runPendingCheckpoint();
        } catch (const std::exception& error) {
            logger.warning(u"conversation editor sync checkpoint failed"_s, LogCategory::sync, {},
                           LogValue(error));
        }
    });
    m_indexTimer = m_clock.createTimer(context, [this, &logger] {
        try {
            runPendingIndexRefresh();
        } catch (const std::exception& error) {
            logger.warning(u"conversation editor search index refresh failed"_s,
                           LogCategory::storage, {}, LogValue(error));
        }
    });
}

SaveFollowUps::~SaveFollowUps() = default;

void SaveFollowUps::scheduleIndexRefresh(const QString& dialogId)
{
    m_pendingIndexDialogId = dialogId;
    m_indexTimer->start(indexRefreshDelayMs);
}

void SaveFollowUps::runPendingIndexRefresh()
{
    m_indexTimer->stop();
    if (!m_pendingIndexDialogId)
        return;
    const QString dialogId = *std::exchange(m_pendingIndexDialogId, std::nullopt);
    m_search.syncDialogIndex(dialogId);
}

void SaveFollowUps::refreshIndexNow(const QString& dialogId)
{
    cancelIndexRefreshOf(dialogId);
    m_search.syncDialogIndex(dialogId);
}

void SaveFollowUps::cancelIndexRefreshOf(const QString& dialogId)
{
    if (m_pendingIndexDialogId != dialogId)
        return;
    m_pendingIndexDialogId.reset();
    m_indexTimer->stop();
}

void SaveFollowUps::scheduleCheckpoint(const QString& dialogId)
{
    if (!m_checkpointsEnabled)
        return;
    m_pendingCheckpointDialogId = dialogId;
    m_checkpointTimer->start(checkpointDelayMs);
}

void SaveFollowUps::runPendingCheckpoint()
{
    m_checkpointTimer->stop();
    if (!m_pendingCheckpointDialogId)
        return;
    const QString dialogId = *std::exchange(m_pendingCheckpointDialogId, std::nullopt);
    if (const auto dialog = m_dialogs.getById(dialogId))
        m_outbox.recordDialogMutation(*dialog, {.includeDraftText = true});
}

void SaveFollowUps::clearPendingCheckpoint(const QString& dialogId)
{
    if (m_pendingCheckpointDialogId != dialogId)
        return;
    m_pendingCheckpointDialogId.reset();
    m_checkpointTimer->stop();
}

void SaveFollowUps::pauseCheckpoint()
{
    m_checkpointTimer->stop();
}

void SaveFollowUps::stop()
{
    m_checkpointTimer->stop();
    m_indexTimer->stop();
}

} // namespace vellora
