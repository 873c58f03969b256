#pragma once

#include <QString>

#include <stdexcept>

namespace vellora::sql {

// A failed SQLite call. Carries SQLite's message and the text of the failing statement; bound
// values never appear in it, so it is safe to log.
class SqlError : public std::runtime_error
{
public:
    SqlError(int resultCode, const QString& message, const QString& statement = {});

    int resultCode() const { return m_resultCode; }
    const QString& sqliteMessage() const { return m_message; }
    const QString& statement() const { return m_statement; }

private:
    int m_resultCode = 0;
    QString m_message;
    QString m_statement;
};

} // namespace vellora::sql
