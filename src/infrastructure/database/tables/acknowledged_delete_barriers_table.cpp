#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(AcknowledgedDeleteBarrier, AcknowledgedDeleteBarriersCompanion,
                     AcknowledgedDeleteBarriersTable, VELLORA_ACKNOWLEDGED_DELETE_BARRIERS_COLUMNS,
                     u"acknowledged_delete_barriers"_s,
                     {.primaryKey = {u"account_id"_s, u"entity_type"_s, u"entity_id"_s},
                      .uniqueKeys = {}})

} // namespace vellora
