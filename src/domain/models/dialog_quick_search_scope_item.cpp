/*
 * Hashes both fields of a find-scope item, so the hash agrees with its field-wise equality.
 */
#include "domain/models/dialog_quick_search_scope_item.h"

#include "domain/models/record_hash.h"

namespace vellora {

size_t qHash(const DialogQuickSearchScopeItem& item, size_t seed)
{
    return record_hash::combine(seed, item.dialogId, item.sourceText);
}

} // namespace vellora
