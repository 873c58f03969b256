/*
 * Builds what find-in-view searches in the notepad editor, and maps its matches back onto the
 * editor's text field and one-line prompt previews. The scope lists each prompt by id with its
 * full body text, plus the field's text. The highlight helpers read the quick-search service's
 * current match to decide which range is marked active.
 */
#include "presentation/notepad/notepad_quick_search.h"

#include "application/services/workspace_quick_search_service.h"
#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/widgets/entry_highlights.h"

namespace vellora {

WorkspaceQuickSearchWorkspaceScope notepadQuickSearchScope(const QString& conversationId,
                                                           const std::vector<DialogListItem>& items,
                                                           const QString& composerText,
                                                           bool hasActivePrompt)
{
    WorkspaceQuickSearchWorkspaceScope scope;
    scope.conversationId = conversationId;
    scope.quickSearchDialogs.reserve(qsizetype(items.size()));
    for (const DialogListItem& item : items)
        scope.quickSearchDialogs.append({item.dialog.id, dialogBodyText(item)});
    scope.composerText = composerText;
    // The field's text is copied either way; only hasActivePrompt sets whether it is included.
    scope.includesComposer = hasActivePrompt;
    return scope;
}

QList<TextMatchHighlight> notepadComposerHighlights(const WorkspaceQuickSearchService& quickSearch,
                                                    const QString& conversationId,
                                                    const std::optional<QString>& activeDialogId)
{
    QList<TextMatchHighlight> highlights =
        entryHighlights(quickSearch, WorkspaceQuickSearchService::composerEntryId(conversationId));
    const std::optional<WorkspaceQuickSearchMatch> current = quickSearch.currentMatch();
    // When the service already marks a field match active, the fallback below is skipped, so at
    // most one highlight is ever marked active.
    const bool anyActive = std::any_of(highlights.cbegin(), highlights.cend(),
                                       [](const TextMatchHighlight& h) { return h.isActive; });
    // The stored text and the field's text of the open prompt are one text: stepping to a match
    // of the stored text marks the same place in the field.
    if (!anyActive && current && current->target == WorkspaceQuickSearchTarget::dialogText &&
        activeDialogId && current->dialogId == activeDialogId) {
        // Only the first highlight with exactly the current match's range is marked. Example: the
        // current match covers 5..9 of the stored text, so the field highlight covering 5..9
        // becomes active, and a field highlight at 6..10 stays inactive.
        for (TextMatchHighlight& highlight : highlights) {
            if (highlight.range == current->range) {
                highlight.isActive = true;
                break;
            }
        }
    }
    return highlights;
}

QList<TextMatchHighlight> notepadPreviewHighlights(const DialogPromptTextProjection& preview,
                                                   const QList<TextMatchHighlight>& sourceMatches)
{
    QList<TextMatchHighlight> shown;
    for (const TextMatchHighlight& match : sourceMatches) {
        // One source range can give several display ranges, or none; each copy keeps the match's
        // active and modified flags.
        for (const TextRange& range : preview.displayRangesForSourceRange(match.range))
            shown.append({range, match.isActive, match.isModified});
    }
    return shown;
}

} // namespace vellora
