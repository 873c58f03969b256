/*
 * Fills a library database with a demo workspace: projects, tasks with prompts, versions, tags and
 * attachments written to disk, plus plain list tasks and snippets, followed by the derived
 * previews and the search index. generateDemoLibrary draws its random choices from a generator
 * with a fixed seed. On a given standard library those choices repeat from run to run, while times
 * are laid out relative to the current time. writeDemoLibraryIntoHome creates a new library under
 * a home folder, fills it and stores view preferences. makeFirstPromptHuge later replaces one
 * prompt's text in an existing library with a very long one.
 */
#include "demo_library.h"

#include "application/services/conversation_summary_sync_service.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialog_tags_table.h"
#include "infrastructure/database/tables/dialog_versions_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/database/tables/tags_table.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::demo {

namespace {

// One snippet row. Its inclusion flag and usage count are copied into the row as given.
struct DemoSnippet
{
    const char* title;
    const char* content;
    bool included;
    int usageCount;
};

// A dozen reusable texts, two of them included in new tasks.
constexpr DemoSnippet demoSnippets[] = {
    {"Project context",
     "You are working in a Qt 6 desktop application written in C++20. Keep "
     "changes small and follow the existing style of the file you touch.",
     true, 14},
    {"Review checklist",
     "Review the diff for: correctness, error handling, naming, tests that "
     "catch real faults, and anything that changes what a user sees.",
     false, 9},
    {"Explain before changing",
     "Before you change any code, explain in a few sentences what you "
     "found and what you plan to do.",
     true, 7},
    {"Write tests first",
     "Write a failing test that shows the fault, then fix it, then run the "
     "whole suite.",
     false, 5},
    {"Summarise the change",
     "Summarise the change as a commit message: one subject line of at "
     "most 72 characters, then a short body saying why.",
     false, 12},
    {"Performance budget",
     "Every frame must stay under 16 ms on a mid-range laptop; measure "
     "before and after, and report the numbers with the hardware used.",
     false, 3},
    {"Accessibility pass",
     "Check keyboard focus order, accessible names of every control, "
     "contrast in light and dark themes, and text that scales.",
     false, 2},
    {"SQL migration",
     "Add the migration as a new step; never edit an old one. Include the "
     "upgrade test from the previous schema.",
     false, 1},
    {"Bug report template",
     "Steps to reproduce:\n1. \n2. \n\nExpected:\n\nActual:\n\n"
     "Version and platform:",
     false, 4},
    {"Translate to plain English",
     "Rewrite the text below in plain English for a reader who "
     "does not know the code base; keep it short.",
     false, 0},
    {"Refactor safely",
     "Refactor in small steps that each build and pass the tests; do not "
     "change behaviour and structure in the same step.",
     false, 6},
    {"Release notes",
     "Draft release notes from the merged changes since the last tag, grouped "
     "by what users will notice; leave internal changes out.",
     false, 8},
};

// Built on first use and kept for the rest of the process. promptText picks from these sentences
// at random.
const QStringList& sentences()
{
    static const QStringList list = {
        u"Refactor the parser so that every token keeps its source span."_s,
        u"Explain why the login flow fails once the refresh token expires."_s,
        u"Write a migration that keeps the old rows readable while the new column fills."_s,
        u"Add tests for the edge cases: empty input, one character, and a trailing newline."_s,
        u"Give the API client a retry with exponential backoff and jitter."_s,
        u"Render the list of items quickly, even with ten thousand rows."_s,
        u"Summarise the diff below in three bullet points for the changelog."_s,
        u"Keep the public interface unchanged; only the internals may move."_s,
        u"Point out any race between the writer thread and the UI thread."_s,
        u"Return the answer as a unified diff against the current file."_s,
    };
    return list;
}

// One prompted task. The project is matched by name, so tasks naming the same project share one
// project row. prompts is the number of dialogs the task gets, and notes is null for a task
// without notes.
struct DemoTask
{
    const char* project;
    const char* title;
    int prompts;
    const char* notes;
};

// Order matters here. Projects are numbered by first appearance, so Website is project-1. Tasks
// are numbered task-01, task-02 and onwards in this order, and task-01 is the task given the
// latest activity at the end.
const DemoTask demoTasks[] = {
    {"Website", "Migrate the blog to static pages", 50,
     "Design notes live at https://example.com/design/blog (see the second page).\n"
     "Keep URLs stable; redirects are listed in https://example.com/redirects.txt."},
    {"Website", "Fix the broken RSS feed", 3, "Reported by two readers last week."},
    {"Website", "Contact form spam filter", 1, nullptr},
    {"Parser", "Error messages with line numbers", 12,
     "Grammar reference: https://example.org/grammar#errors."},
    {"Parser", "Speed up tokenising of long files", 7, nullptr},
    {"Parser", "Unicode identifiers", 60, nullptr},
    {"Mobile app", "Offline mode for the reading list", 5,
     "Sync rules still open; ask in https://example.net/forum/t/offline)."},
    {"Mobile app", "Crash on rotating the settings screen", 2, nullptr},
    {"Mobile app", "Dark theme contrast", 9, "Check every screen against WCAG AA."},
    {"Research", "Compare three vector databases", 4, nullptr},
    {"Research", "Notes with no prompts yet", 0, "Gather the papers first, then draft prompts."},
    {"Research", "Empty task", 0, nullptr},
};

// Tag ids are tag-0 to tag-4 by position in this list, and the generator refers to the tags by
// that index.
const QStringList tagNames = {u"backend"_s, u"frontend"_s, u"tests"_s, u"urgent"_s, u"docs"_s};
// Prompts pick their status from these at random. List tasks cycle through them by index.
const QStringList statuses = {u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s};

// Joins sentencesWanted random sentences. Each new sentence is separated from the last by a blank
// line one time in four (paragraph draws 0 out of 0 to 3) and by a space otherwise. Zero sentences
// gives an empty string.
QString promptText(std::mt19937& random, int sentencesWanted)
{
    // pick covers every index of the sentence list, so a sentence added to the list needs no other
    // change here.
    std::uniform_int_distribution<int> pick(0, int(sentences().size()) - 1);
    std::uniform_int_distribution<int> paragraph(0, 3);
    QString text;
    for (int s = 0; s < sentencesWanted; ++s) {
        if (!text.isEmpty())
            text += paragraph(random) == 0 ? u"\n\n"_s : u" "_s;
        text += sentences().at(pick(random));
    }
    return text;
}

// An attachment's file name, type and bytes, made in memory before being written to disk.
struct DemoAttachment
{
    QString name;
    QString mimeType;
    QByteArray content;
};

// Every third attachment a small picture, every third a short PDF, the rest the prompt's text,
// so that thumbnails and the preview screen have something to show.
DemoAttachment demoAttachment(int index, const QString& text)
{
    // Only the picture and PDF branches write into bytes through the buffer. The text branch
    // returns the UTF-8 of the prompt text directly.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Indexes 1 and 4 give a PNG, 2 and 5 a PDF, and 0 and 3 a text file. A prompt has at most six
    // attachments, so its first one is always text.
    if (index % 3 == 1) {
        QImage image(320, 200, QImage::Format_RGB32);
        // The hue advances 47 degrees per index and wraps at 360: index 1 gives 47, index 4 gives
        // 188.
        image.fill(QColor::fromHsv((index * 47) % 360, 120, 200));
        QPainter painter(&image);
        painter.drawText(image.rect().adjusted(16, 16, -16, -16), Qt::TextWordWrap, text);
        // The painter is ended before saving, so the picture is complete when it is encoded as
        // PNG.
        painter.end();
        image.save(&buffer, "PNG");
        return {u"sketch-%1.png"_s.arg(index + 1), u"image/png"_s, bytes};
    }
    if (index % 3 == 2) {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 0; page < 2; ++page) {
            // A new page is started before every page except the first.
            if (page > 0)
                writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::TextWordWrap,
                             u"Page %1\n\n"_s.arg(page + 1) + text);
        }
        // Ending the painter finishes the PDF into the buffer before bytes is returned.
        painter.end();
        return {u"brief-%1.pdf"_s.arg(index + 1), u"application/pdf"_s, bytes};
    }
    return {u"notes-%1.txt"_s.arg(index + 1), u"text/plain"_s, text.toUtf8()};
}

