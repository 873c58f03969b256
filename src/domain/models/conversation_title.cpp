/*
 * Applies the two task-title fallbacks to a stored title, and both fall back to one shared
 * "Untitled task" text.
 */
#include "domain/models/conversation_title.h"

#include "core/utils/text_normalizer.h"

using namespace Qt::StringLiterals;

namespace vellora {

const QString& ConversationTitle::untitled()
{
    static const QString title = u"Untitled task"_s;
    return title;
}

QString ConversationTitle::derived(const std::optional<QString>& storedTitle)
{
    return storedTitle && !storedTitle->isEmpty() ? *storedTitle : untitled();
}

QString ConversationTitle::explicitOrFallback(const std::optional<QString>& storedTitle)
{
    // A title of only spaces is kept by derived but falls back to "Untitled task" here.
    const QString trimmed = storedTitle ? TextNormalizer::trim(*storedTitle) : QString();
    return trimmed.isEmpty() ? untitled() : trimmed;
}

} // namespace vellora
