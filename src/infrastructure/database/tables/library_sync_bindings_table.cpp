#include "infrastructure/database/tables/library_sync_bindings_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(LibrarySyncBinding, LibrarySyncBindingsCompanion, LibrarySyncBindingsTable,
                     VELLORA_LIBRARY_SYNC_BINDING_COLUMNS, u"library_sync_binding"_s,
                     {.primaryKey = {u"binding_key"_s}, .uniqueKeys = {}})

} // namespace vellora