// Words of the generated list tasks' titles.
const QStringList titleVerbs = {u"Review"_s,  u"Draft"_s,    u"Refactor"_s, u"Document"_s,
                                u"Test"_s,    u"Profile"_s,  u"Clean up"_s, u"Plan"_s,
                                u"Migrate"_s, u"Summarise"_s};
// The object is chosen by i / 3, so three list titles in a row share an object while the verb
// changes.
const QStringList titleObjects = {
    u"the login flow"_s,    u"release notes"_s,  u"the settings page"_s, u"cache eviction"_s,
    u"the import wizard"_s, u"API pagination"_s, u"error reporting"_s,   u"the build script"_s,
    u"onboarding copy"_s,   u"search ranking"_s, u"the sync queue"_s,    u"backup restore"_s};

// Tasks without prompts that fill the sidebar's list: every status (and one the program does
// not know), a spread of completion days, a few pins, a conflict copy and a title that looks
// like markup, so the list shows each kind of row.
void insertListTasks(sql::Connection& connection, int projectCount, qint64 now,
                     std::mt19937& random)
{
    // Each list task's activity is five hours before the previous one's, minus up to 99 random
    // minutes.
    constexpr int listTasks = 188;
    const qint64 hour = qint64(3600) * 1000;
    std::uniform_int_distribution<int> percent(0, 99);
    // Created, updated and last-activity times of a list row are all set to its activity time.
    const auto insert = [&](const QString& id, const QString& project, const QString& title,
                            const QString& status, int priority, qint64 activity,
                            std::optional<qint64> completedAt, bool pinned) {
        connection.execute(
            u"INSERT INTO conversations (id, project_id, title, status, priority, pinned,"
            u" created_at, updated_at, last_activity_at, completed_at)"
            u" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {sql::insertedInto(ConversationsTable::tableId)}, id, project, title, status, priority,
            pinned, activity, activity, activity, completedAt);
    };
    for (int i = 0; i < listTasks; ++i) {
        // Rows 5, 42, 79, 116 and 153 get a status outside the five known ones. The other rows
        // cycle through statuses by i % 5.
        const QString status = i % 37 == 5 ? u"BLOCKED_ON_REVIEW"_s : statuses.at(i % 5);
        // Example: for i = 10 the activity is 50 hours before the base time, less up to 99 extra
        // minutes.
        const qint64 activity = now - qint64(i) * 5 * hour - percent(random) * 60'000;
        // Only DONE rows get a completion time, equal to their activity, so completion days spread
        // out with i.
        const std::optional<qint64> completed =
            status == u"DONE" ? std::optional<qint64>(activity) : std::nullopt;
        const QString title = titleVerbs.at(i % titleVerbs.size()) + u' ' +
                              titleObjects.at((i / 3) % titleObjects.size());
        // Ids are zero-padded to three digits (list-001 to list-188). Projects rotate over all
        // projectCount of them, and priority cycles 1, 3, 5, 2, 4. Rows 0, 45, 90, 135 and 180 are
        // pinned.
        insert(u"list-%1"_s.arg(i + 1, 3, 10, QChar(u'0')),
               u"project-%1"_s.arg(1 + i % projectCount), title, status, 1 + (i * 7) % 5, activity,
               completed, i % 45 == 0);
    }
    // This row's activity is two hours before the base time, which puts it among the newest list
    // rows.
    insert(u"list-markup"_s, u"project-1"_s, u"<img src=\"file:///etc/passwd\"><b>x</b>"_s,
           u"OPEN"_s, 2, now - 2 * hour, std::nullopt, false);
    // A copy of a task that two devices changed apart, kept beside its original.
    insert(u"list-conflict"_s, u"project-2"_s, u"Review the login flow"_s, u"EXECUTING"_s, 4,
           now - 3 * hour, std::nullopt, false);
    // The copy is marked after it is inserted. Its origin is list-001, whose generated title
    // (Review plus the login flow) matches the copy's title.
    connection.execute(u"UPDATE conversations SET conflict_group_id = 'conflict-1',"
                       u" conflict_origin_conversation_id = 'list-001',"
                       u" conflict_source_device_name = 'Work laptop', conflict_created_at = ?,"
                       u" conflict_reason = 'concurrent_edit' WHERE id = 'list-conflict'"_s,
                       {sql::updatedIn(ConversationsTable::tableId)}, now - 3 * hour);
}

} // namespace

