/*
 * Counts unarchived library content with fixed count queries on one connection, each read through
 * a shared single-value helper.
 */
#include "infrastructure/repositories/library_content_repository.h"

#include "infrastructure/database/sql/connection.h"

using namespace Qt::StringLiterals;

namespace vellora {

LibraryContentRepository::LibraryContentRepository(sql::Connection& connection)
    : m_connection(connection)
{}

qint64 LibraryContentRepository::count(const QString& sql) const
{
    // count() never gives null, but a missing value still reads as nothing found.
    return m_connection.selectValue<qint64>(sql).value_or(0);
}

qint64 LibraryContentRepository::countUnarchivedProjects() const
{
    // is_default_no_project = 0 drops the default project row, so a library holding only that row
    // counts zero projects.
    return count(
        u"SELECT count(*) FROM projects WHERE archived_at IS NULL AND is_default_no_project = 0"_s);
}

qint64 LibraryContentRepository::countUnarchivedConversations() const
{
    return count(u"SELECT count(*) FROM conversations WHERE archived_at IS NULL"_s);
}

qint64 LibraryContentRepository::countDialogsOfUnarchivedConversations() const
{
    // An inner join: a prompt whose conversation_id matches no task row drops out and is not
    // counted.
    return count(
        u"SELECT count(*) FROM dialogs d"
        u" JOIN conversations c ON c.id = d.conversation_id WHERE c.archived_at IS NULL"_s);
}

qint64 LibraryContentRepository::countUnarchivedSnippets() const
{
    return count(u"SELECT count(*) FROM snippets WHERE archived_at IS NULL"_s);
}

} // namespace vellora
