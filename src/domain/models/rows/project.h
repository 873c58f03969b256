#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// The projects of the library: the one default project and the user's own.
// clang-format off
#define VELLORA_PROJECTS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, name, "name") \
    REQUIRED(QString, normalizedName, "normalized_name") \
    OPTIONAL(bool, isDefaultNoProject, "is_default_no_project", .withDefault("0")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<qint64>, archivedAt, "archived_at")
// clang-format on

VELLORA_DECLARE_ROW(Project, ProjectsCompanion, VELLORA_PROJECTS_COLUMNS)

} // namespace vellora
