#include "infrastructure/database/app_database.h"

#include "core/utils/text_normalizer.h"
#include "core/utils/time_utils.h"
#include "infrastructure/database/app_database_connection.h"
#include "infrastructure/database/app_database_migrations.h"

namespace vellora {

using namespace Qt::StringLiterals;

namespace {

const QString defaultProjectId = u"project_no_project"_s;
const QString defaultProjectName = u"[No project]"_s;

// Triggers of an older schema that kept a task's status in step with its prompts; the program
// does that itself now, and a leftover trigger would fight it.
const QStringList legacyTriggers{
    u"dialogs_sync_conversation_status_after_insert"_s,
    u"dialogs_sync_conversation_status_after_update"_s,
    u"dialogs_sync_conversation_status_after_delete"_s,
};

sql::DatabaseOptions appDatabaseOptions(const QString& path)
{
    sql::DatabaseOptions options;
    options.path = path;
    options.schema.version = AppDatabase::currentSchemaVersion;
    options.schema.onCreate = &AppDatabase::createSchema;
    options.schema.onUpgrade = &upgradeAppDatabase;
    options.schema.beforeOpen = [](sql::Connection& connection, const sql::OpeningDetails&) {
        AppDatabase::prepareForUse(connection);
    };
    options.prepareFile = [](const QString& file) {
        prepareAppDatabaseFile(file);
    };
    // Both settings belong to a connection, not to the file, so every connection needs them.
    options.configureConnection = [](sql::Connection& connection) {
        connection.executeScript(u"PRAGMA foreign_keys = ON;"_s);
        connection.executeScript(u"PRAGMA synchronous = NORMAL;"_s);
    };
    options.writePropagation = AppDatabase::writePropagationRules();
    return options;
}

} // namespace

AppDatabase::AppDatabase(const QString& path, QObject* parent)
    : sql::Database(appDatabaseOptions(path), parent)
{
    open();
}

AppDatabase::~AppDatabase() = default;

QList<sql::WritePropagation> AppDatabase::writePropagationRules()
{
    using sql::UpdateKind;
    return {
        {u"dialogs"_s, u"dialog_versions"_s, UpdateKind::Delete},
        {u"dialogs"_s, u"dialog_tags"_s, UpdateKind::Delete},
        {u"tags"_s, u"dialog_tags"_s, UpdateKind::Delete},
        {u"dialogs"_s, u"attachments"_s, UpdateKind::Delete},
        {u"attachments"_s, u"attachment_local_cache"_s, UpdateKind::Delete},
        {u"attachments"_s, u"attachment_transfer_jobs"_s, UpdateKind::Delete},
    };
}

void AppDatabase::createSchema(sql::Connection& connection)
{
    // On a new file every guard of the sync indexes holds, so all of them are made.
    connection.transaction([&connection] { createMissingSchemaObjects(connection); });
}

void AppDatabase::prepareForUse(sql::Connection& connection)
{
    connection.executeScript(u"PRAGMA foreign_keys = ON;"_s);
    connection.executeScript(u"PRAGMA journal_mode = WAL;"_s);
    connection.executeScript(u"PRAGMA synchronous = NORMAL;"_s);
    for (const QString& trigger : legacyTriggers)
        connection.executeScript(u"DROP TRIGGER IF EXISTS "_s + trigger + u';');
    seedDefaultProject(connection);
}

void AppDatabase::seedDefaultProject(sql::Connection& connection)
{
    const qint64 now = nowMs();
    // Every column but archived_at is rewritten: an archived default project stays archived.
    ProjectsTable::insertOnConflictUpdate(
        connection, ProjectsCompanion::insert(defaultProjectId, defaultProjectName,
                                              TextNormalizer::normalizeTagName(defaultProjectName),
                                              now, now, {.isDefaultNoProject = true}));
}

void AppDatabase::checkpoint()
{
    connection().executeScript(u"PRAGMA wal_checkpoint(TRUNCATE);"_s);
}

} // namespace vellora

#include "moc_app_database.cpp"
