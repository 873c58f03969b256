#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/attachments_table.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;

// The read side of `attachments`. Lists are by original file name in binary order and include
// the attachments of hidden prompts: the editor and the copy to an outside tool need them too.
class AttachmentRepository
{
public:
    explicit AttachmentRepository(AppDatabase& database);

    std::optional<Attachment> getById(const QString& id) const;
    std::vector<Attachment> listAttachments(const QString& dialogId) const;
    std::unique_ptr<sql::WatchedQuery<std::vector<Attachment>>>
    watchAttachments(const QString& dialogId) const;
    int countForDialog(const QString& dialogId) const;
    // Inserts the row, or replaces the one with its id.
    void saveAttachment(const AttachmentsCompanion& row) const;

private:
    AppDatabase& m_database;
};

} // namespace vellora
