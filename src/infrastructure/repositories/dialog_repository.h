#pragma once

#include "domain/models/dialog_list_item.h"
#include "domain/models/dialog_quick_search_scope_item.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/database/tables/dialogs_table.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;

// The single-prompt stream's value: equal when everything the prompt card shows is equal, so a
// write that changes only the completion time does not rebuild the card.
struct WatchedDialogListItem
{
    std::optional<DialogListItem> item;

    friend bool operator==(const WatchedDialogListItem& a, const WatchedDialogListItem& b);
};

// A prompt's stored row held against the text its editor expects there (the text it last
// stored): the stored draft when it reads as another text, and the row's server row version.
struct StoredDraftCheck
{
    std::optional<QString> otherText;
    std::optional<qint64> serverRowVersion;

    bool matches() const { return !otherText; }
    bool operator==(const StoredDraftCheck&) const = default;
};

// Follows a prompt's stored row on the database's worker, comparing its draft there (inside
// SQLite) with the text the owner expects, asked for at each run: a save of a prompt of
// megabytes is recognised without reading the prompt back on the owner's thread, and the draft
// is read only when it is another text. Every commit that writes the prompts or their sync
// metadata asks for a run; answers of overtaken runs are dropped, and so is an answer held
// against a text the owner no longer expects (a new run is asked for). resultChanged() comes
// with the first answer and whenever what the row holds changed.
class StoredDraftWatch final : public sql::WorkerWatchedQueryBase
{
public:
    // On the owner's thread: the text the row should hold; none when there is none to compare.
    using ExpectedText = std::function<std::optional<QString>()>;

    StoredDraftWatch(AppDatabase& database, const QString& dialogId, ExpectedText expected,
                     QObject* parent = nullptr);

    // The latest answer, held against the text expected now (none before the first or while a
    // run is asked again; an empty answer: no such row).
    const std::optional<std::optional<StoredDraftCheck>>& value() const { return m_value; }

private:
    bool accept(std::shared_ptr<void> result) override;
    Request nextRequest() const override;

    ExpectedText m_expected;
    std::optional<std::optional<StoredDraftCheck>> m_value;
};

// Prompts (rows of `dialogs`): plain reads and writes for the editing service and the streams of
// the selected task's timeline. Records nothing for sync and keeps no full-text rows: the
// editing service does both.
class DialogRepository
{
public:
    explicit DialogRepository(AppDatabase& database);

    std::optional<Dialog> getById(const QString& id) const;
    // Whether the prompt's stored draft reads as `text`, compared inside SQLite first so that a
    // large prompt that holds it is not read back; none without such a row.
    std::optional<bool> draftTextEquals(const QString& id, const QString& text) const;
    // Changes with every commit, from any connection of the database, that may have written the
    // prompt's row; none while that cannot be told (see sql::WriteStamps).
    std::optional<std::uint64_t> writeStampOf(const QString& id) const;
    // Taken before a prompt's row is read: while writeStampOf() stays at or below it, no commit
    // wrote the row after the read began. None while that cannot be told.
    std::optional<std::uint64_t> writeStampBeforeRead() const;
    // Whether the prompt belongs to the task and the task's timeline shows it.
    bool isVisibleDialogOf(const QString& dialogId, const QString& conversationId) const;
    std::unique_ptr<sql::WatchedQuery<std::optional<Dialog>>> watchById(const QString& id) const;
    // The row without its texts (the draft and the search body are left empty): for views that
    // show the row's version and times, so that each save of a large prompt does not read the
    // prompt back.
    std::unique_ptr<sql::WatchedQuery<std::optional<Dialog>>>
    watchWithoutTextsById(const QString& id) const;
    std::unique_ptr<StoredDraftWatch>
    watchStoredDraft(const QString& id, StoredDraftWatch::ExpectedText expected) const;
    // Returns the number of rows written (0 or 1).
    int updateById(const QString& id, const DialogsCompanion& changes) const;
    // Inserts the row, or overwrites the given columns of the row with the same id.
    void upsert(const DialogsCompanion& row) const;
    // Versions, tag links and attachments go with the row (ON DELETE CASCADE).
    int deleteById(const QString& id) const;

    // One past the highest sort order of the task's prompts, hidden ones included.
    qint64 nextSortOrder(const QString& conversationId) const;
    // The task's "OPEN" prompt updated last (created last on a tie), hidden ones included.
    std::optional<Dialog> latestOpenDialog(const QString& conversationId) const;
    std::vector<Dialog> listDialogsForConversation(const QString& conversationId) const;
    std::vector<Dialog> listVisibleDialogsForConversation(const QString& conversationId) const;

    std::unique_ptr<sql::WatchedQuery<std::vector<DialogListItem>>>
    watchDialogsForConversation(const QString& conversationId) const;
    // The same list read on the database's worker: the items hold every prompt's whole text, so
    // that a save of a large prompt does not read it back on the owning thread.
    std::unique_ptr<sql::WorkerWatchedQuery<std::vector<DialogListItem>>>
    watchDialogsForConversationOnWorker(const QString& conversationId) const;
    // Empty while the prompt is not visible.
    std::unique_ptr<sql::WatchedQuery<WatchedDialogListItem>>
    watchDialogListItemById(const QString& id) const;
    std::unique_ptr<sql::WatchedQuery<std::vector<DialogQuickSearchScopeItem>>>
    watchDialogQuickSearchScope(const QString& conversationId) const;

private:
    AppDatabase& m_database;
};

} // namespace vellora
