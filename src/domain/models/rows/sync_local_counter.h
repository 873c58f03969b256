#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Named counters; "pending_mutations_local_enqueue_seq" numbers the outbox.
// clang-format off
#define VELLORA_SYNC_LOCAL_COUNTERS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, counterName, "counter_name") \
    REQUIRED(qint64, lastIssuedValue, "last_issued_value") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(SyncLocalCounter, SyncLocalCountersCompanion,
                    VELLORA_SYNC_LOCAL_COUNTERS_COLUMNS)

} // namespace vellora
