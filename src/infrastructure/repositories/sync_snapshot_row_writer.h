#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>

namespace vellora {

class SearchRepository;

// Writes the server's snapshot of a project, task, prompt or snippet as the local row, inside
// the caller's transaction: every column comes from the snapshot, from the local row where the
// server does not own it (archive times, counters, the default-project flag), or from its
// default, and the derived data (full-text rows, task summaries) follows. A bad field fails
// with its format error before anything is written.
class SyncSnapshotRowWriter
{
public:
    // Recomputes a task's preview text and prompt counts, on the same connection.
    using ConversationSummaryRefresh = std::function<void(const QString& conversationId)>;

    static inline const QString untitledConversation = QStringLiteral("Untitled conversation");

    SyncSnapshotRowWriter(StoreContext context, ConversationSummaryRefresh refreshSummary);
    ~SyncSnapshotRowWriter();

    // Dispatches by type; a type without a row writer writes nothing.
    void applySnapshot(SyncEntityType entityType, const QString& entityId,
                       const nlohmann::ordered_json& snapshot) const;

    void applyProjectSnapshot(const QString& id, const nlohmann::ordered_json& snapshot) const;
    // A task whose project is not in the library lands in the default project: the project
    // was purged here, and the task must not stop every later pull at the foreign key.
    // A priority outside 1..5 is stored as the default, for the same reason.
    void applyConversationSnapshot(const QString& id, const nlohmann::ordered_json& snapshot) const;
    // The caller makes sure the task it names exists.
    void applyDialogSnapshot(const QString& id, const nlohmann::ordered_json& snapshot) const;
    void applySnippetSnapshot(const QString& id, const nlohmann::ordered_json& snapshot) const;

private:
    StoreContext m_context;
    ConversationSummaryRefresh m_refreshSummary;
    std::unique_ptr<SearchRepository> m_search;
};

} // namespace vellora