// Writes every demo row into an already opened database and the attachment files under
// attachmentsDirectory/demo. All rows use fixed ids with plain INSERTs.
void generateDemoLibrary(AppDatabase& database, const QString& attachmentsDirectory)
{
    // With a fixed seed, prompt texts, statuses, tags, versions and attachments come out the same
    // on each run.
    std::mt19937 random(20'261'214);
    std::uniform_int_distribution<int> length(1, 14);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> status(0, int(statuses.size()) - 1);
    // All times are relative to now: prompted tasks start forty days back and list tasks
    // forty-five days back.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    sql::Connection& connection = database.connection();
    // The demo subfolder must exist before the attachment files are opened for writing below.
    QDir(attachmentsDirectory).mkpath(u"demo"_s);

    // Every insert below runs inside this one transaction, before any summary or search entry is
    // built from the rows.
    connection.transaction([&] {
        QStringList projects;
        for (int t = 0; t < int(tagNames.size()); ++t) {
            // normalized_name is the name itself, because every tag name here is already lower
            // case.
            connection.execute(u"INSERT INTO tags (id, name, normalized_name, created_at,"
                               u" updated_at) VALUES (?, ?, ?, 1, 1)"_s,
                               {sql::insertedInto(TagsTable::tableId)}, u"tag-%1"_s.arg(t),
                               tagNames.at(t), tagNames.at(t));
        }
        // The running time of the prompted tasks. It starts forty days before now and only moves
        // forward, so each prompt and each task is later than the one before.
        qint64 clock = now - qint64(40) * 24 * 3600 * 1000;
        int taskIndex = 0;
        for (const DemoTask& task : demoTasks) {
            const QString project = QString::fromUtf8(task.project);
            // A project row is added when its name is first seen, numbered by its position in
            // projects: Website project-1, Parser project-2, Mobile app project-3, Research
            // project-4.
            if (!projects.contains(project)) {
                projects.append(project);
                connection.execute(
                    u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
                    u" VALUES (?, ?, ?, ?, ?)"_s,
                    {sql::insertedInto(ProjectsTable::tableId)},
                    u"project-%1"_s.arg(projects.size()), project, project.toLower(), clock, clock);
            }
            // Zero-padded to two digits, so the first task is task-01.
            const QString taskId = u"task-%1"_s.arg(++taskIndex, 2, 10, QChar(u'0'));
            const qint64 created = clock;
            // dialog_count is set straight from the planned number of prompts. Priority, 1 +
            // taskIndex % 5, runs 2, 3, 4, 5, 1 and then repeats.
            connection.execute(
                u"INSERT INTO conversations (id, project_id, title, task_notes, status,"
                u" dialog_count, priority, created_at, updated_at, last_activity_at)"
                u" VALUES (?, ?, ?, ?, 'OPEN', ?, ?, ?, ?, ?)"_s,
                {sql::insertedInto(ConversationsTable::tableId)}, taskId,
                u"project-%1"_s.arg(projects.indexOf(project) + 1), QString::fromUtf8(task.title),
                task.notes ? std::optional<QString>(QString::fromUtf8(task.notes)) : std::nullopt,
                task.prompts, 1 + taskIndex % 5, created, created, created);
            for (int d = 0; d < task.prompts; ++d) {
                // Each prompt comes seven minutes plus up to 99 seconds after the one before.
                clock += 7 * 60 * 1000 + percent(random) * 1000;
                const QString dialogId = taskId + u"-prompt-%1"_s.arg(d + 1, 2, 10, QChar(u'0'));
                // Each prompt holds one to fourteen sentences.
                const QString text = promptText(random, length(random));
                // Roughly four prompts in ten get one to three saved versions, and the rest get
                // none. The count comes from a second, separate draw.
                const int versions = percent(random) < 40 ? 1 + percent(random) % 3 : 0;
                // A prompt with versions keeps its text only in those versions and has an empty
                // draft. current_version_number equals the number of versions, or 0 when there are
                // none.
                connection.execute(
                    u"INSERT INTO dialogs (id, conversation_id, status, current_version_number,"
                    u" draft_text, sort_order, created_at, updated_at)"
                    u" VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {sql::insertedInto(DialogsTable::tableId)}, dialogId, taskId,
                    statuses.at(status(random)), versions, versions > 0 ? QString() : text, d + 1,
                    clock, clock);
                // Every version of a prompt holds the same text, numbered 1 up to the count.
                for (int v = 1; v <= versions; ++v) {
                    connection.execute(u"INSERT INTO dialog_versions (id, dialog_id,"
                                       u" version_number, text, reason, created_at)"
                                       u" VALUES (?, ?, ?, ?, 'MANUAL_SAVE_VERSION', ?)"_s,
                                       {sql::insertedInto(DialogVersionsTable::tableId)},
                                       QString(dialogId + u"-v%1"_s.arg(v)), dialogId, v, text,
                                       clock);
                }
                // Each of the five tags is attached independently, with an 18 percent chance.
                for (int t = 0; t < int(tagNames.size()); ++t) {
                    if (percent(random) < 18) {
                        connection.execute(u"INSERT INTO dialog_tags (dialog_id, tag_id,"
                                           u" created_at) VALUES (?, ?, ?)"_s,
                                           {sql::insertedInto(DialogTagsTable::tableId)}, dialogId,
                                           u"tag-%1"_s.arg(t), clock);
                    }
                }
                // About 15 percent of prompts get one to six attachments.
                const int attachments = percent(random) < 15 ? 1 + percent(random) % 6 : 0;
                for (int a = 0; a < attachments; ++a) {
                    // The index restarts at 0 for each prompt, so a second attachment, when
                    // present, is always a picture.
                    const DemoAttachment attachment = demoAttachment(a, text);
                    const QString name = attachment.name;
                    // The row stores attachments/demo/<prompt id>-<name>, while the file is
                    // written to demo/<prompt id>-<name> inside attachmentsDirectory. Including
                    // the prompt id keeps the equally named files of different prompts apart.
                    const QString relative = u"attachments/demo/%1-%2"_s.arg(dialogId, name);
                    QFile file(
                        QDir(attachmentsDirectory).filePath(u"demo/%1-%2"_s.arg(dialogId, name)));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(attachment.content);
                    // file_size_bytes is the size of the generated content.
                    connection.execute(
                        u"INSERT INTO attachments (id, dialog_id, original_filename, mime_type,"
                        u" source_type, file_size_bytes, storage_path, created_at, updated_at)"
                        u" VALUES (?, ?, ?, ?, 'file', ?, ?, ?, ?)"_s,
                        {sql::insertedInto(AttachmentsTable::tableId)},
                        QString(dialogId + u"-a%1"_s.arg(a)), dialogId, name, attachment.mimeType,
                        qint64(attachment.content.size()), relative, clock, clock);
                }
            }
            // Each task closes three hours after its last prompt, and its updated and
            // last-activity times move to that point.
            clock += 3 * 3600 * 1000;
            connection.execute(u"UPDATE conversations SET updated_at = ?, last_activity_at = ?"
                               u" WHERE id = ?"_s,
                               {sql::updatedIn(ConversationsTable::tableId)}, clock, clock, taskId);
        }
        // Older than the prompted tasks, so the long task still opens at start.
        insertListTasks(connection, int(projects.size()), now - qint64(45) * 24 * 3600 * 1000,
                        random);
        // Snippets are made an hour apart, the last one an hour before now. With twelve snippets,
        // the first was made twelve hours ago.
        qint64 snippetClock = now - qint64(std::size(demoSnippets)) * 3600 * 1000;
        for (int i = 0; i < int(std::size(demoSnippets)); ++i) {
            const DemoSnippet& demo = demoSnippets[i];
            SnippetsCompanion snippet = SnippetsCompanion::insert(
                u"snippet-%1"_s.arg(i + 1, 2, 10, QChar(u'0')), QString::fromUtf8(demo.title),
                QString::fromUtf8(demo.content), snippetClock, snippetClock);
            snippet.includeInNewPrompts = demo.included;
            // The include order is the snippet's position in the list, so the two included
            // snippets (0 and 2) keep the order they appear in.
            snippet.includeOrder = demo.included ? std::optional<qint64>(i) : std::nullopt;
            snippet.usageCount = demo.usageCount;
            SnippetsTable::insert(connection, snippet);
            snippetClock += 3600 * 1000;
        }
        // The long task was worked on last, so the program opens it.
        connection.execute(u"UPDATE conversations SET last_activity_at = ? WHERE id = 'task-01'"_s,
                           {sql::updatedIn(ConversationsTable::tableId)}, clock + 60 * 1000);
    });
    // The previews and counts the program derives from the prompts, as its own saves leave them.
    const ConversationSummarySyncService summaries(database);
    // Summaries are built after the transaction has returned, from the stored rows, for every
    // conversation including the list tasks.
    for (const QString& id :
         connection.select(u"SELECT id FROM conversations"_s,
                           [](const sql::Statement& row) { return row.text(0); }))
        summaries.syncForConversation(id);
    // The full-text index, as the program's saves keep it, so that searches find the prompts and
    // snippets.
    const SearchRepository search(database);
    // All dialog and snippet index updates run in one transaction.
    connection.transaction([&] {
        const auto ids = [&connection](const QString& sql) {
            return connection.select(sql, [](const sql::Statement& row) { return row.text(0); });
        };
        for (const QString& id : ids(u"SELECT id FROM dialogs"_s))
            search.syncDialogIndex(id);
        for (const QString& id : ids(u"SELECT id FROM snippets"_s))
            search.syncSnippetIndex(id);
    });
}

