/*
 * Writes rows pulled from the sync service into the local tables, one snapshot per call, chosen by
 * entity type. Each apply reads the local row, builds a full row from the snapshot and upserts it.
 * Fields the snapshot lacks are kept from the local row, or take their empty value for a new one.
 * Every field is read before the upsert, so a malformed field throws with nothing of that snapshot
 * written. Prompt and snippet writes refresh their full-text rows, and task and prompt writes call
 * the summary callback for each task affected.
 */
#include "infrastructure/repositories/sync_snapshot_row_writer.h"

#include "core/conversation_priority.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Shared WHERE clause for lookups by primary key; the id is always bound.
const QString byId = u"id = ?"_s;

// Out-of-range priorities fall back to the default instead of being clamped. The range test runs
// on the 64-bit value, so the int cast only sees values already in range.
int storablePriority(qint64 received)
{
    if (received < ConversationPriority::minValue || received > ConversationPriority::maxValue)
        return ConversationPriority::defaultValue;
    return ConversationPriority::normalize(int(received));
}

} // namespace

// The SearchRepository runs on the context's connection, so index refreshes read the rows this
// writer has just upserted on it.
SyncSnapshotRowWriter::SyncSnapshotRowWriter(StoreContext context,
                                             ConversationSummaryRefresh refreshSummary)
    : m_context(context)
    , m_refreshSummary(std::move(refreshSummary))
    , m_search(std::make_unique<SearchRepository>(context.connection()))
{}

SyncSnapshotRowWriter::~SyncSnapshotRowWriter() = default;

void SyncSnapshotRowWriter::applySnapshot(SyncEntityType entityType, const QString& entityId,
                                          const nlohmann::ordered_json& snapshot) const
{
    // Any other type is ignored.
    switch (entityType) {
    case SyncEntityType::project:
        return applyProjectSnapshot(entityId, snapshot);
    case SyncEntityType::conversation:
        return applyConversationSnapshot(entityId, snapshot);
    case SyncEntityType::dialog:
        return applyDialogSnapshot(entityId, snapshot);
    case SyncEntityType::snippet:
        return applySnippetSnapshot(entityId, snapshot);
    default:
        return;
    }
}

void SyncSnapshotRowWriter::applyProjectSnapshot(const QString& id,
                                                 const nlohmann::ordered_json& snapshot) const
{
    sql::Connection& connection = m_context.connection();
    const std::optional<Project> local = ProjectsTable::selectFirst(connection, byId, id);
    const SyncSnapshotFields fields(snapshot);
    Project row;
    row.id = id;
    row.name = fields.requireString("name");
    row.normalizedName = TextNormalizer::normalizeTagName(row.name);
    // The default-project flag and archive time stay local: a new row gets false and none, while
    // an existing row keeps its own.
    row.isDefaultNoProject = local && local->isDefaultNoProject;
    row.createdAt = fields.requireTimestampMs("createdAt");
    row.updatedAt = fields.requireTimestampMs("updatedAt");
    row.archivedAt = local ? local->archivedAt : std::nullopt;
    ProjectsTable::insertOnConflictUpdate(connection, ProjectsTable::companionOf(row));
}

void SyncSnapshotRowWriter::applyConversationSnapshot(const QString& id,
                                                      const nlohmann::ordered_json& snapshot) const
{
    sql::Connection& connection = m_context.connection();
    const std::optional<Conversation> local = ConversationsTable::selectFirst(connection, byId, id);
    const SyncSnapshotFields fields(snapshot);
    Conversation row;
    row.id = id;
    row.title = fields.nullableString("title");
    row.projectId = fields.conversationProjectId();
    row.taskNotes = fields.nullableString("taskNotes");
    row.status = fields.requireString("status");
    row.pinned = fields.requireBool("pinned");
    row.priority = storablePriority(fields.requireInt("priority"));
    row.createdAt = fields.requireTimestampMs("createdAt");
    row.updatedAt = fields.requireTimestampMs("updatedAt");
    row.lastActivityAt = fields.nullableTimestampMs("lastActivityAt").value_or(row.updatedAt);
    row.completedAt = fields.nullableTimestampMs("completedAt");
    row.conflictGroupId = fields.nullableString("conflictGroupId");
    row.conflictOriginConversationId = fields.nullableString("conflictOriginConversationId");
    row.conflictSourceDeviceId = fields.nullableString("conflictSourceDeviceId");
    row.conflictSourceDeviceName = fields.nullableString("conflictSourceDeviceName");
    row.conflictCreatedAt = fields.nullableTimestampMs("conflictCreatedAt");
    row.conflictReason = fields.nullableString("conflictReason");

    // A projectId with no local project row moves the task to the default project, so the row
    // never names a missing project.
    if (!ProjectsTable::selectFirst(connection, byId, row.projectId))
        row.projectId = defaultProjectRowId();
    // Example: a title that is null or "  " gives untitledConversation as the derived title, while
    // the stored title keeps the received value.
    row.derivedTitle =
        row.title && !row.title->trimmed().isEmpty() ? *row.title : untitledConversation;
    // The snapshot carries no preview or counts, so they are kept from the local row (empty or
    // zero for a new one); m_refreshSummary runs after the upsert.
    row.previewText = local ? local->previewText : QString();
    row.dialogCount = local ? local->dialogCount : 0;
    row.openDialogCount = local ? local->openDialogCount : 0;
    row.archivedAt = local ? local->archivedAt : std::nullopt;
    ConversationsTable::insertOnConflictUpdate(connection, ConversationsTable::companionOf(row));
    m_refreshSummary(id);
}

