/*
 * Builds SqlError, whose what() text is SQLite's message followed by the failing statement when
 * one is given.
 */
#include "infrastructure/database/sql/sql_error.h"

namespace vellora::sql {
namespace {

std::string describe(const QString& message, const QString& statement)
{
    if (statement.isEmpty())
        return message.toStdString();
    // E.g. "no such table: t" with "SELECT * FROM t" gives "no such table: t (statement: SELECT *
    // FROM t)".
    return QString(message + u" (statement: " + statement + u')').toStdString();
}

} // namespace

SqlError::SqlError(int resultCode, const QString& message, const QString& statement)
    : std::runtime_error(describe(message, statement))
    , m_resultCode(resultCode)
    , m_message(message)
    , m_statement(statement)
{}

} // namespace vellora::sql
