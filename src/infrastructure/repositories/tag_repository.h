#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/tags_table.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;
class Clock;
class IdGenerator;

// Tags of prompts (`tags` and the links in `dialog_tags`). A tag is identified by its
// normalised name: names that differ only in case or spacing are one tag, named as first spelt.
// Records nothing for sync and keeps no full-text rows: the editing service does both.
class TagRepository
{
public:
    TagRepository(AppDatabase& database, const IdGenerator& ids, const Clock& clock);

    // By name, ASCII case ignored.
    std::vector<Tag> dialogTagsForDialog(const QString& dialogId) const;
    // Afterwards the prompt is linked to exactly the tags of `names` (found or created).
    void replaceDialogTags(const QString& dialogId, const QStringList& names) const;
    // Deletes the tags no prompt links to: all of them, or only those among the candidates
    // (a candidate list that is empty after trimming deletes nothing).
    void pruneOrphanedTags(const std::optional<QStringList>& candidateTagIds = std::nullopt) const;
    QSet<QString> tagIdsForDialogIds(const QStringList& dialogIds) const;
    // The tags of visible prompts (of one project when given) whose normalised name contains the
    // normalised query, by name.
    std::unique_ptr<sql::WatchedQuery<std::vector<Tag>>>
    watchActiveTags(const std::optional<QString>& projectId, const QString& query) const;

private:
    QString findOrCreateTag(const QString& comparableName) const;

    AppDatabase& m_database;
    const IdGenerator& m_ids;
    const Clock& m_clock;
};

} // namespace vellora
