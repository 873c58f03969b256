/*
 * Keeps a user's typed text when a pulled server change wins over it, inside the caller's
 * transaction. keepLosingLocalTextInCurrentTransaction first checks the outbox for non-delete
 * entries that carry typed fields. For a snippet whose text would be lost, it inserts a conflict
 * copy, records it as a create mutation and indexes it for search. For a project whose name
 * changes, it logs both names and, unless the project was deleted, stages a stale-write conflict
 * alert. All repositories and helpers are built on the same store context.
 */
#include "application/services/remote_wins_local_text_keeper.h"

#include "application/services/sync_conflict_metadata.h"
#include "application/services/sync_pull_conflict_keeper.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// Whether an outbox entry's fields carry text the user typed.
bool carriesTypedText(SyncEntityType type, const Json& fields)
{
    // Snippets count their title and content; every other type counts only its name.
    if (type == SyncEntityType::snippet)
        return fields.contains("title") || fields.contains("content");
    return fields.contains("name");
}

// Unreadable changed fields are treated as empty, so such an entry never counts as typed text.
Json changedFieldsOf(const PendingMutation& entry)
{
    try {
        return decodeJsonObject(entry.changedFieldsJson,
                                PendingMutationRepository::changedFieldsLabel);
    } catch (const JsonFormatException&) {
        return Json::object();
    }
}

} // namespace

// The outbox, metadata, staging, recorder and search helpers all work on the context's connection.
RemoteWinsLocalTextKeeper::RemoteWinsLocalTextKeeper(StoreContext context,
                                                     const IdGenerator& idGenerator,
                                                     AppLogger& logger,
                                                     const SyncPullConflictKeeper& conflicts)
    : m_context(context)
    , m_ids(idGenerator)
    , m_logger(logger)
    , m_conflicts(conflicts)
    , m_outbox(context)
    , m_metadata(context)
    , m_staging(context)
    , m_recorder(context, idGenerator)
    , m_search(std::make_unique<SearchRepository>(context.connection()))
{}

RemoteWinsLocalTextKeeper::~RemoteWinsLocalTextKeeper() = default;

// Example: title "  Notes " with a device name that normalises to "Laptop" gives "Notes (" +
// conflictCopyLabel + " from Laptop)". A blank title gives the label alone, and without a usable
// device name the label has no "from" part.
QString RemoteWinsLocalTextKeeper::conflictCopyTitle(const QString& title,
                                                     const std::optional<QString>& deviceName)
{
    const std::optional<QString> device =
        deviceName ? normalizeConflictSourceDeviceName(*deviceName) : std::nullopt;
    const QString label =
        device ? QString(conflictCopyLabel + u" from "_s + *device) : conflictCopyLabel;
    const QString trimmed = TextNormalizer::trim(title);
    return trimmed.isEmpty() ? label : QString(trimmed + u" ("_s + label + u')');
}

void RemoteWinsLocalTextKeeper::keepLosingLocalTextInCurrentTransaction(
    const QString& accountId, const SyncPullChange& written, const QString& deviceId,
    const std::optional<QString>& deviceName, const QString& alertId) const
{
    // The copy, its mutation record and the staged alert have to commit together with the pulled
    // change, so an open transaction is required.
    m_context.connection().requireTransaction("keepLosingLocalTextInCurrentTransaction");
    // A change with no entity type, or an entity with no typed-text edits in the outbox, needs
    // nothing kept.
    if (!written.entityType || !textEditedHere(*written.entityType, written.entityId))
        return;
    // Only snippets and projects are handled; changes to any other type are left alone.
    if (*written.entityType == SyncEntityType::snippet)
        keepSnippetCopy(accountId, written, deviceId, deviceName);
    else if (*written.entityType == SyncEntityType::project)
        keepProjectName(accountId, written, alertId);
}

bool RemoteWinsLocalTextKeeper::textEditedHere(SyncEntityType type, const QString& entityId) const
{
    // Delete entries are skipped because they carry no text worth keeping.
    const std::vector<PendingMutation> entries = m_outbox.listForEntity(type, entityId);
    return std::any_of(entries.begin(), entries.end(), [type](const PendingMutation& entry) {
        if (entry.operation == PendingMutationOperation::deleteEntity)
            return false;
        return carriesTypedText(type, changedFieldsOf(entry));
    });
}

