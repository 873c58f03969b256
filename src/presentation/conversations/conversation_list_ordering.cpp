#include "presentation/conversations/conversation_list_ordering.h"

#include "core/utils/text_normalizer.h"
#include "domain/models/conversation_pack.h"

#include <QHash>

namespace vellora {

std::vector<ConversationListOrderRecord>
ConversationListOrdering::order(const std::vector<ConversationListOrderRecord>& records,
                                ConversationListOrderingMode mode)
{
    using Pack = conversation_pack::Pack<ConversationListOrderRecord>;
    std::vector<Pack> packs = conversation_pack::group(records);

    if (mode == ConversationListOrderingMode::repository) {
        return conversation_pack::flatten(std::move(packs), [](const Pack& a, const Pack& b) {
            return a.firstPosition < b.firstPosition;
        });
    }

    QHash<QString, QString> smallestTitle;
    smallestTitle.reserve(qsizetype(packs.size()));
    for (const Pack& pack : packs) {
        QString smallest;
        bool first = true;
        for (const auto& member : pack.members) {
            QString lowered = TextNormalizer::toLowerFull(member.derivedTitle);
            if (first || lowered < smallest)
                smallest = std::move(lowered);
            first = false;
        }
        smallestTitle.insert(pack.key, smallest);
    }
    return conversation_pack::flatten(std::move(packs), [&](const Pack& a, const Pack& b) {
        if (a.pinned != b.pinned)
            return a.pinned;
        if (a.latestActivity != b.latestActivity)
            return a.latestActivity > b.latestActivity;
        const QString aTitle = smallestTitle.value(a.key);
        const QString bTitle = smallestTitle.value(b.key);
        if (aTitle != bTitle)
            return aTitle < bTitle;
        return a.key < b.key;
    });
}

} // namespace vellora
