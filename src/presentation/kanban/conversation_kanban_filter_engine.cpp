/*
 * Narrows a task list in two passes: the first keeps the tasks in the project and status scope and
 * remembers their indexes, and the second, only when the normalized query is non-empty, keeps the
 * scoped tasks whose precomputed search texts contain the lower-cased query. Search texts are
 * built once per list and looked up by index; `apply` builds its own when none are given or their
 * size does not match the list.
 */
#include "presentation/kanban/conversation_kanban_filter_engine.h"

#include "core/utils/text_normalizer.h"

namespace vellora {

namespace {

QString kanbanSearchFormOf(const QString& text)
{
    // Normalizes first, then lower-cases, the same steps `apply` uses on the query, so both sides
    // compare in one form.
    return TextNormalizer::toLowerFull(TextNormalizer::normalizeComparableText(text));
}

} // namespace

QString ConversationKanbanFilters::normalizedQuery() const
{
    return TextNormalizer::normalizeComparableText(query);
}

ConversationKanbanSearchTexts::ConversationKanbanSearchTexts(
    const std::vector<ConversationSummary>& tasks)
{
    m_texts.reserve(tasks.size());
    for (const ConversationSummary& task : tasks) {
        m_texts.push_back({kanbanSearchFormOf(task.explicitTitleOrFallback()),
                           kanbanSearchFormOf(task.derivedTitle),
                           kanbanSearchFormOf(task.taskNotes), kanbanSearchFormOf(task.previewText),
                           kanbanSearchFormOf(task.projectName)});
    }
}

bool ConversationKanbanSearchTexts::matches(std::size_t index, const QString& lowerQuery) const
{
    // True on the first text that contains the query; empty texts are skipped.
    for (const QString& text : m_texts[index]) {
        if (!text.isEmpty() && text.contains(lowerQuery))
            return true;
    }
    return false;
}

namespace conversation_kanban_filter_engine {

ConversationKanbanFilterResult apply(const std::vector<ConversationSummary>& tasks,
                                     const ConversationKanbanFilters& filters,
                                     const ConversationKanbanSearchTexts* texts)
{
    // The total counts the whole list, before any filter.
    ConversationKanbanFilterResult result{.filters = filters,
                                          .totalCount = static_cast<int>(tasks.size())};
    std::vector<std::size_t> scopedIndexes;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const ConversationSummary& task = tasks[i];
        if (filters.projectId && task.projectId != *filters.projectId)
            continue;
        // The filter selects among the five statuses only: any other status is never in scope.
        if (!filters.statusFilter.isSelected(task.status))
            continue;
        result.scopedConversations.push_back(&task);
        // The index is kept so the search texts, which are built per position in the full list,
        // can be looked up.
        scopedIndexes.push_back(i);
    }
    const QString normalized = filters.normalizedQuery();
    // With no query every scoped task matches.
    if (normalized.isEmpty()) {
        result.matchingConversations = result.scopedConversations;
        return result;
    }
    const QString lowerQuery = TextNormalizer::toLowerFull(normalized);
    std::optional<ConversationKanbanSearchTexts> ownTexts;
    // Texts of another size were made from another list, so fresh ones are built; `ownTexts` keeps
    // them alive until the function returns.
    if (!texts || texts->size() != tasks.size())
        texts = &ownTexts.emplace(tasks);
    for (const std::size_t i : scopedIndexes) {
        if (texts->matches(i, lowerQuery))
            result.matchingConversations.push_back(&tasks[i]);
    }
    return result;
}

} // namespace conversation_kanban_filter_engine

} // namespace vellora
