#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <utility>

// The row and partial-row structs of the library's tables. Each table's columns are listed once,
// in the row header (for `projects`: domain/models/rows/project.h), one entry per line, each line
// ending in a backslash:
//
//   #define VELLORA_PROJECTS_COLUMNS(REQUIRED, OPTIONAL)
//       REQUIRED(QString, id, "id")
//       OPTIONAL(bool, isDefaultNoProject, "is_default_no_project", .withDefault("0"))
//       OPTIONAL(std::optional<qint64>, archivedAt, "archived_at")
//   VELLORA_DECLARE_ROW(Project, ProjectsCompanion, VELLORA_PROJECTS_COLUMNS)
//
// Each entry is (field type, field name, SQL column name, then optional modifiers of the column:
// .withDefault("sql constant"), .withConstraint("text"), .references(&Row::field) with
// .onDeleteCascade()). REQUIRED marks a column that the insert constructor takes as a parameter;
// a std::optional field type makes a nullable column; bool is an INTEGER 0/1 with its CHECK; an
// enumeration is stored by name. The modifiers are read only where the table class is built
// (infrastructure/database/tables/), so this header stays free of the SQL layer and domain code
// may include it.
//
// That generates:
//   struct Project            { QString id{}; bool isDefaultNoProject{}; ... };  with ==
//   struct ProjectsCompanion  { std::optional<QString> id; ...; std::optional<qint64> rowid;
//                               static ProjectsCompanion insert(QString id, ...,
//                                                               ProjectsCompanion optional = {});
//                             };
//   toString() of both and qHash() of the row (defined with the table class).
//
// A nullable column's companion member is std::optional<std::optional<T>>: std::nullopt is
// absent, std::optional<T>() is a present NULL.

#define VELLORA_ROW_FIELD(Type, field, sqlName, ...) Type field{};
#define VELLORA_ROW_COMPANION_FIELD(Type, field, sqlName, ...) std::optional<Type> field{};
#define VELLORA_ROW_INSERT_PARAMETER(Type, field, sqlName, ...) Type field##Value,
#define VELLORA_ROW_INSERT_ASSIGNMENT(Type, field, sqlName, ...)                                   \
    optional.field = std::move(field##Value);
#define VELLORA_ROW_SKIP(...)

#define VELLORA_DECLARE_ROW(RowClass, CompanionClass, COLUMNS)                                     \
    struct RowClass                                                                                \
    {                                                                                              \
        COLUMNS(VELLORA_ROW_FIELD, VELLORA_ROW_FIELD)                                              \
        friend bool operator==(const RowClass&, const RowClass&) = default;                        \
    };                                                                                             \
    struct CompanionClass                                                                          \
    {                                                                                              \
        COLUMNS(VELLORA_ROW_COMPANION_FIELD, VELLORA_ROW_COMPANION_FIELD)                          \
        std::optional<qint64> rowid{};                                                             \
        /* The insert constructor: every required column as a parameter, the other members */      \
        /* from `optional` (absent unless given; defaulted below, where the class is whole). */    \
        static CompanionClass insert(COLUMNS(VELLORA_ROW_INSERT_PARAMETER, VELLORA_ROW_SKIP)       \
                                         CompanionClass optional);                                 \
        friend bool operator==(const CompanionClass&, const CompanionClass&) = default;            \
    };                                                                                             \
    inline CompanionClass CompanionClass::insert(                                                  \
        COLUMNS(VELLORA_ROW_INSERT_PARAMETER, VELLORA_ROW_SKIP) CompanionClass optional = {})      \
    {                                                                                              \
        COLUMNS(VELLORA_ROW_INSERT_ASSIGNMENT, VELLORA_ROW_SKIP)                                   \
        return optional;                                                                           \
    }                                                                                              \
    QString toString(const RowClass& row);                                                         \
    QString toString(const CompanionClass& companion);                                             \
    size_t qHash(const RowClass& row, size_t seed = 0);
