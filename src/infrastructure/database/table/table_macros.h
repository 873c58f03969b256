#pragma once

#include "infrastructure/database/table/table.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <utility>

// A table is declared once, as a column list macro in its header (one entry per line, each
// line ending in a backslash):
//
//   #define VELLORA_PROJECTS_COLUMNS(REQUIRED, OPTIONAL)
//       REQUIRED(QString, id, "id")
//       OPTIONAL(bool, isDefaultNoProject, "is_default_no_project", .withDefault(u"0"_s))
//       OPTIONAL(std::optional<qint64>, archivedAt, "archived_at")
//   VELLORA_DECLARE_TABLE(Project, ProjectsCompanion, ProjectsTable, VELLORA_PROJECTS_COLUMNS)
//
// and defined in its source file:
//
//   VELLORA_DEFINE_TABLE(Project, ProjectsCompanion, ProjectsTable, VELLORA_PROJECTS_COLUMNS,
//                        u"projects"_s, {.primaryKey = {u"id"_s}, .uniqueKeys = {}})
//
// Each entry is (field type, field name, SQL column name, then optional modifiers of the
// column declaration: .withDefault(sql constant), .withConstraint(text)). REQUIRED marks a
// column that the insert constructor takes as a parameter; a std::optional field type makes a
// nullable column; bool is an INTEGER 0/1 with its CHECK; an enumeration is stored by name.
//
// That generates:
//   struct Project            { QString id{}; bool isDefaultNoProject{}; ... };  with ==
//   struct ProjectsCompanion  { std::optional<QString> id; ...; std::optional<qint64> rowid;
//                               static ProjectsCompanion insert(QString id, ...,
//                                                               ProjectsCompanion optional = {});
//                                                               };
//   class ProjectsTable : public table::Table<...>   with the schema and generic statements,
//   plus toString() of both and qHash() of the row.
//
// A nullable column's companion member is std::optional<std::optional<T>>: std::nullopt is
// absent, std::optional<T>() is a present NULL.

#define VELLORA_TABLE_ROW_FIELD(Type, field, sqlName, ...) Type field{};
#define VELLORA_TABLE_COMPANION_FIELD(Type, field, sqlName, ...) std::optional<Type> field{};
#define VELLORA_TABLE_INSERT_PARAMETER(Type, field, sqlName, ...) Type field##Value,
#define VELLORA_TABLE_INSERT_ASSIGNMENT(Type, field, sqlName, ...)                                 \
    optional.field = std::move(field##Value);
#define VELLORA_TABLE_SKIP(...)

#define VELLORA_DECLARE_TABLE(RowClass, CompanionClass, TableClass, COLUMNS)                       \
    struct RowClass                                                                                \
    {                                                                                              \
        COLUMNS(VELLORA_TABLE_ROW_FIELD, VELLORA_TABLE_ROW_FIELD)                                  \
        friend bool operator==(const RowClass&, const RowClass&) = default;                        \
    };                                                                                             \
    struct CompanionClass                                                                          \
    {                                                                                              \
        COLUMNS(VELLORA_TABLE_COMPANION_FIELD, VELLORA_TABLE_COMPANION_FIELD)                      \
        std::optional<qint64> rowid{};                                                             \
        /* The insert constructor: every required column as a parameter, the other members */      \
        /* from `optional` (absent unless given; defaulted below, where the class is whole). */    \
        static CompanionClass insert(COLUMNS(VELLORA_TABLE_INSERT_PARAMETER, VELLORA_TABLE_SKIP)   \
                                         CompanionClass optional);                                 \
        friend bool operator==(const CompanionClass&, const CompanionClass&) = default;            \
    };                                                                                             \
    inline CompanionClass CompanionClass::insert(                                                  \
        COLUMNS(VELLORA_TABLE_INSERT_PARAMETER, VELLORA_TABLE_SKIP) CompanionClass optional = {})  \
    {                                                                                              \
        COLUMNS(VELLORA_TABLE_INSERT_ASSIGNMENT, VELLORA_TABLE_SKIP)                               \
        return optional;                                                                           \
    }                                                                                              \
    class TableClass final : public ::vellora::table::Table<TableClass, RowClass, CompanionClass>  \
    {                                                                                              \
    public:                                                                                        \
        static const Definition& definition();                                                     \
    };                                                                                             \
    QString toString(const RowClass& row);                                                         \
    QString toString(const CompanionClass& companion);                                             \
    size_t qHash(const RowClass& row, size_t seed = 0);

#define VELLORA_TABLE_COLUMN_REQUIRED(Type, field, sqlName, ...)                                   \
    ::vellora::table::makeColumn<&Row_::field, &Companion_::field>(                                \
        QStringLiteral(#field), QStringLiteral(sqlName), true) __VA_ARGS__,
#define VELLORA_TABLE_COLUMN_OPTIONAL(Type, field, sqlName, ...)                                   \
    ::vellora::table::makeColumn<&Row_::field, &Companion_::field>(                                \
        QStringLiteral(#field), QStringLiteral(sqlName), false) __VA_ARGS__,

#define VELLORA_DEFINE_TABLE(RowClass, CompanionClass, TableClass, COLUMNS, sqlTableName, ...)     \
    const TableClass::Definition& TableClass::definition()                                         \
    {                                                                                              \
        using Row_ = RowClass;                                                                     \
        using Companion_ = CompanionClass;                                                         \
        static const Definition instance(                                                          \
            sqlTableName, QStringLiteral(#RowClass), QStringLiteral(#CompanionClass),              \
            {COLUMNS(VELLORA_TABLE_COLUMN_REQUIRED, VELLORA_TABLE_COLUMN_OPTIONAL)},               \
            ::vellora::table::TableKeys __VA_ARGS__);                                              \
        return instance;                                                                           \
    }                                                                                              \
    QString toString(const RowClass& row)                                                          \
    {                                                                                              \
        return TableClass::toString(row);                                                          \
    }                                                                                              \
    QString toString(const CompanionClass& companion)                                              \
    {                                                                                              \
        return TableClass::toString(companion);                                                    \
    }                                                                                              \
    size_t qHash(const RowClass& row, size_t seed)                                                 \
    {                                                                                              \
        return TableClass::hash(row, seed);                                                        \
    }
