/*
 * Lists, acknowledges and opens the conflicts staged for the user. Listing hides task and prompt
 * conflicts unless their local snapshot marks an auto-fork fallback repair. Acknowledging resolves
 * the staging record and clears the entity's conflict code in one transaction, and skips repairs.
 * Opening branches on entity type and checks that the row still exists before handing it to the
 * editor.
 */
#include "application/services/sync_conflict_service.h"

#include "application/services/conversation_editor_service.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vellora {

SyncConflictService::SyncConflictService(ConversationEditorService& editor,
                                         ConversationRepository& conversations,
                                         const StoreContext& context, DialogRepository& dialogs)
    : m_editor(editor)
    , m_conversations(conversations)
    , m_dialogs(dialogs)
    , m_context(context)
    , m_staging(context)
    , m_metadata(context)
{}

std::vector<ConflictStagingEntry> SyncConflictService::listUnresolvedConflicts() const
{
    std::vector<ConflictStagingEntry> records = m_staging.listUnresolvedConflicts();
    // Records of any other entity type always stay, marked or not.
    std::erase_if(records, [](const ConflictStagingEntry& record) {
        const bool taskOrPrompt = record.entityType == SyncEntityType::conversation ||
                                  record.entityType == SyncEntityType::dialog;
        return taskOrPrompt && !isAutoForkFallbackRepair(record);
    });
    return records;
}

bool SyncConflictService::isAutoForkFallbackRepair(const ConflictStagingEntry& record)
{
    if (!record.localSnapshotJson)
        return false;
    // An absent, empty or whitespace-only snapshot counts as unmarked.
    const QByteArray text = record.localSnapshotJson->trimmed().toUtf8();
    if (text.isEmpty())
        return false;
    // With exceptions off, malformed JSON parses to a discarded value that is_object rejects, so
    // bad text counts as no repair.
    const nlohmann::json local = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr,
                                                       /*allow_exceptions=*/false);
    if (!local.is_object())
        return false;
    const auto mark = local.find("autoForkFallbackRepair");
    // Only a JSON boolean true marks a repair; the string "true" or the number 1 does not.
    return mark != local.end() && mark->is_boolean() && mark->get<bool>();
}

void SyncConflictService::acknowledgeConflict(const ConflictStagingEntry& record) const
{
    // A repair is left unresolved and nothing is written.
    if (isAutoForkFallbackRepair(record))
        return;
    // Both writes share one transaction, so a record is never resolved while its entity keeps the
    // conflict code, or the reverse.
    m_context.connection().transaction([&] {
        m_staging.markResolved(record.id, m_context.nowMs());
        m_metadata.clearConflictCode(record.entityType, record.entityId);
    });
}

SyncConflictOpenOutcome
SyncConflictService::openAffectedItem(const ConflictStagingEntry& record) const
{
    switch (record.entityType) {
    case SyncEntityType::conversation:
        if (!m_conversations.getById(record.entityId))
            return SyncConflictOpenOutcome::taskUnavailable();
        m_editor.selectConversation(record.entityId);
        return SyncConflictOpenOutcome::openedItem();
    case SyncEntityType::dialog:
        if (!m_dialogs.getById(record.entityId))
            return SyncConflictOpenOutcome::promptUnavailable();
        m_editor.openDialogForEditing(record.entityId);
        return SyncConflictOpenOutcome::openedItem();
    // Entity types other than task and prompt return the unsupported outcome without touching the
    // editor.
    default:
        return SyncConflictOpenOutcome::typeUnsupported();
    }
}

} // namespace vellora
