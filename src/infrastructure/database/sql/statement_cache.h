#pragma once

#include "infrastructure/database/sql/statement.h"

#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

struct sqlite3;

namespace vellora {
class StoredTextReencoder;
}

namespace vellora::sql {

// Prepared statements of one connection, keyed by their SQL text. A statement in use is taken
// out of the cache, so a query that runs while the same SQL is still being read (a nested call)
// gets a fresh statement instead of disturbing the first.
class StatementCache
{
public:
    explicit StatementCache(sqlite3* connection);
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    Statement take(const QString& sql);
    void giveBack(const QString& sql, detail::StatementHandle handle) noexcept;

    // What the statements encode large texts with, when the connection keeps their bytes
    // (Connection::reencodeLargeTexts()); none otherwise.
    StoredTextReencoder* largeTexts() const { return m_largeTexts; }
    void setLargeTexts(StoredTextReencoder* reencoder) { m_largeTexts = reencoder; }

private:
    sqlite3* m_connection = nullptr;
    StoredTextReencoder* m_largeTexts = nullptr;
    std::unordered_map<QString, std::vector<detail::StatementHandle>> m_idle;
};

} // namespace vellora::sql
