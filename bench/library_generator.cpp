/*
 * Builds benchmark libraries directly in the database with SQL inserts. generateLibrary fills
 * projects, conversations (tasks), sync metadata and dialogs (prompts) from one seeded generator.
 * addLargePromptTask adds one task whose single prompt holds a long generated text.
 * indexEveryVisiblePrompt fills dialog_fts from whatever dialogs are stored when it is called, so
 * it belongs after the calls that insert them. Each writer wraps its inserts in a connection
 * transaction.
 */
#include "library_generator.h"

#include "generated_text.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/visibility_rule.h"

#include <QSet>

#include <random>

using namespace Qt::StringLiterals;

namespace vellora::bench {

GeneratedLibrary generateLibrary(AppDatabase& database, const LibraryShape& shape)
{
    // Every value comes from this one engine in a fixed order of draws, so inserting, removing or
    // reordering a draw changes every row after it and the library is no longer the one earlier
    // runs measured.
    std::mt19937 random(shape.seed);
    // Needs shape.projects of at least 1, since the range is 0 to projects - 1.
    std::uniform_int_distribution<int> project(0, shape.projects - 1);
    std::uniform_int_distribution<int> priority(1, 5);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<qint64> time(1'600'000'000'000, 1'700'000'000'000);
    const QStringList statuses = {u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s};
    std::uniform_int_distribution<int> status(0, int(statuses.size()) - 1);

    GeneratedLibrary library;
    sql::Connection& connection = database.connection();
    connection.transaction([&] {
        for (int p = 0; p < shape.projects; ++p) {
            connection.execute(u"INSERT INTO projects (id, name, normalized_name, created_at,"
                               u" updated_at) VALUES (?, ?, ?, 1, 1)"_s,
                               {sql::insertedInto(vellora::ProjectsTable::tableId)},
                               u"project-%1"_s.arg(p), u"Project %1"_s.arg(p),
                               u"project %1"_s.arg(p));
        }
        for (int t = 0; t < shape.tasks; ++t) {
            // Zero-padded to five digits: t = 42 gives "task-00042".
            const QString taskId = u"task-%1"_s.arg(t, 5, 10, QChar(u'0'));
            const qint64 created = time(random);
            // The second draw modulo 1,000,000 keeps activity between created and created +
            // 999,999.
            const qint64 activity = created + time(random) % 1'000'000;
            std::optional<QString> group;
            std::optional<qint64> conflictCreated;
            // One task in a hundred is a conflict copy of the task before it.
            if (t > 0 && percent(random) == 0) {
                group = library.taskIds.back();
                conflictCreated = activity;
            }
            // About one task in a hundred gets a pending_delete sync row below. Its prompts still
            // go into promptIds but not into visiblePromptIds.
            const bool hidden = percent(random) == 0;
            for (int d = 0; d < shape.promptsPerTask; ++d) {
                library.promptIds.append(taskId + u"-prompt-%1"_s.arg(d));
                if (!hidden)
                    library.visiblePromptIds.append(library.promptIds.back());
            }
            connection.execute(
                u"INSERT INTO conversations (id, project_id, title, task_notes, status,"
                u" preview_text, dialog_count, open_dialog_count, pinned, priority, created_at,"
                u" updated_at, last_activity_at, conflict_group_id,"
                u" conflict_origin_conversation_id, conflict_created_at)"
                u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {sql::insertedInto(vellora::ConversationsTable::tableId)}, taskId,
                u"project-%1"_s.arg(project(random)), demo::generatedText(random, 10, 60),
                percent(random) < 30 ? std::optional<QString>(demo::generatedText(random, 20, 200))
                                     : std::nullopt,
                statuses.at(status(random)), demo::generatedText(random, 40, 160),
                shape.promptsPerTask, shape.promptsPerTask / 2, percent(random) < 2,
                priority(random), created, activity, activity, group, group, conflictCreated);
            library.taskIds.append(taskId);
            if (hidden) {
                connection.execute(
                    u"INSERT INTO entity_sync_meta (entity_type, entity_id,"
                    u" pending_delete, updated_at) VALUES ('conversation', ?, 1, 1)"_s,
                    {sql::insertedInto(vellora::EntitySyncMetasTable::tableId)}, taskId);
            }
        }
        // The prompts are inserted in the same task-major order in which promptIds was filled, so
        // index walks that list. With 10 prompts per task, index 23 is task 2's prompt with
        // sort_order 4.
        qsizetype index = 0;
        for (int t = 0; t < shape.tasks; ++t) {
            for (int d = 0; d < shape.promptsPerTask; ++d) {
                const qint64 created = time(random);
                connection.execute(
                    u"INSERT INTO dialogs (id, conversation_id, status, draft_text, sort_order,"
                    u" created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                    {sql::insertedInto(vellora::DialogsTable::tableId)},
                    library.promptIds.at(index++), library.taskIds.at(t),
                    statuses.at(status(random)),
                    demo::generatedText(random, shape.minPromptLength, shape.maxPromptLength),
                    d + 1, created, created);
            }
        }
    });
    return library;
}

LargePromptTask addLargePromptTask(AppDatabase& database, const QString& name, qsizetype characters,
                                   qint64 lastActivityAt)
{
    // A fixed seed, separate from LibraryShape's, so that every call produces the same text for
    // the same length.
    std::mt19937 random(20'261'215);
    QString text;
    // The loop can overshoot by one chunk of up to 4,000 characters plus a newline, so the extra
    // capacity covers it before the truncate.
    text.reserve(characters + 4'096);
    // Appends newline-separated chunks of 2,000 to 4,000 characters until the length is reached,
    // then cuts to exactly `characters`. A value of 0 leaves the text empty.
    while (text.size() < characters) {
        if (!text.isEmpty())
            text += u'\n';
        text += demo::generatedText(random, 2'000, 4'000);
    }
    text.truncate(characters);

    const LargePromptTask task{u"large-task-"_s + name, u"large-prompt-"_s + name};
    sql::Connection& connection = database.connection();
    connection.transaction([&] {
        // OR IGNORE lets several large tasks share 'project-large'. The conversation and dialog
        // inserts below are plain, so each `name` must be new to the database.
        connection.execute(u"INSERT OR IGNORE INTO projects (id, name, normalized_name,"
                           u" created_at, updated_at) VALUES ('project-large', 'Large prompts',"
                           u" 'large prompts', 1, 1)"_s,
                           {sql::insertedInto(vellora::ProjectsTable::tableId)});
        connection.execute(
            u"INSERT INTO conversations (id, project_id, title, status, preview_text,"
            u" dialog_count, open_dialog_count, priority, created_at, updated_at,"
            u" last_activity_at) VALUES (?, 'project-large', ?, 'OPEN', ?, 1, 1, 3, ?, ?, ?)"_s,
            {sql::insertedInto(vellora::ConversationsTable::tableId)}, task.taskId,
            QString(u"Large prompt "_s + name), text.left(160), lastActivityAt, lastActivityAt,
            lastActivityAt);
        connection.execute(u"INSERT INTO dialogs (id, conversation_id, status, draft_text,"
                           u" sort_order, created_at, updated_at)"
                           u" VALUES (?, ?, 'OPEN', ?, 1, ?, ?)"_s,
                           {sql::insertedInto(vellora::DialogsTable::tableId)}, task.promptId,
                           task.taskId, text, lastActivityAt, lastActivityAt);
    });
    return task;
}

void indexEveryVisiblePrompt(AppDatabase& database)
{
    sql::Connection& connection = database.connection();
    // Each row in its slot, where the program's own refresh puts it (and finds it again).
    const std::vector<QString> ids = connection.select(
        u"SELECT id FROM dialogs"_s, [](const sql::Statement& row) { return row.text(0); });
    connection.execute(u"CREATE TEMP TABLE dialog_slots (dialog_id TEXT PRIMARY KEY,"
                       u" slot INTEGER NOT NULL)"_s,
                       {});
    connection.transaction([&] {
        QSet<qint64> taken;
        for (const QString& id : ids) {
            // Starts at the prompt's own slot and, if another prompt already took it, moves up to
            // the next free one. When two ids collide, the one returned first by the SELECT keeps
            // the lower slot.
            qint64 slot = FullTextRowSlots::firstSlot(id);
            while (taken.contains(slot))
                ++slot;
            taken.insert(slot);
            connection.execute(u"INSERT INTO dialog_slots (dialog_id, slot) VALUES (?, ?)"_s, {},
                               id, slot);
        }
    });
    // One INSERT ... SELECT writes all rows. The inner joins drop dialogs whose conversation or
    // project row is absent, and the appended visibility condition drops hidden ones.
    connection.execute(u"INSERT INTO dialog_fts (rowid, dialog_id, conversation_id, body, tags,"
                       u" conversation_title, project_name) SELECT s.slot, d.id, d.conversation_id,"
                       u" trim(d.draft_text), '', COALESCE(c.title, ''), p.name FROM dialogs d"
                       u" JOIN dialog_slots s ON s.dialog_id = d.id"
                       u" JOIN conversations c ON c.id = d.conversation_id"
                       u" JOIN projects p ON p.id = c.project_id WHERE "_s +
                           visibility::visibleDialog(),
                       {sql::insertedInto(DialogFtsTable::tableId)});
    // The temp table exists only to feed the statement above, so it is dropped once the rows are
    // written.
    connection.execute(u"DROP TABLE dialog_slots"_s, {});
}

} // namespace vellora::bench
