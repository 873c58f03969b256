/*
 * Builds what a restore uploads from this device's library: per-type counts and one create-style
 * entity per visible row. Both readers share the four filter strings, so a change to a filter
 * changes both alike. Entities are plain JSON field maps built by small per-type helpers; tasks
 * and snippets get their own helpers, while prompts reuse the sync field writer.
 */
#include "infrastructure/repositories/restore_baseline_reader.h"

#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/repositories/conversation_conflict_fields.h"
#include "infrastructure/repositories/dialog_sync_fields.h"
#include "infrastructure/repositories/store_context.h"

using namespace Qt::StringLiterals;

namespace vellora::restore_baseline {
namespace {

using Json = nlohmann::ordered_json;

// The default project's row is never listed; its tasks point at it through a null projectId
// instead.
const QString visibleProjects = u"archived_at IS NULL AND is_default_no_project = 0"_s;
const QString visibleTasks = u"archived_at IS NULL"_s;
// A prompt is kept or dropped with its task: only the task's archived_at is tested, not one of the
// prompt's own.
const QString promptsOfVisibleTasks =
    u"conversation_id IN (SELECT id FROM conversations WHERE archived_at IS NULL)"_s;
const QString visibleSnippets = u"archived_at IS NULL"_s;

// A blank stored title falls back to the derived one, returned untrimmed. For example, title "  "
// and derivedTitle " Plan " give " Plan ". Both blank gives the fixed placeholder, so the title
// field is never empty.
QString taskTitle(const Conversation& task)
{
    const QString stored = task.title.value_or(QString()).trimmed();
    if (!stored.isEmpty())
        return stored;
    if (!task.derivedTitle.trimmed().isEmpty())
        return task.derivedTitle;
    return u"Untitled conversation"_s;
}

Json taskFields(const Conversation& task)
{
    Json fields = Json::object();
    // The default project sends no entity of its own, so a task in it carries null rather than an
    // id the cloud copy would not know.
    fields["projectId"] =
        task.projectId == defaultProjectRowId() ? Json(nullptr) : jsonString(task.projectId);
    fields["title"] = jsonString(taskTitle(task));
    fields["taskNotes"] = jsonStringOrNull(task.taskNotes);
    fields["status"] = jsonString(task.status);
    fields["pinned"] = task.pinned;
    fields["priority"] = task.priority;
    fields["createdAt"] = task.createdAt;
    fields["updatedAt"] = task.updatedAt;
    fields["lastActivityAt"] = task.lastActivityAt;
    fields["completedAt"] = jsonNumberOrNull(task.completedAt);
    // Conflict keys are written only for tasks that belong to a conflict, so ordinary tasks carry
    // none of them.
    if (task.conflictGroupId || task.conflictOriginConversationId)
        writeConversationConflictFields(fields, task);
    return fields;
}

Json snippetFields(const Snippet& snippet)
{
    Json fields = Json::object();
    fields["title"] = jsonString(snippet.title);
    fields["content"] = jsonString(snippet.content);
    fields["includeInNewPrompts"] = snippet.includeInNewPrompts;
    // A snippet with no include order is sent as 0.
    fields["includeOrder"] = snippet.includeOrder.value_or(0);
    return fields;
}

} // namespace

RestoreResetExpectedCounts readLocalCounts(const StoreContext& context)
{
    // All four scalar subqueries run in one statement, so the counts come from a single read.
    const auto counts = context.connection().selectFirst(
        u"SELECT (SELECT count(*) FROM projects WHERE "_s + visibleProjects +
            u"), (SELECT count(*) FROM conversations WHERE "_s + visibleTasks +
            u"), (SELECT count(*) FROM dialogs WHERE "_s + promptsOfVisibleTasks +
            u"), (SELECT count(*) FROM snippets WHERE "_s + visibleSnippets + u")"_s,
        [](const sql::Statement& row) {
            return RestoreResetExpectedCounts{{projectsKey, row.get<qint64>(0)},
                                              {conversationsKey, row.get<qint64>(1)},
                                              {dialogsKey, row.get<qint64>(2)},
                                              {snippetsKey, row.get<qint64>(3)}};
        });
    // A SELECT without FROM always yields exactly one row, so the result is never empty here.
    return *counts;
}

std::vector<RestoreBaselineEntity> readEntities(const StoreContext& context)
{
    sql::Connection& connection = context.connection();
    std::vector<RestoreBaselineEntity> entities;
    // The id breaks ties between equal created_at values, so the order is the same on every read.
    for (const Project& project :
         ProjectsTable::select(connection, visibleProjects + u" ORDER BY created_at, id"_s)) {
        Json fields = Json::object();
        fields["name"] = jsonString(project.name);
        entities.push_back({SyncEntityType::project, project.id, std::move(fields)});
    }
    for (const Conversation& task :
         ConversationsTable::select(connection, visibleTasks + u" ORDER BY created_at, id"_s))
        entities.push_back({SyncEntityType::conversation, task.id, taskFields(task)});
    // Sorting by the owning task's created_at first keeps prompts grouped in task order;
    // sort_order then gives their order within the task.
    for (const Dialog& prompt : DialogsTable::select(
             connection,
             promptsOfVisibleTasks +
                 u" ORDER BY (SELECT c.created_at FROM conversations c"
                 u" WHERE c.id = dialogs.conversation_id), sort_order, created_at, id"_s))
        entities.push_back({SyncEntityType::dialog, prompt.id, dialogSyncFields(prompt)});
    for (const Snippet& snippet :
         SnippetsTable::select(connection, visibleSnippets + u" ORDER BY created_at, id"_s))
        entities.push_back({SyncEntityType::snippet, snippet.id, snippetFields(snippet)});
    return entities;
}

} // namespace vellora::restore_baseline
