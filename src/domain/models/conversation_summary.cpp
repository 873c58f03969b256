#include "domain/models/conversation_summary.h"

#include "domain/models/conversation_title.h"

namespace vellora {

QString ConversationSummary::explicitTitleOrFallback() const
{
    return ConversationTitle::explicitOrFallback(rawTitle);
}

} // namespace vellora