// Creates a new library at data/Vellora under homePath and returns the path of its database file.
// It throws rather than touch a folder that already holds a database file.
QString writeDemoLibraryIntoHome(const QString& homePath)
{
    const AppStorageLayout layout(QDir(homePath).filePath(u"data/Vellora"_s));
    if (QFileInfo::exists(layout.databaseFilePath()))
        throw std::runtime_error(
            QString(layout.appRootPath() + u" already holds a library"_s).toStdString());
    // The root folder must exist before the database file can be created inside it.
    QDir().mkpath(layout.appRootPath());
    const SystemClock clock;
    AppDatabase database(layout.databaseFilePath(), clock);
    // The first open of a missing file creates the schema, and generation must wait until it is
    // ready.
    database.waitForOpen();
    generateDemoLibrary(database, layout.attachmentsDirectoryPath());
    // The checkpoint moves all written data into the main database file before the function
    // returns.
    database.checkpoint();
    // Left last with all projects shown, as someone who has used the library would.
    SettingsPreferenceStore preferences(QDir(layout.appRootPath()).filePath(u"preferences.ini"_s));
    SharedPreferencesWorkspaceViewPreferencesStore(preferences).write(WorkspaceViewStateBundle{});
    preferences.sync();
    return layout.databaseFilePath();
}