void RemoteWinsLocalTextKeeper::keepSnippetCopy(const QString& accountId,
                                                const SyncPullChange& written,
                                                const QString& deviceId,
                                                const std::optional<QString>& deviceName) const
{
    sql::Connection& connection = m_context.connection();
    const std::optional<Snippet> local =
        SnippetsTable::selectFirst(connection, u"id = ?"_s, written.entityId);
    // Without a local row there is no text left to keep.
    if (!local)
        return;
    // A remote delete always produces a copy. A remote edit produces one only when its title or
    // content differs from the local row.
    if (!written.deletedAt) {
        const SyncSnapshotFields remote(written.snapshot);
        if (remote.requireString("title") == local->title &&
            remote.requireString("content") == local->content)
            return;
    }
    const QString copyId = m_ids.newId();
    const QString title = conflictCopyTitle(local->title, deviceName);
    const qint64 now = m_context.nowMs();
    // Not included in new prompts: the original may be, and its text would come twice.
    SnippetsTable::insert(connection,
                          SnippetsCompanion::insert(copyId, title, local->content, now, now));
    // The recorded fields match the inserted row, so the copy syncs as a new snippet that also
    // stays out of new prompts.
    Json fields = Json::object();
    fields["title"] = jsonString(title);
    fields["content"] = jsonString(local->content);
    fields["includeInNewPrompts"] = false;
    fields["includeOrder"] = 0;
    // The create is recorded under the caller's account and device.
    m_recorder.recordMutation(SyncEntityType::snippet, copyId, PendingMutationOperation::create,
                              fields, {.accountId = accountId, .deviceId = deviceId});
    // The copy is indexed only after its row exists.
    m_search->syncSnippetIndex(copyId);
    m_logger.warning(u"sync kept local snippet text as a conflict copy"_s, LogCategory::sync,
                     {{u"entityId"_s, written.entityId},
                      {u"copyId"_s, copyId},
                      {u"rowVersion"_s, written.rowVersion},
                      {u"remoteDeleted"_s, written.deletedAt.has_value()}});
}

void RemoteWinsLocalTextKeeper::keepProjectName(const QString& accountId,
                                                const SyncPullChange& written,
                                                const QString& alertId) const
{
    const std::optional<Project> local =
        ProjectsTable::selectFirst(m_context.connection(), u"id = ?"_s, written.entityId);
    if (!local)
        return;
    // A deleted project has no remote name, so the comparison below never matches and the
    // replacement is always logged.
    const std::optional<QString> remoteName =
        written.deletedAt
            ? std::nullopt
            : std::optional(SyncSnapshotFields(written.snapshot).requireString("name"));
    if (remoteName == local->name)
        return;
    m_logger.warning(u"sync replaced a local project name with the server's"_s, LogCategory::sync,
                     {{u"entityId"_s, written.entityId},
                      {u"localName"_s, local->name},
                      {u"remoteName"_s, remoteName},
                      {u"rowVersion"_s, written.rowVersion}});
    // A deleted project takes its alerts with it; the log line is what stays of its name.
    if (written.deletedAt)
        return;
    // The alert uses the entity's own account from its sync metadata when it has one, and the
    // caller's account otherwise.
    const std::optional<EntitySyncMeta> metadata =
        m_metadata.getByEntity(SyncEntityType::project, written.entityId);
    // The caller's alertId is used. The local snapshot is built from the metadata and the
    // project's current outbox entries.
    m_staging.stageConflict(
        {.id = alertId,
         .accountId = metadata && metadata->accountId ? metadata->accountId
                                                      : std::optional<QString>(accountId),
         .conflictKind = ConflictKind::staleWrite,
         .entityType = SyncEntityType::project,
         .entityId = written.entityId,
         .remoteRowVersion = written.rowVersion,
         .remoteSnapshotJson = encodeJson(written.snapshot),
         .localSnapshotJson = m_conflicts.localSnapshotJson(
             SyncEntityType::project, written.entityId, metadata,
             m_outbox.listForEntity(SyncEntityType::project, written.entityId))});
}

} // namespace vellora
