/*
 * Fixture for search tests that writes projects, tasks, prompts, tags, tag links, sync records and
 * snippets with literal INSERT statements instead of repositories, and holds one SearchRepository
 * over the same database. Prompts reach dialog_fts only when a test calls indexAll or
 * syncDialogIndex, so a test chooses when the index catches up with the rows; snippets are indexed
 * as soon as they are added. Tag links and sync records are written as plain rows and change no
 * index row on their own.
 */
#pragma once

#include "infrastructure/database/app_database_test_support.h"
#include "infrastructure/repositories/search_repository.h"

#include <optional>

namespace vellora::test {

// A library written with plain SQL, so that a test shows exactly which texts the searches see,
// and the search repository over it.
class SearchLibraryTest : public AppDatabaseTest
{
protected:
    void addProject(const QString& id, const QString& name)
    {
        // normalized_name is the lower-cased name; created_at and updated_at are fixed at 1.
        db().execute(QStringLiteral("INSERT INTO projects (id, name, normalized_name, created_at,"
                                    " updated_at) VALUES (?, ?, ?, 1, 1)"),
                     {}, id, name, name.toLower());
    }

    void addTask(const QString& id, const QString& projectId, const std::optional<QString>& title,
                 const std::optional<QString>& notes = std::nullopt, qint64 updatedAt = 1)
    {
        // The title may be absent, as for the untitled task of the search tests. updatedAt is the
        // only time a test can vary, and the task hits sort on it.
        db().execute(QStringLiteral("INSERT INTO conversations (id, project_id, title, task_notes,"
                                    " created_at, updated_at, last_activity_at)"
                                    " VALUES (?, ?, ?, ?, 1, ?, 1)"),
                     {}, id, projectId, title, notes, updatedAt);
    }

    // The prompt is not indexed until indexAll or the repository's syncDialogIndex.
    void addDialog(const QString& id, const QString& conversationId, const QString& text,
                   qint64 updatedAt = 1)
    {
        // Only updated_at can be chosen, which the regex search uses to order hits within a field.
        db().execute(QStringLiteral("INSERT INTO dialogs (id, conversation_id, draft_text,"
                                    " created_at, updated_at) VALUES (?, ?, ?, 1, ?)"),
                     {}, id, conversationId, text, updatedAt);
    }

    void addTag(const QString& id, const QString& name)
    {
        // Like a project, a tag stores its lower-cased name as normalized_name.
        db().execute(QStringLiteral("INSERT INTO tags (id, name, normalized_name, created_at,"
                                    " updated_at) VALUES (?, ?, ?, 1, 1)"),
                     {}, id, name, name.toLower());
    }

    void linkTag(const QString& dialogId, const QString& tagId)
    {
        // A link changes the index only when the prompt is synced again after it.
        db().execute(QStringLiteral("INSERT INTO dialog_tags (dialog_id, tag_id, created_at)"
                                    " VALUES (?, ?, 1)"),
                     {}, dialogId, tagId);
    }

    // Indexed at once.
    void addSnippet(const QString& id, const QString& title, const QString& content,
                    qint64 updatedAt = 1)
    {
        db().execute(QStringLiteral("INSERT INTO snippets (id, title, content, created_at,"
                                    " updated_at) VALUES (?, ?, ?, 1, ?)"),
                     {}, id, title, content, updatedAt);
        // Indexing right away spares the snippet tests a separate sync step.
        repository.syncSnippetIndex(id);
    }

    void markPendingDelete(const QString& entityType, const QString& id)
    {
        // entityType is the stored text, such as "dialog" or "project"; a pending_delete of 1
        // hides the entity from searches.
        db().execute(QStringLiteral("INSERT INTO entity_sync_meta (entity_type, entity_id,"
                                    " pending_delete, updated_at) VALUES (?, ?, 1, 1)"),
                     {}, entityType, id);
    }

    void indexAll()
    {
        // Every prompt is synced, including those already indexed, so calling indexAll again after
        // adding rows brings the whole index up to date.
        const auto ids = db().select(QStringLiteral("SELECT id FROM dialogs"),
                                     [](const sql::Statement& row) { return row.text(0); });
        for (const QString& id : ids)
            repository.syncDialogIndex(id);
    }

    SearchRepository repository{*database};
};

} // namespace vellora::test
