/*
 * Counts the unarchived projects, conversations and snippets, plus the dialogs of unarchived
 * conversations. Each count is a separate query through a repository built on the database's
 * connection, and the four counts together form the summary.
 */
#include "application/services/local_library_sync_content_detector.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/library_content_repository.h"

namespace vellora {

LocalLibrarySyncContentDetector::LocalLibrarySyncContentDetector(AppDatabase& database)
    : m_database(database)
{}

LocalLibrarySyncContentSummary LocalLibrarySyncContentDetector::summarize() const
{
    const LibraryContentRepository content(m_database.connection());
    LocalLibrarySyncContentSummary summary;
    summary.projects = content.countUnarchivedProjects();
    summary.conversations = content.countUnarchivedConversations();
    summary.dialogs = content.countDialogsOfUnarchivedConversations();
    summary.snippets = content.countUnarchivedSnippets();
    return summary;
}

} // namespace vellora
