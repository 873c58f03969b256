#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Links between prompts and tags; a link goes with its prompt or its tag.
// clang-format off
#define VELLORA_DIALOG_TAGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, dialogId, "dialog_id", .references(&Dialog::id).onDeleteCascade()) \
    REQUIRED(QString, tagId, "tag_id", .references(&Tag::id).onDeleteCascade()) \
    REQUIRED(qint64, createdAt, "created_at")
// clang-format on

VELLORA_DECLARE_ROW(DialogTag, DialogTagsCompanion, VELLORA_DIALOG_TAGS_COLUMNS)

} // namespace vellora
