#pragma once

#include <QString>

namespace vellora {

class AppDatabase;

// The full-text index of the library: one `dialog_fts` row per visible prompt and one
// `snippet_fts` row per live snippet, refreshed when a caller says something changed. Each
// refresh opens no transaction of its own: run inside the caller's it is atomic with the change.
class SearchRepository
{
public:
    explicit SearchRepository(AppDatabase& database);

    // Replaces the prompt's row with a copy of its current texts, or removes it when the prompt
    // is gone or hidden.
    void syncDialogIndex(const QString& dialogId) const;
    void removeConversationDialogsFromIndex(const QString& conversationId) const;
    // Replaces the snippet's row, or removes it when the snippet is gone or archived.
    void syncSnippetIndex(const QString& snippetId) const;

private:
    AppDatabase& m_database;
};

} // namespace vellora
