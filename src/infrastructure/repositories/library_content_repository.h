#pragma once

#include <QString>

namespace vellora {

namespace sql {
class Connection;
}

// Counts of the content a library holds, on one connection. Archived rows are left out, and so
// are the prompts of archived tasks.
class LibraryContentRepository
{
public:
    explicit LibraryContentRepository(sql::Connection& connection);

    // The default no-project is not counted.
    qint64 countUnarchivedProjects() const;
    qint64 countUnarchivedConversations() const;
    // Whatever the prompt's own state: one waiting for its delete still counts.
    qint64 countDialogsOfUnarchivedConversations() const;
    qint64 countUnarchivedSnippets() const;

private:
    qint64 count(const QString& sql) const;

    sql::Connection& m_connection;
};

} // namespace vellora
