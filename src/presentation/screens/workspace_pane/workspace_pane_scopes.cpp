/*
 * Turns the pane's shown task into the two search services' scope structs, and picks the header
 * title.
 */
#include "presentation/screens/workspace_pane/workspace_pane_scopes.h"

#include "presentation/screens/workspace_pane/dialog_card_model.h"

namespace vellora {

WorkspaceQuickSearchWorkspaceScope quickSearchScopeOf(const WorkspacePaneShownTask& shown)
{
    WorkspaceQuickSearchWorkspaceScope scope;
    scope.conversationId = shown.conversationId;
    scope.title = shown.title;
    // Null prompts (find-in-view closed or not answered) leave the dialog list empty, while the
    // task and composer fields are still copied.
    if (shown.quickSearchPrompts) {
        for (const DialogQuickSearchScopeItem& prompt : *shown.quickSearchPrompts)
            scope.quickSearchDialogs.append({prompt.dialogId, prompt.sourceText});
    }
    scope.composerText = shown.composerText;
    scope.includesComposer = shown.includesComposer;
    return scope;
}

WorkspaceSearchHighlightWorkspaceScope searchHighlightScopeOf(const WorkspacePaneShownTask& shown)
{
    WorkspaceSearchHighlightWorkspaceScope scope;
    scope.conversationId = shown.conversationId;
    scope.title = shown.title;
    scope.notes = shown.notes;
    if (shown.prompts) {
        // Highlighting matches against the body text dialogBodyText builds for each prompt, not
        // the find-in-view source text.
        for (const DialogListItem& item : *shown.prompts)
            scope.dialogs.append({item.dialog.id, dialogBodyText(item)});
    }
    scope.composerText = shown.composerText;
    scope.includesComposer = shown.includesComposer;
    return scope;
}

QString paneTitleOf(const std::optional<QString>& title)
{
    // A title of only spaces counts as blank: "  " gives "Untitled task", while " A " comes back
    // untrimmed.
    if (title && !title->trimmed().isEmpty())
        return *title;
    return QStringLiteral("Untitled task");
}

} // namespace vellora
