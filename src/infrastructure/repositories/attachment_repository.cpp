/*
 * Reads and saves rows of the attachments table by dialog, either once or through a watched query.
 * The watched query is given the attachments table id and the same ordered select. Every call uses
 * the database's connection.
 */
#include "infrastructure/repositories/attachment_repository.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/attachments_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

std::vector<Attachment> readAttachments(sql::Connection& connection, const QString& dialogId)
{
    // The single list and the watched list share this query, so both come back in the same order
    // by original file name.
    return AttachmentsTable::select(connection, u"dialog_id = ? ORDER BY original_filename ASC"_s,
                                    dialogId);
}

} // namespace

AttachmentRepository::AttachmentRepository(AppDatabase& database)
    : m_database(database)
{}

std::optional<Attachment> AttachmentRepository::getById(const QString& id) const
{
    return AttachmentsTable::selectFirst(m_database.connection(), u"id = ?"_s, id);
}

std::vector<Attachment> AttachmentRepository::listAttachments(const QString& dialogId) const
{
    return readAttachments(m_database.connection(), dialogId);
}

std::unique_ptr<sql::WatchedQuery<std::vector<Attachment>>>
AttachmentRepository::watchAttachments(const QString& dialogId) const
{
    return std::make_unique<sql::WatchedQuery<std::vector<Attachment>>>(
        m_database, sql::TableSet{AttachmentsTable::tableId},
        [dialogId](sql::Connection& connection) { return readAttachments(connection, dialogId); });
}

int AttachmentRepository::countForDialog(const QString& dialogId) const
{
    // COUNT(*) always yields exactly one row, so dereferencing the optional holds. The 64-bit
    // count is narrowed to int.
    return int(*m_database.connection().selectValue<qint64>(
        u"SELECT COUNT(*) AS attachment_count FROM attachments WHERE dialog_id = ?"_s, dialogId));
}

void AttachmentRepository::saveAttachment(const AttachmentsCompanion& row) const
{
    // Saving a row whose id already exists updates that row instead of failing.
    AttachmentsTable::insertOnConflictUpdate(m_database.connection(), row);
}

} // namespace vellora
