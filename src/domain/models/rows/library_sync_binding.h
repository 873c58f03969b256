#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// The account the local library is bound to; at most one row (key "current_library").
// clang-format off
#define VELLORA_LIBRARY_SYNC_BINDING_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, bindingKey, "binding_key") \
    REQUIRED(QString, accountId, "account_id") \
    OPTIONAL(std::optional<QString>, userId, "user_id") \
    OPTIONAL(std::optional<QString>, userEmail, "user_email") \
    OPTIONAL(std::optional<QString>, accountName, "account_name") \
    REQUIRED(qint64, boundAt, "bound_at")
// clang-format on

VELLORA_DECLARE_ROW(LibrarySyncBinding, LibrarySyncBindingsCompanion,
                    VELLORA_LIBRARY_SYNC_BINDING_COLUMNS)

} // namespace vellora
