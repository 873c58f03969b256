#pragma once

#include "core/utils/json_payload.h"
#include "infrastructure/repositories/repository_test_support.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellora::test {

// Rows as JSON objects of their columns, so that a case can state a whole row, or the whole
// library, and a failure shows which column differs.
class SyncEngineTest : public RepositoryTest
{
protected:
    using Json = nlohmann::ordered_json;

    // Every table a pulled change may touch, with its full-text rows.
    static QStringList touchedTables()
    {
        return {QStringLiteral("projects"),
                QStringLiteral("conversations"),
                QStringLiteral("dialogs"),
                QStringLiteral("dialog_versions"),
                QStringLiteral("dialog_tags"),
                QStringLiteral("tags"),
                QStringLiteral("attachments"),
                QStringLiteral("attachment_local_cache"),
                QStringLiteral("attachment_cleanup_jobs"),
                QStringLiteral("snippets"),
                QStringLiteral("entity_sync_meta"),
                QStringLiteral("pending_mutations"),
                QStringLiteral("conflict_staging"),
                QStringLiteral("conflict_fork_jobs"),
                QStringLiteral("acknowledged_delete_barriers"),
                QStringLiteral("dialog_fts"),
                QStringLiteral("snippet_fts")};
    }

    static Json valueJson(const sql::SqlValue& value)
    {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            return *number;
        if (const auto* real = std::get_if<double>(&value))
            return *real;
        if (const auto* text = std::get_if<QString>(&value))
            return jsonString(*text);
        return nullptr;
    }

    Json rowsJson(const QString& sqlText, const QString& id = {})
    {
        sql::Statement statement = db().prepare(sqlText);
        if (!id.isNull())
            statement.bind(1, id);
        Json rows = Json::array();
        while (statement.step()) {
            Json row = Json::object();
            for (int column = 0; column < statement.columnCount(); ++column)
                row[statement.columnName(column).toStdString()] =
                    valueJson(statement.value(column));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The row of `table` with this id, or null.
    Json rowJson(const QString& table, const QString& id)
    {
        const Json rows = rowsJson(
            QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), id);
        return rows.empty() ? Json(nullptr) : rows.front();
    }

    // Every row of every touched table, in storage order.
    Json libraryDump()
    {
        Json dump = Json::object();
        for (const QString& table : touchedTables())
            dump[table.toStdString()] = rowsJson(QStringLiteral("SELECT * FROM ") + table +
                                                 QStringLiteral(" ORDER BY rowid"));
        return dump;
    }
};

} // namespace vellora::test
