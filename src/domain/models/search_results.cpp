/*
 * Builds a search hit's stable key from its kind and id; a prompt hit keys by prompt id, ignoring
 * its task id.
 */
#include "domain/models/search_results.h"

using namespace Qt::StringLiterals;

namespace vellora {

QString DialogSearchResult::stableKey() const
{
    return dialogId ? u"dialog:"_s + *dialogId : u"conversation:"_s + conversationId;
}

QString SnippetSearchResult::stableKey() const
{
    return u"snippet:"_s + snippetId;
}

} // namespace vellora
