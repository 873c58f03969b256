#pragma once

#include "infrastructure/database/app_database.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace vellora::test {

// A fresh library database in a temporary directory, open and with its notifications recorded.
class AppDatabaseTest : public ::testing::Test
{
protected:
    AppDatabaseTest() { openDatabase(); }

    QString path() const { return dir.filePath(QStringLiteral("data.sqlite")); }

    void openDatabase()
    {
        database = std::make_unique<AppDatabase>(path());
        changes = std::make_unique<QSignalSpy>(database.get(), &sql::Database::tablesChanged);
        database->waitForOpen();
    }

    void closeDatabase()
    {
        changes.reset();
        database.reset();
    }

    sql::Connection& db() { return database->connection(); }

    qint64 count(const QString& table)
    {
        return *db().selectValue<qint64>(QStringLiteral("SELECT count(*) FROM ") + table);
    }

    // The tables of every notification since the last call, merged.
    QSet<QString> drainChanges()
    {
        QCoreApplication::processEvents();
        QSet<QString> tables;
        for (const QList<QVariant>& arguments : std::as_const(*changes))
            tables.unite(arguments.at(0).value<QSet<QString>>());
        changes->clear();
        return tables;
    }

    // A project, a task in it and a prompt in that, ids p1, c1, d1.
    void insertPromptChain()
    {
        using namespace Qt::StringLiterals;
        ProjectsTable::insert(db(), ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
        ConversationsTable::insert(db(), ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
        DialogsTable::insert(db(), DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 1));
    }

    TempDir dir;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<QSignalSpy> changes;
};

} // namespace vellora::test
