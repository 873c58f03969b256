#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "core/utils/dialog_prompt_text_projection.h"
#include "domain/models/dialog_list_item.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vellora {

class WorkspaceQuickSearchService;

// What the notepad editor shows to find-in-view: every prompt of the task as its full text (the
// collapsed rows show only the start of it, but a match further on still opens the prompt), and
// the text field's text while a prompt is open in it.
WorkspaceQuickSearchWorkspaceScope notepadQuickSearchScope(const QString& conversationId,
                                                           const std::vector<DialogListItem>& items,
                                                           const QString& composerText,
                                                           bool hasActivePrompt);

// The find-bar matches of the task's text field. The current match is active; when it lies in
// the stored text of the prompt open in the field, the field's match at the same place is.
QList<TextMatchHighlight> notepadComposerHighlights(const WorkspaceQuickSearchService& quickSearch,
                                                    const QString& conversationId,
                                                    const std::optional<QString>& activeDialogId);

// Matches in a prompt's full text as ranges of its one-line preview: a match may become several
// ranges, or none where the preview was cut off.
QList<TextMatchHighlight> notepadPreviewHighlights(const DialogPromptTextProjection& preview,
                                                   const QList<TextMatchHighlight>& sourceMatches);

} // namespace vellora
