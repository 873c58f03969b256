#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/dialog_versions_table.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;

// Saved versions of prompts (rows of `dialog_versions`), numbered per prompt.
class DialogVersionRepository
{
public:
    explicit DialogVersionRepository(AppDatabase& database);

    std::optional<DialogVersion> latestVersion(const QString& dialogId) const;
    // A plain insert: a number the prompt already has fails with the constraint error.
    void insert(const DialogVersionsCompanion& version) const;
    // Highest version number first.
    std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>>
    watchVersions(const QString& dialogId) const;

private:
    AppDatabase& m_database;
};

} // namespace vellora
