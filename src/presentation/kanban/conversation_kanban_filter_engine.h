#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/conversation_summary.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vellora {

// The board's scope (project, statuses) and its search text as typed.
struct ConversationKanbanFilters
{
    ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
    // None: every project.
    std::optional<QString> projectId{};
    QString query{};

    // Line breaks unified, white space runs collapsed, trimmed.
    QString normalizedQuery() const;
    bool hasQuery() const { return !normalizedQuery().isEmpty(); }
    bool hasStatusFilter() const { return statusFilter.isFiltering(); }
};

// The lower-case comparable forms of the texts a search looks in, made once per task list so
// that a keystroke only compares. Index i belongs to task i of the list it was made from.
class ConversationKanbanSearchTexts
{
public:
    explicit ConversationKanbanSearchTexts(const std::vector<ConversationSummary>& tasks);

    // Whether any text of task `index` contains `lowerQuery` (already lower case, comparable).
    bool matches(std::size_t index, const QString& lowerQuery) const;
    std::size_t size() const { return m_texts.size(); }

private:
    // Title or fallback, derived title, notes, preview, project name: in the order tried.
    std::vector<std::array<QString, 5>> m_texts;
};

struct ConversationKanbanFilterResult
{
    ConversationKanbanFilters filters;
    int totalCount = 0;
    // In the given order; point into the given list.
    std::vector<const ConversationSummary*> scopedConversations{};
    std::vector<const ConversationSummary*> matchingConversations{};
};

// Narrows the library's tasks to the board's scope, then to those matching the search text.
namespace conversation_kanban_filter_engine {

// `texts`, when given, must have been made from `tasks`.
ConversationKanbanFilterResult apply(const std::vector<ConversationSummary>& tasks,
                                     const ConversationKanbanFilters& filters,
                                     const ConversationKanbanSearchTexts* texts = nullptr);

} // namespace conversation_kanban_filter_engine

} // namespace vellora
