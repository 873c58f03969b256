/*
 * Builds a synthetic task list and writes it into a library database, with the same result on
 * every run. generatedTaskListRecords works out every field from the task's index, and takes
 * titles from a fixed-seed text generator. insertTaskListRecords first adds each distinct project
 * named by the records, then the tasks that refer to them, all inside one transaction on the
 * database's connection.
 */
#include "generated_task_list.h"

#include "generated_text.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/projects_table.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora::demo {

std::vector<ConversationListOrderRecord> generatedTaskListRecords(int count,
                                                                  const QString& titlePrefix)
{
    static const QStringList statuses{u"OPEN"_s, u"EXECUTING"_s, u"DRAFT"_s, u"DONE"_s,
                                      u"REJECTED"_s};
    constexpr qint64 day = 24 * 3600 * 1000;
    // The texts are drawn one after another from one seed, so the nth title is the same for any
    // `count` above n: a longer list extends a shorter one.
    const QStringList titles = generateTexts(count, 12, 70, 20'240'601);
    std::vector<ConversationListOrderRecord> records;
    records.reserve(count);
    for (int index = 0; index < count; ++index) {
        ConversationListOrderRecord record;
        record.id = u"task-%1"_s.arg(index);
        // Projects cycle through 25 ids: index 37 gives "project-12". With fewer than 25 records,
        // only `count` projects exist.
        record.projectId = u"project-%1"_s.arg(index % 25);
        // Statuses repeat every five tasks: indices 3, 8, 13 … are DONE.
        record.status = statuses[index % statuses.size()];
        record.derivedTitle = titlePrefix + titles[index];
        // Tasks are created one minute apart from a fixed millisecond timestamp: index 2 is
        // 120,000 ms after index 0.
        record.createdAt = 1'700'000'000'000 + qint64(index) * 60'000;
        record.updatedAt = record.createdAt;
        // Activity trails creation by 0 to 96 hours: index 100 gives 100 % 97 = 3 hours.
        record.lastActivityAt = record.createdAt + qint64(index % 97) * 3'600'000;
        // Only DONE tasks get a completion time: index 3 completes 3 days after its last activity,
        // 3 hours after creation.
        if (record.status == u"DONE")
            record.completedAt = record.lastActivityAt + qint64(index % 40) * day;
        // Pinned at indices 0, 500, 1000 …
        record.pinned = index % 500 == 0;
        record.priority = 1 + index % 5;
        // Conflict copies fall at indices 1, 1001, 2001 …, each in its own group named after its
        // index.
        if (index % 1000 == 1) {
            record.conflictGroupId = u"group-%1"_s.arg(index);
            record.conflictSourceDeviceName = u"Laptop"_s;
        }
        records.push_back(std::move(record));
    }
    return records;
}

void insertTaskListRecords(AppDatabase& database,
                           const std::vector<ConversationListOrderRecord>& records)
{
    sql::Connection& connection = database.connection();
    // Projects and tasks commit together. The projects go in first, before the tasks that name
    // them.
    connection.transaction([&] {
        QSet<QString> projects;
        for (const ConversationListOrderRecord& record : records) {
            // Many records share a project, so each project id is inserted once.
            if (projects.contains(record.projectId))
                continue;
            projects.insert(record.projectId);
            ProjectsTable::insert(connection,
                                  ProjectsCompanion::insert(record.projectId, record.projectId,
                                                            record.projectId, 1, 1));
        }
        // One statement, prepared once: a long list is written in a moment.
        for (const ConversationListOrderRecord& record : records) {
            connection.execute(
                u"INSERT INTO conversations (id, project_id, title, status, preview_text,"
                u" completed_at, pinned, priority, created_at, updated_at, last_activity_at,"
                u" conflict_group_id, conflict_source_device_name)"
                u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {sql::insertedInto(ConversationsTable::tableId)}, record.id, record.projectId,
                record.derivedTitle, record.status, record.previewText, record.completedAt,
                record.pinned, record.priority, record.createdAt, record.updatedAt,
                record.lastActivityAt, record.conflictGroupId, record.conflictSourceDeviceName);
        }
    });
}

} // namespace vellora::demo
