/*
 * Helpers for the quick-search scope records: a test for a sidebar report that changes the text of
 * only one task's card, and the string ids and keys built from notepad entries and matches.
 */
#include "application/services/workspace_quick_search_scopes.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vellora {

bool WorkspaceQuickSearchSidebarScope::differsOnlyByConversationCardTextFrom(
    const WorkspaceQuickSearchSidebarScope& next, const QString& conversationId) const
{
    // Result entries on either side or a different card count rule out the special case at once,
    // and an equal scope is no difference.
    if (!resultEntries.isEmpty() || !next.resultEntries.isEmpty() ||
        cards.size() != next.cards.size() || *this == next)
        return false;
    using Card = WorkspaceQuickSearchConversationCardScope;
    const auto cardsById = [](const QList<Card>& list) {
        QHash<QString, const Card*> byId;
        for (const Card& card : list)
            byId.insert(card.conversationId, &card);
        return byId;
    };
    const QHash<QString, const Card*> before = cardsById(cards);
    const QHash<QString, const Card*> after = cardsById(next.cards);
    // A map smaller than its list means a duplicate id, and cards could then not be compared by
    // id.
    if (before.size() != cards.size() || after.size() != next.cards.size())
        return false; // a task listed twice
    const Card* beforeCard = before.value(conversationId);
    const Card* afterCard = after.value(conversationId);
    if (!beforeCard || !afterCard || *beforeCard == *afterCard)
        return false;
    // Each other card must exist in next with equal fields. With equal counts and no duplicates,
    // this proves both lists hold the same ids.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == conversationId)
            continue;
        const Card* other = after.value(it.key());
        if (!other || *other != *it.value())
            return false;
    }
    return true;
}

QString WorkspaceQuickSearchNotepadBarEntryScope::entryId() const
{
    // The prefixes match WorkspaceQuickSearchService's notepad entry ids, so matches stored by the
    // service are found under this id.
    return (isProjectName ? u"notepad-project-name:"_s : u"notepad-task-title:"_s) + id;
}

WorkspaceQuickSearchWorkspaceScope
WorkspaceQuickSearchWorkspaceScope::copyWithComposer(const QString& text, bool included) const
{
    WorkspaceQuickSearchWorkspaceScope copy = *this;
    copy.composerText = text;
    copy.includesComposer = included;
    return copy;
}

QString WorkspaceQuickSearchMatch::stableKey() const
{
    // Matches in the same entry with the same range share a key, which the service uses to keep
    // the active match across recomputations.
    return entryId + u':' + QString::number(range.start) + u':' + QString::number(range.end);
}

} // namespace vellora