void SyncSnapshotRowWriter::applyDialogSnapshot(const QString& id,
                                                const nlohmann::ordered_json& snapshot) const
{
    sql::Connection& connection = m_context.connection();
    const std::optional<Dialog> local = DialogsTable::selectFirst(connection, byId, id);
    const SyncSnapshotFields fields(snapshot);
    Dialog row;
    row.id = id;
    row.conversationId = fields.requireString("conversationId");
    row.draftText = fields.requireString("draftText");
    row.status = fields.requireString("status");
    // The version number counts saves made here; only a new prompt takes the server's.
    row.currentVersionNumber = local ? local->currentVersionNumber
                                     : fields.nullableInt("currentVersionNumber").value_or(0);
    // A snapshot without a search body searches the draft text.
    row.plainTextSearchBody = fields.nullableString("plainTextSearchBody").value_or(row.draftText);
    row.sortOrder = fields.requireInt("sortOrder");
    row.createdAt = fields.requireTimestampMs("createdAt");
    row.updatedAt = fields.requireTimestampMs("updatedAt");
    row.completedAt = fields.nullableTimestampMs("completedAt");
    row.reopenedAt = fields.nullableTimestampMs("reopenedAt");
    DialogsTable::insertOnConflictUpdate(connection, DialogsTable::companionOf(row));

    // Runs after the upsert, so the index copies the row just written; per syncDialogIndex, a
    // hidden prompt loses its row.
    m_search->syncDialogIndex(id);
    // A prompt that moved refreshes both tasks: local in A and snapshot in B calls A, then B. If
    // it stays in A, A is called once. A new prompt refreshes only its snapshot task.
    const QString previousConversationId = local ? local->conversationId : QString();
    if (!previousConversationId.isEmpty())
        m_refreshSummary(previousConversationId);
    if (!row.conversationId.isEmpty() && row.conversationId != previousConversationId)
        m_refreshSummary(row.conversationId);
}

void SyncSnapshotRowWriter::applySnippetSnapshot(const QString& id,
                                                 const nlohmann::ordered_json& snapshot) const
{
    sql::Connection& connection = m_context.connection();
    const std::optional<Snippet> local = SnippetsTable::selectFirst(connection, byId, id);
    const SyncSnapshotFields fields(snapshot);
    Snippet row;
    row.id = id;
    row.includeInNewPrompts = fields.requireBool("includeInNewPrompts");
    row.title = fields.requireString("title");
    row.content = fields.requireString("content");
    // As in saveSnippet, an order is stored only while the snippet is included.
    row.includeOrder = row.includeInNewPrompts ? fields.nullableInt("includeOrder") : std::nullopt;
    row.createdAt = fields.requireTimestampMs("createdAt");
    row.updatedAt = fields.requireTimestampMs("updatedAt");
    // Usage count, last use and archive time are local; a pull keeps them, or zero and none for a
    // new snippet.
    row.usageCount = local ? local->usageCount : 0;
    row.lastUsedAt = local ? local->lastUsedAt : std::nullopt;
    row.archivedAt = local ? local->archivedAt : std::nullopt;
    SnippetsTable::insertOnConflictUpdate(connection, SnippetsTable::companionOf(row));
    // Refreshes the index after the upsert, so the row copied is the one just written; per
    // syncSnippetIndex, an archived snippet loses its row.
    m_search->syncSnippetIndex(id);
}

} // namespace vellora
