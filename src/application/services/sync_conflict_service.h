#pragma once

#include "domain/models/rows/conflict_staging_entry.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

class ConversationEditorService;
class ConversationRepository;
class DialogRepository;

// Whether the task or prompt of a conflict could be opened, and why not.
struct SyncConflictOpenOutcome
{
    bool opened = false;
    std::optional<QString> message{};

    static SyncConflictOpenOutcome openedItem() { return {true, std::nullopt}; }
    static SyncConflictOpenOutcome taskUnavailable()
    {
        return {false, QStringLiteral("This task is no longer available locally.")};
    }
    static SyncConflictOpenOutcome promptUnavailable()
    {
        return {false, QStringLiteral("This prompt is no longer available locally.")};
    }
    static SyncConflictOpenOutcome typeUnsupported()
    {
        return {false, QStringLiteral("Open unavailable for this item type yet.")};
    }

    bool operator==(const SyncConflictOpenOutcome&) const = default;
};

// The conflicts the sync engine could not settle, as the sync alerts show them. A conflict of a
// task or prompt is shown only when the automatic conflict copy failed for it (its local
// snapshot is marked "autoForkFallbackRepair"): the others were settled by a copy. Such a repair
// cannot be acknowledged; it goes only with the record, when the entity's delete or purge
// removes it.
class SyncConflictService
{
public:
    // Everything given must outlive the service.
    SyncConflictService(ConversationEditorService& editor, ConversationRepository& conversations,
                        const StoreContext& context, DialogRepository& dialogs);

    // Newest detected first.
    std::vector<ConflictStagingEntry> listUnresolvedConflicts() const;
    static bool isAutoForkFallbackRepair(const ConflictStagingEntry& record);
    // Resolves the record and clears the entity's conflict mark, together; a repair stays.
    void acknowledgeConflict(const ConflictStagingEntry& record) const;
    // Selects the task, or opens the prompt, in the editor.
    SyncConflictOpenOutcome openAffectedItem(const ConflictStagingEntry& record) const;

private:
    ConversationEditorService& m_editor;
    ConversationRepository& m_conversations;
    DialogRepository& m_dialogs;
    StoreContext m_context;
    ConflictStagingRepository m_staging;
    EntitySyncMetaRepository m_metadata;
};

} // namespace vellora
