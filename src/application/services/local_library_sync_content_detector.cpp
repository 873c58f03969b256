#include "application/services/local_library_sync_content_detector.h"

#include "infrastructure/database/app_database.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

qint64 countOrZero(sql::Connection& connection, const QString& sql)
{
    // count() never gives null, but a missing value still reads as nothing found.
    return connection.selectValue<qint64>(sql).value_or(0);
}

} // namespace

LocalLibrarySyncContentDetector::LocalLibrarySyncContentDetector(AppDatabase& database)
    : m_database(database)
{}

LocalLibrarySyncContentSummary LocalLibrarySyncContentDetector::summarize() const
{
    sql::Connection& connection = m_database.connection();
    LocalLibrarySyncContentSummary summary;
    summary.projects = countOrZero(
        connection,
        u"SELECT count(*) FROM projects WHERE archived_at IS NULL AND is_default_no_project = 0"_s);
    summary.conversations =
        countOrZero(connection, u"SELECT count(*) FROM conversations WHERE archived_at IS NULL"_s);
    summary.dialogs = countOrZero(
        connection,
        u"SELECT count(*) AS dialog_count FROM dialogs d"
        u" JOIN conversations c ON c.id = d.conversation_id WHERE c.archived_at IS NULL"_s);
    summary.snippets =
        countOrZero(connection, u"SELECT count(*) FROM snippets WHERE archived_at IS NULL"_s);
    return summary;
}

} // namespace vellora
