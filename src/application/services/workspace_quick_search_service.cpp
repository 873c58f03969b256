/*
 * Finds a query in everything the views report and keeps three things: the ordered match list, the
 * matches per entry id and the active match. Views push scope records through the update and clear
 * calls, and a change recomputes every match in recomputeMatches. The exception is edits of the
 * open task while matches are shown, which are deferred. Composer typing instead shifts the
 * existing composer ranges through trackComposerTextEdit and replaceComposerEntryMatches. The
 * query lives in an owned text controller whose edits arrive in onQueryChanged; restoreState sets
 * it with that listener suppressed.
 */
#include "application/services/workspace_quick_search_service.h"

#include "application/services/composer_match_tracking.h"
#include "core/utils/dialog_prompt_text_projection.h"
#include "core/utils/search_text_edit_delta.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/text_query_matcher.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

QString WorkspaceQuickSearchService::conversationCardTitleEntryId(const QString& conversationId)
{
    // Each entry kind has its own prefix, so a task id used for a card title, card preview, title
    // and composer still gives distinct ids.
    return u"conversation-card-title:"_s + conversationId;
}

QString WorkspaceQuickSearchService::conversationCardPreviewEntryId(const QString& conversationId)
{
    return u"conversation-card-preview:"_s + conversationId;
}

QString WorkspaceQuickSearchService::conversationTitleEntryId(const QString& conversationId)
{
    return u"conversation-title:"_s + conversationId;
}

QString WorkspaceQuickSearchService::dialogTextEntryId(const QString& dialogId)
{
    return u"dialog-text:"_s + dialogId;
}

QString WorkspaceQuickSearchService::composerEntryId(const QString& conversationId)
{
    return u"composer:"_s + conversationId;
}

QString WorkspaceQuickSearchService::notepadTaskTitleEntryId(const QString& conversationId)
{
    return u"notepad-task-title:"_s + conversationId;
}

QString WorkspaceQuickSearchService::notepadProjectNameEntryId(const QString& projectId)
{
    return u"notepad-project-name:"_s + projectId;
}

WorkspaceQuickSearchService::WorkspaceQuickSearchService(QObject* parent)
    : QObject(parent)
    , m_queryController(new TextEditingController(this))
{
    // Every edit of the query text reaches onQueryChanged, which skips edits that leave the text
    // unchanged.
    connect(m_queryController, &TextEditingController::changed, this,
            &WorkspaceQuickSearchService::onQueryChanged);
}

WorkspaceQuickSearchService::~WorkspaceQuickSearchService() = default;

bool WorkspaceQuickSearchService::hasQuery() const
{
    // recomputeMatches normalizes the query with normalizeSearchText instead, and it clears all
    // matches when that gives an empty string.
    return !TextNormalizer::normalizeComparableText(m_queryController->text()).isEmpty();
}

bool WorkspaceQuickSearchService::showsMatches() const
{
    // A matcher error hides every match until a later recomputation without error resets it.
    return m_isVisible && hasQuery() && !m_matcherError;
}

std::optional<WorkspaceQuickSearchMatch> WorkspaceQuickSearchService::currentMatch() const
{
    // After changes the index may point past the list; then there is no current match.
    if (!showsMatches() || m_activeMatchListIndex < 0 || m_activeMatchListIndex >= m_matches.size())
        return std::nullopt;
    return m_matches[m_activeMatchListIndex];
}

QList<WorkspaceQuickSearchEntryMatch>
WorkspaceQuickSearchService::entryMatches(const QString& entryId) const
{
    if (!showsMatches())
        return {};
    return m_entryMatchesById.value(entryId);
}

void WorkspaceQuickSearchService::open()
{
    if (m_isVisible)
        return;
    m_isVisible = true;
    // Opening recomputes because scope changes made while closed did not: refresh only runs while
    // visible. Without a query, opening only signals.
    if (hasQuery())
        recomputeMatches(std::nullopt, std::nullopt);
    else
        emit changed();
}

void WorkspaceQuickSearchService::close()
{
    if (!m_isVisible)
        return;
    m_isVisible = false;
    // Closing keeps the query and the matches; only the restored position is dropped.
    m_restoredMatchListIndex.reset();
    emit changed();
}

void WorkspaceQuickSearchService::nextMatch()
{
    if (m_matches.isEmpty())
        return;
    // Moving by hand ends the restored position, so later recomputations keep the current match by
    // key.
    m_restoredMatchListIndex.reset();
    // Wraps around: from the last of 5 matches, index 4, (4 + 1) % 5 gives 0.
    m_activeMatchListIndex = int((m_activeMatchListIndex + 1) % m_matches.size());
    emit changed();
}

