#pragma once

#include "core/utils/text_match_options.h"
#include "domain/models/search_results.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vellora {

class AppDatabase;
class CompiledRegex;

namespace sql {
class Connection;
class Database;
} // namespace sql

// Thrown by a search whose cancellation check said yes; its answer would have been dropped.
class SearchCancelledException : public std::runtime_error
{
public:
    SearchCancelledException()
        : std::runtime_error("search cancelled")
    {}
};

// The tasks and their project names as the task-level passes of a search read them, kept for
// the next search (a search worker keeps one). After the database reports a write to the tasks
// or projects, the next search reads again the tasks the write named and the tasks of the
// projects it named, or every task when it named none. Writes to prompts, the index or sync
// records leave them alone: which of the tasks are visible and which have prompts is asked
// afresh, and only for the tasks a search found. A write whose report has not reached the
// database's thread yet is seen by the search after it, as by every watched view.
//
// Made and destroyed on the database's thread; used with one connection at a time.
class SearchTaskCache
{
public:
    explicit SearchTaskCache(sql::Database& database);
    ~SearchTaskCache();
    SearchTaskCache(const SearchTaskCache&) = delete;
    SearchTaskCache& operator=(const SearchTaskCache&) = delete;

    struct Data;
    Data& data() const { return *d; }

private:
    std::unique_ptr<Data> d;
};

// The full-text index of the library and every search by text over it.
//
// The index holds one `dialog_fts` row per visible prompt and one `snippet_fts` row per live
// snippet, refreshed when a caller says something changed. Each refresh opens no transaction of
// its own: run inside the caller's it is atomic with the change.
//
// Searches read the index for candidates and rank, and the content tables for everything that
// may have changed since a row was indexed (task titles, notes, project names). A query never
// becomes SQL: every value is bound, and the MATCH text holds only quoted runs of letters,
// digits and underscores taken from it.
class SearchRepository
{
public:
    static constexpr int snippetResultLimit = 16;
    static constexpr int candidatePageSize = 64;
    static constexpr int literalSnippetScanLimit = 64;

    // On the database's own connection (the thread it lives on).
    explicit SearchRepository(AppDatabase& database);
    // On one given connection, such as a search worker's. `isCancelled`, when given, is asked
    // between rows of the longer passes; once it says yes the search throws
    // SearchCancelledException. `taskCache`, when given, keeps the visible tasks between
    // searches.
    explicit SearchRepository(sql::Connection& connection, std::function<bool()> isCancelled = {},
                              SearchTaskCache* taskCache = nullptr);

    // Replaces the prompt's row with a copy of its current texts, or removes it when the prompt
    // is gone or hidden.
    void syncDialogIndex(const QString& dialogId) const;
    void removeConversationDialogsFromIndex(const QString& conversationId) const;
    // Replaces the snippet's row, or removes it when the snippet is gone or archived.
    void syncSnippetIndex(const QString& snippetId) const;

    // Prompts (best rank first), then tasks whose title matches although none of their prompts
    // did, then tasks without prompts whose title, notes or project name match. Uncapped.
    // `conversationIds` narrows to those tasks (present and empty: nothing).
    // A search by words: of the options it reads letter case and whole words, and the
    // regular-expression mode plays no part (a pattern goes to searchDialogsByRegex).
    QList<DialogSearchResult>
    searchDialogs(const QString& query, const TextMatchOptions& options,
                  const std::optional<QStringList>& conversationIds = std::nullopt,
                  const std::optional<QString>& projectId = std::nullopt) const;

    // The hits of searchDialogs, in its order, where those the index found and ranked come
    // without their excerpts: a common word finds most prompts, and making every excerpt costs
    // many times the ranking. Each such hit names its index row instead; dialogExcerpts makes
    // the excerpts of the hits about to be shown.
    struct DialogHits
    {
        QList<DialogSearchResult> results;
        // Per result: the index row whose excerpt its preview still lacks, or 0 when the
        // preview is in place.
        QList<qint64> excerptRows;
    };
    DialogHits
    searchDialogsWithoutExcerpts(const QString& query, const TextMatchOptions& options,
                                 const std::optional<QStringList>& conversationIds = std::nullopt,
                                 const std::optional<QString>& projectId = std::nullopt) const;
    // The previews searchDialogs gives the hits of those index rows for the same query and
    // options, in the order asked; none for a row that no longer matches (written since).
    QList<std::optional<QString>> dialogExcerpts(const QString& query,
                                                 const TextMatchOptions& options,
                                                 const QList<qint64>& excerptRows) const;
    // The first screen of a common word without reading the whole index: the tasks are walked
    // in the order given, each taken whole, until their prompts' index rows number at least
    // `indexRows`; the answer is what searchDialogs gives those tasks, previews included, in its
    // order (best rank first, ties by index row, as searchDialogs orders them). The rows are
    // found by their slots, so none when the index still holds rows of an earlier version, or
    // when the tasks walked hold many times the rows asked for (too many excerpts).
    std::optional<QList<DialogSearchResult>>
    searchFirstDialogsOf(const QString& query, const TextMatchOptions& options,
                         const QStringList& orderedConversationIds,
                         const std::optional<QString>& projectId, int indexRows) const;
    static constexpr int firstDialogsRowLimitFactor = 4;
    // Prompts whose body, task title, tag names or project name the pattern matches, then tasks
    // without prompts whose title, notes or project name it matches. Uncapped.
    QList<DialogSearchResult>
    searchDialogsByRegex(const CompiledRegex& pattern,
                         const std::optional<QStringList>& conversationIds = std::nullopt,
                         const std::optional<QString>& projectId = std::nullopt) const;
    // Prompts that carry every one of the tags, newest update first.
    QList<DialogSearchResult>
    searchDialogsByTagIds(const QStringList& tagIds,
                          const std::optional<QString>& projectId = std::nullopt) const;
    // At most snippetResultLimit snippets, best first. Reads the options as searchDialogs does.
    QList<SnippetSearchResult> searchSnippets(const QString& query,
                                              const TextMatchOptions& options) const;

    // The MATCH text of a comparable query: every word token quoted, with "*" (prefix) unless
    // whole words are asked for, joined so that all must occur.
    static QString ftsQuery(const QString& comparableQuery, bool wholeWord);

private:
    DialogHits searchDialogHits(const QString& query, const TextMatchOptions& options,
                                const std::optional<QStringList>& conversationIds,
                                const std::optional<QString>& projectId, bool withExcerpts,
                                const QList<qint64>* indexRows = nullptr) const;
    sql::Connection& connection() const;
    void throwIfCancelled() const;

    AppDatabase* m_database = nullptr;
    sql::Connection* m_connection = nullptr;
    std::function<bool()> m_isCancelled;
    SearchTaskCache* m_taskCache = nullptr;
};

} // namespace vellora
