#include "infrastructure/database/tables/projects_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(ProjectsTable)

} // namespace vellora