void WorkspaceQuickSearchService::previousMatch()
{
    if (m_matches.isEmpty())
        return;
    m_restoredMatchListIndex.reset();
    const qsizetype count = m_matches.size();
    // Adding count keeps the value non-negative: from index 0 of 5, (0 + 5 - 1) % 5 gives 4, the
    // last match.
    m_activeMatchListIndex = int((m_activeMatchListIndex + count - 1) % count);
    emit changed();
}

void WorkspaceQuickSearchService::toggleRegexMode()
{
    if (!hasQuery())
        return;
    m_restoredMatchListIndex.reset();
    m_options.isRegexMode = !m_options.isRegexMode;
    // The options are passed through withoutConflicts after the flip; whole-word toggling is
    // refused while regex mode is on.
    m_options = m_options.withoutConflicts();
    recomputeMatches(std::nullopt, std::nullopt);
}

void WorkspaceQuickSearchService::toggleWholeWordMode()
{
    if (!hasQuery() || m_options.isRegexMode)
        return;
    m_restoredMatchListIndex.reset();
    m_options.isWholeWord = !m_options.isWholeWord;
    recomputeMatches(std::nullopt, std::nullopt);
}

void WorkspaceQuickSearchService::toggleCaseSensitiveMode()
{
    if (!hasQuery())
        return;
    m_restoredMatchListIndex.reset();
    m_options.isCaseSensitive = !m_options.isCaseSensitive;
    recomputeMatches(std::nullopt, std::nullopt);
}

bool WorkspaceQuickSearchService::defersChanges() const
{
    // Deferral applies only while matches can be on screen; otherwise every report recomputes, or
    // refresh skips it.
    return m_isVisible && hasQuery();
}

void WorkspaceQuickSearchService::updateSidebarScope(const WorkspaceQuickSearchSidebarScope& scope)
{
    // An equal report changes nothing, deferred or not.
    if (scope == m_sidebarScope)
        return;
    // Only the open task's card changed (its preview follows the typing): that waits for the
    // next recomputation.
    const bool deferred = defersChanges() && m_workspaceScope.conversationId &&
                          m_sidebarScope.differsOnlyByConversationCardTextFrom(
                              scope, *m_workspaceScope.conversationId);
    // The new scope is stored even when deferred, so the next recomputation for any cause sweeps
    // it.
    m_sidebarScope = scope;
    if (!deferred)
        refresh();
}

void WorkspaceQuickSearchService::updateNotepadBarScope(
    const WorkspaceQuickSearchNotepadBarScope& scope)
{
    if (scope == m_notepadBarScope)
        return;
    m_notepadBarScope = scope;
    refresh();
}

void WorkspaceQuickSearchService::updateWorkspaceScope(
    const WorkspaceQuickSearchWorkspaceScope& scope)
{
    if (scope == m_workspaceScope)
        return;
    // The same task's own edits reach the composer ranges through trackComposerTextEdit.
    const bool deferred = defersChanges() && m_workspaceScope.conversationId &&
                          m_workspaceScope.conversationId == scope.conversationId;
    m_workspaceScope = scope;
    if (!deferred)
        refresh();
}

void WorkspaceQuickSearchService::clearSidebarScope(bool notify)
{
    if (m_sidebarScope == WorkspaceQuickSearchSidebarScope())
        return;
    // With notify false the scope is emptied without recomputing, and the old matches stay until
    // the next recomputation.
    m_sidebarScope = {};
    if (notify)
        refresh();
}

void WorkspaceQuickSearchService::clearNotepadBarScope(bool notify)
{
    if (m_notepadBarScope == WorkspaceQuickSearchNotepadBarScope())
        return;
    m_notepadBarScope = {};
    if (notify)
        refresh();
}

void WorkspaceQuickSearchService::clearWorkspaceScope(bool notify)
{
    if (m_workspaceScope == WorkspaceQuickSearchWorkspaceScope())
        return;
    m_workspaceScope = {};
    if (notify)
        refresh();
}

