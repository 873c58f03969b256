#pragma once

#include "infrastructure/database/sql/table_id.h"
#include "infrastructure/database/table/table.h"

#include <QHashFunctions>
#include <QString>

// Declaring a table: its columns are listed once, with its row struct (see
// domain/models/rows/row_declaration.h); its table class is one line in its header,
//
//   VELLORA_TABLE(ProjectsTable, "projects", Project, ProjectsCompanion,
//                 VELLORA_PROJECTS_COLUMNS, table::primaryKey(&Project::id))
//
// (SQL name, row and partial-row structs, the column list, then the primary key and any unique
// keys, named by field: table::uniqueKey(&DialogVersion::dialogId, &DialogVersion::versionNumber))
// and one line in its source file, VELLORA_DEFINE_TABLE(ProjectsTable), which builds the
// definition, the text forms and the row hash there rather than in every file that includes the
// header. The table class then offers the generic statements of table::Table, the schema, and
// its identity `ProjectsTable::tableId` for writes and watched queries.

#define VELLORA_TABLE_COLUMN_REQUIRED(Type, field, sqlName, ...)                                   \
    ::vellora::table::makeColumn<&Row_::field, &Companion_::field>(#field, sqlName, true)          \
        __VA_ARGS__,
#define VELLORA_TABLE_COLUMN_OPTIONAL(Type, field, sqlName, ...)                                   \
    ::vellora::table::makeColumn<&Row_::field, &Companion_::field>(#field, sqlName, false)         \
        __VA_ARGS__,

#define VELLORA_TABLE(TableClass, sqlName, RowClass, CompanionClass, COLUMNS, ...)                 \
    class TableClass final : public ::vellora::table::Table<TableClass, RowClass, CompanionClass>  \
    {                                                                                              \
    public:                                                                                        \
        static constexpr ::vellora::sql::TableId tableId{sqlName};                                 \
        static const Definition& definition();                                                     \
        /* A template, so that only the table's own source file instantiates it. */                \
        template<typename Row_ = RowClass, typename Companion_ = CompanionClass>                   \
        static Definition makeDefinition()                                                         \
        {                                                                                          \
            return Definition(                                                                     \
                tableId, #RowClass, #CompanionClass,                                               \
                {COLUMNS(VELLORA_TABLE_COLUMN_REQUIRED, VELLORA_TABLE_COLUMN_OPTIONAL)},           \
                {__VA_ARGS__});                                                                    \
        }                                                                                          \
    };                                                                                             \
    /* Found by argument-dependent lookup: the table class of a row type. */                       \
    TableClass tableOfRow(const RowClass*);

#define VELLORA_DEFINE_TABLE(TableClass)                                                           \
    const TableClass::Definition& TableClass::definition()                                         \
    {                                                                                              \
        static const Definition instance = makeDefinition();                                       \
        return instance;                                                                           \
    }                                                                                              \
    QString toString(const TableClass::RowType& row)                                               \
    {                                                                                              \
        return TableClass::toString(row);                                                          \
    }                                                                                              \
    QString toString(const TableClass::CompanionType& companion)                                   \
    {                                                                                              \
        return TableClass::toString(companion);                                                    \
    }                                                                                              \
    size_t qHash(const TableClass::RowType& row, size_t seed)                                      \
    {                                                                                              \
        return TableClass::hash(row, seed);                                                        \
    }
