#include "infrastructure/database/app_database.h"

#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database_connection.h"
#include "infrastructure/database/app_database_migrations.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/tables/projects_table.h"

namespace vellora {

using namespace Qt::StringLiterals;

namespace {

const QString defaultProjectName = u"[No project]"_s;

// Triggers of an older schema that kept a task's status in step with its prompts; the program
// does that itself now, and a leftover trigger would fight it.
const QStringList legacyTriggers{
    u"dialogs_sync_conversation_status_after_insert"_s,
    u"dialogs_sync_conversation_status_after_update"_s,
    u"dialogs_sync_conversation_status_after_delete"_s,
};

sql::DatabaseOptions appDatabaseOptions(const QString& path, const Clock& clock)
{
    sql::DatabaseOptions options;
    options.path = path;
    options.schema.version = AppDatabase::currentSchemaVersion;
    options.schema.onCreate = &AppDatabase::createSchema;
    options.schema.onUpgrade = [&clock](sql::Connection& connection, int from, int to) {
        upgradeAppDatabase(connection, from, to, clock);
    };
    options.schema.beforeOpen = [&clock](sql::Connection& connection, const sql::OpeningDetails&) {
        AppDatabase::prepareForUse(connection, clock);
    };
    options.prepareFile = [](const QString& file) {
        prepareAppDatabaseFile(file);
    };
    // Both settings belong to a connection, not to the file, so every connection needs them.
    options.configureConnection = [](sql::Connection& connection) {
        connection.executeScript(u"PRAGMA foreign_keys = ON;"_s);
        connection.executeScript(u"PRAGMA synchronous = NORMAL;"_s);
    };
    options.writePropagation = cascadeWritePropagation();
    options.tables = libraryTables();
    return options;
}

} // namespace

AppDatabase::AppDatabase(const QString& path, const Clock& clock, QObject* parent)
    : sql::Database(appDatabaseOptions(path, clock), parent)
{
    open();
}

AppDatabase::~AppDatabase() = default;

const QStringList& AppDatabase::legacyTriggerNames()
{
    return legacyTriggers;
}

void AppDatabase::createSchema(sql::Connection& connection)
{
    // On a new file every guard of the sync indexes holds, so all of them are made.
    connection.transaction([&connection] { createMissingSchemaObjects(connection); });
}

void AppDatabase::prepareForUse(sql::Connection& connection, const Clock& clock)
{
    connection.executeScript(u"PRAGMA foreign_keys = ON;"_s);
    connection.executeScript(u"PRAGMA journal_mode = WAL;"_s);
    connection.executeScript(u"PRAGMA synchronous = NORMAL;"_s);
    for (const QString& trigger : legacyTriggers)
        connection.executeScript(u"DROP TRIGGER IF EXISTS "_s + trigger + u';');
    seedDefaultProject(connection, clock.nowMs());
}

void AppDatabase::seedDefaultProject(sql::Connection& connection, qint64 now)
{
    // Every column but archived_at is rewritten: an archived default project stays archived.
    ProjectsTable::insertOnConflictUpdate(
        connection, ProjectsCompanion::insert(defaultProjectRowId(), defaultProjectName,
                                              TextNormalizer::normalizeTagName(defaultProjectName),
                                              now, now, {.isDefaultNoProject = true}));
}

void AppDatabase::checkpoint()
{
    connection().executeScript(u"PRAGMA wal_checkpoint(TRUNCATE);"_s);
}

} // namespace vellora

#include "moc_app_database.cpp"