void WorkspaceQuickSearchService::trackComposerTextEdit(const QString& text,
                                                        const QString& conversationId)
{
    // Edits while closed or for another task are ignored.
    if (!m_isVisible || m_workspaceScope.conversationId != conversationId)
        return;
    // A real edit ends the restored position, so a later recomputation keeps the current match
    // instead.
    if (text != m_observedComposerText)
        m_restoredMatchListIndex.reset();
    // The composer text in the scope follows the edit without a full recomputation.
    m_workspaceScope = m_workspaceScope.copyWithComposer(text, m_workspaceScope.includesComposer);
    const QList<WorkspaceQuickSearchEntryMatch> composerMatches =
        m_entryMatchesById.value(composerEntryId(conversationId));
    if (hasQuery() && !m_matcherError && !composerMatches.isEmpty()) {
        // When the change from the last observed text forms one delta, the stored composer ranges
        // follow it through followComposerEdit and replace the old ones.
        if (const std::optional<SearchTextEditDelta> edit =
                SearchTextEditDelta::between(m_observedComposerText, text)) {
            QList<TrackedComposerRange> ranges;
            for (const WorkspaceQuickSearchEntryMatch& match : composerMatches)
                ranges.append({match.range, match.isModified});
            replaceComposerEntryMatches(followComposerEdit(ranges, *edit), text);
            return;
        }
    }
    // Without a query, composer matches or a delta, only the observed text moves on, and any
    // stored composer matches keep their old ranges.
    m_observedComposerText = text;
}

void WorkspaceQuickSearchService::appendComposerMatchesForLoadedDialog(
    const QString& composerText, const QString& conversationId, bool includesComposer)
{
    // Only while matches are shown and for the open task; only the composer is matched, not the
    // other entries.
    if (!showsMatches() || m_workspaceScope.conversationId != conversationId)
        return;
    m_workspaceScope = m_workspaceScope.copyWithComposer(composerText, includesComposer);
    QList<TrackedComposerRange> ranges;
    if (includesComposer && !composerText.isEmpty()) {
        const TextQueryMatchResult found =
            TextQueryMatcher::findMatches(composerText, m_options, m_queryController->text());
        for (const TextRange& range : found.ranges)
            ranges.append({range, false});
    }
    // An empty range list, when the composer is left out or empty, removes the composer's matches.
    replaceComposerEntryMatches(ranges, composerText);
}

void WorkspaceQuickSearchService::restoreState(const QString& query,
                                               const TextMatchOptions& options, bool isVisible,
                                               int activeMatchListIndex)
{
    // The listener is suppressed so setText does not recompute before the options and position are
    // set; storing m_lastQueryText makes a later edit to the same text a no-op.
    m_suppressQueryListener = true;
    m_queryController->setText(query);
    m_lastQueryText = query;
    m_suppressQueryListener = false;
    m_isVisible = isVisible;
    m_restoredMatchListIndex.reset();
    if (!hasQuery()) {
        clearAllMatches();
        emit changed();
        return;
    }
    m_options = options.withoutConflicts();
    m_matcherError.reset();
    // A negative saved index becomes 0.
    const int restoredIndex = std::max(0, activeMatchListIndex);
    m_activeMatchListIndex = restoredIndex;
    // While hidden the index is only stored, and no recomputation runs.
    if (!m_isVisible) {
        emit changed();
        return;
    }
    // Kept as the fallback for later recomputations until the user moves, edits or toggles.
    m_restoredMatchListIndex = restoredIndex;
    std::optional<QString> rememberedKey;
    // If the current list has a match at the saved index, that match stays active when it survives
    // the recomputation.
    if (restoredIndex < m_matches.size())
        rememberedKey = m_matches[restoredIndex].stableKey();
    // Without that match in the new list the saved position is kept, within the list.
    recomputeMatches(rememberedKey, restoredIndex);
}

void WorkspaceQuickSearchService::onQueryChanged()
{
    if (m_suppressQueryListener || m_queryController->text() == m_lastQueryText)
        return;
    m_lastQueryText = m_queryController->text();
    m_restoredMatchListIndex.reset();
    if (m_isVisible)
        recomputeMatches(std::nullopt, std::nullopt);
}

void WorkspaceQuickSearchService::refresh()
{
    if (m_isVisible && hasQuery())
        recomputeMatches(std::nullopt, std::nullopt);
}

void WorkspaceQuickSearchService::clearAllMatches()
{
    m_entryMatchesById.clear();
    m_matches.clear();
    m_observedComposerText.clear();
    m_matcherError.reset();
    m_matchesComplete = true;
    m_activeMatchListIndex = 0;
    m_options = {};
}

