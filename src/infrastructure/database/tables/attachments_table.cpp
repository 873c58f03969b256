#include "infrastructure/database/tables/attachments_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Attachment, AttachmentsCompanion, AttachmentsTable,
                     VELLORA_ATTACHMENTS_COLUMNS, u"attachments"_s,
                     {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
