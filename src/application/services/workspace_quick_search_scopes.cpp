#include "application/services/workspace_quick_search_scopes.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const QChar quickSearchCode0(char16_t(0));
const QChar quickSearchCode1(char16_t(1));
const QChar quickSearchCode2(char16_t(2));

template<typename Scope>
QString joinedScopeSignatures(const QList<Scope>& scopes)
{
    QStringList parts;
    parts.reserve(scopes.size());
    for (const Scope& scope : scopes)
        parts.append(scope.signature());
    return parts.join(quickSearchCode1);
}

} // namespace

QString WorkspaceQuickSearchConversationCardScope::signature() const
{
    return QStringList{conversationId, title, preview}.join(quickSearchCode0);
}

QString WorkspaceQuickSearchSidebarResultEntryScope::signature() const
{
    return QStringList{entryId, sidebarResultRevealId, text, conversationId.value_or(QString())}
        .join(quickSearchCode0);
}

QString WorkspaceQuickSearchSidebarScope::signature() const
{
    return joinedScopeSignatures(cards) + quickSearchCode2 + joinedScopeSignatures(resultEntries);
}

bool WorkspaceQuickSearchSidebarScope::differsOnlyByConversationCardTextFrom(
    const WorkspaceQuickSearchSidebarScope& next, const QString& conversationId) const
{
    if (!resultEntries.isEmpty() || !next.resultEntries.isEmpty() ||
        cards.size() != next.cards.size() || signature() == next.signature())
        return false;
    const auto cardSignatures = [](const QList<WorkspaceQuickSearchConversationCardScope>& list) {
        QHash<QString, QString> byId;
        for (const WorkspaceQuickSearchConversationCardScope& card : list)
            byId.insert(card.conversationId, card.signature());
        return byId;
    };
    const QHash<QString, QString> before = cardSignatures(cards);
    const QHash<QString, QString> after = cardSignatures(next.cards);
    if (before.size() != cards.size() || after.size() != next.cards.size())
        return false; // a task listed twice
    if (!before.contains(conversationId) || !after.contains(conversationId) ||
        before.value(conversationId) == after.value(conversationId))
        return false;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != conversationId && after.value(it.key()) != it.value())
            return false;
    }
    return true;
}

QString WorkspaceQuickSearchNotepadBarEntryScope::entryId() const
{
    return (isProjectName ? u"notepad-project-name:"_s : u"notepad-task-title:"_s) + id;
}

QString WorkspaceQuickSearchNotepadBarEntryScope::signature() const
{
    return entryId() + quickSearchCode0 + text;
}

QString WorkspaceQuickSearchNotepadBarScope::signature() const
{
    return joinedScopeSignatures(entries);
}

QString WorkspaceQuickSearchDialogScope::signature() const
{
    return dialogId + quickSearchCode0 + text;
}

QString WorkspaceQuickSearchWorkspaceScope::signature() const
{
    return QStringList{
        conversationId.value_or(QString()), title, includesComposer ? composerText : QString(),
        includesComposer ? u"true"_s : u"false"_s, joinedScopeSignatures(quickSearchDialogs)}
        .join(quickSearchCode2);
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
    return entryId + u':' + QString::number(range.start) + u':' + QString::number(range.end);
}

} // namespace vellora
