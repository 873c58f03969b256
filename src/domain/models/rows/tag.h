#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// One row per distinct tag, unique by its normalised name.
// clang-format off
#define VELLORA_TAGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, name, "name") \
    REQUIRED(QString, normalizedName, "normalized_name", .withConstraint("UNIQUE")) \
    OPTIONAL(std::optional<QString>, color, "color") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(Tag, TagsCompanion, VELLORA_TAGS_COLUMNS)

} // namespace vellora
