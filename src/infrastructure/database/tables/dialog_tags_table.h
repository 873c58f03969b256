#pragma once

#include "infrastructure/database/table/table_macros.h"

namespace vellora {

// Links between prompts and tags; a link goes with its prompt or its tag.
// clang-format off
#define VELLORA_DIALOG_TAGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, dialogId, "dialog_id", .withConstraint(u"REFERENCES dialogs (id) ON DELETE CASCADE"_s)) \
    REQUIRED(QString, tagId, "tag_id", .withConstraint(u"REFERENCES tags (id) ON DELETE CASCADE"_s)) \
    REQUIRED(qint64, createdAt, "created_at")
// clang-format on

VELLORA_DECLARE_TABLE(DialogTag, DialogTagsCompanion, DialogTagsTable, VELLORA_DIALOG_TAGS_COLUMNS)

} // namespace vellora
