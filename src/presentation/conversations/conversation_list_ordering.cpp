#include "presentation/conversations/conversation_list_ordering.h"

#include "core/utils/text_normalizer.h"
#include "domain/models/conversation_pack.h"

namespace vellora {

std::vector<ConversationListOrderRecord>
ConversationListOrdering::order(const std::vector<ConversationListOrderRecord>& records,
                                ConversationListOrderingMode mode)
{
    using conversation_pack::Pack;
    std::vector<ConversationListOrderRecord> copy = records;
    conversation_pack::Grouping grouping = conversation_pack::group(copy);

    if (mode == ConversationListOrderingMode::repository) {
        return conversation_pack::flatten(
            std::move(copy), std::move(grouping),
            [](const Pack& a, const Pack& b) { return a.firstPosition < b.firstPosition; });
    }

    // The smallest lower-cased title of each pack, by the pack's index.
    std::vector<QString> smallestTitle(grouping.packs.size());
    for (const Pack& pack : grouping.packs) {
        QString& smallest = smallestTitle[size_t(pack.index)];
        bool first = true;
        for (const qsizetype position : conversation_pack::memberPositions(grouping, pack)) {
            QString lowered = TextNormalizer::toLowerFull(copy[size_t(position)].derivedTitle);
            if (first || lowered < smallest)
                smallest = std::move(lowered);
            first = false;
        }
    }
    return conversation_pack::flatten(std::move(copy), std::move(grouping),
                                      [&](const Pack& a, const Pack& b) {
                                          if (a.pinned != b.pinned)
                                              return a.pinned;
                                          if (a.latestActivity != b.latestActivity)
                                              return a.latestActivity > b.latestActivity;
                                          const QString& aTitle = smallestTitle[size_t(a.index)];
                                          const QString& bTitle = smallestTitle[size_t(b.index)];
                                          if (aTitle != bTitle)
                                              return aTitle < bTitle;
                                          return *a.key < *b.key;
                                      });
}

} // namespace vellora
