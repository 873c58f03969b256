#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vellora {

class AppDatabase;
class Clock;
class IdGenerator;
class SearchRepository;

// Saving a snippet whose row is gone (deleted by a sync meanwhile): nothing was saved.
class SnippetNotFoundException : public std::runtime_error
{
public:
    explicit SnippetNotFoundException(const QString& id);
};

// Reusable snippets: saves and deletes recorded for sync in the same transaction, each followed
// by a refresh of the snippet's full-text row; usage counts; the library and new-prompt lists.
class SnippetRepository
{
public:
    SnippetRepository(AppDatabase& database, const IdGenerator& ids, Clock& clock,
                      SearchRepository& search);

    // Creates the snippet when `id` is none, else updates it; returns its id. The include order
    // is kept only while the snippet is included in new prompts. Throws
    // SnippetNotFoundException when `id` names no snippet.
    QString saveSnippet(const QString& content, const std::optional<QString>& id,
                        bool includeInNewPrompts, std::optional<qint64> includeOrder,
                        const QString& title) const;
    std::optional<Snippet> getById(const QString& id) const;
    void deleteSnippet(const QString& id) const;
    // Counts one use and moves the snippet to the top of the library; not synced.
    void incrementUsage(const QString& id) const;

    // Snippets not archived, last changed first, then by title.
    std::unique_ptr<sql::WatchedQuery<std::vector<Snippet>>> watchSnippets() const;
    // Included snippets by include order (none counts as 0), creation, title, id.
    std::vector<Snippet> listSnippetsIncludedInNewPrompts() const;
    std::unique_ptr<sql::WatchedQuery<std::vector<Snippet>>>
    watchSnippetsIncludedInNewPrompts() const;
    // Whether any snippet is included; a change of the answer alone is passed on.
    std::unique_ptr<sql::WatchedQuery<bool>> watchHasSnippetsIncludedInNewPrompts() const;

private:
    AppDatabase& m_database;
    const IdGenerator& m_ids;
    Clock& m_clock;
    SearchRepository& m_search;
    LocalSyncMutationRecorder m_recorder;
};

} // namespace vellora
