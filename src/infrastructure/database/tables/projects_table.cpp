#include "infrastructure/database/tables/projects_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Project, ProjectsCompanion, ProjectsTable, VELLORA_PROJECTS_COLUMNS,
                     u"projects"_s, {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