// rememberedKey: the match to keep active (by default the current one); fallbackIndex: where
// the active match goes when that one is gone (by default the first).
void WorkspaceQuickSearchService::recomputeMatches(std::optional<QString> rememberedKey,
                                                   std::optional<int> fallbackIndex)
{
    const QString query = TextNormalizer::normalizeSearchText(m_queryController->text());
    if (query.isEmpty()) {
        clearAllMatches();
        emit changed();
        return;
    }
    // A restored position takes priority over the current match: restored index 7 stays the target
    // of each recomputation called without arguments, until it is reset.
    if (!rememberedKey && !fallbackIndex && m_restoredMatchListIndex)
        fallbackIndex = m_restoredMatchListIndex;
    // Otherwise the current match is kept by its stable key.
    if (!rememberedKey && !fallbackIndex) {
        if (const std::optional<WorkspaceQuickSearchMatch> current = currentMatch())
            rememberedKey = current->stableKey();
    }

    QHash<QString, QList<WorkspaceQuickSearchEntryMatch>> entryMatches;
    QList<WorkspaceQuickSearchMatch> matches;
    bool complete = true;
    std::optional<QString> error;

    // Adds the matches of one entry; false once the matcher reports an error.
    const auto sweep = [&](const QString& entryId, WorkspaceQuickSearchTarget target,
                           const QString& text, const std::optional<QString>& conversationId,
                           const std::optional<QString>& dialogId,
                           const std::optional<QString>& revealId) {
        QList<TextRange> ranges;
        // Prompts are matched in their collapsed search projection, and each range found is mapped
        // back to the source text; unlike other entries, an empty prompt still goes to the
        // matcher.
        if (target == WorkspaceQuickSearchTarget::dialogText) {
            const DialogPromptTextProjection projection =
                DialogPromptTextProjection::collapsedSearchProjection(text);
            const TextQueryMatchResult found =
                TextQueryMatcher::findMatches(projection.text, m_options, query);
            if (found.errorMessage) {
                error = found.errorMessage;
                return false;
            }
            // One incomplete result marks the whole list incomplete.
            complete = complete && found.isComplete;
            for (const TextRange& range : found.ranges)
                ranges.append(projection.sourceRangeForDisplayRange(range));
        } else {
            if (text.isEmpty())
                return true;
            TextQueryMatchResult found = TextQueryMatcher::findMatches(text, m_options, query);
            if (found.errorMessage) {
                error = found.errorMessage;
                return false;
            }
            complete = complete && found.isComplete;
            ranges = std::move(found.ranges);
        }
        // operator[] creates the entry, and it is removed again when no range was found, so the
        // map holds only entries with matches.
        QList<WorkspaceQuickSearchEntryMatch>& stored = entryMatches[entryId];
        for (const TextRange& range : std::as_const(ranges)) {
            // The global index is the position in the full list, so match order follows sweep
            // order.
            const int globalIndex = int(matches.size());
            matches.append(
                {entryId, target, range, globalIndex, conversationId, dialogId, revealId});
            stored.append({range, globalIndex, false});
        }
        if (stored.isEmpty())
            entryMatches.remove(entryId);
        return true;
    };

    const auto runSweep = [&] {
        using Target = WorkspaceQuickSearchTarget;
        // The sweep order is the match order: card titles and previews, sidebar result entries,
        // notepad bar entries, then the open task's title, prompts and composer. The first matcher
        // error stops the sweep.
        for (const WorkspaceQuickSearchConversationCardScope& card : m_sidebarScope.cards) {
            if (!sweep(conversationCardTitleEntryId(card.conversationId),
                       Target::conversationCardTitle, card.title, card.conversationId, std::nullopt,
                       std::nullopt) ||
                !sweep(conversationCardPreviewEntryId(card.conversationId),
                       Target::conversationCardPreview, card.preview, card.conversationId,
                       std::nullopt, std::nullopt))
                return;
        }
        for (const WorkspaceQuickSearchSidebarResultEntryScope& entry :
             m_sidebarScope.resultEntries) {
            if (!sweep(entry.entryId, entry.target, entry.text, entry.conversationId, std::nullopt,
                       entry.sidebarResultRevealId))
                return;
        }
        for (const WorkspaceQuickSearchNotepadBarEntryScope& entry : m_notepadBarScope.entries) {
            // Task titles carry their task id as the conversation id; project names carry none.
            const bool swept = entry.isProjectName
                                   ? sweep(entry.entryId(), Target::notepadProjectName, entry.text,
                                           std::nullopt, std::nullopt, std::nullopt)
                                   : sweep(entry.entryId(), Target::notepadTaskTitle, entry.text,
                                           entry.id, std::nullopt, std::nullopt);
            if (!swept)
                return;
        }
        const std::optional<QString>& taskId = m_workspaceScope.conversationId;
        // Without an open task, the workspace is not searched.
        if (!taskId)
            return;
        if (!sweep(conversationTitleEntryId(*taskId), Target::conversationTitle,
                   m_workspaceScope.title, taskId, std::nullopt, std::nullopt))
            return;
        for (const WorkspaceQuickSearchDialogScope& dialog : m_workspaceScope.quickSearchDialogs) {
            if (!sweep(dialogTextEntryId(dialog.dialogId), Target::dialogText, dialog.text, taskId,
                       dialog.dialogId, std::nullopt))
                return;
        }
        if (m_workspaceScope.includesComposer)
            sweep(composerEntryId(*taskId), Target::composerText, m_workspaceScope.composerText,
                  taskId, std::nullopt, std::nullopt);
    };
    runSweep();

    // An error drops every match rather than showing a partial list.
    if (error) {
        m_entryMatchesById.clear();
        m_matches.clear();
        m_matcherError = error;
        m_matchesComplete = true;
        m_activeMatchListIndex = 0;
        emit changed();
        return;
    }

    m_entryMatchesById = std::move(entryMatches);
    m_matches = std::move(matches);
    m_matchesComplete = complete;
    // This is the base that trackComposerTextEdit diffs against; it is empty when the composer was
    // left out.
    m_observedComposerText =
        m_workspaceScope.includesComposer ? m_workspaceScope.composerText : QString();
    m_matcherError.reset();
    int active = -1;
    if (rememberedKey) {
        const auto found = std::find_if(m_matches.cbegin(), m_matches.cend(),
                                        [&](const WorkspaceQuickSearchMatch& match) {
                                            return match.stableKey() == *rememberedKey;
                                        });
        if (found != m_matches.cend())
            active = int(found - m_matches.cbegin());
    }
    if (active < 0) {
        // The fallback is clamped into the list: fallback 9 with 4 matches gives 3, and with no
        // matches it gives 0.
        active = fallbackIndex
                     ? std::clamp(*fallbackIndex, 0, std::max(0, int(m_matches.size()) - 1))
                     : 0;
    }
    m_activeMatchListIndex = active;
    emit changed();
}

