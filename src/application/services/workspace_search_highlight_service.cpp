/*
 * Works out where the full-text search's query occurs in result excerpts and in the open task's
 * texts, and hands those ranges to views by entry id. It reacts to the search service in two ways.
 * A change of query, options or project filter drops every range. A new results version, seen
 * while the search has a query, has finished and shows no error, settles a snapshot and rebuilds
 * the previews and the task entries. Task entries are stored with the text they were matched in,
 * and the composer's ranges follow its edits through SearchTextEditDelta instead of being matched
 * again. Result previews stay as marked excerpts and become ranges only when entryMatches looks
 * them up.
 */
#include "application/services/workspace_search_highlight_service.h"

#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/search_text_edit_delta.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/workspace_search_matcher.h"

using namespace Qt::StringLiterals;

namespace vellora {

// Replaces only the composer fields, so the stored scope keeps up with a loaded prompt without
// touching title, notes or prompts.
WorkspaceSearchHighlightWorkspaceScope
WorkspaceSearchHighlightWorkspaceScope::copyWithComposer(const QString& text, bool included) const
{
    WorkspaceSearchHighlightWorkspaceScope copy = *this;
    copy.composerText = text;
    copy.includesComposer = included;
    return copy;
}

// Equal scopes give false, because one of the two composer fields must differ.
bool WorkspaceSearchHighlightWorkspaceScope::differsOnlyByComposerFrom(
    const WorkspaceSearchHighlightWorkspaceScope& other) const
{
    return conversationId == other.conversationId && title == other.title && notes == other.notes &&
           dialogs == other.dialogs &&
           (composerText != other.composerText || includesComposer != other.includesComposer);
}

// Each id is a fixed prefix plus the key. The title, prompt and composer ids come from
// WorkspaceQuickSearchService, so both services address the same view entries.
QString WorkspaceSearchHighlightService::dialogResultTitleEntryId(const QString& resultStableKey)
{
    return u"workspace-search-dialog-title:"_s + resultStableKey;
}

QString WorkspaceSearchHighlightService::dialogResultPreviewEntryId(const QString& resultStableKey)
{
    return u"workspace-search-dialog-preview:"_s + resultStableKey;
}

QString WorkspaceSearchHighlightService::snippetResultTitleEntryId(const QString& snippetId)
{
    return u"workspace-search-snippet-title:snippet:"_s + snippetId;
}

QString WorkspaceSearchHighlightService::snippetResultPreviewEntryId(const QString& snippetId)
{
    return u"workspace-search-snippet-preview:snippet:"_s + snippetId;
}

QString WorkspaceSearchHighlightService::conversationNotesEntryId(const QString& conversationId)
{
    return u"workspace-search-conversation-notes:"_s + conversationId;
}

// m_query is built from the search's state here, which relies on m_workspaceSearch being declared
// before m_query. m_snapshot starts empty, so nothing is highlighted until a settled search is
// seen.
WorkspaceSearchHighlightService::WorkspaceSearchHighlightService(
    WorkspaceSearchService& workspaceSearch, WorkspaceQuickSearchService& quickSearch,
    QObject* parent)
    : QObject(parent)
    , m_workspaceSearch(workspaceSearch)
    , m_quickSearch(quickSearch)
    , m_query(currentQuery())
    , m_quickSearchVisible(quickSearch.isVisible())
{
    connect(&m_workspaceSearch, &WorkspaceSearchService::changed, this,
            &WorkspaceSearchHighlightService::onSearchChanged);
    connect(&m_workspaceSearch, &WorkspaceSearchService::dialogPreviewsArrived, this,
            &WorkspaceSearchHighlightService::onDialogPreviewsArrived);
    connect(&m_quickSearch, &WorkspaceQuickSearchService::changed, this,
            &WorkspaceSearchHighlightService::onQuickSearchChanged);
}

WorkspaceSearchHighlightService::~WorkspaceSearchHighlightService() = default;

QList<WorkspaceSearchHighlightEntryMatch>
WorkspaceSearchHighlightService::entryMatches(const QString& entryId, const QString& text) const
{
    // The find bar's matches take precedence, and no ranges exist before a settled search.
    if (m_quickSearch.isVisible() || !hasSettledSnapshot())
        return {};
    // Stored ranges are returned only for exactly the text they were matched in. Any other text is
    // matched afresh and not stored, since this method is const.
    if (const auto stored = m_workspaceEntries.constFind(entryId);
        stored != m_workspaceEntries.cend())
        return stored->text == text ? stored->matches : buildEntryMatches(text);
    // The excerpt is parsed on every lookup, and the shown text is compared with the parsed text,
    // not the marked one.
    if (const auto preview = m_resultPreviews.constFind(entryId);
        preview != m_resultPreviews.cend()) {
        EntryState state = previewState(*preview);
        return state.text == text ? std::move(state.matches) : buildEntryMatches(text);
    }
    // Ids that hold nothing stored, such as result titles, are matched on every call.
    return buildEntryMatches(text);
}

void WorkspaceSearchHighlightService::updateWorkspaceScope(
    const WorkspaceSearchHighlightWorkspaceScope& scope)
{
    if (scope == m_workspaceScope)
        return;
    // This must be decided before the scope is overwritten. Composer-only changes skip the rebuild
    // because trackComposerTextEdit and appendComposerHighlightsForLoadedDialog keep the composer
    // entry.
    const bool composerOnly = m_workspaceScope.differsOnlyByComposerFrom(scope);
    m_workspaceScope = scope;
    // Before a settled search the scope is still stored, so the rebuild that follows settling uses
    // it.
    if (!hasSettledSnapshot() || composerOnly)
        return;
    rebuildWorkspaceEntries();
    emit changed();
}

void WorkspaceSearchHighlightService::clearWorkspaceScope()
{
    // The scope is cleared silently, and nothing at all happens when there is nothing to clear.
    if (m_workspaceScope == WorkspaceSearchHighlightWorkspaceScope() &&
        m_workspaceEntries.isEmpty())
        return;
    m_workspaceScope = {};
    m_workspaceEntries.clear();
    m_observedComposerText.clear();
}

void WorkspaceSearchHighlightService::trackComposerTextEdit(const QString& text,
                                                            const QString& conversationId)
{
    if (!hasSettledSnapshot() || m_workspaceScope.conversationId != conversationId)
        return;
    const QString entryId = WorkspaceQuickSearchService::composerEntryId(conversationId);
    const auto composer = m_workspaceEntries.constFind(entryId);
    // The ranges follow the edit only when the composer has some and a delta from the last
    // observed text exists. Otherwise the stored entry keeps its old text, and entryMatches
    // matches the new text afresh.
    if (composer != m_workspaceEntries.cend() && !composer->matches.isEmpty()) {
        if (const std::optional<SearchTextEditDelta> edit =
                SearchTextEditDelta::between(m_observedComposerText, text)) {
            m_workspaceEntries.insert(entryId,
                                      {text, followComposerEdit(composer->matches, *edit)});
            // The next delta is measured from this text.
            m_observedComposerText = text;
            emit changed();
            return;
        }
    }
    m_observedComposerText = text;
}

void WorkspaceSearchHighlightService::appendComposerHighlightsForLoadedDialog(
    const QString& composerText, const QString& conversationId, bool includesComposer)
{
    if (!hasSettledSnapshot() || m_workspaceScope.conversationId != conversationId)
        return;
    // The scope takes the loaded composer so a later rebuild keeps it. The entry is matched
    // afresh, not followed.
    m_workspaceScope = m_workspaceScope.copyWithComposer(composerText, includesComposer);
    m_workspaceEntries.insert(WorkspaceQuickSearchService::composerEntryId(conversationId),
                              entryState(composerText));
    m_observedComposerText = composerText;
    emit changed();
}

void WorkspaceSearchHighlightService::onSearchChanged()
{
    QueryState query = currentQuery();
    // With the same query, only a new results version matters. While the search runs again or
    // reports an error, the current snapshot and its ranges stay.
    if (query == m_query) {
        if (!canHighlight())
            return;
        Snapshot snapshot = currentSnapshot();
        if (snapshot == m_snapshot)
            return;
        m_snapshot = std::move(snapshot);
        rebuildResultEntries();
        rebuildWorkspaceEntries();
        emit changed();
        return;
    }
    // Another query, mode or project: the ranges of the old search go at once.
    m_query = std::move(query);
    // Notifies only when something was actually dropped, so a query change with no ranges stays
    // silent.
    const bool hadSomething =
        hasSettledSnapshot() || !m_resultPreviews.isEmpty() || !m_workspaceEntries.isEmpty();
    m_snapshot.reset();
    m_resultPreviews.clear();
    m_workspaceEntries.clear();
    m_observedComposerText.clear();
    if (hadSomething)
        emit changed();
}

void WorkspaceSearchHighlightService::onDialogPreviewsArrived(const QList<int>& indexes)
{
    // The rows that show these hits bind again with them and look their ranges up then.
    if (!hasSettledSnapshot())
        return;
    // Inserting replaces any earlier excerpt under the same stable key. No changed() is emitted
    // here.
    for (const int index : indexes) {
        const DialogSearchResult& result = m_workspaceSearch.dialogResult(index);
        m_resultPreviews.insert(dialogResultPreviewEntryId(result.stableKey()), result.preview);
    }
}

void WorkspaceSearchHighlightService::onQuickSearchChanged()
{
    // Only a change of the bar's visibility matters here, because it decides whether entryMatches
    // returns anything.
    if (m_quickSearch.isVisible() == m_quickSearchVisible)
        return;
    m_quickSearchVisible = m_quickSearch.isVisible();
    emit changed();
}

WorkspaceSearchHighlightService::QueryState WorkspaceSearchHighlightService::currentQuery() const
{
    // Queries that normalise to the same text count as the same query and keep the ranges.
    return {TextNormalizer::normalizeSearchText(m_workspaceSearch.queryController().text()),
            m_workspaceSearch.matchOptions(), m_workspaceSearch.projectFilter()};
}

WorkspaceSearchHighlightService::Snapshot WorkspaceSearchHighlightService::currentSnapshot() const
{
    // Only the results version counts, so a preview arriving later does not unsettle the snapshot.
    return {m_workspaceSearch.resultsVersion()};
}

bool WorkspaceSearchHighlightService::canHighlight() const
{
    // A running search or an error message blocks settling.
    return m_workspaceSearch.hasQuery() && !m_workspaceSearch.isSearching() &&
           !m_workspaceSearch.errorMessage();
}

QList<WorkspaceSearchHighlightEntryMatch>
WorkspaceSearchHighlightService::buildEntryMatches(const QString& text) const
{
    // An empty text is never matched. Zero-length ranges, which a regular expression can produce,
    // are dropped because there is nothing to paint.
    if (text.isEmpty())
        return {};
    // The query as last notified, which every change of it is.
    const QList<TextRange> ranges =
        WorkspaceSearchMatcher::findAllMatches(text, m_query.options, m_query.query);
    QList<WorkspaceSearchHighlightEntryMatch> matches;
    for (const TextRange& range : ranges) {
        if (range.length() > 0)
            matches.append({range, false});
    }
    return matches;
}

WorkspaceSearchHighlightService::EntryState
WorkspaceSearchHighlightService::entryState(const QString& text) const
{
    return {text, buildEntryMatches(text)};
}

WorkspaceSearchHighlightService::EntryState
WorkspaceSearchHighlightService::previewState(const QString& preview) const
{
    // A full-text excerpt brings its hits marked; the other paths' excerpts are matched here.
    const WorkspaceSearchMarkedText marked = WorkspaceSearchMatcher::parseMarkedText(preview);
    // With no marks the plain text is matched against the query. Otherwise the marks are taken as
    // they are, with no matching of their own.
    if (marked.ranges.isEmpty())
        return entryState(marked.text);
    EntryState state{marked.text, {}};
    for (const TextRange& range : marked.ranges)
        state.matches.append({range, false});
    return state;
}

void WorkspaceSearchHighlightService::rebuildResultEntries()
{
    const QList<DialogSearchResult> dialogs = m_workspaceSearch.dialogResults();
    const QList<SnippetSearchResult> snippets = m_workspaceSearch.snippetResults();
    // The previews are rebuilt from scratch on every snapshot. They are keyed by stable key rather
    // than index, so the ids stay the same for a hit however the list is ordered.
    m_resultPreviews.clear();
    for (int index = 0; index < dialogs.size(); ++index) {
        // A preview still to come is added when it arrives; until then its row shows none.
        if (m_workspaceSearch.isDialogPreviewPending(index))
            continue;
        m_resultPreviews.insert(dialogResultPreviewEntryId(dialogs[index].stableKey()),
                                dialogs[index].preview);
    }
    for (const SnippetSearchResult& result : snippets)
        m_resultPreviews.insert(snippetResultPreviewEntryId(result.snippetId), result.preview);
}

void WorkspaceSearchHighlightService::rebuildWorkspaceEntries()
{
    // No task open means no task entries and no composer text to follow.
    m_workspaceEntries.clear();
    const std::optional<QString>& taskId = m_workspaceScope.conversationId;
    if (!taskId) {
        m_observedComposerText.clear();
        return;
    }
    m_workspaceEntries.insert(WorkspaceQuickSearchService::conversationTitleEntryId(*taskId),
                              entryState(m_workspaceScope.title));
    m_workspaceEntries.insert(conversationNotesEntryId(*taskId),
                              entryState(m_workspaceScope.notes));
    for (const WorkspaceSearchHighlightDialogScope& dialog : m_workspaceScope.dialogs)
        m_workspaceEntries.insert(WorkspaceQuickSearchService::dialogTextEntryId(dialog.dialogId),
                                  entryState(dialog.text));
    // An excluded composer gets no entry, and clearing its observed text means its edits are not
    // followed.
    if (m_workspaceScope.includesComposer) {
        m_workspaceEntries.insert(WorkspaceQuickSearchService::composerEntryId(*taskId),
                                  entryState(m_workspaceScope.composerText));
        m_observedComposerText = m_workspaceScope.composerText;
    } else {
        m_observedComposerText.clear();
    }
}

} // namespace vellora
