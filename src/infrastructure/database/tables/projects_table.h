#pragma once

#include "domain/models/rows/project.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(ProjectsTable, "projects", Project, ProjectsCompanion, VELLORA_PROJECTS_COLUMNS,
              table::primaryKey(&Project::id))

} // namespace vellora