// In an existing library file, replaces the draft of one open prompt of the task titled Migrate
// the blog to static pages with a text of 100,000 lines.
void makeFirstPromptHuge(const QString& databaseFilePath)
{
    QString text;
    constexpr int lineCount = 100'000;
    // The reserve is an estimate of 51 characters a line. Indented lines are longer, so the string
    // may still grow past it.
    text.reserve(lineCount * 51);
    for (int line = 1; line <= lineCount; ++line) {
        // Indents vary so the minimap shows a shape.
        text += QString(4 * (line % 5), u' ') + u"line "_s + QString::number(line) +
                u": keep the public interface unchanged"_s;
        // No newline follows the last line, so the text has exactly 100,000 lines.
        if (line < lineCount)
            text += u'\n';
    }
    const SystemClock clock;
    AppDatabase database(databaseFilePath, clock);
    database.waitForOpen();
    // The most recently updated open prompt is chosen, with creation time breaking ties. When no
    // open prompt matches, the subquery yields no id and no row changes.
    database.connection().execute(
        u"UPDATE dialogs SET draft_text = ? WHERE id = (SELECT d.id FROM dialogs d "
        u"JOIN conversations c ON c.id = d.conversation_id WHERE c.title = ? "
        u"AND d.status = 'OPEN' ORDER BY d.updated_at DESC, d.created_at DESC LIMIT 1)"_s,
        {sql::updatedIn(DialogsTable::tableId)}, text, u"Migrate the blog to static pages"_s);
    database.checkpoint();
}

} // namespace vellora::demo