void WorkspaceQuickSearchService::replaceComposerEntryMatches(
    const QList<TrackedComposerRange>& ranges, const QString& composerText)
{
    // Read before the list changes, so the same match can be found again by key once the composer
    // ranges move.
    const std::optional<WorkspaceQuickSearchMatch> previous = currentMatch();
    const int previousIndex = m_activeMatchListIndex;
    const QString entryId = composerEntryId(m_workspaceScope.conversationId.value_or(QString()));
    // Composer matches are removed and appended at the end, where the sweep also puts them, so the
    // global indices of other entries stay valid.
    m_matches.removeIf(
        [&](const WorkspaceQuickSearchMatch& match) { return match.entryId == entryId; });
    m_entryMatchesById.remove(entryId);
    QList<WorkspaceQuickSearchEntryMatch> stored;
    for (const TrackedComposerRange& tracked : ranges) {
        const int globalIndex = int(m_matches.size());
        m_matches.append({entryId, WorkspaceQuickSearchTarget::composerText, tracked.range,
                          globalIndex, m_workspaceScope.conversationId, std::nullopt,
                          std::nullopt});
        // isModified comes from tracking and marks ranges that an edit touched since they were
        // found.
        stored.append({tracked.range, globalIndex, tracked.isModified});
    }
    if (!stored.isEmpty())
        m_entryMatchesById.insert(entryId, stored);
    m_observedComposerText = composerText;
    m_matcherError.reset();

    int active = -1;
    if (previous) {
        const QString key = previous->stableKey();
        for (int i = 0; i < m_matches.size() && active < 0; ++i) {
            if (m_matches[i].stableKey() == key)
                active = i;
        }
    }
    // Otherwise the old index is clamped to the new list: index 6 with 4 matches left becomes 3.
    if (active < 0)
        active = m_matches.isEmpty() ? 0 : std::min(previousIndex, int(m_matches.size()) - 1);
    m_activeMatchListIndex = active;
    emit changed();
}

} // namespace vellora
