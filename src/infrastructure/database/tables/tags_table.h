#pragma once

#include "infrastructure/database/table/table_macros.h"

namespace vellora {

// One row per distinct tag, unique by its normalised name.
// clang-format off
#define VELLORA_TAGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, name, "name") \
    REQUIRED(QString, normalizedName, "normalized_name", .withConstraint(u"UNIQUE"_s)) \
    OPTIONAL(std::optional<QString>, color, "color") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_TABLE(Tag, TagsCompanion, TagsTable, VELLORA_TAGS_COLUMNS)

} // namespace vellora
